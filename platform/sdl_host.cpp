// The desktop host over SDL2. The kit hands it finished 640 x 480 frames; the host
// scales them to the window, keeps presents to the display's rate, turns SDL's
// events into the kit's input state and runs the audio device that pulls the kit's
// mixer.
#include "sdl_host.h"

#include <SDL_syswm.h>  // with Xlib
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ratio>
#include <thread>

#include "kit_internal.h"
#include "sanitizer_pinning.h"

namespace kit {
namespace {

constexpr const char* kTitle = "Tilewing";

// Pacing. A display that reports no refresh rate is taken to run at 60 Hz.
constexpr int kDefaultRefreshRate = 60;
// The first presents of a new renderer are slow and uneven (the window is being
// mapped, the renderer set up); they are made at once, before anyone times them.
constexpr int kWarmUpPresents = 3;
constexpr int kVsyncTimedPresents = 10;
// Vsync counts as working when its presents take one refresh to within this share;
// SDL's simulated vsync runs at whole milliseconds (16 ms for 60 Hz) and misses it.
constexpr double kVsyncTolerance = 0.02;
// The watchdog looks at this many presents at a time and gives up on vsync when
// they came faster than this share of their refresh periods.
constexpr int kWatchdogPresents = 30;
constexpr double kWatchdogShortest = 0.9;

// Audio: what the host asks the device for.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int kAudioFrames = 1024;

// While the game waits for input with nothing happening, SDL is pumped at least this
// often all the same: a pad plugged in at the title is found within a second.
constexpr uint32_t kLongestQuietMs = 1000;

// Joypad sticks within this distance of the centre count as centred.
constexpr int kStickDeadZone = 8000;

constexpr int kMouseButtons = 8;
constexpr int kPadButtons = 32;  // the buttons the kit tells apart

// The letters take their kit scan codes from their place on the keyboard, row by row.
struct LetterRow {
  const char* letters;
  int firstScanCode;
};
constexpr LetterRow kLetterRows[] = {
    {"QWERTYUIOP", scan::kQ},
    {"ASDFGHJKL", scan::kA},
    {"ZXCVBNM", scan::kZ},
};

// The kit scan code of an SDL scan code, 0 for a key the kit does not know.
int KitScanCode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    const char letter = static_cast<char>('A' + (code - SDL_SCANCODE_A));
    for (const LetterRow& row : kLetterRows) {
      if (const char* place = std::strchr(row.letters, letter)) {
        return row.firstScanCode + static_cast<int>(place - row.letters);
      }
    }
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return scan::k1 + (code - SDL_SCANCODE_1);
  switch (code) {
    case SDL_SCANCODE_0:
      return scan::k0;
    case SDL_SCANCODE_ESCAPE:
      return kScanEscape;
    case SDL_SCANCODE_RETURN:
      return scan::kReturn;
    case SDL_SCANCODE_SPACE:
      return scan::kSpace;
    case SDL_SCANCODE_UP:
      return scan::kUp;
    case SDL_SCANCODE_LEFT:
      return scan::kLeft;
    case SDL_SCANCODE_RIGHT:
      return scan::kRight;
    case SDL_SCANCODE_DOWN:
      return scan::kDown;
    case SDL_SCANCODE_KP_8:
      return scan::kNumpad8;
    case SDL_SCANCODE_KP_4:
      return scan::kNumpad4;
    case SDL_SCANCODE_KP_6:
      return scan::kNumpad6;
    case SDL_SCANCODE_KP_2:
      return scan::kNumpad2;
    default:
      return 0;
  }
}

// SDL falls back to these when it finds no screen; they show nothing to anyone.
bool IsInvisibleVideoDriver(const char* driver) {
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list of names) names `driver`.
bool VideoDriverAskedFor(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  const size_t length = std::strlen(driver);
  for (const char* name = asked; *name;) {
    const char* end = std::strchr(name, ',');
    const size_t nameLength = end ? static_cast<size_t>(end - name) : std::strlen(name);
    if (nameLength == length && SDL_strncasecmp(name, driver, length) == 0) return true;
    if (!end) break;
    name = end + 1;
  }
  return false;
}

double TicksToMilliseconds(uint64_t ticks) {
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The game's X window can go away without a close: another X client (a window
// manager, or a tool told to get rid of the window) can destroy it, or cut the game's
// connection to the X server. Xlib's default handlers would then end the process
// with status 1 at the first request that fails; the host takes the window as
// closed instead, so the game ends as on a close. Xlib keeps one pair of handlers
// for the whole process; the host's go in once, before SDL first starts, and SDL
// hands errors on to them.
Display* xDisplay = nullptr;  // the connection of the watched window
::Window xWindow = 0;
bool xWindowGone = false;
bool xConnectionLost = false;
XErrorHandler earlierXErrorHandler = nullptr;
XIOErrorHandler earlierXIOErrorHandler = nullptr;

// Once the window has gone SDL and the GL driver still make requests about it (some
// name it by what a failed reply left behind, some come on another connection of
// SDL's); those fail as well. Other errors go on to Xlib's handler.
int OnXError(Display* display, XErrorEvent* error) {
  const bool aboutAWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (!aboutAWindow || (!xWindowGone && error->resourceid != xWindow)) {
    return earlierXErrorHandler(display, error);
  }
  xWindowGone = true;
  return 0;
}

// Xlib then makes every request on the lost connection do nothing.
int OnXConnectionLost(Display* display) {
  if (display != xDisplay) return earlierXIOErrorHandler(display);
  xConnectionLost = true;
  xWindowGone = true;
  return 0;
}

void GoOnWithoutTheConnection(Display*, void*) {}

void InstallXHandlers() {
  if (earlierXErrorHandler) return;  // once for the process
  earlierXErrorHandler = XSetErrorHandler(OnXError);
  earlierXIOErrorHandler = XSetIOErrorHandler(OnXConnectionLost);
}

void MixIntoDevice(void* userdata, Uint8* stream, int length) {
  const auto* format = static_cast<const AudioFormat*>(userdata);
  const int frameBytes = static_cast<int>(sizeof(int16_t)) * format->channels;
  MixAudio(reinterpret_cast<int16_t*>(stream), length / frameBytes);
}

}  // namespace

// --- opening ------------------------------------------------------------------------

bool SdlHost::Open(bool fullscreen, std::string& error) {
  closed_ = false;
  active_ = true;

  InstallXHandlers();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  sdlStarted_ = true;

  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsInvisibleVideoDriver(driver) && !VideoDriverAskedFor(driver)) {
    error = std::string("no display: SDL found no screen and fell back to its invisible \"") +
            driver + "\" video driver (is DISPLAY or WAYLAND_DISPLAY set?)";
    Close();
    return false;
  }

