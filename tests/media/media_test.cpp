// The game's media as the game meets them: every file loaded through the kit and
// checked against what the game relies on, every enemy type flown by the game's own
// enemy code, and the stage flown through by the test pilot's search over every ship
// position a player could reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "game/enemies.h"
#include "game/map.h"
#include "game/patterns.h"
#include "game/player.h"
#include "game/scroll.h"
#include "game/speed.h"
#include "platform/headless_host.h"
#include "platform/images.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/mix_bus.h"
#include "platform/sound_decoders.h"
#include "tests/support/pilot.h"

namespace {

constexpr uint32_t kTransparent = 0;  // the colour key

class MediaTest : public ::testing::Test {
 protected:
  MediaTest() : host(Quiet()) {
    kit::InstallHost(&host);
    EXPECT_EQ(StartKit(), 0);
    SetDrawTarget(kDrawTargetBackBuffer);
  }
  ~MediaTest() override {
    EndKit();
    kit::InstallHost(nullptr);
  }

  static kit::HeadlessHost::Options Quiet() {
    kit::HeadlessHost::Options options;
    options.captureAudio = false;
    return options;
  }

  // A piece's own pixels, read back from the back buffer after an opaque draw.
  static std::vector<uint32_t> PixelsOf(ImageHandle piece, int width, int height) {
    ClearDrawTarget();
    DrawImageAt(0, 0, piece, 0);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = kit::BackBuffer() + y * kit::kScreenWidth;
      pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
  }

  kit::HeadlessHost host;
};

struct Region {
  int left, top, right, bottom;  // right and bottom excluded
};

// How many pixels of a region of a piece are transparent.
int TransparentIn(const std::vector<uint32_t>& pixels, int width, Region r) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) count += pixels[y * width + x] == kTransparent;
  return count;
}

int Area(Region r) { return (r.right - r.left) * (r.bottom - r.top); }

// --- pictures -------------------------------------------------------------------

struct PictureCase {
  const char* path;
  int width, height;
  int pieces, across, down, pieceWidth, pieceHeight;  // pieces 0: drawn whole
};

const PictureCase kPictures[] = {
    {"media\\gametitle.bmp", 640, 480, 0, 0, 0, 0, 0},
    {"media\\ClearPic.bmp", 640, 480, 0, 0, 0, 0, 0},
    {"media\\OverPic.bmp", 640, 480, 0, 0, 0, 0, 0},
    {"media\\back01.jpg", 640, 480, 0, 0, 0, 0, 0},
    {"media\\tama.bmp", 64, 16, 0, 0, 0, 0, 0},
    {"media\\jiki.bmp", 128, 64, 2, 2, 1, 64, 64},
    {"media\\bakuen.bmp", 128, 32, 4, 4, 1, 32, 32},
    {"media\\bakuenj.bmp", 192, 48, 4, 4, 1, 48, 48},
    {"media\\map01.bmp", 256, 128, 32, 8, 4, 32, 32},
    {"media\\zako01.bmp", 512, 128, 16, 8, 2, 64, 64},
    {"media\\teki01.bmp", 224, 192, 42, 7, 6, 32, 32},
    {"media\\tekitama.bmp", 24, 12, 2, 2, 1, 12, 12},
};

TEST_F(MediaTest, EveryPictureHasExactlyTheSizeAndGridItsLoaderCuts) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.path);
    kit::Picture picture;
    ASSERT_TRUE(kit::LoadPicture(c.path, picture));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    if (c.pieces == 0) {
      EXPECT_GE(LoadImageFile(c.path), 0);
    } else {
      std::vector<ImageHandle> handles(c.pieces, -1);
      EXPECT_EQ(LoadImagePieces(c.path, c.pieces, c.across, c.down, c.pieceWidth, c.pieceHeight,
                                handles.data()),
                0);
      EXPECT_TRUE(std::none_of(handles.begin(), handles.end(), [](int h) { return h < 0; }));
    }
  }
}

