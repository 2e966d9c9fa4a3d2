// The enemy pattern file reader, on small files written by each test.
#include "../../game/patterns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/fake_kit.h"

namespace {

class PatternFileTest : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // Each test starts with every pattern step zeroed and every step count 0, so a value left by
    // an earlier test cannot make an expectation pass.
    for (auto& type : patterns) {
      for (PatternStep& step : type) step = {};
    }
    for (int& count : patternStepCounts) count = 0;
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The file is named after the running test, so no two tests write the same file.
    path_ = (std::filesystem::temp_directory_path() / ("tilewing_" + test + ".pat")).string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // Writes the file and reads it; the result, with what the reader reported kept in
  // `reported`.
  int Load(const std::string& content) {
    // Written in binary so the "\r\n" endings reach the reader byte for byte, with no newline
    // translation.
    std::ofstream(path_, std::ios::binary) << content;
    // Only the reader's own messages land in `reported`, because stderr is captured just around
    // the call.
    testing::internal::CaptureStderr();
    const int result = LoadEnemyPatterns(path_.c_str(), "media\\zako01.bmp");
    reported = testing::internal::GetCapturedStderr();
    return result;
  }

  std::string path_;
  std::string reported;
};

void ExpectStep(int type, int step, PatternStep expected) {
  EXPECT_EQ(patterns[type][step].frames, expected.frames) << type << "/" << step;
  EXPECT_EQ(patterns[type][step].speedX, expected.speedX) << type << "/" << step;
  EXPECT_EQ(patterns[type][step].speedY, expected.speedY) << type << "/" << step;
}

struct ReaderCase {
  const char* name;
  std::string content;
  int result;
  const char* reason;  // a piece of the reported line, or nullptr when nothing is reported
};

// Every line ends in CR LF, the last one too.
std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

// The result is the type count as read, or 0 with a reason. A negative count such as -3 comes back
// unchanged and reports nothing. An x of 20..1999 marks an aimed step, and then any y is accepted:
// for example 20,-500 and 1999,7000.
TEST_F(PatternFileTest, ReadsOrRefusesEachFile) {
  const ReaderCase cases[] = {
      {"one type of two steps", "1\r\n2\r\n30,-4,0\r\n60,400,0\r\n", 1, nullptr},
      {"last line without CR LF", "1\r\n1\r\n3,1,1", 1, nullptr},
      {"lines after the last step", "1\r\n1\r\n3,1,1\r\nnonsense\r\n", 1, nullptr},
      {"white space and a tail", "1\r\n1\r\n 10, -2,\t3 and more\r\n", 1, nullptr},
      {"negative type count", "-3\r\n", -3, nullptr},
      {"eight types", "8\r\n" + Lines(8, "0"), 8, nullptr},
      {"thirty steps", "1\r\n30\r\n" + Lines(30, "0,1,1"), 1, nullptr},
      {"speed limits", "1\r\n4\r\n0,-19,19\r\n0,19,-19\r\n0,20,-500\r\n0,1999,7000\r\n", 1,
       nullptr},
      {"type count 0", "0\r\n", 0, "no enemy types"},
      {"type count without digits", "types\r\n", 0, "no enemy types"},
      {"empty file", "", 0, "ends before the number of enemy types"},
      {"missing step count", "2\r\n0\r\n", 0, "ends before the step count of type 1"},
      {"missing last step", "1\r\n2\r\n1,1,1\r\n", 0, "ends before step 1 of type 0"},
      {"nine types", "9\r\n" + Lines(9, "0"), 0, "9 enemy types (at most 8)"},
      {"thirty-one steps", "1\r\n31\r\n" + Lines(31, "0,1,1"), 0, "has 31 steps (at most 30)"},
      {"two numbers", "1\r\n1\r\n10,2\r\n", 0, "step 0 of type 0 is not frames,speedX,speedY"},
      {"space before a comma", "1\r\n1\r\n10 ,2,3\r\n", 0, "is not frames,speedX,speedY"},
      {"number beyond the integers", "1\r\n1\r\n99999999999,-4,0\r\n", 0,
       "is not frames,speedX,speedY"},
      {"fixed x too fast", "1\r\n1\r\n0,-20,0\r\n", 0, "speed -20,0 (fixed steps take -19..19)"},
      {"fixed y too fast", "1\r\n1\r\n0,4,20\r\n", 0, "speed 4,20 (fixed steps take -19..19)"},
      {"aimed too fast", "1\r\n1\r\n0,2000,0\r\n", 0, "speed 2000 (aimed steps take 20..1999)"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.content), c.result);
    if (c.reason) {
      EXPECT_NE(reported.find(c.reason), std::string::npos) << reported;
    } else {
      EXPECT_EQ(reported, "");
    }
    // No refusal in this table puts anything on the screen; only a missing file does that.
    EXPECT_EQ(fake::Count("PrintToScreen"), 0);
  }
}

