// The desktop host: an SDL2 window that shows the kit's frames scaled to the screen,
// the keyboard, mouse and first joypad, the audio device and the clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host.h"

namespace kit {

class SdlHost : public Host {
 public:
  // A host that goes away closes what it opened, so that the audio device and SDL's
  // threads stop before anything they call into is gone, whether or not the game
  // ended the kit.
  ~SdlHost() override { Close(); }

  bool Open(bool fullscreen, std::string& error) override;
  void Close() override;

  void Present(const uint32_t* frame) override;

  void PumpEvents(int waitMs) override;
  bool WindowClosed() const override { return closed_; }
  bool WindowActive() const override { return active_; }

  uint32_t Milliseconds() override;
  uint32_t RandomSeed() override;

  AudioFormat Audio() const override { return audio_; }
  void LockAudio() override;
  void UnlockAudio() override;

 private:
  bool OpenWindow(bool fullscreen, std::string& error);
  bool CreateRenderer(bool vsync, std::string& error);
  void WarmUp();
  void DestroyRenderer();
  bool VsyncPacesPresents();
  bool SwitchToPacer(std::string& error);
  void WatchWindow();
  void ShowFrame(const uint32_t* frame);
  void FitToOutput();
  void WaitForDeadline(uint64_t called);
  void WatchVsync();

  bool OpenAudioDevice();

  bool CanWaitQuietly() const;
  bool XConnectionStirs();

  void HandleEvent(const SDL_Event& event);
  void OpenPad(int deviceIndex);
  void ClosePad();
  void PadRemoved(SDL_JoystickID removed);
  void FeedPadState();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the kit's last frame
  bool sdlStarted_ = false;

  // Where the frame goes on the renderer's output, laid out for its size.
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  SDL_Rect place_{};
  SDL_Texture* scaled_ = nullptr;  // the frame scaled up by a whole factor, when needed
  bool scaledIsCurrent_ = false;   // whether it holds the last frame

  // Presents wait for the display's retrace when vsync really blocks; otherwise the
  // host keeps its own deadlines on the performance counter at the display's rate.
  bool vsync_ = false;
  int refreshRate_ = 0;
  uint64_t period_ = 0;        // counter ticks of one refresh
  uint64_t lastDeadline_ = 0;  // 0 until the pacer has run
  uint64_t lastReturn_ = 0;    // when the previous present returned
  uint64_t watchedTicks_ = 0;  // vsync watchdog: time taken by the presents watched
  int watchedPresents_ = 0;

  SDL_AudioDeviceID audioDevice_ = 0;
  AudioFormat audio_;

  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;  // the open pad's joystick, controller or not
  SDL_JoystickID padId_ = -1;
  int sentPadBits_ = 0;
  uint32_t sentPadButtons_ = 0;

  uint32_t lastSdlPump_ = 0;  // on SDL's millisecond clock, for CanWaitQuietly

  bool closed_ = false;
  bool active_ = true;        // until the window is told it lost focus
  bool pictureLost_ = false;  // the window must be drawn again
};

}  // namespace kit
