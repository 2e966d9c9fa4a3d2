// The kit's log as a terminal meets it: every line that quotes a file's bytes comes
// through with its control bytes shown and its UTF-8 text as it is.
#include <gtest/gtest.h>

#include <string>

#include "kit.h"

namespace {

std::string Logged(const std::string& text) {
  testing::internal::CaptureStderr();
  ReportError(text.c_str());
  return testing::internal::GetCapturedStderr();
}

TEST(LogTest, ShowsControlBytesAndKeepsUtf8Text) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"the game's own words", "map.dat読み込みエラー: line 1", "map.dat読み込みエラー: line 1"},
      {"accented and four-byte characters", "caf\xc3\xa9 \xf0\x9f\x9a\x80",
       "caf\xc3\xa9 \xf0\x9f\x9a\x80"},
      {"an escape sequence", "width \"\x1b[2J\x1b]0;x\x07\"", "width \"\\x1b[2J\\x1b]0;x\\x07\""},
      {"line ends and tabs", "a\rb\nc\td", "a\\x0db\\x0ac\\x09d"},
      {"delete", "a\x7f", "a\\x7f"},
      {"a C1 control written as UTF-8",
       "\xc2\x9b"
       "2J \xc2\xa0",
       "\\xc2\\x9b2J \xc2\xa0"},
      {"bytes of no character", "\xff\xfe \x9b", "\\xff\\xfe \\x9b"},
      {"a character cut short", "\xe8\xaa", "\\xe8\\xaa"},
      {"an over-long form and a surrogate", "\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Logged(c.text), "tilewing: " + c.shown + "\n") << c.name;
  }
}

}  // namespace
