// The game's runs on the real desktop host. The host is kit::SdlHost itself, watched
// from a subclass where it meets the kit (its presents, its event pumps, its window's
// closing), at its own present to the screen and at its audio device's callback, which
// the benchmark's link routes through __wrap_SDL_RenderPresent and
// __wrap_SDL_OpenAudioDevice below; so the host runs its own code unchanged.
#include "desktop_runs.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "../game/main.h"
#include "../game/scenes.h"
#include "figures.h"
#include "heavy_frame.h"
#include "kit.h"
#include "kit_internal.h"
#include "mix_bus.h"
#include "run_measures.h"
#include "sdl_host.h"
#include "stage.h"
#include "timing.h"

namespace {

// When the host's own present to the screen last returned: the end of a frame's
// host work, before the pacing wait. Only the main thread presents.
int64_t screenPresentedNs = 0;

// What the host's audio callback hands to the device, once asked to listen: every
// byte, and when each callback returned with it.
class CallbackTap {
 public:
  void Listen() { listening_ = true; }
  bool Opened() const { return opened_; }

  // In the audio callback, as it returns.
  void Heard(const Uint8* stream, int length) {
    opened_ = true;
    if (!listening_) return;
    const int64_t now = bench::NowNs();
    std::lock_guard lock(mutex_);
    bytes_.insert(bytes_.end(), stream, stream + length);
    callbacks_.push_back({bytes_.size(), now});
    heard_.notify_all();
  }

  std::size_t BytesHeard() {
    std::lock_guard lock(mutex_);
    return bytes_.size();
  }

  // Where `mark` begins in what is heard from byte `from` on, at a whole frame;
  // -1 when it has not come by `deadline`.
  long WaitFor(const std::vector<uint8_t>& mark, std::size_t from, std::size_t frameBytes,
               int64_t deadline) {
    std::unique_lock lock(mutex_);
    for (std::size_t at = from;;) {
      for (; at + mark.size() <= bytes_.size(); at += frameBytes) {
        if (std::memcmp(bytes_.data() + at, mark.data(), mark.size()) == 0) {
          return static_cast<long>(at);
        }
      }
      if (bench::NowNs() >= deadline) return -1;
      heard_.wait_for(lock, std::chrono::milliseconds(1));
    }
  }

  // When the callback that handed over byte `at` returned.
  int64_t HeardAt(std::size_t at) {
    std::lock_guard lock(mutex_);
    const auto callback = std::ranges::upper_bound(callbacks_, at, {}, &Callback::end);
    return callback == callbacks_.end() ? -1 : callback->ns;
  }

 private:
  struct Callback {
    std::size_t end;  // bytes heard once it returned
    int64_t ns;
  };

  std::atomic<bool> listening_ = false;
  std::atomic<bool> opened_ = false;
  std::mutex mutex_;
  std::condition_variable heard_;
  std::vector<uint8_t> bytes_;
  std::vector<Callback> callbacks_;
};

CallbackTap tap;
SDL_AudioCallback hostCallback = nullptr;

void TappedCallback(void* userdata, Uint8* stream, int length) {
  hostCallback(userdata, stream, length);
  tap.Heard(stream, length);
}

}  // namespace

extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);
extern "C" SDL_AudioDeviceID __real_SDL_OpenAudioDevice(const char* device, int iscapture,
                                                        const SDL_AudioSpec* desired,
                                                        SDL_AudioSpec* obtained,
                                                        int allowed_changes);

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  __real_SDL_RenderPresent(renderer);
  screenPresentedNs = bench::NowNs();
}

extern "C" SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char* device, int iscapture,
                                                        const SDL_AudioSpec* desired,
                                                        SDL_AudioSpec* obtained,
                                                        int allowed_changes) {
  SDL_AudioSpec tapped = *desired;
  hostCallback = desired->callback;
  tapped.callback = TappedCallback;
  return __real_SDL_OpenAudioDevice(device, iscapture, &tapped, obtained, allowed_changes);
}

namespace bench {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

int64_t NsOf(double seconds) { return static_cast<int64_t>(seconds * kNsPerSecond); }

// The desktop host with hooks where it meets the kit: after each present (the frame,
// or none while the kit still draws to the front buffer), after each pump of its
// events (where it feeds the input state, and where a script feeds it too), and a
// close that the run asks for.
class WatchedHost final : public kit::SdlHost {
 public:
  std::function<void(const uint32_t* frame)> beforePresent = [](const uint32_t*) {};
  std::function<void(const uint32_t* frame)> afterPresent = [](const uint32_t*) {};
  std::function<void()> afterPump = [] {};
  bool closing = false;

