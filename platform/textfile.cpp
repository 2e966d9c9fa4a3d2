// The kit's text files: each read whole when opened, then handed out line by line.
#include "textfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>

#include "files.h"
#include "kit.h"
#include "kit_internal.h"

namespace kit {

// Hands out the next line without its CR LF, NUL-ended in buffer, and returns its length: 0 for an
// empty line, -1 once the text is used up. A line longer than size - 1 bytes comes out in pieces,
// and a lone LF stays part of the line.
int TextLineReader::ReadLine(char* buffer, int size) {
  if (size < 2) {
    Log("ReadTextLine: a buffer of %d bytes holds no line", size);
    return -1;
  }
  if (position_ >= bytes_.size()) return -1;

  const std::size_t window = std::min<std::size_t>(size - 1, bytes_.size() - position_);
  const char* start = bytes_.data() + position_;
  std::size_t length = window;
  std::size_t consumed = window;
  // A CR LF counts only when both bytes fit in the window. With size 4 and "abc\r\n", the first
  // call gives "abc" and the next gives an empty line.
  for (std::size_t i = 0; i + 1 < window; ++i) {
    if (start[i] == '\r' && start[i + 1] == '\n') {
      length = i;
      consumed = i + 2;
      break;
    }
  }
  std::memcpy(buffer, start, length);
  buffer[length] = '\0';
  position_ += consumed;
  return static_cast<int>(length);
}

namespace {

// nextHandle starts at 1 and only grows, so 0 is free to mean failure and a closed handle is never
// handed out again.
std::map<TextFileHandle, std::unique_ptr<TextLineReader>> openFiles;
TextFileHandle nextHandle = 1;

}  // namespace

// The game writes its paths with a backslash between folder and file, relative to
// the working directory. When the working directory cannot be told, the path stays
// relative.
std::string PlatformPath(const char* path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  std::error_code error;
  const std::filesystem::path fromRoot = std::filesystem::absolute(result, error);
  return error ? result : fromRoot.string();
}

}  // namespace kit

TextFileHandle OpenReadFile(const char* path) {
  // OpenReadFile returns 0, never a handle, for every failure, including no path and no memory.
  if (!path) return 0;
  try {
    const std::string platformPath = kit::PlatformPath(path);
    kit::LargeVector<uint8_t> bytes;
    std::string reason;
    if (!kit::ReadWholeFile(platformPath, kit::kMaxTextFileBytes, bytes, reason)) {
      if (!reason.empty()) kit::Log("OpenReadFile: %s: %s", platformPath.c_str(), reason.c_str());
      return 0;
    }
    auto reader = std::make_unique<kit::TextLineReader>(std::string(bytes.begin(), bytes.end()));
    const TextFileHandle handle = kit::nextHandle++;
    kit::openFiles[handle] = std::move(reader);
    return handle;
  } catch (const std::bad_alloc&) {
    kit::Log("OpenReadFile: %s: not enough memory to read it", path);
    return 0;
  }
}

int ReadTextLine(char* buffer, int size, TextFileHandle file) {
  const auto found = kit::openFiles.find(file);
  if (found == kit::openFiles.end() || !buffer) {
    kit::Log("ReadTextLine: no open file %d", file);
    return -1;
  }
  return found->second->ReadLine(buffer, size);
}

// erase returns how many entries went, so an unknown or already closed handle gives -1.
int CloseReadFile(TextFileHandle file) { return kit::openFiles.erase(file) ? 0 : -1; }
