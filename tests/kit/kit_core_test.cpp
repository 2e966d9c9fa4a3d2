// Starting and ending the kit, the window's messages, waiting for a key and the
// random numbers, on the headless host.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "headless_host.h"
#include "kit.h"
#include "kit_internal.h"
#include "kit_session.h"

namespace {

namespace scan = kit::scan;

// failOpen makes StartKit return −1, and ProcessMessage then also returns −1. A second StartKit on
// a working host returns 0 again. The final InstallHost(nullptr) keeps the kit from reaching the
// local host after it is destroyed.
TEST(StartKit, FailsWithoutADisplayAndStartsOnce) {
  kit::HeadlessHost::Options noDisplay;
  noDisplay.failOpen = true;
  kit::HeadlessHost broken(noDisplay);
  kit::InstallHost(&broken);
  EXPECT_EQ(StartKit(), -1);
  EXPECT_EQ(ProcessMessage(), -1);  // nothing started, nothing to go on with

  kit::HeadlessHost host;
  kit::InstallHost(&host);
  EXPECT_EQ(StartKit(), 0);
  EXPECT_EQ(StartKit(), 0);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(EndKit(), 0);
  kit::InstallHost(nullptr);
}

// Without a request the kit opens full-screen. ChangeWindowMode is refused with −1 once started
// and accepted before. It is set back to 0 at the end because the choice outlasts EndKit and would
// make later tests open windowed.
TEST(StartKit, OpensFullScreenUnlessAWindowWasAskedFor) {
  kit::HeadlessHost host;
  kit::InstallHost(&host);
  ASSERT_EQ(StartKit(), 0);
  EXPECT_TRUE(host.OpenedFullscreen());
  EXPECT_EQ(ChangeWindowMode(1), -1);  // too late once started
  EndKit();

  EXPECT_EQ(ChangeWindowMode(1), 0);
  ASSERT_EQ(StartKit(), 0);
  EXPECT_FALSE(host.OpenedFullscreen());
  EndKit();
  ChangeWindowMode(0);
  kit::InstallHost(nullptr);
}

// The key is pressed before any host is installed, and StartKit clears it.
TEST(StartKit, ForgetsInputHeldBeforeIt) {
  kit::SetKeyDown(kScanEscape, true);
  kit::HeadlessHost host;
  kit::InstallHost(&host);
  ASSERT_EQ(StartKit(), 0);
  EXPECT_EQ(IsKeyDown(kScanEscape), 0);
  EndKit();
  kit::InstallHost(nullptr);
}

using ProcessMessageTest = KitSession;

// With the window active, handling messages takes no ticks. Once closed, −1 comes back without
// waiting, even for an inactive window.
TEST_F(ProcessMessageTest, GoesOnUntilTheWindowCloses) {
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(host.Ticks(), 0u);  // handling pending messages takes no time
  host.CloseWindow();
  EXPECT_EQ(ProcessMessage(), -1);
  host.SetWindowActive(false);  // closed stays closed, and does not wait
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(host.Ticks(), 0u);
}

// While inactive, ProcessMessage keeps ticking. Ticks 0 to 5 run before the window is active
// again, making 6. The clock advances, but nothing is presented.
TEST_F(ProcessMessageTest, WaitsWhileTheWindowIsInactive) {
  constexpr uint64_t kActiveAgainAt = 5;
  host.SetWindowActive(false);
  host.onTick = [this](uint64_t tick) {
    if (tick == kActiveAgainAt) host.SetWindowActive(true);
  };
  const uint32_t before = GetMilliseconds(0);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(host.Ticks(), kActiveAgainAt + 1);
  EXPECT_GT(GetMilliseconds(0) - before, 0u);
  EXPECT_EQ(host.Presents(), 0u);
}

// Closing at tick 3 ends the wait with −1 after 4 ticks.
TEST_F(ProcessMessageTest, ClosingAnInactiveWindowEndsTheWait) {
  host.SetWindowActive(false);
  host.onTick = [this](uint64_t tick) {
    if (tick == 3) host.CloseWindow();
  };
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(host.Ticks(), 4u);
}

// The wait ends on the release of an input pressed after entry while nothing held at entry was
// still down; it does not need every input let go.
TEST(WaitAnyInput, EndsOnTheReleaseOfAnInputPressedDuringIt) {
  struct WaitCase {
    const char* name;
    std::function<void()> atEntry;
    std::function<void(kit::HeadlessHost& host, uint64_t tick)> script;
    int result;
    uint64_t ticks;  // ticks taken, counting the one in which the wait ended
  };
  const std::vector<WaitCase> cases = {
      {"a key pressed and released", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // Pressed at tick 2 and released at tick 4, ending in tick 4 for 5 ticks.
         if (t == 2) kit::SetKeyDown(scan::kSpace, true);
         if (t == 4) kit::SetKeyDown(scan::kSpace, false);
       },
       0, 5},
      {"a tap inside one tick", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         if (t == 1) {
           kit::SetKeyDown(scan::kA, true);
           kit::SetKeyDown(scan::kA, false);
         }
       },
       0, 2},
      {"Escape counts as any key", [] {},
       [](kit::HeadlessHost&, uint64_t t) { kit::SetKeyDown(kScanEscape, t == 0); }, 0, 2},
      {"a mouse button", [] {},
       [](kit::HeadlessHost&, uint64_t t) { kit::SetMouseButtonDown(2, t == 3); }, 0, 5},
      {"a joypad button", [] {},
       [](kit::HeadlessHost&, uint64_t t) { kit::SetJoypadState(0, t == 0); }, 0, 2},
      // The key that ended the last scene must be let go and pressed again.
      {"a key held at entry is not the press", [] { kit::SetKeyDown(scan::kZ, true); },
       [](kit::HeadlessHost&, uint64_t t) {
         // Z's release at tick 2 only lets go of the entry key. The press at 4 and release at 6
         // end it, for 7 ticks.
         if (t == 2) kit::SetKeyDown(scan::kZ, false);
         if (t == 4) kit::SetKeyDown(scan::kZ, true);
         if (t == 6) kit::SetKeyDown(scan::kZ, false);
       },
       0, 7},
      {"a press while the held key is down is not the press",
       [] { kit::SetKeyDown(scan::kZ, true); },
       [](kit::HeadlessHost&, uint64_t t) {
         // A pressed and let go while the entry key Z is still down does not count. After Z goes
         // at tick 3, A at 5–6 ends it.
         if (t == 1) kit::SetKeyDown(scan::kA, true);
         if (t == 2) kit::SetKeyDown(scan::kA, false);
         if (t == 3) kit::SetKeyDown(scan::kZ, false);
         if (t == 5) kit::SetKeyDown(scan::kA, true);
         if (t == 6) kit::SetKeyDown(scan::kA, false);
       },
       0, 7},
      {"a key held at entry let go while another is held", [] { kit::SetKeyDown(scan::kZ, true); },
       [](kit::HeadlessHost&, uint64_t t) {
         // A was pressed while Z was still held from entry, so its release at tick 3 does not
         // count. Q, pressed with nothing from entry held, ends the wait at 6.
         if (t == 1) kit::SetKeyDown(scan::kA, true);
         if (t == 2) kit::SetKeyDown(scan::kZ, false);
         if (t == 3) kit::SetKeyDown(scan::kA, false);
         if (t == 5) kit::SetKeyDown(scan::kQ, true);
         if (t == 6) kit::SetKeyDown(scan::kQ, false);
       },
       0, 7},
      {"two keys, the first let go while the second is held", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // Letting A go at tick 2 ends the wait although Q is still down.
         if (t == 0) kit::SetKeyDown(scan::kA, true);
         if (t == 1) kit::SetKeyDown(scan::kQ, true);
         if (t == 2) kit::SetKeyDown(scan::kA, false);
         if (t == 4) kit::SetKeyDown(scan::kQ, false);
       },
       0, 3},
      {"two keys, the second let go while the first is held", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         if (t == 0) kit::SetKeyDown(scan::kA, true);
         if (t == 1) kit::SetKeyDown(scan::kQ, true);
         if (t == 2) kit::SetKeyDown(scan::kQ, false);
       },
       0, 3},
      {"a direction held and Space tapped inside one tick", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // Left was pressed during the wait and stays held. The Space tap in tick 2 ends the wait
         // anyway.
         if (t == 0) kit::SetKeyDown(scan::kLeft, true);
         if (t == 2) {
           kit::SetKeyDown(scan::kSpace, true);
           kit::SetKeyDown(scan::kSpace, false);
         }
       },
       0, 3},
      {"a key tapped, then pressed again, inside one tick", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // The release inside tick 1 ends the wait although A is down again by that tick's end.
         if (t == 1) {
           kit::SetKeyDown(scan::kA, true);
           kit::SetKeyDown(scan::kA, false);
           kit::SetKeyDown(scan::kA, true);
         }
       },
       0, 2},
      {"a key held and a pad button let go", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         if (t == 0) kit::SetKeyDown(scan::kA, true);
         // A key held does not stop a joypad button's release from ending the wait.
         if (t == 1) kit::SetJoypadState(0, true);
         if (t == 2) kit::SetJoypadState(0, false);
       },
       0, 3},
      {"a pad button held and a key let go", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // The joypad button is held here with pad bits set. The Space released at tick 3 ends the
         // wait, for 4 ticks.
         if (t == 0) kit::SetJoypadState(kPadFire, true);
         if (t == 1) kit::SetKeyDown(scan::kSpace, true);
         if (t == 3) kit::SetKeyDown(scan::kSpace, false);
       },
       0, 4},
      {"two pad buttons, one let go while the other is held", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         // The second argument carries button bits here. Going from both to kSecond lets kFirst go
         // at tick 2.
         constexpr uint32_t kFirst = 1u << 0;
         constexpr uint32_t kSecond = 1u << 3;
         if (t == 0) kit::SetJoypadState(0, kFirst);
         if (t == 1) kit::SetJoypadState(0, kFirst | kSecond);
         if (t == 2) kit::SetJoypadState(0, kSecond);
       },
       0, 3},
      {"a key held and a mouse button let go", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         if (t == 0) kit::SetKeyDown(scan::kZ, true);
         if (t == 1) kit::SetMouseButtonDown(0, true);
         if (t == 2) kit::SetMouseButtonDown(0, false);
       },
       0, 3},
      {"a mouse button held and a key let go", [] {},
       [](kit::HeadlessHost&, uint64_t t) {
         if (t == 0) kit::SetMouseButtonDown(2, true);
         if (t == 2) kit::SetKeyDown(scan::kReturn, true);
         if (t == 3) kit::SetKeyDown(scan::kReturn, false);
       },
       0, 4},
      {"a stick held all along does not block", [] { kit::SetJoypadState(kPadLeft, false); },
       [](kit::HeadlessHost&, uint64_t t) { kit::SetKeyDown(scan::kA, t == 1); }, 0, 3},
      {"the window closing ends it at once", [] {},
       [](kit::HeadlessHost& host, uint64_t t) {
         // Closing ends the wait in tick 3 with −1, so 4 ticks.
         if (t == 3) host.CloseWindow();
       },
       -1, 4},
      {"the window closing while a key is held", [] { kit::SetKeyDown(scan::kZ, true); },
       [](kit::HeadlessHost& host, uint64_t t) {
         // A held key does not delay the −1 on closing.
         if (t == 1) host.CloseWindow();
       },
       -1, 2},
  };
  // A wait that misses its end is closed here, so it fails its case instead of
  // hanging the suite.
  constexpr uint64_t kGiveUpTick = 20;
  // Each case gets a fresh host and start. atEntry runs after StartKit because StartKit forgets
  // input held before it.
  for (const WaitCase& c : cases) {
    kit::HeadlessHost host;
    kit::InstallHost(&host);
    ASSERT_EQ(StartKit(), 0);
    c.atEntry();
    // The case's script runs first, then the give-up check on the same tick.
    host.onTick = [&](uint64_t tick) {
      c.script(host, tick);
      if (tick == kGiveUpTick) host.CloseWindow();
    };
    EXPECT_EQ(WaitAnyInput(), c.result) << c.name;
    EXPECT_EQ(host.Ticks(), c.ticks) << c.name;
    EndKit();
    kit::InstallHost(nullptr);
  }
}

