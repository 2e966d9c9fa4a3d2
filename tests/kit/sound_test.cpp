// The kit's sounds: the decoders on real and damaged files, and the voices as the
// mixer plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"
#include "mix_bus.h"
#include "sound_decoders.h"

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;

// Only the audio side of a host: its format and its lock.
class AudioOnlyHost : public kit::Host {
 public:
  bool Open(bool, std::string&) override { return true; }
  void Close() override {}
  void Present(const uint32_t*) override {}
  void PumpEvents(int) override {}
  bool WindowClosed() const override { return false; }
  bool WindowActive() const override { return true; }
  uint32_t Milliseconds() override { return 0; }
  uint32_t RandomSeed() override { return 0; }
  kit::AudioFormat Audio() const override { return {kDeviceRate, kDeviceChannels}; }
  void LockAudio() override {}
  void UnlockAudio() override {}
};

std::string Fixture(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "sounds" /
          name)
      .string();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM WAV whose frame i holds frameValue(i) in every channel, with a chunk
// of `paddingBytes` that no reader keeps between its format and its samples.
template <typename FrameValue>
void WriteWav(const std::string& path, int rate, int channels, int frames, FrameValue frameValue,
              uint32_t paddingBytes = 0) {
  const uint32_t dataBytes = frames * channels * 2;
  const uint32_t paddingChunkBytes = paddingBytes > 0 ? 8 + paddingBytes : 0;
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  PutLittleEndian(out, 36 + paddingChunkBytes + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(c);
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, channels, 2);
  PutLittleEndian(out, rate, 4);
  PutLittleEndian(out, rate * channels * 2, 4);
  PutLittleEndian(out, channels * 2, 2);
  PutLittleEndian(out, 16, 2);
  if (paddingBytes > 0) {
    for (char c : std::string("pad ")) out.push_back(c);
    PutLittleEndian(out, paddingBytes, 4);
    out.resize(out.size() + paddingBytes);
  }
  for (char c : std::string("data")) out.push_back(c);
  PutLittleEndian(out, dataBytes, 4);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      PutLittleEndian(out, static_cast<uint16_t>(frameValue(i)), 2);
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), out.size());
}

// In the device's own format, so the samples reach the mixer as they are.
template <typename FrameValue>
void WriteDeviceWav(const std::string& path, int frames, FrameValue frameValue) {
  WriteWav(path, kDeviceRate, kDeviceChannels, frames, frameValue);
}

class SoundTest : public ::testing::Test {
 protected:
  // A ramp whose frame i holds i + 1, so a mixed sample tells where each voice is.
  static constexpr int kRampFrames = 1000;

  // A folder of each test's own: the tests run side by side as separate processes.
  void SetUp() override {
    kit::InstallHost(&host_);
    folder_ = std::string("sound_test_media/") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    WriteDeviceWav(folder_ + "/ramp.wav", kRampFrames, [](int i) { return i + 1; });
  }
  void TearDown() override {
    kit::ResetSound();
    kit::InstallHost(nullptr);
  }

  // Opened the way the game names its files, with a backslash.
  SoundHandle OpenRamp(int buffers) {
    return OpenSoundFile((folder_ + "\\ramp.wav").c_str(), buffers);
  }

  SoundHandle OpenLevel(int level, int buffers) {
    const std::string path = folder_ + "/level.wav";
    WriteDeviceWav(path, kRampFrames, [level](int) { return level; });
    return OpenSoundFile(path.c_str(), buffers);
  }

  // The next frames, the first channel of each; the channels must agree.
  std::vector<int> Mix(int frames) {
    std::vector<int16_t> out(frames * kDeviceChannels, 12345);
    kit::MixAudio(out.data(), frames);
    std::vector<int> left(frames);
    for (int i = 0; i < frames; ++i) {
      left[i] = out[i * kDeviceChannels];
      EXPECT_EQ(out[i * kDeviceChannels + 1], left[i]) << "frame " << i;
    }
    return left;
  }

