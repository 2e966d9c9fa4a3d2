// The whole-stage runs' harness: the real game on the headless host with the real
// media, played from the title through a stage to its end and back to the title, and
// compared frame by frame with what it did before.
//
// Two runs:
//   game-over  a seeded run with recorded input: the ship climbs, flies forward
//              and fires until a bullet or a wall ends the stage.
//   clear      every random number is scripted to 0, so no enemy and no gun cell
//              ever fires; the test pilot (tests/support/pilot.h) flies the ship
//              through the cave and shoots the formation's core.
// Both leave the title a second time by Escape (taken as the awaited key) and then
// hold Escape, which ends the program.
//
// At chosen passes (every change of scene or of the play phase, and every 100th
// frame) the run writes one line of state: scene, frameCount, scrollX, the ship,
// the live slots and a checksum of the frame presented. A few passes are kept as
// PNG pictures.
//
// The run also listens to the mix the headless host captures: no sample may sit at
// full scale, and where one piece of music plays alone (the title from its first
// frame, then the stage until its first explosion or hit flash) the mix must be that
// music's decoded samples exactly. It prints what it heard in each scene.
//
//   whole_run RUN EXPECTED_DIR [--write] [--actual DIR]
// compares with EXPECTED_DIR/RUN.txt and EXPECTED_DIR/RUN-*.png and listens to the
// mix (exit 0 when the same and the mix is clean, 1 when not, writing what it saw to
// DIR), or with --write replaces them.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/effects.h"
#include "game/main.h"
#include "game/scenes.h"
#include "game/scroll.h"
#include "headless_host.h"
#include "kit_internal.h"
#include "mix_bus.h"
#include "sound_decoders.h"
#include "tests/support/pilot.h"
#include "tests/support/state_dump.h"

namespace {

constexpr uint32_t kSeed = 20240611;
constexpr uint32_t kDumpPeriod = 100;    // frames between the regular dump lines
constexpr uint32_t kFrameLimit = 20000;  // a run still going by then has lost its way
constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitLostItsWay = 2;
constexpr int kTitleHoldTicks = 2;  // the title's key goes down, then up, for this long

// The passes kept as pictures, by the scene the pass ran and the how-manieth pass of
// that scene (counted from 0) since the run began.
struct Snapshot {
  const char* name;
  int scene;
  int visit;  // which visit of that scene
  int pass;   // the pass within the visit
};

struct Run {
  const char* name;
  bool piloted;  // the random numbers held at 0 and the pilot flying, or recorded input
  std::vector<Snapshot> snapshots;
};

const Run kRuns[] = {
    {"game-over",
     false,
     {{"title", kSceneTitle, 0, 0},
      {"play", kScenePlay, 0, 600},
      {"game-over", kSceneGameOver, 0, 20},
      {"title-again", kSceneTitle, 1, 0}}},
    {"clear",
     true,
     {{"cave", kScenePlay, 0, 3400},
      {"formation", kScenePlay, 0, 4400},
      {"clear", kSceneClear, 0, 40}}},
};

// --- recorded input of the game-over run --------------------------------------------

struct HeldKeys {
  int fromPass;  // pass of the stage from which these keys are held
  std::vector<int> keys;
};

const HeldKeys kGameOverInput[] = {
    {0, {kit::scan::kUp, kit::scan::kZ}},
    {40, {kit::scan::kRight, kit::scan::kZ}},
    {100, {kit::scan::kZ}},
    {160, {kit::scan::kDown, kit::scan::kZ}},
    {175, {kit::scan::kZ}},
};

// --- pictures ---------------------------------------------------------------------------

constexpr std::size_t kFramePixels = std::size_t{kit::kScreenWidth} * kit::kScreenHeight;

std::vector<uint32_t> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  if (image.width != kit::kScreenWidth || image.height != kit::kScreenHeight) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint32_t> pixels(kFramePixels);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
  return pixels;
}

// --- what the run heard ------------------------------------------------------------------