using WaitAnyInputTest = KitSession;

// A window closed before the wait gives −1 without a single tick.
TEST_F(WaitAnyInputTest, ReturnsAtOnceWhenTheWindowIsAlreadyClosed) {
  host.CloseWindow();
  EXPECT_EQ(WaitAnyInput(), -1);
  EXPECT_EQ(host.Ticks(), 0u);
}

using RandomTest = KitSession;

// For n = 99 the fair share is 600, so each count must fall between 480 and 720.
TEST_F(RandomTest, CoversZeroToNInclusive) {
  constexpr int kDraws = 60000;
  for (int n : {1, 2, 5, 99}) {
    std::vector<int> seen(n + 1, 0);
    for (int i = 0; i < kDraws; ++i) {
      const int value = GetRandomUpTo(n);
      ASSERT_GE(value, 0) << n;
      ASSERT_LE(value, n) << n;
      ++seen[value];
    }
    // Roughly even: every value within a fifth of its fair share.
    const double fair = static_cast<double>(kDraws) / (n + 1);
    for (int value = 0; value <= n; ++value) {
      EXPECT_NEAR(seen[value], fair, fair / 5) << "n " << n << " value " << value;
    }
  }
  // Zero and every negative n give 0. INT_MAX must never come back negative.
  for (int n : {0, -1, INT_MIN}) EXPECT_EQ(GetRandomUpTo(n), 0) << n;
  for (int i = 0; i < 1000; ++i) {
    const int value = GetRandomUpTo(INT_MAX);
    ASSERT_GE(value, 0);
  }
}

