// The game on the real desktop host, as the player runs it, in the runs that the
// desktop benchmark (desktop_bench.cpp) times beside the bare SDL2 program. Each run is
// a process of its own and reports its figures on stdout (run_measures.h).
#pragma once

namespace bench {

// The game from its start: the moment its first title frame was shown (and the
// kit's clock over the 30 presents timed for the speed table before it); after a
// settling time, the CPU over `titleSeconds` at the title, the game waiting for a key
// with its music playing; then a key, and `stageSeconds` of the stage with fire held;
// then the window closes, and the run reports its peak resident memory.
int RunPlayedGame(double titleSeconds, double stageSeconds);

// The heavy frame (heavy_frame.h) played and presented every refresh for `seconds`,
// after a settling time, the stage music playing: each frame's play pass and host
// work, the present intervals and the CPU.
int RunHeavyFrame(double seconds);

// `plays` plays of a sound, each at its own point of the audio device's cycle, and the
// time from each call to its first samples leaving the device callback, whichever
// audio driver SDL opens; or, when no device calls back, a word that there is none.
int RunPlays(int plays);

}  // namespace bench
