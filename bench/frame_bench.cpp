// The heaviest play pass the stage can ask for, beside the least that drawing as many
// pixels could cost. The pass is the main loop's without the present: the back buffer
// cleared, then the play scene, in the headless host with the real media. Every cell
// of the visible map is solid but the two the ship's wall test reads, so the ship
// lives; 50 enemies, 50 bullets, 3 shots, an explosion and a hit flash are on screen,
// none touching what could end the stage or free a slot. Each pass starts again from
// that state, so every timed pass is the same frame.
//
// The floor copies as many pixels as the pass draws, row by row with memcpy, into the
// back buffer: 640-pixel rows, the cheapest shape those pixels could take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../game/bullets.h"
#include "../game/effects.h"
#include "../game/enemies.h"
#include "../game/main.h"
#include "../game/map.h"
#include "../game/patterns.h"
#include "../game/player.h"
#include "../game/scenes.h"
#include "../game/scroll.h"
#include "figures.h"
#include "headless_host.h"
#include "kit.h"
#include "kit_internal.h"
#include "stage.h"

namespace {

constexpr int kPasses = 2000;
constexpr double kTargetMedianMs = 1.0;
constexpr double kTargetFloorRatio = 3.0;

// Column 40 at the left edge, half shown, so 21 columns cut across the screen.
constexpr int kFirstColumn = 40;
constexpr int kScrollOffset = 16;
constexpr int kVisibleColumns = 21;
constexpr int kLetters = 26;

constexpr float kShipX = 288.0f;
constexpr float kShipY = 208.0f;
constexpr int kShipSize = 64;
constexpr int kShotWidth = 64;
constexpr int kShotHeight = 16;
constexpr float kShotY = 40.0f;  // above every enemy
constexpr float kShotXs[kShotCount] = {40.0f, 200.0f, 360.0f};
constexpr int kEnemySize = 32;
constexpr int kEffectSize = 32;
// Enemies in ten columns on the right, bullets in ten on the left, clear of the ship.
constexpr int kGridColumns = 10;
constexpr float kEnemyLeft = 360.0f, kEnemyTop = 100.0f, kEnemyDx = 26.0f, kEnemyDy = 70.0f;
constexpr float kBulletLeft = 20.0f, kBulletTop = 100.0f, kBulletDx = 24.0f, kBulletDy = 60.0f;
constexpr float kExplosionX = 100.0f, kExplosionY = 400.0f;
constexpr int kExplosionLife = 16;
constexpr int kHitFlashLife = 4;

// The game state a play pass changes, kept to start every pass from the same frame.
struct PlayState {
  Actor ship;
  Actor shotRecords[kShotCount];
  Actor enemyRecords[kEnemySlots];
  Actor bulletRecords[kBulletSlots];
  Actor explosionRecord;
  Actor hitFlashRecord;
  int scroll;
  int cooldown;
  int sceneNumber;
  uint32_t frames;
};

PlayState Capture() {
  PlayState s;
  s.ship = player;
  std::copy(std::begin(shots), std::end(shots), s.shotRecords);
  std::copy(std::begin(enemies), std::end(enemies), s.enemyRecords);
  std::copy(std::begin(enemyBullets), std::end(enemyBullets), s.bulletRecords);
  s.explosionRecord = explosion;
  s.hitFlashRecord = hitFlash;
  s.scroll = scrollX;
  s.cooldown = shotCooldown;
  s.sceneNumber = scene;
  s.frames = frameCount;
  return s;
}

void Restore(const PlayState& s) {
  player = s.ship;
  std::copy(std::begin(s.shotRecords), std::end(s.shotRecords), shots);
  std::copy(std::begin(s.enemyRecords), std::end(s.enemyRecords), enemies);
  std::copy(std::begin(s.bulletRecords), std::end(s.bulletRecords), enemyBullets);
  explosion = s.explosionRecord;
  hitFlash = s.hitFlashRecord;
  scrollX = s.scroll;
  shotCooldown = s.cooldown;
  scene = s.sceneNumber;
  frameCount = s.frames;
}

// The map cell under a point of the ship's picture, as the wall test finds it.
void ClearCellUnder(float shipOffsetX, float shipOffsetY) {
  const int column = static_cast<int>((scrollX + player.x + shipOffsetX) / kTileSize);
  const int row = static_cast<int>((player.y + shipOffsetY) / kTileSize);
  mapRows[row][column] = '.';
}

void SetUpHeavyFrame() {
  scene = kScenePlay;
  ResetPlayer();
  ResetScroll();
  ResetEnemies();
  scrollX = kFirstColumn * kTileSize + kScrollOffset;
  for (int row = 0; row < kMapRows; ++row) {
    for (int j = 0; j < kVisibleColumns; ++j) {
      mapRows[row][kFirstColumn + j] =
          static_cast<char>('A' + (row * kVisibleColumns + j) % kLetters);
    }
  }
  player.x = kShipX;
  player.y = kShipY;
  const HitBox box = HitBoxInPicture(player);
  ClearCellUnder(box.left, box.top);
  ClearCellUnder(box.right, box.bottom);

  for (int i = 0; i < kShotCount; ++i) {
    shots[i].life = 1;
    shots[i].x = kShotXs[i];
    shots[i].y = kShotY;
  }
  for (int i = 0; i < kEnemySlots; ++i) {
    Actor& enemy = enemies[i];
    const int type = i % kEnemyTypes;
    enemy.images = &enemyImages[type * 2];
    enemy.life = 1;
    enemy.x = kEnemyLeft + kEnemyDx * (i % kGridColumns);
    enemy.y = kEnemyTop + kEnemyDy * (i / kGridColumns);
    enemy.aux0 = type;
    enemy.aux1 = 0;
    enemy.aux2 = patterns[type][0].frames;
  }
  for (int i = 0; i < kBulletSlots; ++i) {
    Actor& bullet = enemyBullets[i];
    bullet.life = 1;
    bullet.images = bulletImages;
    bullet.x = kBulletLeft + kBulletDx * (i % kGridColumns);
    bullet.y = kBulletTop + kBulletDy * (i / kGridColumns);
    bullet.aux0 = 0;  // standing still
    bullet.aux1 = 0;
  }
  explosion.life = kExplosionLife;
  explosion.x = kExplosionX;
  explosion.y = kExplosionY;
  hitFlash.life = kHitFlashLife;
  hitFlash.x = enemies[0].x;
  hitFlash.y = enemies[0].y;
  hitFlash.width = kEffectSize;
  hitFlash.height = kEffectSize;
}

void RunPass() {
  ClearDrawTarget();
  RunPlayScene();
}

// The pixels one pass draws over the cleared buffer: background, ship, shots, tiles,
// enemies, bullets, explosion and flash, each cut to the screen.
long DrawnPixels() {
  const auto area = [](float x, float y, int w, int h) {
    const long left = std::max(0L, static_cast<long>(x));
    const long right = std::min<long>(kit::kScreenWidth, static_cast<long>(x) + w);
    const long top = std::max(0L, static_cast<long>(y));
    const long bottom = std::min<long>(kit::kScreenHeight, static_cast<long>(y) + h);
    return std::max(0L, right - left) * std::max(0L, bottom - top);
  };
  long pixels = area(0, 0, kit::kScreenWidth, kit::kScreenHeight);
  pixels += area(player.x, player.y, kShipSize, kShipSize);
  for (const Actor& shot : shots) pixels += area(shot.x, shot.y, kShotWidth, kShotHeight);
  const int firstColumn = scrollX / kTileSize;
  for (int row = 0; row < kMapRows; ++row) {
    for (int j = 0; j < kVisibleColumns; ++j) {
      if (IsSolidCell(row, firstColumn + j)) {
        pixels += area(j * kTileSize - scrollX % kTileSize, row * kTileSize, kTileSize, kTileSize);
      }
    }
  }
  for (const Actor& enemy : enemies) pixels += area(enemy.x, enemy.y, kEnemySize, kEnemySize);
  for (const Actor& bullet : enemyBullets) {
    pixels += area(bullet.x, bullet.y, kBulletSize, kBulletSize);
  }
  pixels += area(explosion.x, explosion.y, kEffectSize, kEffectSize);
  pixels += area(hitFlash.x, hitFlash.y, kEffectSize, kEffectSize);
  return pixels;
}

void CopyFloor(const std::vector<uint32_t>& source, long pixels) {
  uint32_t* back = kit::MutableBackBuffer();
  for (long done = 0, row = 0; done < pixels; done += kit::kScreenWidth, ++row) {
    const long offset = (row % kit::kScreenHeight) * kit::kScreenWidth;
    const long count = std::min<long>(kit::kScreenWidth, pixels - done);
    std::memcpy(back + offset, source.data() + offset, count * sizeof(uint32_t));
  }
  benchmark::DoNotOptimize(back);
  benchmark::ClobberMemory();
}

double SecondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Registers kPasses passes of `work`, each timed on its own after `prepare` has run
// outside the timing; only the aggregates are reported.
template <typename Prepare, typename Work>
void RegisterPasses(const char* name, Prepare prepare, Work work) {
  benchmark::RegisterBenchmark(
      name,
      [=](benchmark::State& state) {
        for (auto _ : state) {
          prepare();
          const auto start = std::chrono::steady_clock::now();
          work();
          state.SetIterationTime(SecondsOf(std::chrono::steady_clock::now() - start));
        }
      })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kPasses)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}

