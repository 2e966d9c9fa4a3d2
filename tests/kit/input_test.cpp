// The input state as the game reads it: keys, the pad bits and releases.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

#include "kit.h"
#include "kit_internal.h"

namespace {

namespace scan = kit::scan;

// Input state is shared by the whole program, so it is reset before and after each test; otherwise
// a held key would carry into the next test.
class InputState : public ::testing::Test {
 protected:
  InputState() { kit::ResetInput(); }
  ~InputState() override { kit::ResetInput(); }

  static void Hold(std::initializer_list<int> scanCodes) {
    for (int scanCode : scanCodes) kit::SetKeyDown(scanCode, true);
  }
};

TEST_F(InputState, PadBitsComeFromCursorKeysNumberPadZAndTheJoypad) {
  struct PadCase {
    const char* name;
    std::vector<int> keys;
    int joypadBits;
    int expected;
  };
  // Each case resets first, and no joypad button is passed, so only the first argument's pad bits
  // are ORed with what the keys give.
  const std::vector<PadCase> cases = {
      {"nothing held", {}, 0, 0},
      {"cursor down", {scan::kDown}, 0, kPadDown},
      {"cursor left", {scan::kLeft}, 0, kPadLeft},
      {"cursor right", {scan::kRight}, 0, kPadRight},
      {"cursor up", {scan::kUp}, 0, kPadUp},
      {"number pad 2", {scan::kNumpad2}, 0, kPadDown},
      {"number pad 4", {scan::kNumpad4}, 0, kPadLeft},
      {"number pad 6", {scan::kNumpad6}, 0, kPadRight},
      {"number pad 8", {scan::kNumpad8}, 0, kPadUp},
      {"Z fires", {scan::kZ}, 0, kPadFire},
      {"diagonal and fire", {scan::kUp, scan::kRight, scan::kZ}, 0, kPadUp | kPadRight | kPadFire},
      {"cursor and number pad on one bit", {scan::kLeft, scan::kNumpad4}, 0, kPadLeft},
      {"other keys give nothing", {kScanEscape, scan::kA, scan::kSpace, scan::kReturn}, 0, 0},
      {"joypad alone", {}, kPadDown | kPadFire, kPadDown | kPadFire},
      {"joypad OR keyboard", {scan::kLeft}, kPadUp, kPadLeft | kPadUp},
      {"joypad bits beyond the five are dropped", {}, 0xFFFF, 0x1F},
  };
  for (const PadCase& c : cases) {
    kit::ResetInput();
    for (int key : c.keys) kit::SetKeyDown(key, true);
    kit::SetJoypadState(c.joypadBits, false);
    EXPECT_EQ(GetPadBits(kPadKeyboardAndFirstJoypad), c.expected) << c.name;
  }
}

// Even with keys and a joypad button held, every other pad number, negatives included, reads zero.
TEST_F(InputState, OnlyTheKeyboardAndFirstJoypadPadHasBits) {
  Hold({scan::kUp, scan::kZ});
  kit::SetJoypadState(kPadDown, true);
  for (int pad : {0, 1, 0x1000, 0x1002, 0x2001, -1}) EXPECT_EQ(GetPadBits(pad), 0) << pad;
}

// Letting one key go leaves any others held.
TEST_F(InputState, KeysAreHeldUntilReleased) {
  Hold({kScanEscape, scan::kZ});
  EXPECT_EQ(IsKeyDown(kScanEscape), 1);
  EXPECT_EQ(IsKeyDown(scan::kZ), 1);
  EXPECT_EQ(IsKeyDown(scan::kA), 0);
  kit::SetKeyDown(kScanEscape, false);
  EXPECT_EQ(IsKeyDown(kScanEscape), 0);
  EXPECT_EQ(IsKeyDown(scan::kZ), 1);
}

// Codes below 0 or from kCount up, and mouse buttons from 8 up, are dropped. Nothing becomes held,
// and their releases add nothing to the count.
TEST_F(InputState, OutOfRangeCodesAndButtonsAreIgnored) {
  const uint32_t releases = kit::ReleaseCount();
  for (int code : {-1, scan::kCount, scan::kCount + 1, INT_MAX, INT_MIN}) {
    kit::SetKeyDown(code, true);
    EXPECT_EQ(IsKeyDown(code), 0) << code;
  }
  for (int button : {-1, 8, INT_MAX}) kit::SetMouseButtonDown(button, true);
  EXPECT_FALSE(kit::AnyInputHeld());
  for (int code : {-1, scan::kCount, INT_MAX}) kit::SetKeyDown(code, false);
  for (int button : {-1, 8, INT_MAX}) kit::SetMouseButtonDown(button, false);
  EXPECT_EQ(kit::ReleaseCount(), releases);
}

// Trace: A's single real release makes 1, and mouse button 0 makes 2. The joypad button is
// pressed, and changing the stick while it stays down is no new press. Letting it go makes 3, and
// the stick returning alone adds nothing.
TEST_F(InputState, ReleasesCountOnlyWhenSomethingHeldIsLetGo) {
  const uint32_t start = kit::ReleaseCount();
  kit::SetKeyDown(scan::kA, false);  // never held
  kit::SetKeyDown(scan::kA, true);
  kit::SetKeyDown(scan::kA, true);  // a repeat, not a second press
  kit::SetKeyDown(scan::kA, false);
  kit::SetKeyDown(scan::kA, false);
  EXPECT_EQ(kit::ReleaseCount() - start, 1u);

  kit::SetMouseButtonDown(0, true);
  kit::SetMouseButtonDown(0, false);
  kit::SetJoypadState(0, true);
  kit::SetJoypadState(kPadLeft, true);  // still the same button held
  kit::SetJoypadState(kPadLeft, false);
  kit::SetJoypadState(0, false);  // the stick let go alone is no release
  EXPECT_EQ(kit::ReleaseCount() - start, 3u);

  kit::SetKeyDown(scan::kZ, true);
  kit::ResetInput();  // forgetting what is held is not the player letting go
  EXPECT_EQ(kit::ReleaseCount() - start, 3u);
}

// Keys, mouse buttons (7 is accepted) and a joypad button count as held. Stick bits alone do not.
TEST_F(InputState, HeldMeansAKeyOrAButtonButNotTheStick) {
  struct HeldCase {
    const char* name;
    void (*feed)();
    bool held;
  };
  const std::vector<HeldCase> cases = {
      {"nothing", [] {}, false},
      {"a key", [] { kit::SetKeyDown(scan::kSpace, true); }, true},
      {"a mouse button", [] { kit::SetMouseButtonDown(7, true); }, true},
      {"a joypad button", [] { kit::SetJoypadState(0, true); }, true},
      {"the stick alone", [] { kit::SetJoypadState(kPadUp | kPadLeft, false); }, false},
  };
  for (const HeldCase& c : cases) {
    kit::ResetInput();
    c.feed();
    EXPECT_EQ(kit::AnyInputHeld(), c.held) << c.name;
  }
}

}  // namespace
