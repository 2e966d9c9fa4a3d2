// Opens the desktop host in a window through the kit, as the game does, and checks
// what a test machine can see of it: 30 presents take no less than 30 refreshes
// (the pacer never returns early, however busy the machine, while presents that do
// not wait take next to nothing; bench/desktop_bench.cpp reports how long they take),
// a sound reaches the audio device, and keys held down on the X server reach
// the kit under their scan codes. SDL's virtual joysticks stand in for pads: a known
// controller and a plain joystick, plugged in and out.
//
// Usage: window-check SOUND.wav, with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE
// naming the file the device writes. After the sound it prints "hold keys: ..."
// with X key names and waits for all of them to be held, then "release keys: ..."
// (window_check.sh beside it sets it all up and holds the keys with xdotool).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit.h"
#include "kit_internal.h"
#include "sdl_host.h"

namespace {

constexpr int kTimedPresents = 30;
constexpr int kDefaultRefreshRate = 60;  // what the host takes when none is reported
constexpr int kSoundPresents = 45;       // long enough for the device to play the whole sound
constexpr int kLoudEnough = 1000;        // peak sample that counts as sound, not silence
constexpr int kKeyWaitPresents = 600;    // ten seconds for the keys to arrive
constexpr int kPadWaitPresents = 60;
constexpr Sint16 kStickFull = 32767;
constexpr Sint16 kStickNudge = 4000;  // within the dead zone

// Keys by their X names and the kit scan codes they must arrive as: each letter row's
// ends, the digits' ends and every key the game reads.
struct HeldKey {
  const char* xName;
  int scanCode;
};
constexpr HeldKey kHeldKeys[] = {
    {"Escape", kScanEscape},
    {"1", kit::scan::k1},
    {"0", kit::scan::k0},
    {"q", kit::scan::kQ},
    {"p", 0x19},
    {"a", kit::scan::kA},
    {"l", 0x26},
    {"z", kit::scan::kZ},
    {"m", 0x32},
    {"Return", kit::scan::kReturn},
    {"space", kit::scan::kSpace},
    {"Up", kit::scan::kUp},
    {"Down", kit::scan::kDown},
    {"Left", kit::scan::kLeft},
    {"Right", kit::scan::kRight},
    {"KP_8", kit::scan::kNumpad8},
    {"KP_2", kit::scan::kNumpad2},
    {"KP_4", kit::scan::kNumpad4},
    {"KP_6", kit::scan::kNumpad6},
};

// One refresh of the window's display in performance-counter ticks, as the host's
// pacer counts it.
uint64_t RefreshPeriodTicks() {
  SDL_DisplayMode mode;
  const int rate = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : kDefaultRefreshRate;
  return SDL_GetPerformanceFrequency() / static_cast<uint64_t>(rate);
}

double TicksToMilliseconds(uint64_t ticks) {
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The loudest signed 16-bit sample in a raw file.
int PeakSample(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                (static_cast<uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

// Whether every one of the keys is down (held) or up (!held).
bool AllKeys(bool held) {
  for (const HeldKey& key : kHeldKeys) {
    if ((IsKeyDown(key.scanCode) != 0) != held) return false;
  }
  return true;
}

// Presents until the keys are all down (held) or all up, after printing `request`
// and the keys' X names for whoever holds them.
bool KeysBecome(bool held, const char* request) {
  std::printf("%s:", request);
  for (const HeldKey& key : kHeldKeys) std::printf(" %s", key.xName);
  std::printf("\n");
  std::fflush(stdout);
  for (int i = 0; i < kKeyWaitPresents && ProcessMessage() == 0; ++i) {
    if (AllKeys(held)) return true;
    PresentFrame();
  }
  for (const HeldKey& key : kHeldKeys) {
    if ((IsKeyDown(key.scanCode) != 0) != held) {
      std::printf("key %s is not %s\n", key.xName, held ? "down" : "up");
    }
  }
  return false;
}

// Presents until GetPadBits reports `expected`.
bool PadBitsBecome(int expected, const char* what) {
  for (int i = 0; i < kPadWaitPresents && ProcessMessage() == 0; ++i) {
    if (GetPadBits(kPadKeyboardAndFirstJoypad) == expected) return true;
    PresentFrame();
  }
  std::printf("pad: %s: bits %#x, expected %#x\n", what, GetPadBits(kPadKeyboardAndFirstJoypad),
              expected);
  return false;
}

int DeviceIndexOf(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

// The first pad steers and fires; a second one waits until the first is unplugged.
bool PadsWork() {
  SDL_Joystick* controller = SDL_JoystickOpen(SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0));
  if (!controller) {
    std::printf("pad: no virtual controller: %s\n", SDL_GetError());
    return false;
  }
  SDL_JoystickSetVirtualButton(controller, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_LEFTX, -kStickFull);
  SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_LEFTY, kStickNudge);
  bool ok = PadBitsBecome(kPadFire | kPadUp | kPadLeft, "controller");

  SDL_Joystick* joystick =
      SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 1, 1));
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_DOWN);
  SDL_JoystickSetVirtualAxis(joystick, 0, kStickFull);
  ok = PadBitsBecome(kPadFire | kPadUp | kPadLeft, "second pad plugged in") && ok;