// Keeps the medians while the usual console table goes to stderr.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        mediansMs[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> mediansMs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!bench::MediaPresent()) return 1;
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  static kit::HeadlessHost host(options);
  kit::InstallHost(&host);
  if (!bench::LoadStage()) return 1;

  SetUpHeavyFrame();
  const PlayState heavy = Capture();
  RunPass();
  if (scene != kScenePlay) {
    std::fprintf(stderr, "the heavy frame ended the stage; the set-up is wrong\n");
    return 1;
  }
  Restore(heavy);
  const long pixels = DrawnPixels();
  std::vector<uint32_t> source(static_cast<std::size_t>(kit::kScreenWidth) * kit::kScreenHeight);
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<uint32_t>(i * 2654435761u);

  RegisterPasses(
      "heavy_frame", [&] { Restore(heavy); }, [] { RunPass(); });
  RegisterPasses(
      "memcpy_floor", [] {}, [&] { CopyFloor(source, pixels); });

  MedianReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double frameMs = reporter.mediansMs["heavy_frame"];
  const double floorMs = reporter.mediansMs["memcpy_floor"];
  if (frameMs <= 0 || floorMs <= 0) return 1;
  bench::PrintFigure("heavy frame, median (ms)", bench::Fixed(frameMs, 3),
                     "<= " + bench::Fixed(kTargetMedianMs, 1),
                     bench::Judge(frameMs <= kTargetMedianMs));
  bench::PrintFigure("memcpy floor, " + std::to_string(pixels) + " px, median (ms)",
                     bench::Fixed(floorMs, 3), "-", bench::Verdict::kPrintedOnly);
  bench::PrintFigure("heavy frame / floor", bench::Fixed(frameMs / floorMs, 2),
                     "<= " + bench::Fixed(kTargetFloorRatio, 1),
                     bench::Judge(frameMs / floorMs <= kTargetFloorRatio));
  EndKit();
  return 0;
}
