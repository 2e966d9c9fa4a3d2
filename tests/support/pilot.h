// The test pilot: flies the ship through the stage for the whole-stage runs, the soak
// and the media check. It knows how the ship meets the cave only by asking the game:
// the game's wall test at trial positions, the ship's step from the speed table, its
// bounds and hit box, the scroll's step and the map's end. The searches start from the
// ship and the scroll as a stage's start leaves them (ResetPlayer, ResetScroll).
#pragma once

#include <functional>
#include <vector>

#include "kit.h"
#include "kit_internal.h"

namespace pilot {

// Whether the game's wall test stops the ship at (x, y) with the map scrolled to
// `scroll`. The ship and the scroll are put back after.
bool WallStops(int scroll, float x, float y);

// Whether rock, as drawn with the map scrolled to `scroll`, shows within the ship's hit
// box at (x, y) grown by `margin` pixels on every side: the wall as a player who trusts
// the picture meets it, rather than the two points the game tests.
bool RockShowsAround(int scroll, float x, float y, int margin);

using WallTest = std::function<bool(int scroll, float x, float y)>;

// A search over every position the ship could reach, pass by pass, each pass moving
// it one ship step or none along each axis and dropping the positions `stops` stops.
// The positions lie on a grid of the ship's step from the screen's corner, which holds
// the ship's start and bounds at the nominal speeds (60 frames a second). The scroll
// position after the pass that leaves no position, or the map's end when the ship gets
// through.
int ScrollWhereThePassageCloses(const WallTest& stops);

// Flies one stage with fire held: up and down along a path through the cave planned at
// the ship's start x, with the game's own speeds so that the heights planned are the
// heights flown, then in line with the formation's core.
class StagePilot {
 public:
  // Plans the path at a stage's start; false when the cave has no way through.
  bool PlanCave();

  // The pad bits for the next pass.
  int PadBits() const;

 private:
  int PlannedMove() const;

  int firstScroll_ = 0;
  std::vector<float> heights_;  // the ship's planned y after each pass of the map
};

// The key a player holds for each pad bit that a pilot asks for.
struct PadKey {
  int bit;
  int scanCode;
};
inline constexpr PadKey kPadKeys[] = {
    {kPadUp, kit::scan::kUp},       {kPadDown, kit::scan::kDown}, {kPadLeft, kit::scan::kLeft},
    {kPadRight, kit::scan::kRight}, {kPadFire, kit::scan::kZ},
};

}  // namespace pilot
