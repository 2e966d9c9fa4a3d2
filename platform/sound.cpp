// The kit's sounds: each sound is decoded once, converted to the audio device's
// format, and played through a few voices ("buffers") that share its samples. The
// host's audio device pulls the mixed voices through MixAudio, their sum rounded off
// by the mix bus's knee (mix_bus.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files.h"
#include "host.h"
#include "kit.h"
#include "kit_internal.h"
#include "large_buffer.h"
#include "mix_bus.h"
#include "sound_decoders.h"

namespace kit {
namespace {

constexpr int kMinVoices = 1;
constexpr int kMaxVoices = 10;
constexpr int kMaxMixChannels = 8;
constexpr int kMixChunkFrames = 256;

struct Voice {
  bool playing = false;
  bool looping = false;
  std::size_t position = 0;  // the next frame to play; always below the sound's length
};

struct Sound {
  DecodedSound pcm;  // in the device's format
  int voiceCount = kMinVoices;
  int nextVoice = 0;  // the voice the next play takes
  std::array<Voice, kMaxVoices> voices;
};

// Sound handle h is sounds[h - 1]. The list only changes on the game's thread and
// under the audio lock, so the mixer may walk it while holding that lock.
std::vector<std::unique_ptr<Sound>> sounds;

Sound* FindSound(SoundHandle handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) > sounds.size()) return nullptr;
  return sounds[handle - 1].get();
}

class AudioLock {
 public:
  AudioLock() { CurrentHost().LockAudio(); }
  ~AudioLock() { CurrentHost().UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

// Adds `frames` frames of the voice into `sum`, wrapping a looping voice straight
// back to its first frame and stopping one that plays once at its end.
void MixVoice(const DecodedSound& pcm, Voice& voice, int32_t* sum, std::size_t frames) {
  const std::size_t length = pcm.Frames();
  const int channels = pcm.channels;
  std::size_t done = 0;
  while (done < frames && voice.playing) {
    const std::size_t run = std::min(frames - done, length - voice.position);
    const int16_t* from = pcm.samples.data() + voice.position * channels;
    int32_t* to = sum + done * channels;
    for (std::size_t i = 0; i < run * channels; ++i) to[i] += from[i];
    done += run;
    voice.position += run;
    if (voice.position == length) {
      voice.position = 0;
      voice.playing = voice.looping;
    }
  }
}

}  // namespace

void MixAudio(int16_t* out, int frames) {
  const int channels = CurrentHost().Audio().channels;
  if (channels < 1 || channels > kMaxMixChannels) {
    std::fill_n(out, std::max(frames, 0) * std::max(channels, 0), int16_t{0});
    return;
  }
  std::array<int32_t, kMixChunkFrames * kMaxMixChannels> sum;
  while (frames > 0) {
    const int chunk = std::min(frames, kMixChunkFrames);
    const int count = chunk * channels;
    std::fill_n(sum.begin(), count, 0);
    for (const auto& sound : sounds) {
      if (sound->pcm.channels != channels) continue;
      for (int v = 0; v < sound->voiceCount; ++v) {
        if (sound->voices[v].playing) MixVoice(sound->pcm, sound->voices[v], sum.data(), chunk);
      }
    }
    for (int i = 0; i < count; ++i) out[i] = SoftKnee(sum[i]);
    out += count;
    frames -= chunk;
  }
}

void ResetSound() {
  AudioLock lock;
  sounds.clear();
}

}  // namespace kit

SoundHandle OpenSoundFile(const char* path, int buffers) {
  if (!path) {
    kit::Log("OpenSoundFile: no file named");
    return -1;
  }
  // A sound the memory left cannot hold is refused like a broken one.
  try {
    const std::string name = kit::PlatformPath(path);
    const int voices = std::clamp(buffers, kit::kMinVoices, kit::kMaxVoices);
    if (voices != buffers) {
      kit::Log("sound %s: %d buffers asked for, %d used", name.c_str(), buffers, voices);
    }
    kit::LargeVector<uint8_t> bytes;
    std::string reason;
    if (!kit::ReadWholeFile(name, kit::kMaxSoundBytes, bytes, reason)) {
      if (!reason.empty()) kit::Log("sound %s: %s", name.c_str(), reason.c_str());
      return -1;
    }
    auto sound = std::make_unique<kit::Sound>();
    const kit::AudioFormat device = kit::CurrentHost().Audio();
    if (!kit::DecodeSound(name.c_str(), bytes, sound->pcm) ||
        !kit::ConvertSound(name.c_str(), sound->pcm, device.rate, device.channels)) {
      return -1;
    }
    kit::ReleaseUnusedRoom(sound->pcm.samples);
    sound->voiceCount = voices;
    kit::AudioLock lock;
    kit::sounds.push_back(std::move(sound));
    return static_cast<SoundHandle>(kit::sounds.size());
  } catch (const std::bad_alloc&) {
    kit::Log("sound %s: not enough memory for it", path);
    return -1;
  }
}

int PlaySoundHandle(SoundHandle handle, int type, int restart) {
  kit::Sound* sound = kit::FindSound(handle);
  if (!sound) return -1;
  if (type != kPlayOnce && type != kPlayLooped) {
    kit::Log("PlaySoundHandle: unknown play type %d", type);
    return -1;
  }
  kit::AudioLock lock;
  kit::Voice& voice = sound->voices[sound->nextVoice];
  sound->nextVoice = (sound->nextVoice + 1) % sound->voiceCount;
  // Without a restart a voice that is still playing goes on from where it is; one
  // that was stopped resumes where it stopped.
  if (restart) voice.position = 0;
  voice.looping = type == kPlayLooped;
  voice.playing = true;
  return 0;
}

int StopSoundHandle(SoundHandle handle) {
  kit::Sound* sound = kit::FindSound(handle);
  if (!sound) return -1;
  kit::AudioLock lock;
  for (kit::Voice& voice : sound->voices) voice.playing = false;
  return 0;
}