constexpr const char* kTitleMusicFile = "media/Funk Game Loop.mp3";
constexpr const char* kStageMusicFile = "media/Movement Proposition.mp3";

// A piece of music decoded and converted to the device's format, as the kit holds it.
bool DecodeMusic(const char* path, const kit::AudioFormat& format, kit::DecodedSound& music) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  return kit::DecodeSound(path, bytes, music) &&
         kit::ConvertSound(path, music, format.rate, format.channels);
}

double Dbfs(double level) { return 20 * std::log10(std::max(level, 1.0) / 32768); }

// The mix as the headless host captured it, taken piece by piece as the run goes.
class MixCheck {
 public:
  explicit MixCheck(const kit::AudioFormat& format) : format_(format) {}

  // From the next frame taken on, `music` plays alone from its own first frame; with
  // none, the music is no longer alone.
  void HearAlone(const kit::DecodedSound* music) {
    alone_ = music;
    aloneFrom_ = frames_;
    if (music) ++stretches_;
  }

  // Frames the headless host mixed while `scene` ran.
  void Take(const std::vector<int16_t>& samples, int scene) {
    Heard& heard = heard_[scene];
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const int sample = samples[i];
      const int size = std::abs(sample);
      heard.peak = std::max(heard.peak, size);
      heard.fullScale += size >= INT16_MAX;
      heard.bent += size > kit::kKneeThreshold;
      heard.energy += double{1} * sample * sample;
      if (alone_) {
        const uint64_t frame = frames_ + i / format_.channels;
        const std::size_t at = (frame - aloneFrom_) % alone_->Frames();
        if (sample != alone_->samples[at * format_.channels + i % format_.channels] &&
            differ_++ == 0) {
          firstDifference_ = frame;
        }
        ++aloneSamples_;
      }
    }
    heard.samples += samples.size();
    frames_ += samples.size() / format_.channels;
  }

  // Prints what the run heard; false when a sample sat at full scale or the music
  // alone was not heard as decoded.
  bool Report(const char* run) const {
    uint64_t samples = 0, fullScale = 0;
    int peak = 0;
    for (const Heard& heard : heard_) {
      samples += heard.samples;
      fullScale += heard.fullScale;
      peak = std::max(peak, heard.peak);
    }
    std::printf("%s: %llu samples, %llu at full scale (%.3f %%), peak %d (%.1f dBFS)\n", run,
                static_cast<unsigned long long>(samples),
                static_cast<unsigned long long>(fullScale),
                100.0 * fullScale / std::max<uint64_t>(samples, 1), peak, Dbfs(peak));
    for (int scene = kSceneTitle; scene <= kSceneClear; ++scene) {
      const Heard& heard = heard_[scene];
      if (heard.samples == 0) continue;
      std::printf(
          "  %-9s %5.1f s, RMS %.1f dBFS, peak %.1f dBFS, at full scale %llu (%.3f %%), "
          "in the knee %llu\n",
          kSceneNames[scene], Seconds(heard.samples), Dbfs(std::sqrt(heard.energy / heard.samples)),
          Dbfs(heard.peak), static_cast<unsigned long long>(heard.fullScale),
          100.0 * heard.fullScale / heard.samples, static_cast<unsigned long long>(heard.bent));
    }
    std::printf("  music alone: %.1f s in %d stretches, %llu samples unlike the decoded music\n",
                Seconds(aloneSamples_), stretches_, static_cast<unsigned long long>(differ_));
    bool good = true;
    if (fullScale > 0) {
      std::fprintf(stderr, "%s: %llu samples of the mix sit at full scale\n", run,
                   static_cast<unsigned long long>(fullScale));
      good = false;
    }
    if (differ_ > 0) {
      std::fprintf(stderr,
                   "%s: the music alone differs from its decoded samples from frame %llu on\n", run,
                   static_cast<unsigned long long>(firstDifference_));
      good = false;
    }
    if (stretches_ != kMusicAloneStretches || Seconds(aloneSamples_) < kMusicAloneAtLeast) {
      std::fprintf(stderr, "%s: the music was heard alone for too little to compare\n", run);
      good = false;
    }
    return good;
  }

 private:
  struct Heard {
    uint64_t samples = 0;
    uint64_t fullScale = 0;
    uint64_t bent = 0;  // beyond the knee's threshold
    int peak = 0;
    double energy = 0;  // the sum of the squared samples
  };
  static constexpr int kMusicAloneStretches = 2;     // the title's, then the stage's
  static constexpr double kMusicAloneAtLeast = 1.0;  // seconds
  static constexpr const char* kSceneNames[] = {"", "title", "play", "game over", "clear"};

  double Seconds(uint64_t samples) const {
    return static_cast<double>(samples) / format_.channels / format_.rate;
  }

  kit::AudioFormat format_;
  Heard heard_[kSceneClear + 1];
  uint64_t frames_ = 0;
  const kit::DecodedSound* alone_ = nullptr;
  uint64_t aloneFrom_ = 0;
  int stretches_ = 0;
  uint64_t aloneSamples_ = 0;
  uint64_t differ_ = 0;
  uint64_t firstDifference_ = 0;
};

