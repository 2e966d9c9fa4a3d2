// The sound decoders: WAV through SDL, MP3 through libmpg123 and Ogg Vorbis through
// libvorbisfile, each reading from memory, and the one conversion of a whole sound
// to the device's format through SDL_AudioCVT.
#include "sound_decoders.h"

#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kit_internal.h"
#include "little_endian.h"

namespace kit {
namespace {

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;  // the most SDL_AudioCVT converts from
constexpr std::size_t kDecodeChunkBytes = 16 * 1024;
constexpr std::size_t kOggPageHeaderBytes = 27;
constexpr uint8_t kOggEndOfStream = 0x04;

// SDL's audio set-up (its hints, its first choice of converters) takes no lock of
// its own, and sounds may decode on several threads at once: they call it in turn.
std::mutex sdlAudioSetUp;

// A file held in memory, read and sought through by the decoders' callbacks.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  std::size_t position = 0;

  std::size_t Read(void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
  }

  // The new position, or -1 when it would fall outside the file.
  int64_t Seek(int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(position);
    if (whence == SEEK_END) base = static_cast<int64_t>(bytes.size());
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes.size())) return -1;
    position = static_cast<std::size_t>(target);
    return target;
  }
};

bool StartsWith(std::span<const uint8_t> bytes, std::size_t offset, const char* tag) {
  const std::size_t length = std::strlen(tag);
  return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, tag, length) == 0;
}

bool LooksLikeMp3(std::span<const uint8_t> bytes) {
  return StartsWith(bytes, 0, "ID3") ||
         (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
}

// An empty reason means the format is one the mixer can take.
std::string CheckFormat(int rate, int channels) {
  if (channels < 1 || channels > kMaxChannels) {
    return std::to_string(channels) + " channels (1 to " + std::to_string(kMaxChannels) +
           " are played)";
  }
  if (rate < kMinRate || rate > kMaxRate) {
    return "a sample rate of " + std::to_string(rate) + " Hz";
  }
  return "";
}

bool TooLong(std::size_t samples, int rate, int channels) {
  return samples * sizeof(int16_t) > kMaxSoundBytes ||
         samples / channels > static_cast<std::size_t>(rate) * kMaxSoundSeconds;
}

// Appended rather than zeroed and copied over: a long piece of music is written once.
void AppendSamples(LargeVector<int16_t>& samples, const int16_t* from, std::size_t bytes) {
  samples.insert(samples.end(), from, from + bytes / sizeof(int16_t));
}

std::string TooLongReason() {
  return "longer than " + std::to_string(kMaxSoundSeconds / 60) + " minutes or " +
         std::to_string(kMaxSoundBytes >> 20) + " MiB of samples";
}

// A sound may convert to no samples at all (a frame or two at a high rate), and an
// empty vector has no room to copy into.
void CopySamples(const void* from, std::size_t count, LargeVector<int16_t>& out) {
  out.resize(count);
  if (count > 0) std::memcpy(out.data(), from, count * sizeof(int16_t));
}

// Converts whole samples at once: SDL's resampler only keeps a sound's tail when it
// sees all of it.
bool ConvertPcm(const void* data, std::size_t bytes, SDL_AudioFormat format, int channels, int rate,
                int toChannels, int toRate, LargeVector<int16_t>& out, std::string& reason) {
  out.clear();
  if (bytes == 0) return true;
  SDL_AudioCVT cvt;
  std::unique_lock setUp(sdlAudioSetUp);
  if (SDL_BuildAudioCVT(&cvt, format, channels, rate, AUDIO_S16SYS, toChannels, toRate) < 0) {
    reason = std::string("cannot be converted: ") + SDL_GetError();
    return false;
  }
  setUp.unlock();
  if (!cvt.needed) {
    CopySamples(data, bytes / sizeof(int16_t), out);
    return true;
  }
  const int64_t workBytes = static_cast<int64_t>(bytes) * cvt.len_mult;
  if (workBytes > INT_MAX) {
    reason = "too long to convert";
    return false;
  }
  std::vector<uint8_t> work(static_cast<std::size_t>(workBytes));
  std::memcpy(work.data(), data, bytes);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) < 0) {
    reason = std::string("cannot be converted: ") + SDL_GetError();
    return false;
  }
  CopySamples(work.data(), static_cast<std::size_t>(cvt.len_cvt) / sizeof(int16_t), out);
  return true;
}

