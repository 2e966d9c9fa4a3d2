// The whole game on the headless host, played by turns by a seeded random player and
// the test pilot, for the soak run and the fault tests. After every presented frame it
// checks the game's records; it can write state dumps for the determinism test. At the
// end it prints its figures, one "name: value" a line, and exits with the game's own
// status, or kFindingsStatus when a check failed.
//
//   robust_game [--frames N] [--seed S] [--start-ms MS] [--start-frame F]
//               [--fail-open] [--joypad] [--dump FILE] [--dump-every K]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "game/bullets.h"
#include "game/effects.h"
#include "game/enemies.h"
#include "game/formation.h"
#include "game/main.h"
#include "game/patterns.h"
#include "game/player.h"
#include "game/scenes.h"
#include "headless_host.h"
#include "kit_internal.h"
#include "tests/support/pilot.h"
#include "tests/support/state_dump.h"

namespace {

constexpr int kFindingsStatus = 70;
constexpr int kMaxCellLife = 12;    // the gun cells take the most hits
constexpr int kMaxEffectLife = 16;  // the explosions show longest
constexpr int kFindingsPrinted = 20;

struct Options {
  uint64_t frames = 1000;  // main-loop frames before the window is closed
  uint32_t seed = 1;
  uint32_t startMilliseconds = 0;
  uint32_t startFrame = 0;
  bool failOpen = false;
  bool joypad = false;  // play with the joypad alone, unplugging it now and then
  std::string dumpPath;
  uint64_t dumpEvery = 100;
};

// --- what the run found ---------------------------------------------------------

struct Figures {
  uint64_t frames = 0;  // main-loop frames presented
  uint64_t stages = 0;
  uint64_t gameOvers = 0;
  uint64_t clears = 0;
  uint64_t findings = 0;
  uint64_t unplugs = 0;
  bool shipMovedAfterReplug = false;
  std::map<std::string, uint64_t> findingCounts;
};

Figures figures;

void Finding(const std::string& what) {
  ++figures.findings;
  if (figures.findingCounts[what]++ == 0 && figures.findingCounts.size() <= kFindingsPrinted) {
    std::fprintf(stderr, "finding at frame %llu: %s\n",
                 static_cast<unsigned long long>(figures.frames), what.c_str());
  }
}

void Expect(bool holds, const char* what) {
  if (!holds) Finding(what);
}

bool Finite(const Actor& actor) { return std::isfinite(actor.x) && std::isfinite(actor.y); }

// --- the checks after each frame ---------------------------------------------------

// Free or in flight, and in flight somewhere real.
void CheckFlyingSlots(const Actor* slots, int count, const char* lifeWhat, const char* placeWhat) {
  for (int i = 0; i < count; ++i) {
    Expect(slots[i].life == 0 || slots[i].life == 1, lifeWhat);
    if (slots[i].life > 0) Expect(Finite(slots[i]), placeWhat);
  }
}

void CheckEnemySlots() {
  if (IsFormationPhase()) {
    for (int i = 0; i < kEnemySlots; ++i) {
      const int most = i < kFormationCells ? kMaxCellLife : 0;
      Expect(enemies[i].life >= 0 && enemies[i].life <= most,
             "a formation cell's life is out of range, or a slot past the cells is in use");
    }
    return;
  }
  for (const Actor& enemy : enemies) {
    Expect(enemy.life == 0 || enemy.life == 1, "an enemy's life is neither 0 nor 1");
    if (enemy.life <= 0) continue;
    Expect(enemy.aux0 >= 0 && enemy.aux0 < kEnemyTypes, "an enemy has no valid type");
    Expect(enemy.aux1 >= 0 && enemy.aux1 < kMaxPatternSteps,
           "an enemy's step is outside its pattern");
    Expect(Finite(enemy), "an enemy is at no finite place");
  }
}

void CheckEffect(const Actor& effect, const char* what) {
  Expect(effect.life >= 0 && effect.life <= kMaxEffectLife, what);
}

void CheckRecords() {
  Expect(scene >= kSceneTitle && scene <= kSceneClear, "the scene is none of the four");
  Expect(player.life >= 0, "the ship's life is negative");
  Expect(Finite(player), "the ship is at no finite place");
  CheckFlyingSlots(shots, kShotCount, "a shot's life is neither 0 nor 1",
                   "a shot is at no finite place");
  CheckFlyingSlots(enemyBullets, kBulletSlots, "an enemy bullet's life is neither 0 nor 1",
                   "an enemy bullet is at no finite place");
  CheckEnemySlots();
  CheckEffect(explosion, "the explosion's life is out of range");
  CheckEffect(hitFlash, "the hit flash's life is out of range");
  CheckEffect(bigExplosion, "the big explosion's life is out of range");
}

// --- the state dump -----------------------------------------------------------------
// One line a dumped pass, in the whole-game runs' format.

void DumpState(std::FILE* out, const uint32_t* frame) {
  std::fputs(dump::StateLine(frame).c_str(), out);
}

// --- the player ------------------------------------------------------------------------

// Holds a direction for a while and fires most of the time; fire let go and pressed
// again also leaves the title. Never Escape, which would end the run.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : random_(seed) {}