  if (!OpenWindow(fullscreen, error)) {
    Close();
    return false;
  }

  SDL_DisplayMode mode;
  refreshRate_ = 0;
  if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0) {
    refreshRate_ = mode.refresh_rate;
  }
  period_ = SDL_GetPerformanceFrequency() /
            static_cast<uint64_t>(refreshRate_ > 0 ? refreshRate_ : kDefaultRefreshRate);
  lastDeadline_ = 0;
  lastReturn_ = 0;
  watchedTicks_ = 0;
  watchedPresents_ = 0;

  // A display that reports no rate gives vsync nothing to go by.
  if (!CreateRenderer(refreshRate_ > 0, error)) {
    Close();
    return false;
  }

  if (!OpenAudioDevice()) {
    Log("sound: no audio device (%s); trying SDL's dummy driver", SDL_GetError());
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenAudioDevice())
      Log("sound: no dummy audio device either (%s); running silent", SDL_GetError());
  }

  if (SDL_NumJoysticks() > 0) OpenPad(0);

  // Shown only once the renderer and the audio device are ready: setting them up takes
  // a while, which the player would spend looking at a black window.
  SDL_ShowWindow(window_);
  WatchWindow();
  WarmUp();
  if (vsync_ && !VsyncPacesPresents() && !SwitchToPacer(error)) {
    Close();
    return false;
  }

  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer_, &info);
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  Log("display: %s video, %s renderer, %d x %d output, %s at %d Hz", driver, info.name, outputWidth,
      outputHeight, vsync_ ? "vsync" : "paced by the clock",
      refreshRate_ > 0 ? refreshRate_ : kDefaultRefreshRate);
  return true;
}