  void Present(const uint32_t* frame) override {
    beforePresent(frame);
    SdlHost::Present(frame);
    afterPresent(frame);
  }
  void PumpEvents(int waitMs) override {
    SdlHost::PumpEvents(waitMs);
    afterPump();
  }
  bool WindowClosed() const override { return closing || SdlHost::WindowClosed(); }
};

WatchedHost& InstallWatchedHost() {
  static WatchedHost host;
  kit::InstallHost(&host);
  return host;
}

// --- the played game --------------------------------------------------------------------

enum class Step { kStarting, kAtTitle, kTitleTimed, kKeyDown, kKeyUp, kFireHeld };

}  // namespace

int RunPlayedGame(double titleSeconds, double stageSeconds) {
  WatchedHost& host = InstallWatchedHost();
  Step step = Step::kStarting;
  // Until the title, every present shows nothing new: they are the speed table's.
  int timedPresents = 0;
  uint32_t timedFromMs = 0;
  uint32_t timedMs = 0;
  int64_t titleShown = 0;
  int64_t stageStart = 0;
  CpuMeter cpu;
  host.beforePresent = [&](const uint32_t* frame) {
    if (step == Step::kStarting && !frame && timedPresents == 0) timedFromMs = host.Milliseconds();
  };
  host.afterPresent = [&](const uint32_t* frame) {
    if (step != Step::kStarting) return;
    if (!frame) {
      ++timedPresents;
      timedMs = host.Milliseconds() - timedFromMs;
      return;
    }
    titleShown = NowNs();
    Report("first_present_ns", static_cast<double>(titleShown));
    Report("timed_presents", timedPresents);
    Report("timed_presents_ms", timedMs);
    step = Step::kAtTitle;
  };
  host.afterPump = [&] {
    const int64_t now = NowNs();
    switch (step) {
      case Step::kStarting:
        break;
      case Step::kAtTitle:
        if (now >= titleShown + NsOf(kSettleSeconds)) {
          cpu.Start();
          step = Step::kTitleTimed;
        }
        break;
      case Step::kTitleTimed:
        if (now >= titleShown + NsOf(kSettleSeconds + titleSeconds)) {
          Report("title_cpu_percent", cpu.PercentOfACore());
          kit::SetKeyDown(kit::scan::kZ, true);
          step = Step::kKeyDown;
        }
        break;
      case Step::kKeyDown:  // let go: the title ends and the stage begins
        kit::SetKeyDown(kit::scan::kZ, false);
        stageStart = now;
        step = Step::kKeyUp;
        break;
      case Step::kKeyUp:
        kit::SetKeyDown(kit::scan::kZ, true);
        step = Step::kFireHeld;
        break;
      case Step::kFireHeld:
        if (now >= stageStart + NsOf(stageSeconds)) host.closing = true;
        break;
    }
  };
  if (WinMain(nullptr, nullptr, nullptr, 0) != 0 || step != Step::kFireHeld) {
    std::fprintf(stderr, "the game did not play its stage to the end of the run\n");
    return 1;
  }
  Report("peak_resident_mb", PeakResidentMb());
  Report("audio_rate", host.Audio().rate);
  Report("audio_channels", host.Audio().channels);
  return 0;
}

// --- the heavy frame ----------------------------------------------------------------------

int RunHeavyFrame(double seconds) {
  InstallWatchedHost();
  if (!MediaPresent() || !LoadStage()) return 1;
  PlaySoundHandle(stageMusic, kPlayLooped, kRestart);
  if (!SetUpHeavyFrame()) return 1;

  FrameLog frames;
  std::vector<double> passAndWorkMs;
  CpuMeter cpu;
  const int64_t start = NowNs();
  bool timing = false;
  // The main loop's pass, from the same frame each time.
  while (ProcessMessage() == 0) {
    const int64_t now = NowNs();
    if (now >= start + NsOf(kSettleSeconds + seconds)) break;
    if (!timing && now >= start + NsOf(kSettleSeconds)) {
      timing = true;
      cpu.Start();
    }
    RestoreHeavyFrame();
    const int64_t passStart = NowNs();
    RunPass();
    const int64_t passEnd = NowNs();
    PresentFrame();
    const int64_t returned = NowNs();
    if (timing) {
      frames.workMs.push_back(static_cast<double>(screenPresentedNs - passEnd) / 1e6);
      passAndWorkMs.push_back(static_cast<double>(screenPresentedNs - passStart) / 1e6);
      frames.returnedNs.push_back(returned);
    }
  }
  const double cpuPercent = cpu.PercentOfACore();
  EndKit();
  if (!timing) {
    std::fprintf(stderr, "the window closed before the heavy frame was timed\n");
    return 1;
  }
  Report("play_cpu_percent", cpuPercent);
  Report(frames);
  Report("pass_and_work_ms", Median(passAndWorkMs));
  return 0;
}

