// In the sanitizer build: a program that does what each sanitizer reports, named on
// its command line, for the test that the report ends it with a status of its own.
//   sanitizer_report undefined|address|leak
#include <climits>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  volatile int big = INT_MAX;
  if (std::strcmp(argv[1], "undefined") == 0) return big + argc;  // signed overflow
  char* bytes = new char[4];
  if (std::strcmp(argv[1], "address") == 0) return bytes[big - INT_MAX + 4];  // one past the end
  if (std::strcmp(argv[1], "leak") == 0) bytes = nullptr;
  delete[] bytes;
  return 0;
}