// Sprites drawn with the colour key: each piece must show around its middle (where
// its hit box lies) and be see-through at its corner, or it would draw as a box.
TEST_F(MediaTest, SpritesShowInTheMiddleAndAreTransparentAroundIt) {
  struct SpriteCase {
    const char* path;
    int pieces, across, pieceWidth, pieceHeight;
    Region visibleMiddle;
  };
  const SpriteCase cases[] = {
      {"media\\jiki.bmp", 2, 2, 64, 64, {20, 26, 44, 38}},
      {"media\\tama.bmp", 1, 1, 64, 16, {14, 6, 50, 10}},
      {"media\\bakuen.bmp", 4, 4, 32, 32, {14, 14, 18, 18}},
      {"media\\bakuenj.bmp", 4, 4, 48, 48, {21, 21, 27, 27}},
      {"media\\tekitama.bmp", 2, 2, 12, 12, {4, 4, 8, 8}},
  };
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<ImageHandle> pieces(c.pieces, -1);
    if (c.pieces == 1) {
      pieces[0] = LoadImageFile(c.path);
    } else {
      ASSERT_EQ(LoadImagePieces(c.path, c.pieces, c.across, 1, c.pieceWidth, c.pieceHeight,
                                pieces.data()),
                0);
    }
    for (int i = 0; i < c.pieces; ++i) {
      SCOPED_TRACE(i);
      const std::vector<uint32_t> pixels = PixelsOf(pieces[i], c.pieceWidth, c.pieceHeight);
      EXPECT_EQ(TransparentIn(pixels, c.pieceWidth, c.visibleMiddle), 0);
      EXPECT_EQ(pixels[0], kTransparent);
    }
  }
}

TEST_F(MediaTest, EnemiesSitInTheTopLeftOfTheirPiecesWithTheRestTransparent) {
  ImageHandle pieces[kEnemyTypes * 2];
  ASSERT_EQ(LoadImagePieces("media\\zako01.bmp", kEnemyTypes * 2, 8, 2, 64, 64, pieces), 0);
  const Region enemy{0, 0, 32, 32};
  const Region hitBox{4, 4, 28, 28};
  for (int i = 0; i < kEnemyTypes * 2; ++i) {
    SCOPED_TRACE("enemy picture " + std::to_string(i));
    const std::vector<uint32_t> pixels = PixelsOf(pieces[i], 64, 64);
    EXPECT_EQ(TransparentIn(pixels, 64, {0, 0, 64, 64}) - TransparentIn(pixels, 64, enemy),
              64 * 64 - Area(enemy));
    EXPECT_LT(TransparentIn(pixels, 64, hitBox), Area(hitBox) * 3 / 4) << "too little to see";
  }
}

// Solid tiles fill their whole cell: the wall test counts the whole cell, so a player
// must be able to see all of it.
TEST_F(MediaTest, EveryLetterTileFillsItsCell) {
  ImageHandle tiles[kTilePieces];
  ASSERT_EQ(LoadImagePieces("media\\map01.bmp", kTilePieces, 8, 4, 32, 32, tiles), 0);
  for (int letter = 0; letter < 26; ++letter) {
    SCOPED_TRACE(std::string(1, static_cast<char>('A' + letter)));
    EXPECT_EQ(TransparentIn(PixelsOf(tiles[letter], 32, 32), 32, {0, 0, 32, 32}), 0);
  }
}

