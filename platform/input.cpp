// The input state: what the host's events say is held right now, and how many
// releases it has seen. The game reads it through IsKeyDown and GetPadBits.
#include <array>
#include <bit>
#include <cstdint>

#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

constexpr int kMouseButtonCount = 8;
constexpr int kPadAllBits = kPadDown | kPadLeft | kPadRight | kPadUp | kPadFire;

std::array<bool, scan::kCount> keysDown;
std::array<bool, kMouseButtonCount> mouseButtonsDown;
int joypadBits = 0;
uint32_t joypadButtonsDown = 0;  // bit b: button b held
// Only ever counts up, so a waiter comparing two readings is not fooled by a reset.
uint32_t releaseCount = 0;

bool ValidScanCode(int scanCode) { return scanCode >= 0 && scanCode < scan::kCount; }

void Track(bool& held, bool down) {
  if (held && !down) ++releaseCount;
  held = down;
}

struct PadKey {
  int scanCode;
  int bit;
};

constexpr std::array<PadKey, 9> kPadKeys = {{
    {scan::kDown, kPadDown},
    {scan::kNumpad2, kPadDown},
    {scan::kLeft, kPadLeft},
    {scan::kNumpad4, kPadLeft},
    {scan::kRight, kPadRight},
    {scan::kNumpad6, kPadRight},
    {scan::kUp, kPadUp},
    {scan::kNumpad8, kPadUp},
    {scan::kZ, kPadFire},
}};

}  // namespace

void SetKeyDown(int scanCode, bool down) {
  if (!ValidScanCode(scanCode)) return;
  Track(keysDown[scanCode], down);
}

void SetMouseButtonDown(int button, bool down) {
  if (button < 0 || button >= kMouseButtonCount) return;
  Track(mouseButtonsDown[button], down);
}

// Each button is tracked like a key, so one let go counts while another is held.
void SetJoypadState(int padBits, uint32_t buttonsDown) {
  joypadBits = padBits & kPadAllBits;
  releaseCount += static_cast<uint32_t>(std::popcount(joypadButtonsDown & ~buttonsDown));
  joypadButtonsDown = buttonsDown;
}

void ResetInput() {
  keysDown.fill(false);
  mouseButtonsDown.fill(false);
  joypadBits = 0;
  joypadButtonsDown = 0;
}

// The stick alone does not count as held: a pad that drifts off centre must not
// keep the title waiting for ever.
bool AnyInputHeld() {
  for (bool held : keysDown) {
    if (held) return true;
  }
  for (bool held : mouseButtonsDown) {
    if (held) return true;
  }
  return joypadButtonsDown != 0;
}

uint32_t ReleaseCount() { return releaseCount; }

}  // namespace kit

int IsKeyDown(int scanCode) {
  if (!kit::ValidScanCode(scanCode)) return 0;
  return kit::keysDown[scanCode] ? 1 : 0;
}

int GetPadBits(int pad) {
  if (pad != kPadKeyboardAndFirstJoypad) return 0;
  int bits = kit::joypadBits;
  for (const kit::PadKey& key : kit::kPadKeys) {
    if (kit::keysDown[key.scanCode]) bits |= key.bit;
  }
  return bits;
}
