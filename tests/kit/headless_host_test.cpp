// The headless host's virtual clock, ticks, frames and audio capture.
#include "headless_host.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit.h"
#include "kit_session.h"

namespace {

constexpr int kFramePixels = kit::kScreenWidth * kit::kScreenHeight;

// Only the audio rate and channel count differ from the default options; the audio fixtures hand
// the result to KitSession.
kit::HeadlessHost::Options WithAudio(int rate, int channels) {
  kit::HeadlessHost::Options options;
  options.audio.rate = rate;
  options.audio.channels = channels;
  return options;
}

using HeadlessClock = KitSession;

// Thirty presents come to exactly 500 ms, an average of 16⅔ ms each, so the default frame times
// cannot all be one whole number of milliseconds.
TEST_F(HeadlessClock, ThirtyPresentsTakeHalfASecond) {
  const uint32_t start = GetMilliseconds(0);
  for (int i = 0; i < 30; ++i) host.Present(nullptr);
  EXPECT_EQ(GetMilliseconds(0) - start, 500u);
  EXPECT_EQ(host.Presents(), 30u);
}

// The zero-millisecond pump neither moves the clock nor ticks, so the three ticks, numbered from
// 0, come from the 50 ms pump, the present and the 10 ms pump. The 76 ms is 50 + 10 plus the 16 ms
// this first present adds.
TEST_F(HeadlessClock, OnlyWaitingPumpsTakeTimeAndTick) {
  std::vector<uint64_t> ticksSeen;
  host.onTick = [&](uint64_t tick) { ticksSeen.push_back(tick); };
  host.PumpEvents(0);
  EXPECT_EQ(GetMilliseconds(0), 0u);
  host.PumpEvents(50);
  host.Present(nullptr);
  host.PumpEvents(10);
  EXPECT_EQ(GetMilliseconds(0), 76u);
  EXPECT_EQ(ticksSeen, (std::vector<uint64_t>{0, 1, 2}));
}

// This test builds its own host to set the options, so it must uninstall that local host before it
// goes out of scope. 0xFFFFFF00 leaves 256 ms before the clock wraps. Thirty presents of 25 ms
// make 750 ms, so the clock ends at 494, below start, while the unsigned difference is still 750.
TEST(HeadlessClockOptions, StartAndFrameTimesAreSettableAndTheClockWraps) {
  kit::HeadlessHost::Options options;
  options.startMilliseconds = 0xFFFFFF00u;
  options.frameTimes = {25};
  kit::HeadlessHost host(options);
  kit::InstallHost(&host);
  ASSERT_EQ(StartKit(), 0);
  const uint32_t start = GetMilliseconds(0);
  EXPECT_EQ(start, 0xFFFFFF00u);
  for (int i = 0; i < 30; ++i) host.Present(nullptr);
  EXPECT_EQ(GetMilliseconds(0) - start, 750u);
  EXPECT_LT(GetMilliseconds(0), start);
  EndKit();
  kit::InstallHost(nullptr);
}

// onPresent fires only for a real frame. A null present still counts in Presents, but it is not
// reported and leaves the last frame as it was.
TEST_F(HeadlessClock, KeepsTheLastFrameShownAndReportsEachOne) {
  std::vector<uint32_t> frame(kFramePixels, 0x00102030u);
  int reported = 0;
  host.onPresent = [&](const uint32_t* shown) {
    ++reported;
    EXPECT_EQ(shown[0], frame[0]);
  };
  EXPECT_TRUE(host.LastFrame().empty());
  host.Present(frame.data());
  frame.assign(kFramePixels, 0);  // the host kept its own copy
  host.Present(nullptr);          // shows nothing new
  ASSERT_EQ(host.LastFrame().size(), static_cast<size_t>(kFramePixels));
  EXPECT_EQ(host.LastFrame()[kFramePixels - 1], 0x00102030u);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(host.Presents(), 2u);
}

// 1 s of virtual time is exactly one second of audio, even where a frame time
// covers a fraction of an audio frame (16 ms of 11025 Hz is 176.4 frames).
class HeadlessAudio : public KitSession {
 protected:
  HeadlessAudio() : KitSession(WithAudio(11025, 1)) {}
};

TEST_F(HeadlessAudio, CapturesExactlyTheAudioTheVirtualTimeCovers) {
  for (int i = 0; i < 60; ++i) host.Present(nullptr);
  EXPECT_EQ(host.CapturedAudio().size(), 11025u);
  // After clearing, a 10 ms pump covers 110.25 frames. Once capture is turned off, the buffer
  // stays empty however much virtual time passes.
  host.ClearCapturedAudio();
  host.PumpEvents(10);
  EXPECT_EQ(host.CapturedAudio().size(), 110u);  // 110.25 frames, the quarter carried
  host.ClearCapturedAudio();
  host.SetAudioCapture(false);
  for (int i = 0; i < 60; ++i) host.Present(nullptr);
  EXPECT_TRUE(host.CapturedAudio().empty());
}

using HeadlessDefaultAudio = KitSession;

TEST_F(HeadlessDefaultAudio, IsStereoAt44100) {
  // Thirty presents are 500 ms, which at 44100 Hz is 22050 frames, each holding two samples for
  // the two channels.
  for (int i = 0; i < 30; ++i) host.Present(nullptr);
  EXPECT_EQ(host.CapturedAudio().size(), 22050u * 2);
  EXPECT_EQ(host.Audio().bufferFrames, 1024);
}

// Returns an empty vector when the file cannot be read, so a failed write shows up as a mismatch
// against the frame. Alpha is masked off because frames carry colour in the low 24 bits only.
std::vector<uint32_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  std::vector<uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kit::kScreenWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kit::kScreenHeight));
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
  return pixels;
}

TEST(FramePng, WritesTheFrameAsAPersonWouldSeeIt) {
  std::vector<uint32_t> frame(kFramePixels);
  // The shift by 8 keeps every value below 2^24, so its high byte is zero like ReadPng's masked
  // result, and the multiply makes neighbouring pixels differ.
  for (int i = 0; i < kFramePixels; ++i) frame[i] = static_cast<uint32_t>(i) * 2654435761u >> 8;
  const std::string path = ::testing::TempDir() + "headless_frame.png";
  ASSERT_TRUE(kit::WriteFramePng(frame.data(), path));
  EXPECT_EQ(ReadPng(path), frame);
  std::remove(path.c_str());

  // A path whose folder does not exist must make the write report failure rather than succeed
  // silently.
  EXPECT_FALSE(kit::WriteFramePng(frame.data(), "/nonexistent-folder/frame.png"));
}

}  // namespace