// Full screen covers the first display from the start, without a border: a window
// manager then has nothing to enlarge, one that ignores full-screen requests still
// has a window the size of the screen, and where there is no window manager (a bare
// X session) the window is simply placed so.
bool SdlHost::OpenWindow(bool fullscreen, std::string& error) {
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight};
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    SDL_Rect display;
    if (SDL_GetDisplayBounds(0, &display) == 0) place = display;
  }
  // SDL's renderer works through OpenGL where it can, and makes a window that was not
  // made for OpenGL anew: a second window, flashed on the screen.
  window_ = SDL_CreateWindow(kTitle, place.x, place.y, place.w, place.h, flags | SDL_WINDOW_OPENGL);
  if (!window_) {
    Log("display: no OpenGL window (%s); drawing in software", SDL_GetError());
    // SDL's OpenGL renderers would each make the window anew, and fail, before it
    // came to its software one, and again when that one asks for the window's pixels.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(kTitle, place.x, place.y, place.w, place.h, flags);
  }
  if (!window_) {
    error = std::string("no display: cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool SdlHost::CreateRenderer(bool vsync, std::string& error) {
  renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  vsync_ = vsync;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);

  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture_ || SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
    error = std::string("cannot create the screen texture: ") + SDL_GetError();
    DestroyRenderer();
    return false;
  }
  std::memset(pixels, 0, static_cast<size_t>(pitch) * kScreenHeight);  // black until a frame
  SDL_UnlockTexture(texture_);
  outputWidth_ = 0;  // laid out at the first present
  outputHeight_ = 0;
  return true;
}

void SdlHost::WarmUp() {
  for (int i = 0; i < kWarmUpPresents; ++i) ShowFrame(nullptr);
}

// After the renderer, which makes the window anew when it needs other flags than the
// window was made with (a renderer asked for through SDL_RENDER_DRIVER, say).
void SdlHost::WatchWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  xDisplay = info.info.x11.display;
  xWindow = info.info.x11.window;
  xWindowGone = false;
  xConnectionLost = false;
  XSetIOErrorExitHandler(xDisplay, GoOnWithoutTheConnection, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void SdlHost::DestroyRenderer() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  scaled_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
}

// Times a few presents: vsync that does not wait about one refresh per present (some
// renderers claim it without blocking) would skew the game's measured speeds.
bool SdlHost::VsyncPacesPresents() {
  const uint64_t start = SDL_GetPerformanceCounter();
  for (int i = 0; i < kVsyncTimedPresents; ++i) ShowFrame(nullptr);
  const double mean =
      TicksToMilliseconds(SDL_GetPerformanceCounter() - start) / kVsyncTimedPresents;
  const double period = TicksToMilliseconds(period_);
  if (mean >= period * (1 - kVsyncTolerance) && mean <= period * (1 + kVsyncTolerance)) return true;
  Log("display: vsync presents take %.2f ms for a %d Hz display; pacing by the clock instead", mean,
      refreshRate_);
  return false;
}

bool SdlHost::OpenAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kAudioChannels;
  wanted.samples = kAudioFrames;
  wanted.callback = MixIntoDevice;
  wanted.userdata = &audio_;
  SDL_AudioSpec obtained;
  audioDevice_ =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audioDevice_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  audio_.rate = obtained.freq;
  audio_.channels = obtained.channels;
  audio_.bufferFrames = obtained.samples;
  SDL_PauseAudioDevice(audioDevice_, 0);
  Log("sound: %s driver, %d Hz, %d channels, %d frames a buffer", SDL_GetCurrentAudioDriver(),
      audio_.rate, audio_.channels, audio_.bufferFrames);
  return true;
}

// --- presenting ------------------------------------------------------------------------

void SdlHost::Present(const uint32_t* frame) {
  const uint64_t called = SDL_GetPerformanceCounter();
  ShowFrame(frame);
  if (vsync_) {
    WatchVsync();
  } else {
    WaitForDeadline(called);
  }
}

