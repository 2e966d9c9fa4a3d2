// The kit's sounds: each sound is decoded once, converted to the audio device's
// format, and played through a few voices ("buffers") that share its samples. The
// host's audio device pulls the mixed voices through MixAudio, their sum rounded off
// by the mix bus's knee (mix_bus.h).
//
// A large file (the music, say) is read and checked when it is opened, and decoded
// on a thread of its own, so that start-up goes on meanwhile; whatever needs its
// samples (a play, a stop, forgetting the sounds, the end of the process) waits for
// that decoding first, so the mix is the same as if it had been decoded at once.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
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
// A smaller file decodes in a fraction of a millisecond, less than starting a thread
// would win back, and is refused, when it is, as it opens. The music takes tens of
// milliseconds and the game-over boom a few.
constexpr std::size_t kDecodeAsideBytes = 128 * 1024;

struct Voice {
  bool playing = false;
  bool looping = false;
  std::size_t position = 0;  // the next frame to play; always below the sound's length
};

// A file decoding on a thread of its own. Until the thread is joined only it touches
// what is here; it is always joined before this goes.
struct DecodingAside {
  std::string name;  // as the kit looks for it, and as the game wrote it
  std::string path;
  LargeVector<uint8_t> bytes;  // the file's, until it is decoded
  AudioFormat device;
  DecodedSound pcm;
  bool decoded = false;
  std::thread worker;

  ~DecodingAside() {
    if (worker.joinable()) worker.join();
  }
};

struct Sound {
  DecodedSound pcm;  // in the device's format; empty (and so never mixed) until decoded
  std::unique_ptr<DecodingAside> aside;  // while it may still be decoding
  // Its decoding failed after OpenSoundFile had returned its handle: the handle then
  // answers as the -1 of a refused file would.
  bool refused = false;
  int voiceCount = kMinVoices;
  int nextVoice = 0;  // the voice the next play takes
  std::array<Voice, kMaxVoices> voices;
};

// Sound handle h is sounds[h - 1]. The list only changes on the game's thread and
// under the audio lock, so the mixer may walk it while holding that lock.
std::vector<std::unique_ptr<Sound>> sounds;

class AudioLock {
 public:
  AudioLock() { CurrentHost().LockAudio(); }
  ~AudioLock() { CurrentHost().UnlockAudio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

// Decodes a file's bytes and converts them to the device's format; false, logged
// under the file's names, when that cannot be done.
bool DecodeForDevice(const std::string& name, const std::string& path,
                     std::span<const uint8_t> bytes, AudioFormat device, DecodedSound& pcm) {
  try {
    if (!DecodeSound(name.c_str(), bytes, pcm) ||
        !ConvertSound(name.c_str(), pcm, device.rate, device.channels)) {
      return false;
    }
    ReleaseUnusedRoom(pcm.samples);
    return true;
  } catch (const std::bad_alloc&) {
    pcm = DecodedSound{};
    Log("sound %s: not enough memory for it", path.c_str());
    return false;
  }
}

// Waits for the sound's decoding, if it is still going on, and takes its samples.
void FinishDecoding(Sound& sound) {
  if (!sound.aside) return;
  const std::unique_ptr<DecodingAside> aside = std::move(sound.aside);
  aside->worker.join();
  if (!aside->decoded) {
    sound.refused = true;
    return;
  }
  AudioLock lock;
  sound.pcm = std::move(aside->pcm);
}

// At the process's end, before the host (and SDL, which the decoders call) goes: a
// game may leave without EndKit, or by exit() from anywhere.
void JoinDecodingThreads() {
  for (const auto& sound : sounds) {
    if (sound->aside && sound->aside->worker.joinable()) sound->aside->worker.join();
  }
}

// Starts decoding the bytes on a thread of their own; false, the bytes left as they
// were, when no thread can be had.
bool DecodeAside(Sound& sound, const std::string& name, const char* path,
                 LargeVector<uint8_t>& bytes, AudioFormat device) {
  static const bool joinedAtExit = std::atexit(JoinDecodingThreads) == 0;
  if (!joinedAtExit) return false;
  auto aside = std::make_unique<DecodingAside>();
  DecodingAside& job = *aside;
  job.name = name;
  job.path = path;
  job.device = device;
  job.bytes = std::move(bytes);
  try {
    job.worker = std::thread([&job] {
      job.decoded = DecodeForDevice(job.name, job.path, job.bytes, job.device, job.pcm);
      job.bytes = LargeVector<uint8_t>();  // its room goes now, not at the first play
    });
  } catch (const std::system_error&) {
    bytes = std::move(job.bytes);
    return false;
  }
  sound.aside = std::move(aside);
  return true;
}

// The sound a handle names once it is decoded, or nullptr when it names none.
Sound* FindSound(SoundHandle handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) > sounds.size()) return nullptr;
  Sound& sound = *sounds[handle - 1];
  FinishDecoding(sound);
  return sound.refused ? nullptr : &sound;
}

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
  for (const auto& sound : sounds) FinishDecoding(*sound);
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
    if (!kit::CheckSound(name.c_str(), bytes)) return -1;
    auto sound = std::make_unique<kit::Sound>();
    sound->voiceCount = voices;
    const kit::AudioFormat device = kit::CurrentHost().Audio();
    {
      kit::AudioLock lock;
      kit::sounds.reserve(kit::sounds.size() + 1);
    }
    const bool aside = bytes.size() >= kit::kDecodeAsideBytes &&
                       kit::DecodeAside(*sound, name, path, bytes, device);
    if (!aside && !kit::DecodeForDevice(name, path, bytes, device, sound->pcm)) return -1;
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