TEST_F(PatternFileTest, CutsThePictureFirstAndStoresTheStepsAsRead) {
  // Type 1 has a step count of -2, so it takes no step line, and " 10, -2, 3" is read as step 0 of
  // type 2.
  ASSERT_EQ(Load("3\r\n2\r\n30,-4,0\r\n60,400,0\r\n-2\r\n1\r\n 10, -2, 3\r\n"), 3);
  EXPECT_EQ(fake::kit.calls.front(), "LoadImagePieces(media\\zako01.bmp,16,8,2,64,64)");
  EXPECT_EQ(enemyImages[15], 16);  // the second row gives types 4 to 7 their pictures
  EXPECT_EQ(patternStepCounts[0], 2);
  EXPECT_EQ(patternStepCounts[1], -2);  // reads no step line
  EXPECT_EQ(patternStepCounts[2], 1);
  ExpectStep(0, 0, {30, -4, 0});
  ExpectStep(0, 1, {60, 400, 0});
  ExpectStep(1, 0, {0, 0, 0});
  ExpectStep(2, 0, {10, -2, 3});
  // Types past the declared count of 3 keep the 0 that SetUp left.
  EXPECT_EQ(patternStepCounts[3], 0);
}

// "2" plus 98 spaces fills 99 bytes. The count still parses as 2, and "5,1,1" after it is read as
// step 0, so "7,0,0" becomes step 1.
TEST_F(PatternFileTest, TakesAnOverLongLineAsTwo) {
  // The count line's first 99 bytes are one line; its tail becomes step 0.
  ASSERT_EQ(Load("1\r\n2" + std::string(98, ' ') + "5,1,1\r\n7,0,0\r\n"), 1);
  EXPECT_EQ(patternStepCounts[0], 2);
  ExpectStep(0, 0, {5, 1, 1});
  ExpectStep(0, 1, {7, 0, 0});
}

TEST_F(PatternFileTest, ReportsTheFileTheLineAndTheReason) {
  // The count line of 104 characters stays line 2 of the file although it is read in
  // two pieces.
  EXPECT_EQ(Load("2\r\n1" + std::string(98, ' ') + "1,1,1\r\n2\r\n0,0,0\r\n3,4,25\r\n"), 0);
  EXPECT_EQ(reported, "tilewing: zako.pat読み込みエラー: " + path_ +
                          " line 5: step 1 of type 1 has speed 4,25 (fixed steps take -19..19)\n");
}

TEST_F(PatternFileTest, MissingFileIsShownOnScreenAndReported) {
  fake::kit.calls.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadEnemyPatterns("media\\no_such.pat", "media\\zako01.bmp"), 0);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      fake::Trace({"LoadImagePieces", "PrintToScreen"}),
      "LoadImagePieces(media\\zako01.bmp,16,8,2,64,64) PrintToScreen(zako.pat読み込みエラー)");
  // The reported name ends in "/media/no_such.pat" with a forward slash, although the argument
  // uses a backslash.
  EXPECT_NE(stderrText.find("/media/no_such.pat: cannot open it"), std::string::npos) << stderrText;
  EXPECT_NE(
      stderrText.find("zako.pat読み込みエラー: cannot open the enemy patterns; start the game "
                      "from the folder that holds media/, or through scripts/play\n"),
      std::string::npos)
      << stderrText;
}

}  // namespace