void SdlHost::ShowFrame(const uint32_t* frame) {
  if (!renderer_ || xWindowGone) return;
  if (frame) {
    SDL_UpdateTexture(texture_, nullptr, frame, kScreenWidth * static_cast<int>(sizeof(uint32_t)));
    scaledIsCurrent_ = false;
  }
  FitToOutput();
  if (scaled_ && !scaledIsCurrent_) {
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    scaledIsCurrent_ = true;
  }
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, scaled_ ? scaled_ : texture_, nullptr, &place_);
  SDL_RenderPresent(renderer_);
}

// The frame goes to the renderer's output as it is now (the window's drawable, which
// a window manager, or anyone when there is none, may resize at any time): as large
// as fits in proportion, centred between black bars. Nearest-neighbour scaling by a
// factor that is not whole makes some pixels a screen pixel wider than others. So the
// frame is scaled up by the smallest whole factor that reaches its place with
// nearest-neighbour, into a texture of its own, and from there down to its place
// with a linear filter: every pixel then covers the same width on the screen, its
// edges each blended into at most one screen pixel. At a whole factor the picture is
// plain nearest-neighbour.
void SdlHost::FitToOutput() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (width == outputWidth_ && height == outputHeight_) return;
  outputWidth_ = width;
  outputHeight_ = height;
  if (int64_t{width} * kScreenHeight <= int64_t{height} * kScreenWidth) {
    place_.w = width;
    place_.h = static_cast<int>(int64_t{width} * kScreenHeight / kScreenWidth);
  } else {
    place_.w = static_cast<int>(int64_t{height} * kScreenWidth / kScreenHeight);
    place_.h = height;
  }
  place_.x = (width - place_.w) / 2;
  place_.y = (height - place_.h) / 2;

  const int factor = std::max({1, (place_.w + kScreenWidth - 1) / kScreenWidth,
                               (place_.h + kScreenHeight - 1) / kScreenHeight});
  const bool whole = place_.w == factor * kScreenWidth && place_.h == factor * kScreenHeight;
  if (scaled_) SDL_DestroyTexture(scaled_);
  scaled_ = nullptr;
  if (!whole && factor > 1) {
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                factor * kScreenWidth, factor * kScreenHeight);
    if (scaled_) {
      SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
      scaledIsCurrent_ = false;
    } else {
      Log("display: cannot make a %d x %d texture to scale in (%s); scaling linearly instead",
          factor * kScreenWidth, factor * kScreenHeight, SDL_GetError());
    }
  }
  SDL_SetTextureScaleMode(texture_, whole || scaled_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

// Vsync can stop blocking while the game runs (a minimised window on some systems);
// presents then come as fast as the game can make them.
void SdlHost::WatchVsync() {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (lastReturn_ != 0) {
    watchedTicks_ += now - lastReturn_;
    if (++watchedPresents_ == kWatchdogPresents) {
      if (watchedTicks_ < static_cast<uint64_t>(kWatchdogShortest * kWatchdogPresents * period_)) {
        Log("display: vsync stopped waiting (%.2f ms a present); pacing by the clock instead",
            TicksToMilliseconds(watchedTicks_) / kWatchdogPresents);
        std::string error;
        if (!SwitchToPacer(error)) Log("display: %s; frames are no longer shown", error.c_str());
      }
      watchedTicks_ = 0;
      watchedPresents_ = 0;
    }
  }
  lastReturn_ = now;
}

// The renderer turns vsync off where it can, keeping its textures and its set-up; only
// one that cannot is made anew, without vsync.
bool SdlHost::SwitchToPacer(std::string& error) {
  vsync_ = false;
  if (SDL_RenderSetVSync(renderer_, 0) == 0) return true;
  DestroyRenderer();
  if (!CreateRenderer(false, error)) return false;
  WarmUp();
  return true;
}

// Keeps presents one refresh period apart. Deadlines follow each other exactly, so a
// late wake-up is made good by the next present; a present called more than a period
// late starts a new run of deadlines one period from its call instead of rushing
// frames out to catch up.
void SdlHost::WaitForDeadline(uint64_t called) {
  uint64_t deadline = lastDeadline_ + period_;
  if (lastDeadline_ == 0 || called > deadline + period_) deadline = called + period_;
  lastDeadline_ = deadline;

  // SDL_Delay sleeps whole milliseconds, one more than asked at worst; a sleep to the
  // nanosecond wakes within the kernel's timer slack of the deadline, without a spin.
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  for (uint64_t now = SDL_GetPerformanceCounter(); now < deadline;
       now = SDL_GetPerformanceCounter()) {
    std::this_thread::sleep_for(
        std::chrono::nanoseconds((deadline - now) * std::nano::den / frequency));
  }
}

// --- events and input -------------------------------------------------------------------

void SdlHost::PumpEvents(int waitMs) {
  if (waitMs > 0 && CanWaitQuietly()) {
    if (!XConnectionStirs()) return;
    waitMs = 0;  // something came in: SDL reads it at once
  }
  lastSdlPump_ = SDL_GetTicks();
  SDL_Event event;
  if (waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event)) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  if (pictureLost_) {
    pictureLost_ = false;
    ShowFrame(nullptr);
  }
  FeedPadState();
  if (xWindowGone && !closed_) {
    Log("display: %s; the game ends as on a close", xConnectionLost
                                                        ? "the connection to the X server was cut"
                                                        : "another program destroyed the window");
    closed_ = true;
  }
}

