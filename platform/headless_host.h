// The host for tests and whole-game runs: no window, no device, nothing real.
//
// Time is virtual. The clock starts at `startMilliseconds` and moves only when the
// kit waits: each Present advances it by the next of `frameTimes` (16, 17, 17 ms
// repeating by default, so 30 presents take 500 ms), and each PumpEvents(waitMs)
// with a wait advances it by waitMs. PumpEvents(0) takes no time and does nothing.
//
// Each of those waits is one tick. At the start of every tick `onTick(tick)` is
// called (ticks count from 0; a Present has recorded its frame by then) and may
// set the input state through the kit's feeding functions (kit::SetKeyDown,
// kit::SetJoypadState, ...), close the window or make it inactive; so a script
// drives the game frame by frame, and a WaitAnyInput or an inactive
// ProcessMessage moves through it too.
//
// Each tick also mixes exactly the audio that its virtual time covers (1 s gives
// `audio.rate` frames) through kit::MixAudio, in pieces of at most
// `audio.bufferFrames`, and appends it to a capture that tests read and clear.
//
// The random numbers follow `randomSeed`, or `randomScript` where a run scripts them.
//
//   kit::HeadlessHost host;
//   kit::InstallHost(&host);
//   host.onTick = [](uint64_t tick) { kit::SetKeyDown(kit::scan::kZ, tick == 3); };
//   StartKit();  ...  EndKit();
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace kit {

class HeadlessHost final : public Host {
 public:
  struct Options {
    uint32_t startMilliseconds = 0;
    std::vector<uint32_t> frameTimes = {16, 17, 17};  // empty: presents take no time
    uint32_t randomSeed = 1;
    AudioFormat audio;
    bool captureAudio = true;  // off for long runs that need no sound
    bool failOpen = false;     // Open fails as on a machine with no display
  };

  HeadlessHost() = default;
  explicit HeadlessHost(Options options) : options_(std::move(options)) {}

  // The input script, called at the start of each tick.
  std::function<void(uint64_t tick)> onTick;
  // Called with each frame presented (not for a present that shows nothing new).
  std::function<void(const uint32_t* frame)> onPresent;
  // The random script: while set, GetRandomUpTo(n) returns randomScript(n) and the
  // seeded generator draws nothing.
  std::function<int(int n)> randomScript;

  // The window as a test sees it. Open makes it open and active again.
  void CloseWindow() { closed_ = true; }
  void SetWindowActive(bool active) { active_ = active; }
  bool OpenedFullscreen() const { return fullscreen_; }

  uint64_t Ticks() const { return ticks_; }
  uint64_t Presents() const { return presents_; }
  // The last frame presented, 640 x 480 pixels of 0x00RRGGBB; empty before the first.
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }

  // Interleaved signed 16-bit samples in `Audio()`'s format.
  const std::vector<int16_t>& CapturedAudio() const { return capturedAudio_; }
  void ClearCapturedAudio() { capturedAudio_.clear(); }
  void SetAudioCapture(bool on) { options_.captureAudio = on; }

  // Host
  bool Open(bool fullscreen, std::string& error) override;
  void Close() override { open_ = false; }
  void Present(const uint32_t* frame) override;
  void PumpEvents(int waitMs) override;
  bool WindowClosed() const override { return closed_; }
  bool WindowActive() const override { return active_; }
  uint32_t Milliseconds() override { return clock_; }
  uint32_t RandomSeed() override { return options_.randomSeed; }
  std::optional<int> ScriptedRandom(int n) override {
    if (!randomScript) return std::nullopt;
    return randomScript(n);
  }
  AudioFormat Audio() const override { return options_.audio; }
  void LockAudio() override {}
  void UnlockAudio() override {}

 private:
  void Tick(uint32_t elapsedMs);
  void MixElapsed(uint32_t elapsedMs);

  Options options_;
  uint32_t clock_ = options_.startMilliseconds;
  std::size_t nextFrameTime_ = 0;
  uint64_t ticks_ = 0;
  uint64_t presents_ = 0;
  bool open_ = false;
  bool fullscreen_ = false;
  bool closed_ = false;
  bool active_ = true;
  std::vector<uint32_t> lastFrame_;
  uint64_t audioRemainder_ = 0;  // frames owed, times 1000, not yet mixed
  std::vector<int16_t> mixBuffer_;
  std::vector<int16_t> capturedAudio_;
};

// Writes a 640 x 480 frame of 0x00RRGGBB pixels as an RGB PNG for a person to look
// at; false, logged, when the file cannot be written.
bool WriteFramePng(const uint32_t* frame, const std::string& path);

}  // namespace kit