// The numbers are MT19937's own outputs, so a seed plays the same on every
// standard library. 5489 is the generator's customary seed, whose first outputs
// are 3499211612, 581869302, 3890346734, 3586334585 and 545404204.
class SeededRandomTest : public KitSession {
 protected:
  // The seed reaches the kit through the host's options.
  SeededRandomTest() : KitSession(Seeded()) {}
  static kit::HeadlessHost::Options Seeded() {
    kit::HeadlessHost::Options options;
    options.randomSeed = 5489;
    return options;
  }
};

TEST_F(SeededRandomTest, TheSeedFromTheHostFixesEveryNumber) {
  EXPECT_EQ(GetRandomUpTo(9), 2);  // 3499211612 mod 10
  // INT_MAX + 1 = 2^31 divides 2^32 evenly, so nothing is skipped. 581869302, below 2^31, comes
  // back unchanged.
  EXPECT_EQ(GetRandomUpTo(INT_MAX), 581869302);
  EXPECT_EQ(GetRandomUpTo(9), 4);  // 3890346734 mod 10
}

TEST_F(SeededRandomTest, OutputsBeyondTheLastWholeRangeAreDrawnAgain) {
  // 1431655766 values fit twice into 2^32 with a remainder; outputs from
  // 2863311532 up would favour the low values and are skipped.
  constexpr int kN = 1431655765;
  // The kept outputs 581869302 and 545404204 are both below kN + 1, so each is returned as it is.
  EXPECT_EQ(GetRandomUpTo(kN), 581869302);  // 3499211612 skipped
  EXPECT_EQ(GetRandomUpTo(kN), 545404204);  // 3890346734 and 3586334585 skipped
}

// A scripted host answers in the generator's place, and the generator draws nothing
// meanwhile: once the script is gone, the seed's first number comes next.
TEST_F(SeededRandomTest, AHostsScriptAnswersInsteadOfTheGenerator) {
  std::vector<int> asked;
  // Records each n asked and answers n / 2: 9 gives 4 and 199 gives 99.
  host.randomScript = [&asked](int n) {
    asked.push_back(n);
    return n / 2;
  };
  EXPECT_EQ(GetRandomUpTo(9), 4);
  EXPECT_EQ(GetRandomUpTo(199), 99);
  EXPECT_EQ(asked, (std::vector<int>{9, 199}));
  host.randomScript = nullptr;
  EXPECT_EQ(GetRandomUpTo(9), 2);  // 3499211612 mod 10
}

}  // namespace