  AudioOnlyHost host_;
  std::string folder_;
};

// --- decoders -------------------------------------------------------------------------

struct DecodeCase {
  const char* file;
  int rate;
  int channels;
  std::size_t frames;        // as decoded, before conversion
  std::size_t deviceFrames;  // at the device's 44100 Hz
};

TEST_F(SoundTest, DecodesEachFormatToItsLengthAndConvertsItToTheDevice) {
  const DecodeCase cases[] = {
      {"tone.wav", 22050, 1, 5512, 11024},
      // Exact only when the encoder's delay and padding are trimmed.
      {"tone.mp3", 22050, 1, 11025, 22050},
      {"tone.ogg", 44100, 2, 22050, 22050},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = ReadBytes(Fixture(c.file));
    kit::DecodedSound sound;
    ASSERT_TRUE(kit::DecodeSound(c.file, bytes, sound));
    EXPECT_EQ(sound.rate, c.rate);
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.Frames(), c.frames);

    ASSERT_TRUE(kit::ConvertSound(c.file, sound, kDeviceRate, kDeviceChannels));
    EXPECT_EQ(sound.channels, kDeviceChannels);
    EXPECT_NEAR(static_cast<double>(sound.Frames()), static_cast<double>(c.deviceFrames), 2.0);
    // The tones are half of full scale.
    const auto [low, high] = std::minmax_element(sound.samples.begin(), sound.samples.end());
    EXPECT_GT(*high, 12000);
    EXPECT_LT(*low, -12000);
  }
}

TEST_F(SoundTest, OpensEachFormatFromAFile) {
  for (const char* file : {"tone.wav", "tone.mp3", "tone.ogg"}) {
    SCOPED_TRACE(file);
    const SoundHandle sound = OpenSoundFile(Fixture(file).c_str(), 3);
    ASSERT_GT(sound, 0);
    ASSERT_EQ(PlaySoundHandle(sound, kPlayOnce, kRestart), 0);
    const std::vector<int> out = Mix(4096);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 12000);
    StopSoundHandle(sound);
  }
}

TEST_F(SoundTest, RefusesDamagedFilesWithALogLineNamingThem) {
  {
    std::ofstream(folder_ + "/notes.txt") << "not a sound at all\r\n";
    std::ofstream(folder_ + "/empty.wav");
  }
  const std::string local = folder_ + "/";
  const std::string files[] = {
      Fixture("corrupt.wav"),   Fixture("truncated.wav"), Fixture("corrupt.mp3"),
      Fixture("truncated.mp3"), Fixture("corrupt.ogg"),   Fixture("truncated.ogg"),
      local + "notes.txt",      local + "empty.wav",      local + "missing.wav",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSoundFile(file.c_str(), 3), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file), std::string::npos);
  }
}

// A frame or two at a higher rate than the device's resamples to no frames at all.
TEST_F(SoundTest, RefusesASoundThatLeavesNoSampleAtTheDevicesRate) {
  for (const char* file : {"two-frames-114719hz.wav", "one-frame-48k.wav", "one-frame-192k.ogg"}) {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSoundFile(Fixture(file).c_str(), 3), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string(file) +
                                                          ": nothing is left of it at 44100 Hz"),
              std::string::npos);
  }
}

// --- music decoded while the game goes on ------------------------------------------------

// Large enough to be decoded on a thread of its own, as the music is.
constexpr int kLongFrames = 200000;

int Wobble(int i) { return (i * 7919) % 20001 - 10000; }  // within the knee