// The formation's layout: "B" cells are framework that shots pass through, so they
// are see-through; every other cell stops or takes shots and is drawn solid.
TEST_F(MediaTest, FormationCellsLookLikeWhatTheyDo) {
  const char* const layout = "BNNHNHNHNNNNNNSSSNNNNBSSSSCNSSSNNNNHNNHNHN";
  ImageHandle cells[42];
  ASSERT_EQ(LoadImagePieces("media\\teki01.bmp", 42, 7, 6, 32, 32, cells), 0);
  for (int k = 0; k < 42; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k) + " " + layout[k]);
    const int transparent = TransparentIn(PixelsOf(cells[k], 32, 32), 32, {0, 0, 32, 32});
    if (layout[k] == 'B') {
      EXPECT_GT(transparent, 32 * 32 / 4);
      EXPECT_LT(transparent, 32 * 32);
    } else {
      EXPECT_EQ(transparent, 0);
    }
  }
}

TEST_F(MediaTest, TheBackgroundIsDarkEnoughForSpritesToStandOut) {
  const ImageHandle back = LoadImageFile("media\\back01.jpg");
  ASSERT_GE(back, 0);
  const std::vector<uint32_t> pixels = PixelsOf(back, 640, 480);
  double sum = 0;
  for (uint32_t p : pixels) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  EXPECT_LT(sum / (3.0 * pixels.size()), 40.0);
}

// --- sounds ---------------------------------------------------------------------

kit::DecodedSound Decode(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  kit::DecodedSound sound;
  EXPECT_TRUE(kit::DecodeSound(path.c_str(), bytes, sound)) << path;
  return sound;
}

double Seconds(const kit::DecodedSound& sound) {
  return sound.rate > 0 ? static_cast<double>(sound.Frames()) / sound.rate : 0;
}

constexpr const char* kEffects[] = {"bom35.wav", "don18_c.wav", "shoot22.wav", "hit_p07.wav",
                                    "gun11_r.wav"};
constexpr const char* kMusic[] = {"Funk Game Loop.mp3", "Movement Proposition.mp3"};

TEST_F(MediaTest, EffectsAreShortAndDecode) {
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    EXPECT_GE(OpenSoundFile((std::string("media\\") + name).c_str(), 3), 0);
    const kit::DecodedSound sound = Decode(std::string("media/") + name);
    EXPECT_TRUE(sound.rate == 44100 || sound.rate == 22050);
    EXPECT_GT(Seconds(sound), 0.05);
    EXPECT_LT(Seconds(sound), 2.5);
  }
}

// The music loops: 30 to 90 seconds, and the jump from the last sample back to the
// first no bigger than the music's own jumps between neighbouring samples, so the
// loop joins without a click.
TEST_F(MediaTest, MusicLoopsDecodeAndJoinWithoutAClick) {
  for (const char* name : kMusic) {
    SCOPED_TRACE(name);
    EXPECT_GE(OpenSoundFile((std::string("media\\") + name).c_str(), 3), 0);
    const kit::DecodedSound sound = Decode(std::string("media/") + name);
    ASSERT_GT(sound.channels, 0);
    EXPECT_GE(Seconds(sound), 30.0);
    EXPECT_LE(Seconds(sound), 90.0);
    const std::span<const int16_t> s = sound.samples;
    const std::size_t frames = sound.Frames();
    for (int ch = 0; ch < sound.channels; ++ch) {
      std::vector<int> jumps;
      for (std::size_t f = 1; f < frames; ++f)
        jumps.push_back(std::abs(s[f * sound.channels + ch] - s[(f - 1) * sound.channels + ch]));
      const auto p99 = jumps.begin() + jumps.size() * 99 / 100;
      std::nth_element(jumps.begin(), p99, jumps.end());
      EXPECT_LE(std::abs(s[ch] - s[(frames - 1) * sound.channels + ch]), *p99);
    }
  }
}

// Each sound, as the kit holds it for the device, peaks within the mixer's knee, so
// that alone it is heard exactly as decoded.
TEST_F(MediaTest, EverySoundAlonePassesTheMixAsItIs) {
  std::vector<const char*> names(std::begin(kEffects), std::end(kEffects));
  names.insert(names.end(), std::begin(kMusic), std::end(kMusic));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    kit::DecodedSound sound = Decode(std::string("media/") + name);
    ASSERT_TRUE(kit::ConvertSound(name, sound, host.Audio().rate, host.Audio().channels));
    const auto [low, high] = std::minmax_element(sound.samples.begin(), sound.samples.end());
    EXPECT_LE(std::max(-*low, int{*high}), kit::kKneeThreshold);
  }
}

