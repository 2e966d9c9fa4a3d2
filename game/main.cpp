#include "main.h"

uint32_t frameCount;
ImageHandle titleImage;
ImageHandle clearImage;
ImageHandle overImage;
ImageHandle backImage;
SoundHandle titleMusic;
SoundHandle stageMusic;
SoundHandle gameOverSound;
SoundHandle explosionSound;
SoundHandle shootSound;
SoundHandle hitSound;
SoundHandle gunSound;

int WinMain(void*, void*, char*, int) { return 0; }