// --- the run ------------------------------------------------------------------------------

class WholeRun {
 public:
  explicit WholeRun(const Run& run) : run_(run), host_(HostOptions()), mix_(host_.Audio()) {
    if (run.piloted) host_.randomScript = [](int) { return 0; };
    host_.onTick = [this](uint64_t) {
      Listen();
      Steer();
    };
    host_.onPresent = [this](const uint32_t* frame) { Record(frame); };
  }

  bool LoadMusic() {
    return DecodeMusic(kTitleMusicFile, host_.Audio(), titleMusic_) &&
           DecodeMusic(kStageMusicFile, host_.Audio(), stageMusic_);
  }

  int Play() {
    kit::InstallHost(&host_);
    const int status = WinMain(nullptr, nullptr, nullptr, 0);
    kit::InstallHost(nullptr);
    Listen();
    dump_ << "end status=" << status << " frameCount=" << frameCount << "\n";
    return status;
  }

  bool FinishedAsPlanned() const { return !lostItsWay_ && visits_[kSceneTitle] == 2; }
  bool MixHeardWell() const { return mix_.Report(run_.name); }
  std::string Dump() const { return dump_.str(); }
  const std::map<std::string, std::vector<uint32_t>>& Pictures() const { return pictures_; }

 private:
  static kit::HeadlessHost::Options HostOptions() {
    kit::HeadlessHost::Options options;
    options.randomSeed = kSeed;
    return options;
  }

  // Called at the start of every tick, before the host mixes the tick's audio: takes
  // what the last tick mixed, in the scene that ran then.
  void Listen() {
    mix_.Take(host_.CapturedAudio(), mixedScene_);
    host_.ClearCapturedAudio();
    mixedScene_ = scene;
    FollowTheMusicAlone();
  }

  // The title music starts just before the first frame is shown, the stage music as
  // the title's wait ends; the stage's first explosion or hit flash starts its sound
  // in the pass that starts the effect.
  void FollowTheMusicAlone() {
    switch (musicAlone_) {
      case MusicAlone::kNotYet:
        if (framePresented_) {
          mix_.HearAlone(&titleMusic_);
          musicAlone_ = MusicAlone::kTitle;
        }
        break;
      case MusicAlone::kTitle:
        if (scene == kScenePlay) {
          mix_.HearAlone(&stageMusic_);
          musicAlone_ = MusicAlone::kStage;
        }
        break;
      case MusicAlone::kStage:
        if (scene != kScenePlay || explosion.life > 0 || hitFlash.life > 0) {
          mix_.HearAlone(nullptr);
          musicAlone_ = MusicAlone::kOver;
        }
        break;
      case MusicAlone::kOver:
        break;
    }
  }