// Whether the play comes straight after the open, while the file may still be
// decoding, or after a stop has waited for it, the mix holds exactly the samples
// that decoding the file at once gives.
TEST_F(SoundTest, APlayWaitsForItsSoundsDecodingAndMixesItsDecodedSamples) {
  struct Case {
    int rate;
    int channels;
    bool stopFirst;
  };
  const Case cases[] = {
      {kDeviceRate, kDeviceChannels, false},
      {kDeviceRate, kDeviceChannels, true},
      {22050, 1, false},  // converted to the device's format as it decodes
      {22050, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels"
                                    << (c.stopFirst ? ", stopped first" : ""));
    const std::string path = folder_ + "/long.wav";
    WriteWav(path, c.rate, c.channels, kLongFrames, Wobble);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    kit::DecodedSound expected;
    ASSERT_TRUE(kit::DecodeSound("long.wav", bytes, expected));
    ASSERT_TRUE(kit::ConvertSound("long.wav", expected, kDeviceRate, kDeviceChannels));

    const SoundHandle sound = OpenSoundFile(path.c_str(), 3);
    ASSERT_GT(sound, 0);
    if (c.stopFirst) {
      ASSERT_EQ(StopSoundHandle(sound), 0);
    }
    ASSERT_EQ(PlaySoundHandle(sound, kPlayOnce, kRestart), 0);
    const std::vector<int> out = Mix(static_cast<int>(expected.Frames()) + 10);
    for (std::size_t i = 0; i < expected.Frames(); ++i) {
      ASSERT_EQ(out[i], expected.samples[i * kDeviceChannels]) << "frame " << i;
    }
    EXPECT_EQ(out.back(), 0);
    kit::ResetSound();
  }
}

// A file that passes the checks made as it opens and fails as it decodes has a
// handle already; it then answers as the -1 of a refused file would, and the log
// says why, in the words the refusal of a small file gives.
TEST_F(SoundTest, ALargeFileThatFailsAsItDecodesPlaysAsARefusedOne) {
  constexpr uint32_t kPaddingBytes = 300 * 1024;
  struct Case {
    const char* name;
    int rate;
    int frames;
    const char* reason;
  };
  const Case cases[] = {
      {"no-samples", kDeviceRate, 0, "it holds no sound"},
      {"two-frames-114719hz", 114719, 2, "nothing is left of it at 44100 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string small = folder_ + "/" + c.name + "-small.wav";
    const std::string large = folder_ + "/" + c.name + ".wav";
    WriteWav(small, c.rate, 1, c.frames, Wobble);
    WriteWav(large, c.rate, 1, c.frames, Wobble, kPaddingBytes);

    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSoundFile(small.c_str(), 3), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(small + ": " + c.reason),
              std::string::npos);

    testing::internal::CaptureStderr();
    const SoundHandle sound = OpenSoundFile(large.c_str(), 3);
    EXPECT_GT(sound, 0);
    EXPECT_EQ(PlaySoundHandle(sound, kPlayLooped, kRestart), -1);
    EXPECT_EQ(StopSoundHandle(sound), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(large + ": " + c.reason),
              std::string::npos);
    const std::vector<int> out = Mix(100);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int s) { return s == 0; }));
  }
}

// Ending the kit waits for a decoding still going on, forgets the sound, and leaves
// the kit ready to start again.
TEST_F(SoundTest, EndingTheKitWhileMusicDecodesForgetsIt) {
  const std::string path = folder_ + "/long.wav";
  WriteWav(path, 8000, 1, kLongFrames, Wobble);
  ASSERT_EQ(StartKit(), 0);
  const SoundHandle sound = OpenSoundFile(path.c_str(), 3);
  ASSERT_GT(sound, 0);
  EndKit();
  EXPECT_EQ(PlaySoundHandle(sound, kPlayOnce, kRestart), -1);

  ASSERT_EQ(StartKit(), 0);
  const SoundHandle again = OpenSoundFile(path.c_str(), 3);
  EXPECT_EQ(again, sound);
  ASSERT_EQ(PlaySoundHandle(again, kPlayOnce, kRestart), 0);
  kit::DecodedSound expected;
  ASSERT_TRUE(kit::DecodeSound("long.wav", ReadBytes(path), expected));
  ASSERT_TRUE(kit::ConvertSound("long.wav", expected, kDeviceRate, kDeviceChannels));
  EXPECT_EQ(Mix(1)[0], expected.samples[0]);
  EndKit();
}

