// The whole-file reader behind every file the kit reads.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace kit {
namespace {

// How far a file that does not tell its size is read at a time.
constexpr std::size_t kReadStepBytes = 64 * 1024;

// The folders found missing so far: each is named once, however many of the files
// the game looks for lie in it.
std::set<std::string> missingFolders;

// Why a file could not be opened, for the error of its open.
std::string WhyNotOpened(const std::string& path, int error) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ignored;
  if (error != ENOENT || folder.empty() || fs::exists(folder, ignored)) {
    return std::string("cannot open it: ") + std::strerror(error);
  }
  if (!missingFolders.insert(folder.string()).second) return "";
  return "there is no folder " + folder.string() + " (the working directory is " +
         fs::current_path(ignored).string() +
         "); the other files looked for in it are not logged one by one";
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// Closes the file on every way out, a failed allocation included.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  ~OpenFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

// Opened without blocking, so that a FIFO with no writer is refused instead of waited
// for; a regular file reads the same either way. One read of the size the file gives,
// and one more that finds its end.
bool ReadWholeFile(const std::string& path, std::size_t limit, LargeVector<uint8_t>& bytes,
                   std::string& reason) {
  bytes.clear();
  const OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.descriptor() < 0) {
    reason = WhyNotOpened(path, errno);
    return false;
  }
  struct stat info {};
  if (fstat(file.descriptor(), &info) != 0) {
    reason = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = std::string("it is ") + KindOf(info.st_mode) + ", not a regular file";
    return false;
  }
  const std::size_t told = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  bytes.resize(std::min(told, limit) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > limit) break;
      bytes.resize(std::min(used + kReadStepBytes, limit + 1));
    }
    const ssize_t got = read(file.descriptor(), bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::string("cannot read it: ") + std::strerror(errno);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > limit) {
    reason = "larger than " + std::to_string(limit >> 20) + " MiB";
    bytes.clear();
    return false;
  }
  bytes.resize(used);
  return true;
}

}  // namespace kit