  // Called at the start of every tick: sets the keys the next pass (or the title's
  // wait) reads.
  void Steer() {
    sceneOfNextPass_ = scene;
    std::vector<int> held;
    if (frameCount > kFrameLimit) {
      lostItsWay_ = true;
      host_.CloseWindow();
    } else if (scene == kSceneTitle) {
      SteerAtTitle(held);
    } else if (scene == kScenePlay) {
      titleTicks_ = 0;
      if (leaving_) {
        held = {kScanEscape};
      } else if (run_.piloted) {
        SteerByPilot(held);
      } else {
        SteerByRecording(held);
      }
    }
    for (int code = 0; code < kit::scan::kCount; ++code) {
      kit::SetKeyDown(code, std::find(held.begin(), held.end(), code) != held.end());
    }
  }

  // The first visit leaves by Space, the second by Escape, which the title's wait
  // takes as its key; Escape is then held and ends the program.
  void SteerAtTitle(std::vector<int>& held) {
    leaving_ = visits_[kSceneTitle] == 2;
    if ((titleTicks_++ / kTitleHoldTicks) % 2 == 1) {
      held = {leaving_ ? kScanEscape : kit::scan::kSpace};
    }
  }

  // The map starts one screen to the right and moves on a step every pass.
  static int StagePass() { return (scrollX + kit::kScreenWidth) / scrollStep; }

  void SteerByRecording(std::vector<int>& held) {
    if (IsFormationPhase()) {
      held = {kit::scan::kZ};
      return;
    }
    for (const HeldKeys& entry : kGameOverInput) {
      if (StagePass() >= entry.fromPass) held = entry.keys;
    }
  }

  // The pilot plans the cave at the stage's first pass.
  void SteerByPilot(std::vector<int>& held) {
    if (!planned_) {
      planned_ = true;
      if (!pilot_.PlanCave()) {
        std::fprintf(stderr, "whole_run: no way through the cave at the ship's start x\n");
        lostItsWay_ = true;
        host_.CloseWindow();
        return;
      }
    }
    const int padBits = pilot_.PadBits();
    for (const pilot::PadKey& key : pilot::kPadKeys) {
      if (padBits & key.bit) held.push_back(key.scanCode);
    }
  }

  // Called with each frame presented. A pass presents once, but the title pass
  // presents twice (its own present, then the main loop's); the first is the pass.
  // The scene it ran is the one the last tick before it saw.
  void Record(const uint32_t* frame) {
    framePresented_ = true;
    if (havePass_ && frameCount == lastPass_) return;
    havePass_ = true;
    lastPass_ = frameCount;
    const int ran = sceneOfNextPass_;
    if (ran != lastPassScene_) {
      ++visits_[ran];
      passInVisit_ = 0;
    } else {
      ++passInVisit_;
    }
    lastPassScene_ = ran;
    const bool formation = IsFormationPhase();
    if (scene != dumpedScene_ || formation != dumpedFormation_ || frameCount % kDumpPeriod == 0) {
      DumpLine(frame);
    }
    for (const Snapshot& shot : run_.snapshots) {
      if (shot.scene == ran && shot.visit == visits_[ran] - 1 && shot.pass == passInVisit_) {
        pictures_[shot.name].assign(frame, frame + kFramePixels);
      }
    }
  }

  void DumpLine(const uint32_t* frame) {
    dumpedScene_ = scene;
    dumpedFormation_ = IsFormationPhase();
    dump_ << dump::StateLine(frame);
  }

  enum class MusicAlone { kNotYet, kTitle, kStage, kOver };

  const Run& run_;
  kit::HeadlessHost host_;
  MixCheck mix_;
  kit::DecodedSound titleMusic_;
  kit::DecodedSound stageMusic_;
  int mixedScene_ = kSceneTitle;
  bool framePresented_ = false;
  MusicAlone musicAlone_ = MusicAlone::kNotYet;
  std::ostringstream dump_;
  std::map<std::string, std::vector<uint32_t>> pictures_;
  pilot::StagePilot pilot_;
  bool planned_ = false;
  int visits_[kSceneClear + 1] = {};
  int sceneOfNextPass_ = kSceneTitle;
  int lastPassScene_ = 0;
  int passInVisit_ = 0;
  int dumpedScene_ = 0;
  bool dumpedFormation_ = false;
  uint32_t lastPass_ = 0;
  bool havePass_ = false;
  int titleTicks_ = 0;
  bool leaving_ = false;
  bool lostItsWay_ = false;
};

