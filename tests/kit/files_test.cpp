// The kit's whole-file reader, behind every picture, sound and stage file, and what
// the kit says of the files it cannot read.
#include "files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit.h"
#include "kit_session.h"

namespace {

namespace fs = std::filesystem;

class ReadWholeFileTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(std::size_t size) {
    std::ofstream(File(), std::ios::binary) << std::string(size, 'x');
    return File();
  }
  std::string File() const { return (folder_ / "file").string(); }

  fs::path folder_ = fs::temp_directory_path() / ("tilewing_read_" + std::to_string(getpid()));
};

TEST_F(ReadWholeFileTest, ReadsUpToTheLimitAndRefusesMore) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool read;
  };
  for (const Case c : {Case{0, 16, true}, Case{16, 16, true}, Case{17, 16, false},
                       Case{3 << 20, 3 << 20, true}, Case{(3 << 20) + 1, 3 << 20, false}}) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    kit::LargeVector<uint8_t> bytes;
    std::string reason;
    EXPECT_EQ(kit::ReadWholeFile(Write(c.size), c.limit, bytes, reason), c.read) << reason;
    EXPECT_EQ(bytes.size(), c.read ? c.size : 0);
    if (!c.read) {
      EXPECT_NE(reason.find("larger than"), std::string::npos) << reason;
    }
  }
}

// A file that gives no size up front is read to its end all the same.
TEST_F(ReadWholeFileTest, ReadsAFileOfUntoldSize) {
  kit::LargeVector<uint8_t> bytes;
  std::string reason;
  ASSERT_TRUE(kit::ReadWholeFile("/proc/self/maps", std::size_t{1} << 20, bytes, reason)) << reason;
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(ReadWholeFileTest, AMissingFileGivesTheReason) {
  kit::LargeVector<uint8_t> bytes;
  std::string reason;
  EXPECT_FALSE(kit::ReadWholeFile(File(), 16, bytes, reason));
  EXPECT_NE(reason.find("cannot open it"), std::string::npos) << reason;
}

// What may stand in a media file's place. A link to a regular file reads as the file
// (the tests link media/ into their folders); anything else is refused at once,
// without waiting for a FIFO's writer or reading a device's endless bytes.
TEST_F(ReadWholeFileTest, ReadsOnlyRegularFilesThroughAnyLinks) {
  const fs::path target = folder_ / "target";
  std::ofstream(target, std::ios::binary) << "bytes";
  struct Case {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& target);
    const char* refusal;  // nullptr: read
  };
  const Case cases[] = {
      {"a link to a file",
       [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }, nullptr},
      {"a link to a link to a file",
       [](const fs::path& at, const fs::path& to) {
         fs::create_symlink(to, at.string() + "-first");
         fs::create_symlink(at.string() + "-first", at);
       },
       nullptr},
      {"a FIFO",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
       "it is a FIFO, not a regular file"},
      {"a link to the zero device",
       [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); },
       "it is a device, not a regular file"},
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); },
       "it is a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = folder_ / c.name;
    c.make(at, target);
    kit::LargeVector<uint8_t> bytes;
    std::string reason;
    const bool read = kit::ReadWholeFile(at.string(), std::size_t{1} << 20, bytes, reason);
    if (c.refusal) {
      EXPECT_FALSE(read);
      EXPECT_EQ(reason, c.refusal);
      EXPECT_TRUE(bytes.empty());
    } else {
      ASSERT_TRUE(read) << reason;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    }
  }
}

// The kit started in a folder of its own, with the game's paths looked for below it.
class KitInAFolder : public KitSession {
 protected:
  KitInAFolder() {
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  ~KitInAFolder() override {
    fs::current_path(home_);
    fs::remove_all(folder_);
  }

  // What the kit says when it looks for a file of each kind.
  static std::string LoadOneOfEachKind() {
    testing::internal::CaptureStderr();
    LoadImageFile("media\\gametitle.bmp");
    ImageHandle pieces[2] = {};
    LoadImagePieces("media\\jiki.bmp", 2, 2, 1, 64, 64, pieces);
    OpenSoundFile("media\\bom35.wav", 3);
    OpenReadFile("media\\map01.dat");
    return testing::internal::GetCapturedStderr();
  }

  fs::path home_ = fs::current_path();
  fs::path folder_ = fs::temp_directory_path() / ("tilewing_folder_" + std::to_string(getpid()) +
                                                  "_" + std::to_string(++made_));
  static inline int made_ = 0;
};

// Each file is named as the kit looked for it on disk, from the root. When media/
// itself is not there, that is said once, with the working directory, and the files
// that would have been in it are not named one by one.
TEST_F(KitInAFolder, NamesWhatItLookedForFromTheRootAndAMissingFolderOnce) {
  const std::string media = fs::current_path().string() + "/media";
  const std::string missing = ": cannot open it: No such file or directory\n";
  EXPECT_EQ(LoadOneOfEachKind(), "tilewing: cannot load the picture " + media +
                                     "/gametitle.bmp: there is no folder " + media +
                                     " (the working directory is " + fs::current_path().string() +
                                     "); the other files looked for in it are not logged one by "
                                     "one\n");

  fs::create_directory("media");
  EXPECT_EQ(LoadOneOfEachKind(), "tilewing: cannot load the picture " + media + "/gametitle.bmp" +
                                     missing + "tilewing: cannot load the picture " + media +
                                     "/jiki.bmp" + missing + "tilewing: sound " + media +
                                     "/bom35.wav" + missing + "tilewing: OpenReadFile: " + media +
                                     "/map01.dat" + missing);
}

}  // namespace
