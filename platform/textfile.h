// Reading a text file line by line, as ReadTextLine hands it out.
#pragma once

#include <cstddef>
#include <string>

namespace kit {

// Files larger than this are refused rather than read into memory.
constexpr std::size_t kMaxTextFileBytes = 16 * 1024 * 1024;

class TextLineReader {
 public:
  explicit TextLineReader(std::string bytes) : bytes_(std::move(bytes)) {}

  // The next line without its CR LF, zero-terminated in buffer; its length, or -1
  // when no byte is left or the size leaves no room for a character. A line ends
  // only at a CR LF that lies wholly within the next size - 1 bytes; otherwise the
  // piece is those size - 1 bytes and the next read goes on from there.
  int ReadLine(char* buffer, int size);

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace kit