// --- the stage ------------------------------------------------------------------

constexpr int kFramesPerSecond = 60;
// Pixels around the whole hit box that the passage keeps clear, so that a player who
// trusts the picture, not the two points that the game's wall test reads, gets through.
constexpr int kPictureMargin = 4;

bool RockInSight(int scroll, float x, float y) {
  return pilot::RockShowsAround(scroll, x, y, kPictureMargin);
}

// The stage as it starts on a display of 60 frames a second, where every speed is
// its nominal one.
class StageTest : public MediaTest {
 protected:
  StageTest() {
    for (int i = 0; i < kSpeedCount; ++i) speedTable[i] = static_cast<float>(i);
    ResetPlayer();
    ResetScroll();
    ResetEnemies();
  }
};

TEST_F(StageTest, TheMapIsAStageOfOneToTwoMinutesWithEveryEnemyType) {
  ASSERT_GT(LoadMap("media\\map01.dat", "media\\map01.bmp"), 0);
  EXPECT_LE(mapWidth, 312);
  const int mapPhaseFrames = (mapWidth * kTileSize - scrollX) / scrollStep;
  EXPECT_GE(mapPhaseFrames, 60 * kFramesPerSecond);
  EXPECT_LE(mapPhaseFrames, 120 * kFramesPerSecond);

  int enemiesOfType[kEnemyTypes] = {};
  for (int r = 0; r < kMapRows; ++r) {
    for (int c = 0; c < mapWidth; ++c) {
      const char cell = mapRows[r][c];
      EXPECT_TRUE(cell == '.' || (cell >= 'A' && cell <= 'Z') || (cell >= '1' && cell <= '8'))
          << "row " << r << " column " << c << ": '" << cell << "'";
      if (cell >= '1' && cell <= '8') ++enemiesOfType[cell - '1'];
    }
  }
  for (int t = 0; t < kEnemyTypes; ++t) EXPECT_GT(enemiesOfType[t], 0) << "type " << t;
}

TEST_F(StageTest, EveryEnemyTypeHasAPatternThatMixesFixedAndAimedFlight) {
  ASSERT_EQ(LoadEnemyPatterns("media\\zako01.pat", "media\\zako01.bmp"), kEnemyTypes);
  int typesAimed = 0;
  for (int t = 0; t < kEnemyTypes; ++t) {
    SCOPED_TRACE("type " + std::to_string(t));
    EXPECT_GE(patternStepCounts[t], 1);
    EXPECT_LE(patternStepCounts[t], kMaxPatternSteps);
    EXPECT_LT(patterns[t][0].speedX, 0) << "enters leftward";
    typesAimed += std::any_of(patterns[t], patterns[t] + patternStepCounts[t],
                              [](const PatternStep& s) { return s.speedX >= kMinAimedSpeed; });
  }
  EXPECT_GT(typesAimed, 0);
  EXPECT_LT(typesAimed, kEnemyTypes);
}