// --- WAV -------------------------------------------------------------------------------

// SDL takes a chunk's stated length on trust and allocates it before reading, so a
// file of a few bytes could ask for 4 GiB. Every chunk up to the samples' must fit in
// the file; SDL reads no further.
bool WavChunksFitFile(std::span<const uint8_t> bytes, std::string& reason) {
  constexpr std::size_t kFirstChunkAt = 12;  // after "RIFF", the RIFF size and "WAVE"
  constexpr std::size_t kChunkLengthAt = 4;  // after the chunk's name
  constexpr std::size_t kChunkHeaderBytes = 8;
  std::size_t at = kFirstChunkAt;
  while (at + kChunkHeaderBytes <= bytes.size()) {
    const uint8_t* header = bytes.data() + at;
    const uint32_t length = ReadLittle32(header + kChunkLengthAt);
    if (length > bytes.size() - at - kChunkHeaderBytes) {
      reason = "its \"" + std::string(reinterpret_cast<const char*>(header), 4) +
               "\" chunk claims " + std::to_string(length) + " bytes, more than the file holds";
      return false;
    }
    if (StartsWith(bytes, at, "data")) break;
    at += kChunkHeaderBytes + length + (length & 1);
  }
  return true;
}

bool DecodeWav(std::span<const uint8_t> bytes, DecodedSound& sound, std::string& reason) {
  std::unique_lock setUp(sdlAudioSetUp);
  // SDL otherwise plays a truncated file up to its last whole block.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!source || !SDL_LoadWAV_RW(source, 1, &spec, &data, &length)) {
    reason = std::string("not a readable WAV file: ") + SDL_GetError();
    return false;
  }
  setUp.unlock();
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, SDL_FreeWAV);
  reason = CheckFormat(spec.freq, spec.channels);
  if (!reason.empty()) return false;
  const std::size_t frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (TooLong(length / frameBytes * spec.channels, spec.freq, spec.channels)) {
    reason = TooLongReason();
    return false;
  }
  sound.rate = spec.freq;
  sound.channels = spec.channels;
  return ConvertPcm(data, length / frameBytes * frameBytes, spec.format, spec.channels, spec.freq,
                    spec.channels, spec.freq, sound.samples, reason);
}

// --- MP3 -------------------------------------------------------------------------------

ssize_t ReadMp3(void* handle, void* buffer, std::size_t count) {
  return static_cast<ssize_t>(static_cast<MemoryReader*>(handle)->Read(buffer, count));
}

off_t SeekMp3(void* handle, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<MemoryReader*>(handle)->Seek(offset, whence));
}