// The kit waits for input in short waits, looking at the input state after each. On
// this host nothing in that state changes but through an event, and each of SDL's waits
// costs two pumps of its events and a dozen reads of the X connection; a hundred
// wake-ups a second would cost the title screen more than all the rest of its work.
// So between events the host waits on the X connection alone, for as long as nothing
// comes in, and pumps SDL only when something does, or at least every
// kLongestQuietMs for what SDL notices without the X server (a pad plugged in, a signal
// to quit); and never while a pad is open, whose state SDL polls.
bool SdlHost::CanWaitQuietly() const {
  return xDisplay && !xWindowGone && !joystick_ &&
         SDL_GetTicks() - lastSdlPump_ < kLongestQuietMs &&
         !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) &&
         XEventsQueued(xDisplay, QueuedAlready) == 0;
}

// Whether anything comes in on the X connection before SDL is due to be pumped.
bool SdlHost::XConnectionStirs() {
  XFlush(xDisplay);
  pollfd connection{ConnectionNumber(xDisplay), POLLIN, 0};
  const uint32_t quiet = SDL_GetTicks() - lastSdlPump_;
  return quiet >= kLongestQuietMs ||
         poll(&connection, 1, static_cast<int>(kLongestQuietMs - quiet)) != 0;
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) active_ = false;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) active_ = true;
      // The game may be waiting for a key, with no frame to come until then.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        pictureLost_ = true;
      }
      break;
    case SDL_SYSWMEVENT:
      if (event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == xWindow) xWindowGone = true;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat) break;
      if (const int code = KitScanCode(event.key.keysym.scancode)) {
        SetKeyDown(code, event.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL counts mouse buttons from 1 (left).
      if (event.button.button >= 1 && event.button.button <= kMouseButtons) {
        SetMouseButtonDown(event.button.button - 1, event.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    // A device arrives by its device index and leaves by its instance id. A known pad
    // announces itself both as a controller and as a joystick.
    case SDL_JOYDEVICEADDED:
      if (!joystick_) OpenPad(event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (!joystick_) OpenPad(event.cdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      PadRemoved(event.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(event.cdevice.which);
      break;
    default:
      break;
  }
}

void SdlHost::OpenPad(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    joystick_ = controller_ ? SDL_GameControllerGetJoystick(controller_) : nullptr;
  } else {
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (!joystick_) {
    Log("input: cannot open joypad %d: %s", deviceIndex, SDL_GetError());
    return;
  }
  padId_ = SDL_JoystickInstanceID(joystick_);
  Log("input: joypad \"%s\"%s", SDL_JoystickName(joystick_),
      controller_ ? "" : " (not a known controller: axes 0/1, hat 0, button 0)");
}

void SdlHost::ClosePad() {
  if (controller_) {
    SDL_GameControllerClose(controller_);
  } else if (joystick_) {
    SDL_JoystickClose(joystick_);
  }
  controller_ = nullptr;
  joystick_ = nullptr;
  padId_ = -1;
}

// When the open pad is unplugged the next one present takes its place.
void SdlHost::PadRemoved(SDL_JoystickID removed) {
  if (!joystick_ || removed != padId_) return;
  ClosePad();
  for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) != removed) OpenPad(i);
  }
}

void SdlHost::FeedPadState() {
  int bits = 0;
  uint32_t buttons = 0;
  auto addStick = [&bits](int x, int y) {
    if (x < -kStickDeadZone) bits |= kPadLeft;
    if (x > kStickDeadZone) bits |= kPadRight;
    if (y < -kStickDeadZone) bits |= kPadUp;
    if (y > kStickDeadZone) bits |= kPadDown;
  };
  if (controller_) {
    addStick(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
             SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    auto held = [this](SDL_GameControllerButton button) {
      return SDL_GameControllerGetButton(controller_, button) != 0;
    };
    if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= kPadUp;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= kPadDown;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= kPadLeft;
    if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= kPadRight;
    if (held(SDL_CONTROLLER_BUTTON_A)) bits |= kPadFire;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < kPadButtons; ++b) {
      if (held(static_cast<SDL_GameControllerButton>(b))) buttons |= uint32_t{1} << b;
    }
  } else if (joystick_) {
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
      addStick(SDL_JoystickGetAxis(joystick_, 0), SDL_JoystickGetAxis(joystick_, 1));
    }
    if (SDL_JoystickNumHats(joystick_) >= 1) {
      const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
      if (hat & SDL_HAT_UP) bits |= kPadUp;
      if (hat & SDL_HAT_DOWN) bits |= kPadDown;
      if (hat & SDL_HAT_LEFT) bits |= kPadLeft;
      if (hat & SDL_HAT_RIGHT) bits |= kPadRight;
    }
    const int count = std::min(SDL_JoystickNumButtons(joystick_), kPadButtons);
    if (count >= 1 && SDL_JoystickGetButton(joystick_, 0)) bits |= kPadFire;
    for (int b = 0; b < count; ++b) {
      if (SDL_JoystickGetButton(joystick_, b)) buttons |= uint32_t{1} << b;
    }
  }
  if (bits != sentPadBits_ || buttons != sentPadButtons_) {
    SetJoypadState(bits, buttons);
    sentPadBits_ = bits;
    sentPadButtons_ = buttons;
  }
}

// --- clock, random seed and audio lock -----------------------------------------------------

uint32_t SdlHost::Milliseconds() { return SDL_GetTicks(); }

uint32_t SdlHost::RandomSeed() {
  // The counter changes in its low bits; mixing spreads that over the whole seed.
  uint64_t x = SDL_GetPerformanceCounter() ^ (static_cast<uint64_t>(SDL_GetTicks()) << 32);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return static_cast<uint32_t>(x);
}

void SdlHost::LockAudio() {
  if (audioDevice_) SDL_LockAudioDevice(audioDevice_);
}

void SdlHost::UnlockAudio() {
  if (audioDevice_) SDL_UnlockAudioDevice(audioDevice_);
}

// --- closing ----------------------------------------------------------------------------

// Nothing to keep loaded but in the sanitizer build, which links its own.
[[gnu::weak]] void KeepLibrariesLoaded() {}

void SdlHost::Close() {
  if (!sdlStarted_) return;
  KeepLibrariesLoaded();
  if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  ClosePad();
  sentPadBits_ = 0;
  sentPadButtons_ = 0;
  if (xWindowGone) {
    // SDL would wait for ever for answers about a window that is no longer there, or
    // on a connection that is lost: its video is left for the process to end with.
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER);
    scaled_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  } else {
    DestroyRenderer();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
  }
  xDisplay = nullptr;
  xWindow = 0;
  sdlStarted_ = false;
}

}  // namespace kit