  // The pad bits and whether a button is held for the next tick.
  void Next(int& padBits, bool& button) {
    if (holdTicks_-- <= 0) {
      direction_ = kDirections[Draw(std::size(kDirections) - 1)];
      holdTicks_ = static_cast<int>(Draw(kLongestHold));
    }
    const bool firing = Draw(kFireOneIn) != 0;
    padBits = direction_ | (firing ? kPadFire : 0);
    button = firing;
  }

 private:
  static constexpr int kDirections[] = {0,
                                        kPadUp,
                                        kPadDown,
                                        kPadLeft,
                                        kPadRight,
                                        kPadUp | kPadRight,
                                        kPadDown | kPadRight,
                                        kPadUp | kPadLeft,
                                        kPadDown | kPadLeft};
  static constexpr uint32_t kLongestHold = 40;  // ticks
  static constexpr uint32_t kFireOneIn = 4;     // one tick in four the fire is let go

  uint32_t Draw(uint32_t most) { return std::uniform_int_distribution<uint32_t>(0, most)(random_); }

  std::mt19937 random_;
  int direction_ = 0;
  int holdTicks_ = 0;
};

// Frees the enemy bullets near the ship while the pilot flies: it cannot dodge, and
// without this it would hardly ever see the formation or a clear.
void ShieldShip() {
  constexpr float kShieldRadius = 60;
  const float middleX = player.x + static_cast<float>(player.width / 2);
  const float middleY = player.y + static_cast<float>(player.height / 2);
  for (Actor& bullet : enemyBullets) {
    const float dx = bullet.x - middleX;
    const float dy = bullet.y - middleY;
    if (bullet.life > 0 && dx * dx + dy * dy < kShieldRadius * kShieldRadius) bullet.life = 0;
  }
}

void FeedKeyboard(int padBits) {
  for (const pilot::PadKey& key : pilot::kPadKeys) kit::SetKeyDown(key.scanCode, padBits & key.bit);
}

// The joypad is pulled out for a while every so often: it then reports nothing.
class Joypad {
 public:
  // `mayPull`: whether it may be pulled out at this tick, when it is due to be.
  void Feed(uint64_t tick, int padBits, bool button, bool mayPull) {
    const bool plugged = !mayPull || tick % kPlugCycle < kPlugCycle - kUnpluggedTicks;
    if (plugged != plugged_) {
      if (!plugged) ++figures.unplugs;
      plugged_ = plugged;
      shipXAtReplug_ = player.x;
    }
    if (plugged_ && figures.unplugs > 0 && player.x != shipXAtReplug_) {
      figures.shipMovedAfterReplug = true;
    }
    kit::SetJoypadState(plugged_ ? padBits : 0, plugged_ && button);
  }

 private:
  static constexpr uint64_t kPlugCycle = 600;
  static constexpr uint64_t kUnpluggedTicks = 120;
  bool plugged_ = true;
  float shipXAtReplug_ = 0;
};