// --- comparing with what the run did before ----------------------------------------------

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The first line where the two dumps part, or empty when they are the same.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return {};
    if (!moreA || !moreB || lineA != lineB) {
      return "line " + std::to_string(line) + "\n  expected: " + (moreA ? lineA : "(end)") +
             "\n  actual:   " + (moreB ? lineB : "(end)");
    }
  }
}

int Compare(const Run& run, const WholeRun& played, const std::string& expectedDir,
            const std::string& actualDir) {
  int status = kExitSame;
  const std::string dumpName = std::string(run.name) + ".txt";
  const std::string difference =
      FirstDifference(ReadFile(expectedDir + "/" + dumpName), played.Dump());
  if (!difference.empty()) {
    WriteFile(actualDir + "/" + dumpName, played.Dump());
    std::fprintf(stderr, "%s: the state dump differs at %s\n(whole dump in %s/%s)\n", run.name,
                 difference.c_str(), actualDir.c_str(), dumpName.c_str());
    status = kExitDifferent;
  }
  for (const auto& [name, frame] : played.Pictures()) {
    const std::string pngName = std::string(run.name) + "-" + name + ".png";
    const std::vector<uint32_t> expected = ReadPng(expectedDir + "/" + pngName);
    if (expected == frame) continue;
    kit::WriteFramePng(frame.data(), actualDir + "/" + pngName);
    std::fprintf(stderr, "%s: frame %s differs from %s/%s (seen: %s/%s)\n", run.name, name.c_str(),
                 expectedDir.c_str(), pngName.c_str(), actualDir.c_str(), pngName.c_str());
    status = kExitDifferent;
  }
  return status;
}

int Write(const Run& run, const WholeRun& played, const std::string& expectedDir) {
  if (!WriteFile(expectedDir + "/" + run.name + ".txt", played.Dump())) {
    std::fprintf(stderr, "whole_run: cannot write into %s\n", expectedDir.c_str());
    return kExitDifferent;
  }
  for (const auto& [name, frame] : played.Pictures()) {
    if (!kit::WriteFramePng(frame.data(), expectedDir + "/" + run.name + "-" + name + ".png")) {
      return kExitDifferent;
    }
  }
  return kExitSame;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: whole_run game-over|clear EXPECTED_DIR [--write] [--actual DIR]\n");
    return kExitLostItsWay;
  }
  const std::string name = argv[1];
  const std::string expectedDir = argv[2];
  bool write = false;
  std::string actualDir = ".";
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--write") write = true;
    if (arg == "--actual" && i + 1 < argc) actualDir = argv[++i];
  }
  const Run* run = nullptr;
  for (const Run& candidate : kRuns) {
    if (name == candidate.name) run = &candidate;
  }
  if (!run) {
    std::fprintf(stderr, "whole_run: no run named %s\n", name.c_str());
    return kExitLostItsWay;
  }

  WholeRun played(*run);
  if (!played.LoadMusic()) {
    std::fprintf(stderr, "whole_run: cannot decode the music in media/\n");
    return kExitLostItsWay;
  }
  const int status = played.Play();
  if (status != 0 || !played.FinishedAsPlanned()) {
    std::fprintf(stderr, "%s: the run did not go from the title and back (status %d)\n%s",
                 run->name, status, played.Dump().c_str());
    return kExitLostItsWay;
  }
  for (const Snapshot& shot : run->snapshots) {
    if (!played.Pictures().count(shot.name)) {
      std::fprintf(stderr, "%s: the run never reached the pass kept as %s\n", run->name, shot.name);
      return kExitLostItsWay;
    }
  }
  if (write) return Write(*run, played, expectedDir);
  const int compared = Compare(*run, played, expectedDir, actualDir);
  return played.MixHeardWell() ? compared : kExitDifferent;
}