// --- voices ------------------------------------------------------------------------------

TEST_F(SoundTest, ALoopingVoiceWrapsWithoutAGap) {
  const SoundHandle ramp = OpenRamp(1);
  ASSERT_GT(ramp, 0);
  ASSERT_EQ(PlaySoundHandle(ramp, kPlayLooped, kRestart), 0);
  // Pieces of odd sizes, as a device asks for them.
  std::vector<int> out;
  for (int piece : {333, 700, 1, 1466}) {
    const std::vector<int> part = Mix(piece);
    out.insert(out.end(), part.begin(), part.end());
  }
  for (int i = 0; i < static_cast<int>(out.size()); ++i) {
    ASSERT_EQ(out[i], i % kRampFrames + 1) << "frame " << i;
  }
}

TEST_F(SoundTest, AVoicePlayedOnceEndsAndFallsSilent) {
  const SoundHandle ramp = OpenRamp(3);
  ASSERT_EQ(PlaySoundHandle(ramp, kPlayOnce, kRestart), 0);
  const std::vector<int> out = Mix(kRampFrames + 50);
  EXPECT_EQ(out[kRampFrames - 1], kRampFrames);
  for (int i = kRampFrames; i < kRampFrames + 50; ++i) ASSERT_EQ(out[i], 0) << "frame " << i;
  const std::vector<int> later = Mix(kRampFrames);
  EXPECT_EQ(*std::max_element(later.begin(), later.end()), 0);
  // Played again without a restart, a voice that ended starts from the beginning.
  ASSERT_EQ(PlaySoundHandle(ramp, kPlayOnce, 0), 0);
  PlaySoundHandle(ramp, kPlayOnce, 0);
  PlaySoundHandle(ramp, kPlayOnce, 0);
  EXPECT_EQ(Mix(1)[0], 3);
}

TEST_F(SoundTest, RestartRewindsAPlayingVoiceAndWithoutItTheVoiceGoesOn) {
  struct Case {
    int restart;
    int next;  // the frame heard after 300 frames and a second play
  };
  for (const Case c : {Case{kRestart, 1}, Case{0, 301}}) {
    SCOPED_TRACE(c.restart);
    const SoundHandle ramp = OpenRamp(1);
    PlaySoundHandle(ramp, kPlayLooped, kRestart);
    Mix(300);
    ASSERT_EQ(PlaySoundHandle(ramp, kPlayLooped, c.restart), 0);
    EXPECT_EQ(Mix(1)[0], c.next);
    kit::ResetSound();
  }
}

TEST_F(SoundTest, PlaysTakeTheBuffersInTurn) {
  struct Case {
    int restart;  // of the fourth play, which falls on the first buffer again
    int heard;    // the sum of the three voices' next frames
  };
  for (const Case c : {Case{kRestart, 1 + 201 + 101}, Case{0, 301 + 201 + 101}}) {
    SCOPED_TRACE(c.restart);
    const SoundHandle ramp = OpenRamp(3);
    for (int play = 0; play < 3; ++play) {
      ASSERT_EQ(PlaySoundHandle(ramp, kPlayLooped, kRestart), 0);
      Mix(100);
    }
    // Now the buffers stand at frames 300, 200 and 100.
    ASSERT_EQ(PlaySoundHandle(ramp, kPlayLooped, c.restart), 0);
    EXPECT_EQ(Mix(1)[0], c.heard);
    kit::ResetSound();
  }
}