// --- the run ----------------------------------------------------------------------

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&](auto& field) {
      if (!value) return false;
      field =
          static_cast<std::remove_reference_t<decltype(field)>>(std::strtoull(value, nullptr, 0));
      ++i;
      return true;
    };
    bool ok = true;
    if (flag == "--frames")
      ok = number(options.frames);
    else if (flag == "--seed")
      ok = number(options.seed);
    else if (flag == "--start-ms")
      ok = number(options.startMilliseconds);
    else if (flag == "--start-frame")
      ok = number(options.startFrame);
    else if (flag == "--dump-every")
      ok = number(options.dumpEvery) && options.dumpEvery > 0;
    else if (flag == "--dump" && value)
      options.dumpPath = argv[++i];
    else if (flag == "--fail-open")
      options.failOpen = true;
    else if (flag == "--joypad")
      options.joypad = true;
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "robust_game: bad option %s\n", flag.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  kit::HeadlessHost::Options hostOptions;
  hostOptions.startMilliseconds = options.startMilliseconds;
  hostOptions.randomSeed = options.seed;
  hostOptions.captureAudio = false;
  hostOptions.failOpen = options.failOpen;
  kit::HeadlessHost host(hostOptions);
  kit::InstallHost(&host);

  std::FILE* dump = nullptr;
  if (!options.dumpPath.empty() && !(dump = std::fopen(options.dumpPath.c_str(), "w"))) {
    std::fprintf(stderr, "robust_game: cannot write %s\n", options.dumpPath.c_str());
    return 2;
  }

  // The random player plays the odd stages, the test pilot the even ones, planning
  // each at its first pass. The pilot's path through the cave keeps close to the rock,
  // so the joypad stays in while it flies there: an unsteered ship would not live.
  RandomPlayer randomPlayer(options.seed);
  pilot::StagePilot stagePilot;
  uint64_t plannedStage = 0;
  Joypad joypad;
  host.onTick = [&](uint64_t tick) {
    int padBits = 0;
    bool button = false;
    randomPlayer.Next(padBits, button);
    const bool piloted = scene == kScenePlay && figures.stages % 2 == 0;
    if (piloted) {
      if (plannedStage != figures.stages) {
        plannedStage = figures.stages;
        Expect(stagePilot.PlanCave(), "the pilot finds no way through the cave");
      }
      padBits = stagePilot.PadBits();
      button = true;
      ShieldShip();
    }
    if (options.joypad) {
      joypad.Feed(tick, padBits, button, !piloted || IsFormationPhase());
    } else {
      FeedKeyboard(padBits);
    }
  };

  frameCount = options.startFrame;
  uint32_t lastFrameCount = frameCount;
  uint64_t lastDumped = UINT64_MAX;
  int lastScene = scene;
  // Called before the main loop counts the pass, so a pass's presents (the title
  // shows its own before the loop's) all see the frameCount of that pass.
  host.onPresent = [&](const uint32_t* frame) {
    Expect(frameCount - lastFrameCount <= 1, "frameCount moved by more than one in a pass");
    lastFrameCount = frameCount;
    figures.frames = frameCount - options.startFrame;
    CheckRecords();
    if (scene != lastScene) {
      if (scene == kScenePlay) ++figures.stages;
      if (scene == kSceneGameOver) ++figures.gameOvers;
      if (scene == kSceneClear) ++figures.clears;
      lastScene = scene;
    }
    if (dump && figures.frames % options.dumpEvery == 0 && figures.frames != lastDumped) {
      DumpState(dump, frame);
      lastDumped = figures.frames;
    }
    if (figures.frames + 1 >= options.frames) host.CloseWindow();
  };

  const int status = WinMain(nullptr, nullptr, nullptr, 0);
  if (dump) std::fclose(dump);
  figures.frames = frameCount - options.startFrame;

  std::printf("status: %d\n", status);
  std::printf("frames run: %llu\n", static_cast<unsigned long long>(figures.frames));
  std::printf("stages played: %llu\n", static_cast<unsigned long long>(figures.stages));
  std::printf("game overs: %llu\n", static_cast<unsigned long long>(figures.gameOvers));
  std::printf("clears: %llu\n", static_cast<unsigned long long>(figures.clears));
  if (options.joypad) {
    std::printf("unplugs: %llu\n", static_cast<unsigned long long>(figures.unplugs));
    std::printf("ship moved after replug: %s\n", figures.shipMovedAfterReplug ? "yes" : "no");
  }
  std::printf("findings: %llu\n", static_cast<unsigned long long>(figures.findings));
  for (const auto& [what, count] : figures.findingCounts) {
    std::printf("  %llu x %s\n", static_cast<unsigned long long>(count), what.c_str());
  }
  return figures.findings ? kFindingsStatus : status;
}