// Every type, spawned by the game from a map column entering at the right edge, flies
// into view and leaves the screen again within 25 seconds, wherever the ship waits.
TEST_F(StageTest, EveryEnemyTypeFliesIntoViewAndLeaves) {
  ASSERT_EQ(LoadEnemyPatterns("media\\zako01.pat", "media\\zako01.bmp"), kEnemyTypes);
  constexpr int kMostFrames = 25 * kFramesPerSecond;
  const struct { float x, y; } ships[] = {{0, 0}, {0, 200}, {300, 448}, {600, 100}, {600, 440}};
  mapWidth = 1;  // its one column enters as the stage starts
  for (int t = 0; t < kEnemyTypes; ++t) {
    for (int row : {1, 7, 13}) {
      for (const auto& ship : ships) {
        SCOPED_TRACE("type " + std::to_string(t) + " from row " + std::to_string(row) +
                     ", ship at " + std::to_string(ship.x) + "," + std::to_string(ship.y));
        for (int r = 0; r < kMapRows; ++r) mapRows[r][0] = r == row ? '1' + t : '.';
        ResetEnemies();
        ResetScroll();
        SpawnEnemies();
        const Actor& enemy = enemies[0];
        ASSERT_EQ(enemy.life, 1);
        player.x = ship.x;
        player.y = ship.y;
        bool seen = false;
        int frame = 0;
        for (; frame < kMostFrames && enemy.life > 0; ++frame) {
          UpdateEnemies();
          seen |= enemy.x + enemy.width < kit::kScreenWidth && enemy.y > -enemy.height &&
                  enemy.y < kit::kScreenHeight;
        }
        EXPECT_TRUE(seen);
        EXPECT_LT(frame, kMostFrames) << "never leaves";
      }
    }
  }
}

// The whole map can be flown through from the stage's start: by the game's own wall
// test, and with the margin around the whole hit box.
TEST_F(StageTest, TheShipCanFlyTheWholeMap) {
  ASSERT_GT(LoadMap("media\\map01.dat", "media\\map01.bmp"), 0);
  const int end = mapWidth * kTileSize;
  EXPECT_EQ(pilot::ScrollWhereThePassageCloses(pilot::WallStops), end) << "by the wall test";
  EXPECT_EQ(pilot::ScrollWhereThePassageCloses(RockInSight), end) << "by the picture";
}

// The search finds where a cave closes, by either wall test: a wall with a gap, a wall
// without one, and a step down between two walls that the game's two points fly
// through but the picture's hit box does not.
TEST_F(StageTest, ThePassageSearchFindsWhereACaveCloses) {
  struct CaveCase {
    const char* what;
    int firstColumn;
    std::vector<std::string> columns;  // each from the top row down, "A" for rock
    bool byWallTest;                   // open to the game's wall test
    bool byPicture;                    // open with the margin around the hit box
  };
  const CaveCase cases[] = {
      {"a wall with a one-row gap", 25, {"AAAAAA.AAAAAAAA"}, true, true},
      {"a closed wall", 25, {"AAAAAAAAAAAAAAA"}, false, false},
      {"a step down", 24, {"AAAAAA.AAAAAAAA", "AAAAAA..AAAAAAA", "AAAAAAA.AAAAAAA"}, true, false},
  };
  mapWidth = 30;
  const int end = mapWidth * kTileSize;
  for (const CaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int r = 0; r < kMapRows; ++r) {
      std::fill(mapRows[r], mapRows[r] + mapWidth, '.');
      for (std::size_t k = 0; k < c.columns.size(); ++k)
        mapRows[r][c.firstColumn + k] = c.columns[k][r];
    }
    // A closed cave closes while its wall is on the screen.
    const int wallFrom = c.firstColumn * kTileSize - kit::kScreenWidth;
    const int wallTo = (c.firstColumn + static_cast<int>(c.columns.size())) * kTileSize;
    const struct {
      const char* name;
      pilot::WallTest stops;
      bool open;
    } searches[] = {{"by the wall test", pilot::WallStops, c.byWallTest},
                    {"by the picture", RockInSight, c.byPicture}};
    for (const auto& search : searches) {
      SCOPED_TRACE(search.name);
      const int closedAt = pilot::ScrollWhereThePassageCloses(search.stops);
      if (search.open) {
        EXPECT_EQ(closedAt, end);
      } else {
        EXPECT_GT(closedAt, wallFrom);
        EXPECT_LT(closedAt, wallTo);
      }
    }
  }
}

}  // namespace