// --- plays ------------------------------------------------------------------------------

namespace {

// A sound that the game never plays, alone in the mix.
constexpr const char* kPlayedSound = "media\\shoot22.wav";
// Its opening frames, from the first that sounds: what marks a play's start in the mix.
constexpr int kMarkFrames = 64;
constexpr int64_t kHeardWithinNs = kNsPerSecond;
constexpr uint32_t kPhaseSeed = 15;

// The sound's opening frames as the mix gives them when it plays alone, and the frame
// they start at; false when they could be mistaken for a later part of the sound.
bool OpeningMark(const kit::DecodedSound& sound, std::vector<uint8_t>& mark, long& lead) {
  const auto first = std::ranges::find_if(sound.samples, [](int16_t s) { return s != 0; });
  lead = static_cast<long>(first - sound.samples.begin()) / sound.channels;
  const std::size_t count = static_cast<std::size_t>(kMarkFrames) * sound.channels;
  const std::size_t begin = static_cast<std::size_t>(lead) * sound.channels;
  if (begin + count > sound.samples.size()) return false;
  std::vector<int16_t> mixed(count);
  for (std::size_t i = 0; i < count; ++i) mixed[i] = kit::SoftKnee(sound.samples[begin + i]);
  for (std::size_t at = begin + sound.channels; at + count <= sound.samples.size();
       at += sound.channels) {
    if (std::equal(mixed.begin(), mixed.end(), sound.samples.begin() + at)) return false;
  }
  mark.resize(count * sizeof(int16_t));
  std::memcpy(mark.data(), mixed.data(), mark.size());
  return true;
}

}  // namespace

namespace {

// The worst time from a play's call to its first samples leaving the callback, once
// the tap listens; false, with the reason on stderr, when a play is not heard.
bool TimePlays(int plays, const kit::AudioFormat& format) {
  const std::size_t frameBytes = sizeof(int16_t) * format.channels;
  kit::DecodedSound sound;
  std::vector<uint8_t> mark;
  long lead = 0;
  const SoundHandle handle = OpenSoundFile(kPlayedSound, 1);
  if (handle == -1 || !DecodeAsTheKitHolds(kPlayedSound, format, sound) ||
      !OpeningMark(sound, mark, lead)) {
    std::fprintf(stderr, "%s cannot mark its plays in the mix\n", kPlayedSound);
    return false;
  }
  const int64_t period = NsOf(static_cast<double>(format.bufferFrames) / format.rate);
  std::mt19937 random(kPhaseSeed);
  std::uniform_int_distribution<int64_t> phase(0, period - 1);
  double worstMs = 0;
  for (int i = 0; i < plays; ++i) {
    // Each play a random part of a period after the last was heard, so that the
    // calls fall all over the device's cycle.
    SleepUntilNs(NowNs() + phase(random));
    const std::size_t heard = tap.BytesHeard();
    const std::size_t from = heard - heard % frameBytes;
    const int64_t called = NowNs();
    PlaySoundHandle(handle, kPlayOnce, kRestart);
    const long found = tap.WaitFor(mark, from, frameBytes, called + kHeardWithinNs);
    if (found < 0) {
      std::fprintf(stderr, "play %d was not heard within a second\n", i + 1);
      return false;
    }
    // The frame the sound starts at, in the first buffer mixed after the call.
    const auto foundAt = static_cast<std::size_t>(found);
    const std::size_t start =
        std::max(from, foundAt - std::min(static_cast<std::size_t>(lead) * frameBytes, foundAt));
    worstMs = std::max(worstMs, static_cast<double>(tap.HeardAt(start) - called) / 1e6);
  }
  Report("play_latency_worst_ms", worstMs);
  Report("callback_period_ms", static_cast<double>(period) / 1e6);
  Report("buffer_frames", format.bufferFrames);
  return true;
}

}  // namespace

int RunPlays(int plays) {
  InstallWatchedHost();
  if (!MediaPresent() || StartKit() != 0) {
    std::fprintf(stderr, "the desktop host does not start\n");
    return 1;
  }
  // The device calls back once a period; a second without a call is no device.
  SleepUntilNs(NowNs() + kHeardWithinNs);
  int result = 0;
  // SDL's dummy driver, the host's fallback, calls back on a timer with no device behind.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!tap.Opened() || !driver || std::strcmp(driver, "dummy") == 0) {
    std::fprintf(stderr, "no audio device: %s\n",
                 driver ? "SDL's dummy driver stands in" : "the host's callback is never called");
    Report("no_audio_device", 1);
  } else {
    tap.Listen();
    result = TimePlays(plays, kit::CurrentHost().Audio()) ? 0 : 1;
  }
  EndKit();
  return result;
}

}  // namespace bench
