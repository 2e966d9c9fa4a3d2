// The stage as the game's start-up leaves it, for benchmarks that run the play scene
// without the title: every picture the stage draws, the map, the enemy patterns, the
// stage music and the effect sounds, and the measured speed table, drawing to the back
// buffer.
#pragma once

namespace bench {

// Starts the kit on the installed host and loads the stage; false, with the reason on
// stderr, when the kit does not start or a stage file is refused.
bool LoadStage();

}  // namespace bench
