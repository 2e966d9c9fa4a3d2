// The line reader as the game's map and pattern readers meet it.
#include "textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
  const char* name;
  std::string bytes;
  int size;
  std::vector<std::string> pieces;  // each read's text, until -1
};

std::vector<std::string> ReadAll(const std::string& bytes, int size) {
  kit::TextLineReader reader(bytes);
  std::vector<std::string> pieces;
  std::vector<char> buffer(size + 8, '#');
  for (int guard = 0; guard < 100; ++guard) {
    const int length = reader.ReadLine(buffer.data(), size);
    if (length < 0) break;
    EXPECT_EQ(buffer[length], '\0');
    // Nothing is written past the terminating NUL.
    for (int i = length + 1; i < size + 8; ++i) EXPECT_EQ(buffer[i], '#') << "byte " << i;
    pieces.emplace_back(buffer.data(), length);
    std::fill(buffer.begin(), buffer.end(), '#');
  }
  return pieces;
}

TEST(TextLineReader, SplitsLinesAsTheReadersExpect) {
  const std::vector<LineCase> cases = {
      {"plain lines", "300\r\nABC\r\n", 10, {"300", "ABC"}},
      {"last line without CR LF", "12\r\nAB", 10, {"12", "AB"}},
      {"empty file", "", 10, {}},
      {"empty line", "\r\n\r\nx", 10, {"", "", "x"}},
      {"lone LF or CR is text", "a\nb\rc\r\n", 10, {"a\nb\rc"}},
      // 8 characters: the CR LF does not fit in the 9 bytes, the CR comes along
      // and the LF begins the next read.
      {"width line of 8", "12345678\r\nAB\r\n", 10, {"12345678\r", "\nAB"}},
      // 9 characters: the piece is all nine, the next read meets CR LF at once.
      {"width line of 9", "123456789\r\nAB\r\n", 10, {"123456789", "", "AB"}},
      {"long row in pieces", "ABCDEFGHIJ\r\n", 5, {"ABCD", "EFGH", "IJ"}},
      {"row and CR LF fill the window", "ABC\r\nDEF\r\n", 6, {"ABC", "DEF"}},
      // With room for one byte a CR LF never fits: every byte is a piece.
      {"smallest buffer", "AB\r\n", 2, {"A", "B", "\r", "\n"}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes, c.size), c.pieces) << c.name;
  }
}

TEST(TextLineReader, RefusesABufferWithNoRoomForACharacter) {
  for (int size : {1, 0, -5}) {
    kit::TextLineReader reader("AB\r\n");
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(reader.ReadLine(buffer, size), -1) << size;
    EXPECT_EQ(buffer[0], '#') << size;
  }
}

}  // namespace
