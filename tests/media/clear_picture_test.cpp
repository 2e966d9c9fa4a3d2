// The clear picture against the beaten formation: its words lie where no cell and no
// explosion of the sinking formation is ever drawn, wherever the formation's movement
// had brought it when its core went, at the normal pace and in Half Mode. The places
// come from the game's own formation code.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/effects.h"
#include "game/enemies.h"
#include "game/formation.h"
#include "game/main.h"
#include "game/player.h"
#include "game/speed.h"
#include "platform/headless_host.h"
#include "platform/images.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

using kit::kScreenHeight;
using kit::kScreenWidth;

// The clear scene's sway comes back to where it began after this many frames, each
// time a little lower.
constexpr unsigned kSwayFrames = 8;
// A pass of the movement table takes well under this many updates at either pace.
constexpr int kMostUpdatesAPass = 10000;
// The words are drawn near-white on a dark sky: every channel at least this bright.
constexpr uint32_t kWordBrightness = 150;

struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right, bottom excluded

  void Take(int x, int y, int width, int height) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + width);
    bottom = std::max(bottom, y + height);
  }
  bool Empty() const { return left >= right || top >= bottom; }
};

// Pixels of the screen, row after row.
class Mask {
 public:
  void Mark(const Box& box) {
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, kScreenHeight); ++y)
      for (int x = std::max(box.left, 0); x < std::min(box.right, kScreenWidth); ++x)
        marked_[y * kScreenWidth + x] = true;
  }
  int MarkedIn(const Box& box) const {
    int count = 0;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, kScreenHeight); ++y)
      for (int x = std::max(box.left, 0); x < std::min(box.right, kScreenWidth); ++x)
        count += marked_[y * kScreenWidth + x];
    return count;
  }

 private:
  std::vector<bool> marked_ = std::vector<bool>(kScreenWidth * kScreenHeight);
};

// The game on a display of `msPerFrame`, its speed table measured as at start-up.
class Display {
 public:
  explicit Display(uint32_t msPerFrame) : host_(Options(msPerFrame)) {
    kit::InstallHost(&host_);
    EXPECT_EQ(StartKit(), 0);
    MeasureSpeedTable();
  }
  ~Display() {
    EndKit();
    kit::InstallHost(nullptr);
  }

 private:
  static kit::HeadlessHost::Options Options(uint32_t msPerFrame) {
    kit::HeadlessHost::Options options;
    options.frameTimes = {msPerFrame};
    options.captureAudio = false;
    return options;
  }
  kit::HeadlessHost host_;
};

// Every place the formation's origin takes over a whole pass of its movement table.
std::set<std::pair<int, int>> OriginsOverAPass() {
  ResetEnemies();
  SetUpFormation();
  const auto state = [] { return std::tuple(formationX, formationY, moveIndex, moveFramesLeft); };
  const auto start = state();
  std::set<std::pair<int, int>> origins;
  int updates = 0;
  do {
    origins.insert({formationX, formationY});
    UpdateFormation(1);
  } while (state() != start && ++updates < kMostUpdatesAPass);
  EXPECT_EQ(state(), start) << "a pass brings the formation back to where it appeared";
  return origins;
}

// Marks what the clear scene draws of the formation, set up whole, from each of
// `origins`, in every phase of its sway: the cells and the explosions of one sway, and
// everything below them, as the formation keeps sinking the same way until it has
// left the screen.
void MarkTheSinkingFormation(const std::set<std::pair<int, int>>& origins, Mask& reach) {
  for (const auto& [x, y] : origins) {
    for (unsigned phase = 0; phase < kSwayFrames; ++phase) {
      formationX = x;
      formationY = y;
      frameCount = phase;
      explosion.life = 0;
      Box drawn;
      for (unsigned frame = 0; frame < kSwayFrames; ++frame, ++frameCount) {
        UpdateClearDebris();
        for (int k = 0; k < kFormationCells; ++k) {
          const Actor& cell = enemies[k];
          if (cell.life > 0)
            drawn.Take(static_cast<int>(cell.x), static_cast<int>(cell.y), cell.width, cell.height);
        }
        if (explosion.life > 0)
          drawn.Take(static_cast<int>(explosion.x), static_cast<int>(explosion.y), explosion.width,
                     explosion.height);
      }
      ASSERT_EQ(formationX, x) << "the sway comes back";
      ASSERT_GT(formationY, y) << "the formation sinks";
      drawn.bottom = kScreenHeight;
      reach.Mark(drawn);
    }
  }
}

// The box of the clear picture's words: its near-white pixels that have a near-white
// neighbour beside or above them. The stars are lone pixels.
Box WordsOf(const kit::Picture& picture) {
  const auto bright = [&picture](int x, int y) {
    const uint32_t p = picture.pixels[y * picture.width + x];
    return std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) >= kWordBrightness;
  };
  Box words;
  for (int y = 1; y < picture.height; ++y) {
    for (int x = 1; x < picture.width; ++x) {
      if (bright(x, y) && (bright(x - 1, y) || bright(x, y - 1))) words.Take(x, y, 1, 1);
    }
  }
  return words;
}

TEST(ClearPicture, ItsWordsStayClearOfTheSinkingFormationWhereverItWasBeaten) {
  Mask reach;
  for (const auto& [msPerFrame, halfMode] : {std::pair{17u, false}, {26u, true}}) {
    SCOPED_TRACE(halfMode ? "in Half Mode" : "at the normal pace");
    const Display display(msPerFrame);
    ASSERT_EQ(IsHalfMode(), halfMode);
    ResetPlayer();  // gives the explosion its size
    std::fill(std::begin(formationImages), std::end(formationImages), 0);  // nothing to draw
    MarkTheSinkingFormation(OriginsOverAPass(), reach);
  }

  kit::Picture picture;
  ASSERT_TRUE(kit::LoadPicture("media\\ClearPic.bmp", picture));
  const Box words = WordsOf(picture);
  ASSERT_FALSE(words.Empty()) << "no words found";
  EXPECT_EQ(reach.MarkedIn(words), 0)
      << "the words at (" << words.left << ", " << words.top << ")..(" << words.right << ", "
      << words.bottom << ") can be covered";
}

}  // namespace