TEST_F(SoundTest, BuffersAreClampedToOneToTen) {
  struct Case {
    int buffers;
    int plays;
    int heard;  // each voice adds 100
  };
  for (const Case c : {Case{0, 2, 100}, Case{-5, 3, 100}, Case{10, 10, 1000}, Case{12, 11, 1000}}) {
    SCOPED_TRACE(c.buffers);
    const SoundHandle level = OpenLevel(100, c.buffers);
    for (int play = 0; play < c.plays; ++play) PlaySoundHandle(level, kPlayLooped, kRestart);
    EXPECT_EQ(Mix(1)[0], c.heard);
    kit::ResetSound();
  }
}

// The voices' sum as the device gets it: as it is up to the knee, bent short of full
// scale beyond it.
TEST_F(SoundTest, TheMixPassesASumUpToItsKneeAndBendsLouderOnesShortOfFullScale) {
  struct Case {
    int level;  // of every voice
    int voices;
    int heard;
  };
  const Case cases[] = {
      {kit::kKneeThreshold, 1, kit::kKneeThreshold},  // one sound at the knee, as it is
      {-kit::kKneeThreshold, 1, -kit::kKneeThreshold},
      {kit::kKneeThreshold, 2, 29956},  // twice the knee's level: -0.8 dBFS
      {30000, 2, 30783},                // two loud sounds: -0.5 dBFS
      {-30000, 2, -30783},
      {INT16_MAX, 10, 32473},  // ten voices at full scale: still 0.08 dB short of it
      {INT16_MIN, 10, -32473},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.voices << " voices at " << c.level);
    const SoundHandle level = OpenLevel(c.level, c.voices);
    for (int play = 0; play < c.voices; ++play) PlaySoundHandle(level, kPlayLooped, kRestart);
    EXPECT_EQ(Mix(1)[0], c.heard);
    kit::ResetSound();
  }
}

// Over every sum that a hundred voices at full scale can make: the knee leaves the
// sums within its threshold alone, is the same on both sides of silence, never falls
// as the sum rises nor rises faster than it (no step where the bend begins), and stays
// at least a step inside full scale.
TEST(MixBusTest, TheKneeIsSmoothSymmetricAndNeverReachesFullScale) {
  constexpr int32_t kLoudest = 100 * 32768;
  int16_t last = kit::SoftKnee(0);
  for (int32_t sum = 1; sum <= kLoudest; ++sum) {
    const int16_t heard = kit::SoftKnee(sum);
    if (sum <= kit::kKneeThreshold) {
      ASSERT_EQ(heard, sum);
    }
    ASSERT_EQ(kit::SoftKnee(-sum), -heard) << sum;
    ASSERT_TRUE(heard == last || heard == last + 1) << sum;
    ASSERT_LT(heard, INT16_MAX) << sum;
    last = heard;
  }
}

TEST_F(SoundTest, StopSilencesEveryBufferOfTheSoundOnly) {
  const SoundHandle ramp = OpenRamp(3);
  const SoundHandle level = OpenLevel(7, 1);
  for (int play = 0; play < 3; ++play) PlaySoundHandle(ramp, kPlayLooped, kRestart);
  PlaySoundHandle(level, kPlayLooped, kRestart);
  ASSERT_EQ(StopSoundHandle(ramp), 0);
  const std::vector<int> out = Mix(500);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int s) { return s == 7; }));
}

TEST_F(SoundTest, BadHandlesAndTypesPlayNothing) {
  const SoundHandle ramp = OpenRamp(3);
  struct Case {
    SoundHandle sound;
    int type;
  };
  for (const Case c : {Case{-1, kPlayOnce}, Case{0, kPlayOnce}, Case{ramp + 1, kPlayLooped},
                       Case{ramp, 0}, Case{ramp, 2}}) {
    SCOPED_TRACE(testing::Message() << c.sound << " type " << c.type);
    EXPECT_EQ(PlaySoundHandle(c.sound, c.type, kRestart), -1);
  }
  EXPECT_EQ(Mix(10)[0], 0);
  EXPECT_EQ(StopSoundHandle(-1), -1);
  EXPECT_EQ(StopSoundHandle(ramp + 1), -1);
}

}  // namespace
