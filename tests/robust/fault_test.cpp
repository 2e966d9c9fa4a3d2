// The game when its world goes wrong: media missing, cut short or garbled, no audio
// device, no display, a log it cannot write, a joypad pulled out while playing; a
// FIFO or a device in a file's place, a link planted as the log, escape sequences in
// a stage file, too little memory; and the same recorded run giving the same states.
// Each case runs the game in a process of its own, in a folder with its own copy of
// the media.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesToRun = 600;  // ten seconds of play: title, stage and beyond
constexpr int kStageFileUnreadable = 1;
constexpr int kNoDisplay = 255;     // WinMain's -1 as an exit status
constexpr int kStillRunning = 124;  // timeout(1) had to stop it
constexpr int kStandInStatus = 3;   // what exit_paths returns or exits with

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether a run's output holds a sanitizer's report: any of the "|"-separated words of
// SANITIZER_REPORT.
bool HoldsSanitizerReport(const std::string& output) {
  const std::string_view words = SANITIZER_REPORT;
  for (std::size_t start = 0;;) {
    const std::size_t end = words.find('|', start);
    if (output.find(words.substr(start, end - start)) != std::string::npos) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("tilewing-robust-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(MEDIA_DIR, folder_ / "media", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Media(const std::string& name) const { return folder_ / "media" / name; }

  // Runs a command line in the folder, with `environment` ("NAME=value ...") before it.
  // A sanitizer's report in its stderr fails the test, whatever the run's status.
  Outcome RunIn(const std::string& command, const std::string& environment = "") const {
    Outcome run = Run(command, environment);
    EXPECT_FALSE(HoldsSanitizerReport(run.err)) << run.err;
    return run;
  }

  Outcome Run(const std::string& command, const std::string& environment = "") const {
    const fs::path out = folder_ / "run.out";
    const fs::path err = folder_ / "run.err";
    const std::string line = "cd '" + folder_.string() + "' && " + environment + " " + command +
                             " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(line.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  Outcome RunGame(const std::string& arguments = "") const {
    return RunIn(std::string(ROBUST_GAME) + " --frames " + std::to_string(kFramesToRun) + " " +
                 arguments);
  }

  fs::path folder_;
};

// The game played its frames to the end, with every check after every frame clean.
void ExpectRanOn(const Outcome& run) {
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("frames run: " + std::to_string(kFramesToRun) + "\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("findings: 0\n"), std::string::npos) << run.out;
}

void Truncate(const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }

// Keeps the first bytes (a header that still looks right) and garbles the rest.
void Garble(const fs::path& path) {
  constexpr std::size_t kKeptBytes = 60;
  std::string bytes = ReadFile(path);
  for (std::size_t i = kKeptBytes; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 151 + 7);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const std::vector<std::string> kPicturesAndSounds = {
    "gametitle.bmp",      "ClearPic.bmp",
    "OverPic.bmp",        "back01.jpg",
    "map01.bmp",          "zako01.bmp",
    "teki01.bmp",         "tekitama.bmp",
    "jiki.bmp",           "tama.bmp",
    "bakuen.bmp",         "bakuenj.bmp",
    "Funk Game Loop.mp3", "Movement Proposition.mp3",
    "bom35.wav",          "don18_c.wav",
    "shoot22.wav",        "hit_p07.wav",
    "gun11_r.wav"};

// --- media -----------------------------------------------------------------------------

TEST_F(GameFolder, RunsOnWithoutAnyOnePictureOrSound) {
  for (const std::string& name : kPicturesAndSounds) {
    SCOPED_TRACE(name);
    fs::copy_file(Media(name), folder_ / "kept", fs::copy_options::overwrite_existing);
    fs::remove(Media(name));
    const Outcome run = RunGame();
    ExpectRanOn(run);
    EXPECT_NE(run.err.find(name), std::string::npos) << "the missing file is not named:\n"
                                                     << run.err;
    fs::rename(folder_ / "kept", Media(name));
  }
}

TEST_F(GameFolder, RunsOnWithEachKindOfMediaCutShortOrGarbled) {
  for (const std::string name :
       {"gametitle.bmp", "back01.jpg", "bom35.wav", "Funk Game Loop.mp3"}) {
    for (const auto& [how, spoil] : {std::pair{"cut short", &Truncate}, {"garbled", &Garble}}) {
      SCOPED_TRACE(std::string(name) + " " + how);
      fs::copy_file(Media(name), folder_ / "kept", fs::copy_options::overwrite_existing);
      spoil(Media(name));
      ExpectRanOn(RunGame());
      fs::copy_file(folder_ / "kept", Media(name), fs::copy_options::overwrite_existing);
    }
  }
}

TEST_F(GameFolder, StopsWithTheReasonWhenAStageFileIsMissingOrBroken) {
  struct Case {
    const char* file;
    void (*spoil)(const fs::path&);
    const char* message;
  };
  const Case cases[] = {
      {"map01.dat", [](const fs::path& p) { fs::remove(p); }, "map.dat読み込みエラー"},
      {"map01.dat", Truncate, "map.dat読み込みエラー"},
      {"map01.dat", [](const fs::path& p) { std::ofstream(p) << "no width\r\n"; },
       "map.dat読み込みエラー"},
      {"zako01.pat", [](const fs::path& p) { fs::remove(p); }, "zako.pat読み込みエラー"},
      {"zako01.pat", Truncate, "zako.pat読み込みエラー"},
      {"zako01.pat", [](const fs::path& p) { std::ofstream(p) << "1\r\n1\r\n1,500000,0\r\n"; },
       "zako.pat読み込みエラー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.message);
    fs::copy_file(Media(c.file), folder_ / "kept", fs::copy_options::overwrite_existing);
    c.spoil(Media(c.file));
    const Outcome run = RunGame();
    EXPECT_EQ(run.status, kStageFileUnreadable) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("frames run: 0\n"), std::string::npos) << run.out;
    fs::copy_file(folder_ / "kept", Media(c.file), fs::copy_options::overwrite_existing);
  }
}

// Started from a folder without media/: one line says where the kit looked and in which
// working directory, and the game's words say where to start it from. None of the
// pictures and sounds that are not there is named on its own.
TEST_F(GameFolder, StartedFromAnotherFolderItSaysWhereItLookedAndWhereToStart) {
  fs::remove_all(folder_ / "media");
  const Outcome run = RunGame();
  EXPECT_EQ(run.status, kStageFileUnreadable) << run.err;
  const std::string here = fs::canonical(folder_).string();
  for (const std::string& shown : {run.err, ReadFile(folder_ / "AppLog.txt")}) {
    std::istringstream lines(shown);
    int mediaLines = 0;
    for (std::string line; std::getline(lines, line);) {
      mediaLines += line.find("media") != std::string::npos;
    }
    EXPECT_EQ(mediaLines, 2) << shown;
    EXPECT_NE(
        shown.find("there is no folder " + here + "/media (the working directory is " + here + ")"),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("map.dat読み込みエラー: cannot open the stage map; start the game from "
                         "the folder that holds media/, or through scripts/play"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
  }
}

// --- the machine -------------------------------------------------------------------------

// With a sound missing there is something to log: it must still reach stderr.
TEST_F(GameFolder, RunsOnWhenTheLogCannotBeWritten) {
  fs::create_directory(folder_ / "AppLog.txt");  // in the way of the log file, even for root
  fs::remove(Media("shoot22.wav"));
  const Outcome run = RunGame();
  ExpectRanOn(run);
  EXPECT_NE(run.err.find("shoot22.wav"), std::string::npos) << run.err;
}

TEST_F(GameFolder, EndsWithMinusOneAndTheReasonWithoutADisplay) {
  const Outcome headless = RunGame("--fail-open");
  EXPECT_EQ(headless.status, kNoDisplay);
  EXPECT_NE(headless.err.find("no display"), std::string::npos) << headless.err;

  const Outcome desktop = RunIn(std::string("timeout 20 ") + TILEWING_GAME,
                                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(desktop.status, kNoDisplay) << desktop.err;
  EXPECT_NE(desktop.err.find("display"), std::string::npos) << desktop.err;
}

// SDL's invisible offscreen display stands in for a desktop; the audio driver named
// does not exist, so the kit falls back to a silent device and the game waits at
// its title until it is stopped.
TEST_F(GameFolder, PlaysSilentlyWithoutAnAudioDevice) {
  const Outcome run = RunIn(std::string("timeout 3 ") + TILEWING_GAME,
                            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver");
  EXPECT_EQ(run.status, kStillRunning) << run.err;
  EXPECT_NE(run.err.find("dummy"), std::string::npos) << run.err;
}

// The desktop game on SDL's invisible offscreen display, without a map so that it
// ends as soon as its devices are open: the log names the sound device it got.
TEST_F(GameFolder, TheLogNamesTheSoundDeviceOpenedAtStartUp) {
  struct Case {
    const char* environment;
    const char* logged;
  };
  const Case cases[] = {
      {"SDL_AUDIODRIVER=dummy", "sound: dummy driver, 44100 Hz, 2 channels, 1024 frames a buffer"},
      {"SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw", "sound: disk driver, 44100 Hz"},
      {"SDL_AUDIODRIVER=no-such-driver", "trying SDL's dummy driver\nsound: dummy driver, "},
  };
  fs::remove(Media("map01.dat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const Outcome run = RunIn(std::string("timeout 20 ") + TILEWING_GAME,
                              std::string("SDL_VIDEODRIVER=offscreen ") + c.environment);
    EXPECT_EQ(run.status, kStageFileUnreadable) << run.err;
    const std::string log = ReadFile(folder_ / "AppLog.txt");
    EXPECT_NE(log.find("display: offscreen video"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(GameFolder, PlaysOnThroughAJoypadPulledOutAndPluggedIn) {
  const Outcome run = RunGame("--joypad --seed 3");
  ExpectRanOn(run);
  EXPECT_EQ(run.out.find("unplugs: 0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ship moved after replug: yes"), std::string::npos) << run.out;
}

// --- the process entry ------------------------------------------------------------------

// A kit thread left running at exit goes on calling into the desktop host while the
// process destroys it.
TEST_F(GameFolder, EveryWayOutOfTheGameStopsTheKitsThreads) {
  for (const char* way : {"end-kit", "return", "exit"}) {
    SCOPED_TRACE(way);
    const Outcome run = RunIn(EXIT_PATHS, std::string("EXIT_PATH=") + way +
                                              " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(run.status, kStandInStatus) << run.err;
    EXPECT_NE(run.err.find("threads at exit: 1\n"), std::string::npos) << run.err;
  }
}

// --- the sanitizer build ---------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
// A run that should end with 1, a refused stage file, must not pass when a sanitizer
// ends it instead.
TEST_F(GameFolder, ASanitizerReportEndsWithAStatusTheGameNeverGives) {
  for (const char* finding : {"undefined", "address", "leak"}) {
    SCOPED_TRACE(finding);
    const Outcome run = Run(std::string(SANITIZER_REPORT_PROGRAM) + " " + finding);
    EXPECT_TRUE(HoldsSanitizerReport(run.err)) << run.err;
    for (const int ending : {0, kStageFileUnreadable, kNoDisplay}) EXPECT_NE(run.status, ending);
  }
}
#endif

// --- determinism ---------------------------------------------------------------------------

TEST_F(GameFolder, TheSameRecordedRunGivesTheSameStates) {
  const std::string run = "--seed 11 --dump-every 50 --start-ms 0xFFFFFF00 --dump ";
  ExpectRanOn(RunGame(run + "first.txt"));
  ExpectRanOn(RunGame(run + "second.txt"));
  const std::string first = ReadFile(folder_ / "first.txt");
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), kFramesToRun / 50);
  EXPECT_EQ(first, ReadFile(folder_ / "second.txt"));
}

// --- odd files, the log, too little memory and what reaches the terminal ------------------

// Long enough for a run under the sanitizers; a game that waits on a file forever is
// stopped by it and ends with kStillRunning.
constexpr const char* kHangGuard = "timeout 300 ";

// Nine minutes of 8 kHz mono 8-bit silence: a sound of 4 MB, within the length the
// kit takes, that fills 95 MB at the device's rate and takes several times that to
// convert.
void WriteLongWav(const fs::path& at) {
  constexpr uint32_t kRate = 8000;
  constexpr uint32_t kFrames = kRate * 9 * 60;
  std::string wav = "RIFF";
  const auto put = [&wav](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>(value >> (8 * i));
  };
  put(36 + kFrames, 4);
  wav += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate, 4);  // bytes a second
  put(1, 2);      // bytes a frame
  put(8, 2);
  wav += "data";
  put(kFrames, 4);
  wav.append(kFrames, '\x80');
  std::ofstream(at, std::ios::binary | std::ios::trunc) << wav;
}

TEST_F(GameFolder, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  struct Case {
    const char* file;
    bool fifo;              // else a link to the zero device
    int status;             // 0: the game plays on without the file
    const char* gameWords;  // the stage reader's own words, for a stage file
    const char* kind;
  };
  const Case cases[] = {
      {"map01.dat", true, kStageFileUnreadable, "map.dat読み込みエラー", "a FIFO"},
      {"zako01.pat", true, kStageFileUnreadable, "zako.pat読み込みエラー", "a FIFO"},
      {"gametitle.bmp", false, 0, nullptr, "a device"},
      {"bom35.wav", false, 0, nullptr, "a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::rename(Media(c.file), folder_ / "kept");
    if (c.fifo) {
      ASSERT_EQ(mkfifo(Media(c.file).c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", Media(c.file));
    }
    const Outcome run =
        RunIn(kHangGuard + std::string(ROBUST_GAME) + " --frames " + std::to_string(kFramesToRun));
    if (c.status == 0) {
      ExpectRanOn(run);
    } else {
      EXPECT_EQ(run.status, c.status) << run.err;
      EXPECT_NE(run.err.find(c.gameWords), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find(std::string(c.file) + ": it is " + c.kind + ", not a regular file"),
              std::string::npos)
        << run.err;
    fs::remove(Media(c.file));
    fs::rename(folder_ / "kept", Media(c.file));
  }
}

// The log is the game's own file: a link planted in its place is not followed (its
// target keeps its bytes, a missing one is not made), and a FIFO there is not waited
// on. The lines still reach stderr.
TEST_F(GameFolder, NeverWritesTheLogThroughALinkOrIntoWhatIsNotAFile) {
  const fs::path log = folder_ / "AppLog.txt";
  const fs::path victim = folder_ / "victim.txt";
  struct Case {
    const char* name;
    void (*plant)(const fs::path& log, const fs::path& victim);
    const char* reason;
  };
  const Case cases[] = {
      {"a link to a file", [](const fs::path& l, const fs::path& v) { fs::create_symlink(v, l); },
       "it is a symbolic link"},
      {"a link to no file",
       [](const fs::path& l, const fs::path& v) { fs::create_symlink(v.string() + ".new", l); },
       "it is a symbolic link"},
      {"a FIFO", [](const fs::path& l, const fs::path&) { ASSERT_EQ(mkfifo(l.c_str(), 0644), 0); },
       "it is not a regular file"},
  };
  fs::remove(Media("shoot22.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(victim) << "the player's own file\n";
    c.plant(log, victim);
    const Outcome run =
        RunIn(kHangGuard + std::string(ROBUST_GAME) + " --frames " + std::to_string(kFramesToRun));
    ExpectRanOn(run);
    EXPECT_NE(run.err.find(std::string("tilewing: cannot write the log AppLog.txt: ") + c.reason +
                           "; logging to stderr only\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("shoot22.wav"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(victim), "the player's own file\n");
    EXPECT_FALSE(fs::exists(victim.string() + ".new"));
    fs::remove(log);
  }
}

// A map whose width line carries a terminal's escape sequences: the refusal quotes
// the line with its control bytes shown, and the game's own words come through.
TEST_F(GameFolder, QuotesAStageFileWithItsControlBytesShown) {
  std::ofstream(Media("map01.dat"), std::ios::binary) << "\x1b[2J\x07\r\n";
  const Outcome run = RunGame();
  EXPECT_EQ(run.status, kStageFileUnreadable) << run.err;
  for (const std::string& shown : {run.err, ReadFile(folder_ / "AppLog.txt")}) {
    EXPECT_NE(shown.find("map.dat読み込みエラー"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"\\x1b[2J\\x07\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find_first_of("\x1b\x07"), std::string::npos) << shown;
  }
}

// A load that cannot get its memory is refused like a broken file: a picture shows
// as nothing, a sound is silent, a stage file ends the game with its status. The
// limits leave wide room on both sides: the game plays in about 75 MB of address
// space and reaches the map in about 35; the largest picture needs some 200 MB more,
// the long sound several hundred once converted to the device, and a stage file of
// 16 MiB about 32 MB.
TEST_F(GameFolder, RefusesWhatTheMemoryLeftCannotHold) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  const auto copyFixture = [](const char* name) {
    return [name](const fs::path& at) {
      fs::copy_file(fs::path(FIXTURES_DIR) / "pictures" / name, at,
                    fs::copy_options::overwrite_existing);
    };
  };
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> make;
    int limitMegabytes;
    int status;  // 0: the game plays on without the file
    const char* refusal;
  };
  const Case cases[] = {
      {"gametitle.bmp", copyFixture("largest.png"), 200, 0,
       "cannot load the picture media\\gametitle.bmp: not enough memory for it"},
      {"back01.jpg", copyFixture("largest-progressive.jpg"), 200, 0,
       "cannot load the picture media\\back01.jpg: not enough memory for it"},
      {"bom35.wav", WriteLongWav, 200, 0, "sound media\\bom35.wav: not enough memory for it"},
      {"map01.dat",
       [](const fs::path& at) {
         // The stage as it is, then notes up to the largest file the line reader takes.
         std::string map = ReadFile(at) + "\r\n";
         map.resize(16 * 1024 * 1024 - 1024, 'n');
         std::ofstream(at, std::ios::binary | std::ios::trunc) << map;
       },
       52, kStageFileUnreadable, "OpenReadFile: media\\map01.dat: not enough memory to read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(Media(c.file), folder_ / "kept", fs::copy_options::overwrite_existing);
    c.make(Media(c.file));
    const Outcome run = RunIn("ulimit -v " + std::to_string(c.limitMegabytes * 1024) + " && " +
                              ROBUST_GAME + " --frames " + std::to_string(kFramesToRun));
    if (c.status == 0) {
      ExpectRanOn(run);
    } else {
      EXPECT_EQ(run.status, c.status) << run.err;
      EXPECT_NE(run.err.find("map.dat読み込みエラー"), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    fs::copy_file(folder_ / "kept", Media(c.file), fs::copy_options::overwrite_existing);
  }
}

}  // namespace