bool DecodeMp3(std::span<const uint8_t> bytes, DecodedSound& sound, std::string& reason) {
  static const bool initialised = mpg123_init() == MPG123_OK;
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> decoder(
      initialised ? mpg123_new(nullptr, &error) : nullptr, mpg123_delete);
  if (!decoder) {
    reason = std::string("the MP3 decoder cannot start: ") + mpg123_plain_strerror(error);
    return false;
  }
  mpg123_handle* mh = decoder.get();
  // Gapless decoding trims the encoder's delay and padding, so that music loops
  // without a click; the decoder's own messages are replaced by ours.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  MemoryReader reader{bytes};
  if (mpg123_replace_reader_handle(mh, ReadMp3, SeekMp3, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &reader) != MPG123_OK) {
    reason = std::string("not a readable MP3 file: ") + mpg123_strerror(mh);
    return false;
  }
  // Asked before decoding: once the end is reached it reports what was decoded.
  const off_t declared = mpg123_length(mh);

  std::vector<int16_t> chunk(kDecodeChunkBytes / sizeof(int16_t));
  LargeVector<int16_t>& samples = sound.samples;
  for (;;) {
    std::size_t done = 0;
    const int result =
        mpg123_read(mh, reinterpret_cast<unsigned char*>(chunk.data()), kDecodeChunkBytes, &done);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      if (sound.channels != 0 && (rate != sound.rate || channels != sound.channels)) {
        reason = "its format changes in the middle";
        return false;
      }
      sound.rate = static_cast<int>(rate);
      sound.channels = channels;
      reason = CheckFormat(sound.rate, sound.channels);
      if (!reason.empty()) return false;
      // Room for the length the file declares, when that is within the limits, spares
      // regrowing the samples (and touching fresh pages) as they arrive.
      const std::size_t declaredSamples =
          declared > 0 ? static_cast<std::size_t>(declared) * sound.channels : 0;
      if (samples.empty() && !TooLong(declaredSamples, sound.rate, sound.channels)) {
        samples.reserve(declaredSamples);
      }
    }
    AppendSamples(samples, chunk.data(), done);
    if (sound.channels != 0 && TooLong(samples.size(), sound.rate, sound.channels)) {
      reason = TooLongReason();
      return false;
    }
    if (result == MPG123_DONE) break;
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      reason = std::string("corrupt MP3 data: ") + mpg123_strerror(mh);
      return false;
    }
  }
  if (sound.channels == 0) {
    reason = "no MP3 frames found";
    return false;
  }
  // An encoder's header (the one that gives its delay) holds the exact length; a
  // file that ends before it is cut short or damaged.
  long delay = -1;
  double unused = 0;
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0 &&
      declared > 0 && sound.Frames() < static_cast<std::size_t>(declared)) {
    reason = "it ends after " + std::to_string(sound.Frames()) + " of its " +
             std::to_string(declared) + " sample frames (truncated or corrupt)";
    return false;
  }
  return true;
}

// --- Ogg Vorbis ----------------------------------------------------------------------------

std::size_t ReadOgg(void* buffer, std::size_t size, std::size_t count, void* handle) {
  if (size == 0) return 0;
  return static_cast<MemoryReader*>(handle)->Read(buffer, size * count) / size;
}

int SeekOgg(void* handle, ogg_int64_t offset, int whence) {
  return static_cast<MemoryReader*>(handle)->Seek(offset, whence) < 0 ? -1 : 0;
}

long TellOgg(void* handle) {
  return static_cast<long>(static_cast<MemoryReader*>(handle)->position);
}

// Walks the pages of the file: a whole file ends exactly at the end of a page that
// closes its stream. vorbisfile would quietly play a cut file up to its last page.
std::string CheckOggPages(std::span<const uint8_t> bytes) {
  std::size_t position = 0;
  uint8_t lastFlags = 0;
  while (position < bytes.size()) {
    if (bytes.size() - position < kOggPageHeaderBytes || !StartsWith(bytes, position, "OggS")) {
      return "truncated or corrupt Ogg pages at byte " + std::to_string(position);
    }
    lastFlags = bytes[position + 5];
    const std::size_t segments = bytes[position + 26];
    const std::size_t table = position + kOggPageHeaderBytes;
    if (bytes.size() - table < segments) return "truncated in the middle of an Ogg page";
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += bytes[table + i];
    if (bytes.size() - table - segments < body) return "truncated in the middle of an Ogg page";
    position = table + segments + body;
  }
  if (!(lastFlags & kOggEndOfStream)) return "truncated: its last Ogg page does not end the stream";
  return "";
}

