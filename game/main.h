// Start-up, the main loop, and the pictures and sounds every scene shares.
#pragma once

#include <cstdint>

#include "../platform/kit.h"

extern uint32_t frameCount;  // passes of the main loop presented so far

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