  const SDL_JoystickID controllerId = SDL_JoystickInstanceID(controller);
  SDL_JoystickClose(controller);
  SDL_JoystickDetachVirtual(DeviceIndexOf(controllerId));
  ok = PadBitsBecome(kPadDown | kPadRight, "first pad unplugged") && ok;

  const SDL_JoystickID joystickId = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(DeviceIndexOf(joystickId));
  return PadBitsBecome(0, "every pad unplugged") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* audioFile = std::getenv("SDL_DISKAUDIOFILE");
  if (argc != 2 || !audioFile) {
    std::fprintf(stderr, "usage: SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE window-check SOUND\n");
    return 2;
  }

  static kit::SdlHost host;
  kit::InstallHost(&host);
  ChangeWindowMode(1);
  if (StartKit() != 0) return 1;

  const uint64_t start = SDL_GetPerformanceCounter();
  for (int i = 0; i < kTimedPresents; ++i) PresentFrame();
  const uint64_t took = SDL_GetPerformanceCounter() - start;
  const uint64_t refreshes = kTimedPresents * RefreshPeriodTicks();
  std::printf("%d presents took %.3f ms (%d refreshes: %.3f ms at least)\n", kTimedPresents,
              TicksToMilliseconds(took), kTimedPresents, TicksToMilliseconds(refreshes));

  const SoundHandle sound = OpenSoundFile(argv[1], 1);
  PlaySoundHandle(sound, kPlayOnce, 0);
  SetDrawTarget(kDrawTargetBackBuffer);
  for (int i = 0; i < kSoundPresents && ProcessMessage() == 0; ++i) {
    ClearDrawTarget();
    DrawRectangle(i * 8, 200, i * 8 + 64, 264, MakeColorValue(255, 160, 0), 1);
    PresentFrame();
  }
  const bool keysArrived = KeysBecome(true, "hold keys") && KeysBecome(false, "release keys");
  const bool padsWork = PadsWork();
  EndKit();

  const int peak = PeakSample(audioFile);
  std::printf("sound: %s, loudest sample %d (at least %d expected)\n",
              sound == -1 ? "could not be opened" : "played", peak, kLoudEnough);

  const bool paced = took >= refreshes;
  std::printf("keys: %s\n", keysArrived ? "all arrived" : "missing");
  std::printf("pads: %s\n", padsWork ? "steer, fire and take over" : "wrong");
  return paced && sound != -1 && peak >= kLoudEnough && keysArrived && padsWork ? 0 : 1;
}
