// The headless host: virtual time that moves with each present and wait, the input a
// test scripts tick by tick, captured frames and mixed audio.
#include "headless_host.h"

#include <png.h>

#include <algorithm>

#include "kit_internal.h"

namespace kit {
namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr std::size_t kFramePixels = std::size_t{kScreenWidth} * kScreenHeight;

}  // namespace

bool HeadlessHost::Open(bool fullscreen, std::string& error) {
  // A failing open leaves the window state untouched; a successful one clears any close and
  // inactivity a test set before.
  if (options_.failOpen) {
    error = "no display (the headless host was told to fail)";
    return false;
  }
  open_ = true;
  fullscreen_ = fullscreen;
  closed_ = false;
  active_ = true;
  return true;
}

void HeadlessHost::Present(const uint32_t* frame) {
  uint32_t elapsed = 0;
  // The frame times repeat in a cycle: with {16, 17, 17}, the fourth present takes 16 ms again.
  if (!options_.frameTimes.empty()) {
    elapsed = options_.frameTimes[nextFrameTime_ % options_.frameTimes.size()];
    ++nextFrameTime_;
  }
  ++presents_;
  // A present with no frame is still counted and still ticks, but it keeps the last frame and
  // skips onPresent.
  if (frame) {
    lastFrame_.assign(frame, frame + kFramePixels);
    if (onPresent) onPresent(frame);
  }
  Tick(elapsed);
}

void HeadlessHost::PumpEvents(int waitMs) {
  // A zero or negative wait makes no tick, so the script does not run.
  if (waitMs > 0) Tick(static_cast<uint32_t>(waitMs));
}

// The script runs first so that what it sets is what the next frame reads.
void HeadlessHost::Tick(uint32_t elapsedMs) {
  if (onTick) onTick(ticks_);
  // Counted after the script, so the first tick reports 0.
  ++ticks_;
  clock_ += elapsedMs;
  MixElapsed(elapsedMs);
}

void HeadlessHost::MixElapsed(uint32_t elapsedMs) {
  // While closed, time passes without any audio being owed.
  if (!open_) return;
  const AudioFormat& audio = options_.audio;
  // At 44100 Hz, 16 ms gives 705600: 705 frames now with 600 kept over, and a following 17 ms
  // gives 750 frames with 300 kept, so 1 s comes to exactly the rate.
  audioRemainder_ += uint64_t{elapsedMs} * static_cast<uint64_t>(audio.rate);
  uint64_t frames = audioRemainder_ / kMillisecondsPerSecond;
  audioRemainder_ %= kMillisecondsPerSecond;
  // At least one frame a piece, so a zero or negative buffer size cannot stop the loop from
  // ending.
  const std::size_t pieceFrames = static_cast<std::size_t>(std::max(audio.bufferFrames, 1));
  mixBuffer_.resize(pieceFrames * audio.channels);
  while (frames > 0) {
    const std::size_t piece = std::min<uint64_t>(frames, pieceFrames);
    LockAudio();
    MixAudio(mixBuffer_.data(), static_cast<int>(piece));
    UnlockAudio();
    if (options_.captureAudio) {
      capturedAudio_.insert(capturedAudio_.end(), mixBuffer_.begin(),
                            mixBuffer_.begin() + piece * audio.channels);
    }
    frames -= piece;
  }
}

bool WriteFramePng(const uint32_t* frame, const std::string& path) {
  std::vector<uint8_t> rgb(kFramePixels * 3);
  for (std::size_t i = 0; i < kFramePixels; ++i) {
    // The top byte is dropped; bits 16 to 23 give red, 8 to 15 green, 0 to 7 blue.
    rgb[i * 3] = static_cast<uint8_t>(frame[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(frame[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(frame[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    Log("cannot write the frame to %s: %s", path.c_str(), image.message);
    return false;
  }
  return true;
}

}  // namespace kit
