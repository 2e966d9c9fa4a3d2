// The kit's log: "AppLog.txt" in the working directory, each line also on stderr.
#include <cstdarg>
#include <cstdio>

#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

constexpr const char* kLogPath = "AppLog.txt";

std::FILE* OpenLog() {
  static std::FILE* log = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    log = std::fopen(kLogPath, "w");
    if (!log) std::fprintf(stderr, "tilewing: cannot write the log %s; logging to stderr only\n", kLogPath);
  }
  return log;
}

}  // namespace

void Log(const char* format, ...) {
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);

  std::fprintf(stderr, "tilewing: %s\n", line);
  if (std::FILE* log = OpenLog()) {
    std::fprintf(log, "%s\n", line);
    std::fflush(log);
  }
}

}  // namespace kit

int ReportError(const char* text) {
  kit::Log("%s", text ? text : "");
  return 0;
}
