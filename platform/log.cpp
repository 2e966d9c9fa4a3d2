// The kit's log: "AppLog.txt" in the working directory, each line also on stderr.
//
// Every line the kit or the game logs passes through here, and many quote a file's
// own bytes (a refused map width, a WAV chunk's name, a decoder's message), so this
// is where those bytes are made safe for a terminal: control bytes, and anything
// that is not UTF-8, are written as \xNN; UTF-8 text, the game's Japanese error words
// among it, comes through as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

constexpr const char* kLogPath = "AppLog.txt";
constexpr std::size_t kLineBytes = 1024;
constexpr std::size_t kEscapeBytes = 4;  // "\xNN" for one byte of the line
constexpr const char* kNotARegularFile = "it is not a regular file";

// Why the log cannot be opened, or nullptr when it is open. It is never opened
// through a symbolic link, and anything in its place other than a regular file (a
// FIFO, a device, a folder) is left alone: nothing is truncated, waited on or written
// into but a file of the log's own.
const char* OpenLogFile(std::FILE*& log) {
  const int file =
      open(kLogPath, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (file < 0) {
    if (errno == ELOOP) return "it is a symbolic link";
    if (errno == ENXIO) return kNotARegularFile;  // a FIFO that nobody reads
    return std::strerror(errno);
  }
  struct stat info {};
  const char* reason = nullptr;
  if (fstat(file, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = kNotARegularFile;
  } else if (ftruncate(file, 0) != 0) {
    reason = std::strerror(errno);
  } else if (!(log = fdopen(file, "w"))) {
    reason = std::strerror(errno);
  }
  if (reason) close(file);
  return reason;
}

std::FILE* OpenLog() {
  static std::FILE* log = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (const char* reason = OpenLogFile(log)) {
      std::fprintf(stderr, "tilewing: cannot write the log %s: %s; logging to stderr only\n",
                   kLogPath, reason);
    }
  }
  return log;
}

// The length of the UTF-8 character of printable text that starts at `at`, or 0 when
// the byte there must be escaped: a control byte, a C1 control (which a terminal may
// act on as well), or a byte of no well-formed character.
std::size_t PrintableCharacterLength(const unsigned char* at) {
  const unsigned char lead = at[0];
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080..U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no over-long forms
    if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at[i] < 0x80 || at[i] > 0xBF) return 0;
  }
  return length;
}

// `line` as it may go to a terminal; `out` holds kEscapeBytes for each byte of it.
void EscapeLine(const char* line, char* out) {
  const auto* at = reinterpret_cast<const unsigned char*>(line);
  while (*at) {
    // A zero byte ends the line before any character could run past it.
    if (const std::size_t length = PrintableCharacterLength(at)) {
      std::memcpy(out, at, length);
      out += length;
      at += length;
    } else {
      out += std::snprintf(out, kEscapeBytes + 1, "\\x%02x", *at++);
    }
  }
  *out = '\0';
}

}  // namespace

void Log(const char* format, ...) {
  char line[kLineBytes];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  char shown[kLineBytes * kEscapeBytes];
  EscapeLine(line, shown);

  // A sound decoding on a thread of its own may report its failure at any moment.
  static std::mutex writing;
  const std::lock_guard lock(writing);
  std::fprintf(stderr, "tilewing: %s\n", shown);
  if (std::FILE* log = OpenLog()) {
    std::fprintf(log, "%s\n", shown);
    std::fflush(log);
  }
}

}  // namespace kit

int ReportError(const char* text) {
  kit::Log("%s", text ? text : "");
  return 0;
}
