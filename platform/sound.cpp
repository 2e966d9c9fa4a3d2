// Placeholder until the sound store and mixer land: every sound fails to open.
#include "kit.h"
#include "kit_internal.h"

namespace kit {
void MixAudio(int16_t* out, int frames) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0;
}
void ResetSound() {}
}  // namespace kit

SoundHandle OpenSoundFile(const char*, int) { return -1; }
int PlaySoundHandle(SoundHandle, int, int) { return -1; }
int StopSoundHandle(SoundHandle) { return -1; }
