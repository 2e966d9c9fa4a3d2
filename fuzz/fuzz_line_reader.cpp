// The line reader with a buffer size taken from the input. Every piece it hands out
// must be the next bytes of the file, end in a NUL inside the buffer, and together
// with the CR LFs it swallowed give back the file exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/textfile.h"

namespace {

// The first two bytes are the buffer size, as a signed number so that sizes of 1,
// 0 and below are tried too; the size is kept small enough to cut real lines.
constexpr int kMaxFuzzedSize = 2048;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int bufferSize = static_cast<int16_t>(data[0] | data[1] << 8) % kMaxFuzzedSize;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  kit::TextLineReader reader(bytes);
  // Exactly the size the reader is told, so that a write past it is caught.
  const auto buffer = std::make_unique<char[]>(bufferSize > 0 ? bufferSize : 1);
  if (bufferSize < 2) {
    Check(reader.ReadLine(buffer.get(), bufferSize) == -1);
    return 0;
  }

  std::string rebuilt;
  std::size_t position = 0;
  for (;;) {
    const int length = reader.ReadLine(buffer.get(), bufferSize);
    if (length < 0) break;
    Check(length < bufferSize);
    Check(buffer[length] == '\0');
    Check(position + length <= bytes.size());
    Check(std::memcmp(buffer.get(), bytes.data() + position, length) == 0);
    Check(std::string_view(buffer.get(), length).find("\r\n") == std::string_view::npos);
    rebuilt.append(buffer.get(), length);
    position += length;
    // A piece shorter than the window ended at a CR LF, which the reader dropped.
    const std::size_t window =
        std::min<std::size_t>(bufferSize - 1, bytes.size() - (position - length));
    if (static_cast<std::size_t>(length) < window) {
      Check(bytes.compare(position, 2, "\r\n") == 0);
      rebuilt += "\r\n";
      position += 2;
    }
    Check(rebuilt.size() == position);
  }
  Check(rebuilt == bytes);
  return 0;
}