bool DecodeOgg(std::span<const uint8_t> bytes, DecodedSound& sound, std::string& reason) {
  MemoryReader reader{bytes};
  const ov_callbacks callbacks = {ReadOgg, SeekOgg, nullptr, TellOgg};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) < 0) {
    reason = "not a readable Ogg Vorbis file";
    return false;
  }
  std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> owned(&file, ov_clear);
  const vorbis_info* first = ov_info(&file, 0);
  if (!first) {
    reason = "no Vorbis stream header";
    return false;
  }
  sound.rate = static_cast<int>(first->rate);
  sound.channels = first->channels;
  reason = CheckFormat(sound.rate, sound.channels);
  if (!reason.empty()) return false;

  constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
  constexpr int kWordBytes = 2;
  constexpr int kSigned = 1;
  std::vector<int16_t> chunk(kDecodeChunkBytes / sizeof(int16_t));
  LargeVector<int16_t>& samples = sound.samples;
  for (;;) {
    int section = 0;
    const long got =
        ov_read(&file, reinterpret_cast<char*>(chunk.data()), static_cast<int>(kDecodeChunkBytes),
                kBigEndian, kWordBytes, kSigned, &section);
    if (got == 0) break;
    if (got < 0) {
      reason = "corrupt Ogg Vorbis data (error " + std::to_string(got) + ")";
      return false;
    }
    // A chained file may change its format from one section to the next.
    const vorbis_info* info = ov_info(&file, section);
    if (!info || info->rate != first->rate || info->channels != first->channels) {
      reason = "its chained sections differ in sample rate or channels";
      return false;
    }
    AppendSamples(samples, chunk.data(), static_cast<std::size_t>(got));
    if (TooLong(samples.size(), sound.rate, sound.channels)) {
      reason = TooLongReason();
      return false;
    }
  }
  return true;
}

enum class Format { kRefused, kWav, kMp3, kOgg };

// The format told by the content, after the checks that need no decoding; kRefused,
// with the reason, when they fail.
Format CheckFile(std::span<const uint8_t> bytes, std::string& reason) {
  if (bytes.size() > kMaxSoundBytes) {
    reason = "larger than " + std::to_string(kMaxSoundBytes >> 20) + " MiB";
    return Format::kRefused;
  }
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) {
    return WavChunksFitFile(bytes, reason) ? Format::kWav : Format::kRefused;
  }
  if (StartsWith(bytes, 0, "OggS")) {
    reason = CheckOggPages(bytes);
    return reason.empty() ? Format::kOgg : Format::kRefused;
  }
  if (LooksLikeMp3(bytes)) return Format::kMp3;
  reason = "not a WAV, MP3 or Ogg Vorbis file";
  return Format::kRefused;
}

}  // namespace

bool CheckSound(const char* name, std::span<const uint8_t> bytes) {
  std::string reason;
  if (CheckFile(bytes, reason) != Format::kRefused) return true;
  Log("sound %s: %s", name, reason.c_str());
  return false;
}

bool DecodeSound(const char* name, std::span<const uint8_t> bytes, DecodedSound& sound) {
  sound = DecodedSound{};
  std::string reason;
  bool decoded = false;
  switch (CheckFile(bytes, reason)) {
    case Format::kRefused:
      break;
    case Format::kWav:
      decoded = DecodeWav(bytes, sound, reason);
      break;
    case Format::kMp3:
      decoded = DecodeMp3(bytes, sound, reason);
      break;
    case Format::kOgg:
      decoded = DecodeOgg(bytes, sound, reason);
      break;
  }
  if (decoded && sound.Frames() == 0) {
    decoded = false;
    reason = "it holds no sound";
  }
  if (!decoded) {
    Log("sound %s: %s", name, reason.c_str());
    sound = DecodedSound{};
  }
  return decoded;
}

// A sound already in the device's format is kept as it is rather than copied.
bool ConvertSound(const char* name, DecodedSound& sound, int rate, int channels) {
  if (sound.rate != rate || sound.channels != channels) {
    LargeVector<int16_t> converted;
    std::string reason;
    if (!ConvertPcm(sound.samples.data(), sound.samples.size() * sizeof(int16_t), AUDIO_S16SYS,
                    sound.channels, sound.rate, channels, rate, converted, reason)) {
      Log("sound %s: %s", name, reason.c_str());
      return false;
    }
    sound.samples = std::move(converted);
    sound.rate = rate;
    sound.channels = channels;
  }
  if (sound.Frames() == 0) {
    Log("sound %s: nothing is left of it at %d Hz", name, rate);
    return false;
  }
  return true;
}

}  // namespace kit
