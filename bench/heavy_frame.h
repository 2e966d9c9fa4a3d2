// The heaviest play pass the stage can ask for, set up for the drawing benchmarks.
// Every cell of the visible map is solid but the two the ship's wall test reads, so
// the ship lives; 50 enemies, 50 bullets, 3 shots, an explosion and a hit flash are on
// screen, none touching what could end the stage or free a slot.
#pragma once

#include <vector>

#include "kit_internal.h"

namespace bench {

// Puts the loaded stage (bench::LoadStage) into the heavy frame and keeps that state,
// so that every pass can start from it; false, with the reason on stderr, when a pass
// from it does not stay in the play scene.
bool SetUpHeavyFrame();

// The headless host (without capturing its audio) installed, the stage loaded and put
// into the heavy frame: the start of every benchmark that times the pass without a
// window. False, with the reason on stderr, when any of it fails.
bool StartHeadlessHeavyFrame();

// Puts the game back into the heavy frame's state, which a pass changes.
void RestoreHeavyFrame();

// One pass of the main loop without the present: the back buffer cleared, then the
// play scene.
void RunPass();

// What one heavy pass (from the restored state) draws, recorded through the kit as it draws it.
std::vector<kit::DrawnOperation> RecordHeavyPass();

// The pixels a list of drawing operations covers, counted once for each operation.
long CoveredPixels(const std::vector<kit::DrawnOperation>& operations);

}  // namespace bench
