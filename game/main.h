// Start-up, the main loop, and the pictures and sounds every scene shares.
#pragma once

#include <cstdint>

#include "../platform/kit.h"

extern uint32_t frameCount;  // passes of the main loop presented so far

// What a stage reader tells a player whose game stopped at a stage file it could not
// open: every file the game reads is in media/ below the folder the game starts in.
constexpr const char* kStartFromTheMediaFolder =
    "start the game from the folder that holds media/, or through scripts/play";

extern ImageHandle titleImage;
extern ImageHandle clearImage;
extern ImageHandle overImage;
extern ImageHandle backImage;

extern SoundHandle titleMusic;
extern SoundHandle stageMusic;
extern SoundHandle gameOverSound;
extern SoundHandle explosionSound;
extern SoundHandle shootSound;
extern SoundHandle hitSound;
extern SoundHandle gunSound;
