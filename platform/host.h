// What differs between a desktop and a test run: the window and its present, the
// events that feed the input state, the audio device and the clock. The kit core
// (everything behind kit.h) is the same on every host; the process installs one
// host before it calls WinMain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The device's sample format: interleaved signed 16-bit samples.
struct AudioFormat {
  int rate = 44100;
  int channels = 2;
  int bufferFrames = 1024;  // frames the device asks for at a time
};

class Host {
 public:
  virtual ~Host() = default;

  // Opens the window (full screen when asked), the input devices and the audio
  // device, which then pulls samples through MixAudio. False, with the reason in
  // `error`, when there is no display. A missing audio device is not a failure.
  virtual bool Open(bool fullscreen, std::string& error) = 0;
  virtual void Close() = 0;

  // Shows a 640 x 480 frame of 0x00RRGGBB pixels and waits for the display's next
  // refresh. With no frame it shows nothing new and only waits.
  virtual void Present(const uint32_t* frame) = 0;

  // Handles the pending events, feeding the input state (kit_internal.h). When none is
  // pending it waits up to waitMs for one; 0 does not wait. A host on which the input
  // state and the window change through events alone may wait on until one comes.
  virtual void PumpEvents(int waitMs) = 0;
  virtual bool WindowClosed() const = 0;
  virtual bool WindowActive() const = 0;

  // The unsigned 32-bit millisecond clock and the seed of the random numbers.
  virtual uint32_t Milliseconds() = 0;
  virtual uint32_t RandomSeed() = 0;
  // A number that GetRandomUpTo(n) returns instead of drawing one from the seeded
  // generator, which then stands still; none on a host that leaves the numbers to chance.
  virtual std::optional<int> ScriptedRandom(int /*n*/) { return std::nullopt; }

  // The audio device's format (valid from Open on; a silent host still reports the
  // format it mixes in) and the lock under which the mixer's state changes.
  virtual AudioFormat Audio() const = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
};

// The host every kit operation goes through; installed once, before WinMain.
void InstallHost(Host* host);
Host& CurrentHost();

}  // namespace kit
