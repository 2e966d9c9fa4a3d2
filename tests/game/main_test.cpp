// The program as a whole against the recording kit: start-up in order, the main loop,
// Escape, and the exit values of each failure.
#include "../../game/main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../game/map.h"
#include "../../game/scenes.h"
#include "../../game/scroll.h"
#include "../../game/speed.h"
#include "../support/fake_kit.h"

namespace {

constexpr int kTimedPresents = 30;

// The program run in a folder of its own holding a small map and pattern file, on a
// display of 17 ms a frame.
class Program : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::kit.millisecondsPerPresent = 17;
    frameCount = 0;
    scene = kSceneTitle;
    scrollStep = 2;
    mapWidth = 0;
    std::memset(mapRows, 0, sizeof mapRows);
    for (float& entry : speedTable) entry = 0.0f;

    home_ = std::filesystem::current_path();
    folder_ =
        std::filesystem::temp_directory_path() / ("tilewing_program_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "media");
    std::filesystem::current_path(folder_);
    WriteStageFiles();
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  static void WriteStageFiles() {
    std::string map = "20\r\n";
    for (int row = 0; row < kMapRows; ++row) map += "....................\r\n";
    std::ofstream("media/map01.dat", std::ios::binary) << map;
    std::ofstream("media/zako01.pat", std::ios::binary) << "1\r\n1\r\n0,-4,0\r\n";
  }

  int Run() {
    testing::internal::CaptureStderr();
    const int result = WinMain(nullptr, nullptr, nullptr, 0);
    errors_ = testing::internal::GetCapturedStderr();
    return result;
  }

  // Holds Escape from the start of the pass after the given number of passes.
  static void HoldEscapeAfterPasses(int passes) {
    fake::kit.onPresent = [passes] {
      // The title's own present is not a pass of its own.
      if (fake::kit.presents == kTimedPresents + 1 + passes) fake::kit.keysDown = {kScanEscape};
    };
  }

  std::filesystem::path home_;
  std::filesystem::path folder_;
  std::string errors_;
};

TEST_F(Program, StartsUpInOrderAndEndsWhenTheWindowClosesAtTheTitle) {
  int presentsBeforeDrawTarget = -1;
  fake::kit.onWaitAnyInput = [] { fake::kit.processMessageResult = -1; };
  ASSERT_EQ(Run(), 0);
  for (const std::string& call : fake::kit.calls) {
    if (call == "SetDrawTarget(-2)") break;
    presentsBeforeDrawTarget += call == "PresentFrame()";
  }
  EXPECT_EQ(presentsBeforeDrawTarget + 1, kTimedPresents);
  EXPECT_EQ(
      fake::Trace({"ChangeWindowMode", "StartKit", "LoadImageFile", "LoadImagePieces",
                   "OpenSoundFile", "SetDrawTarget", "PlaySoundHandle", "StopSoundHandle",
                   "ProcessMessage", "IsKeyDown", "ClearDrawTarget", "WaitAnyInput", "EndKit"}),
      "ChangeWindowMode(0) StartKit() LoadImageFile(media\\gametitle.bmp) "
      "LoadImageFile(media\\ClearPic.bmp) LoadImageFile(media\\OverPic.bmp) "
      "LoadImagePieces(media\\jiki.bmp,2,2,1,64,64) LoadImageFile(media\\tama.bmp) "
      "LoadImagePieces(media\\bakuen.bmp,4,4,1,32,32) "
      "LoadImagePieces(media\\bakuenj.bmp,4,4,1,48,48) "
      "LoadImagePieces(media\\teki01.bmp,42,7,6,32,32) "
      "LoadImagePieces(media\\tekitama.bmp,2,2,1,12,12) "
      "LoadImagePieces(media\\map01.bmp,32,8,4,32,32) "
      "LoadImagePieces(media\\zako01.bmp,16,8,2,64,64) LoadImageFile(media\\back01.jpg) "
      "OpenSoundFile(media\\Funk Game Loop.mp3,3) "
      "OpenSoundFile(media\\Movement Proposition.mp3,3) OpenSoundFile(media\\bom35.wav,3) "
      "OpenSoundFile(media\\don18_c.wav,3) OpenSoundFile(media\\shoot22.wav,3) "
      "OpenSoundFile(media\\hit_p07.wav,3) OpenSoundFile(media\\gun11_r.wav,3) "
      "SetDrawTarget(-2) PlaySoundHandle(1,3,1) "
      "ProcessMessage() IsKeyDown(1) ClearDrawTarget() WaitAnyInput() "
      "StopSoundHandle(1) PlaySoundHandle(2,3,1) ProcessMessage() EndKit()");
  EXPECT_NEAR(speedTable[10], 10 * 16.67 / 17, 1e-5);
  EXPECT_EQ(frameCount, 1u);
  EXPECT_EQ(scene, kScenePlay);
}

TEST_F(Program, EscapeWhileTheTitleWaitsStartsTheStageAndEscapeHeldEndsTheProgram) {
  uint32_t framesAtTitle = 1;
  fake::kit.onWaitAnyInput = [&] { framesAtTitle = frameCount; };  // Escape pressed, released
  HoldEscapeAfterPasses(4);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(framesAtTitle, 0u);
  EXPECT_EQ(frameCount, 4u);  // the title and three passes of play
  EXPECT_EQ(scene, kScenePlay);
  EXPECT_EQ(scrollX, -640 + 3 * 2);
  EXPECT_EQ(fake::kit.calls.back(), "EndKit()");
  EXPECT_EQ(fake::Count("IsKeyDown"), 5);
  EXPECT_EQ(fake::kit.presents, kTimedPresents + 1 + 4);
}

TEST_F(Program, FailuresEndItAtOnceWithAnExitValueThatSaysSo) {
  const struct {
    const char* name;
    int startKit;
    const char* missing;
    int result;
    const char* lastCall;
    const char* error;
  } cases[] = {
      {"kit cannot start", -1, nullptr, -1, "StartKit()", ""},
      {"no map file", 0, "media/map01.dat", 1, "PrintToScreen(map.dat読み込みエラー)",
       "map.dat読み込みエラー"},
      {"no pattern file", 0, "media/zako01.pat", 1, "PrintToScreen(zako.pat読み込みエラー)",
       "zako.pat読み込みエラー"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    WriteStageFiles();
    fake::kit.startKitResult = c.startKit;
    if (c.missing) std::filesystem::remove(c.missing);
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(fake::kit.calls.back(), c.lastCall);
    EXPECT_NE(errors_.find(c.error), std::string::npos) << errors_;
    EXPECT_EQ(fake::kit.presents, 0);
    EXPECT_EQ(fake::Count("OpenSoundFile"), 0);
    EXPECT_EQ(fake::Count("EndKit"), 0);
  }
}

// Started from a folder without media/: the kit says once where it looked, from the
// root, and in which working directory; the game then stops at the map with its own
// words and where to start it from.
TEST_F(Program, StartedFromAnotherFolderItSaysWhereItLookedAndWhereToStart) {
  std::filesystem::remove_all("media");
  EXPECT_EQ(Run(), 1);
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(errors_, "tilewing: OpenReadFile: " + here + "/media/map01.dat: there is no folder " +
                         here + "/media (the working directory is " + here +
                         "); the other files looked for in it are not logged one by one\n"
                         "tilewing: map.dat読み込みエラー: cannot open the stage map; start the "
                         "game from the folder that holds media/, or through scripts/play\n");
}

}  // namespace
