// The sanitizer build's defaults, compiled into each of its programs. A report ends
// the program with a status the game never gives (it gives 0, 1 and 255), so a
// sanitizer finding in a run that should end with 1, a refused stage file, cannot
// pass for that ending.
extern "C" {

const char* __asan_default_options() { return "exitcode=86"; }

// The undefined-behaviour runtime keeps options of its own.
const char* __ubsan_default_options() { return "exitcode=86"; }

}  // extern "C"
