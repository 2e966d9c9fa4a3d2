// The kit's picture drawing against a plain reference that draws pixel by pixel: many
// pictures, black and colour mixed in every way, cut into pieces and drawn at random
// places on and off every edge, plainly, transparent and multiplied. Whatever shortcut
// the kit's drawing takes, it must leave exactly the reference's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace {

using kit::kScreenHeight;
using kit::kScreenWidth;

constexpr const char* kFolder = "drawing_reference_pictures";
constexpr uint32_t kSeed = 20240615;
constexpr int kPictures = 40;
constexpr int kDrawsPerPicture = 60;
constexpr int kMaxSide = 90;
constexpr int kChannelMax = 255;

using Pixels = std::vector<uint32_t>;

// How a test picture mixes black (the transparent colour) and colour.
enum class Mix {
  kScattered,  // each pixel black at a rate of the picture's own
  kRuns,       // rows of black and coloured runs of random lengths
  kBands,      // rows wholly black or wholly coloured, as tiles are
  kSolid,      // no black at all
  kBlack,      // nothing but black
  kCount,
};

struct TestPicture {
  int width;
  int height;
  Pixels pixels;
  int across;  // the grid it is cut into; 1 x 1 stands for the whole picture
  int down;
  std::vector<ImageHandle> handles;
};

uint32_t RandomColor(std::mt19937& random) {
  // Never black, and channels at both ends of their range so multiplying shows.
  const uint32_t color = random() & 0xFFFFFF;
  return color ? color : 0x000001;
}

Pixels MakePixels(std::mt19937& random, Mix mix, int width, int height) {
  Pixels pixels(static_cast<std::size_t>(width) * height, 0);
  std::uniform_int_distribution<int> runLength(1, 40);
  const double blackRate = std::uniform_real_distribution<double>(0.0, 1.0)(random);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    const bool bandColoured = random() % 2;
    for (int x = 0; x < width;) {
      const bool runColoured = random() % 2;
      const int length = mix == Mix::kRuns ? runLength(random) : 1;
      for (int end = std::min(width, x + length); x < end; ++x) {
        bool coloured = false;
        switch (mix) {
          case Mix::kScattered:
            coloured = std::uniform_real_distribution<double>(0.0, 1.0)(random) >= blackRate;
            break;
          case Mix::kRuns:
            coloured = runColoured;
            break;
          case Mix::kBands:
            coloured = bandColoured;
            break;
          case Mix::kSolid:
            coloured = true;
            break;
          case Mix::kBlack:
          case Mix::kCount:
            break;
        }
        row[x] = coloured ? RandomColor(random) : 0;
      }
    }
  }
  return pixels;
}

std::string WritePicture(const std::string& name, const TestPicture& picture) {
  std::filesystem::create_directories(kFolder);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(
        picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, picture.width,
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch));
  }
  const std::string file = std::string(kFolder) + "/" + name;
  EXPECT_EQ(SDL_SaveBMP(surface, file.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(surface);
  return std::string(kFolder) + "\\" + name;
}

// Each channel scaled by the drawn colour's, rounded down.
uint32_t Multiplied(uint32_t target, uint32_t color) {
  uint32_t result = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t product = (target >> shift & kChannelMax) * (color >> shift & kChannelMax);
    result |= product / kChannelMax << shift;
  }
  return result;
}

struct Draw {
  int x;
  int y;
  int piece;
  int transparent;
  int blending;
};

// The reference: every pixel of the piece on its own, tested against the screen's edges.
void DrawByPixel(Pixels& screen, const TestPicture& picture, const Draw& d) {
  const int width = picture.width / picture.across;
  const int height = picture.height / picture.down;
  const int left = d.piece % picture.across * width;
  const int top = d.piece / picture.across * height;
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const int64_t sx = int64_t{d.x} + px;
      const int64_t sy = int64_t{d.y} + py;
      if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) continue;
      const uint32_t color =
          picture.pixels[static_cast<std::size_t>(top + py) * picture.width + left + px];
      if (d.transparent && color == 0) continue;
      uint32_t& target = screen[sy * kScreenWidth + sx];
      target = d.blending == kBlendMultiply ? Multiplied(target, color) : color;
    }
  }
}

// Mostly near the screen, often across an edge, sometimes far off or at the extremes.
int RandomPlace(std::mt19937& random, int side, int screenSide) {
  switch (random() % 8) {
    case 0:
      return -side + static_cast<int>(random() % (2 * side + 1));  // across the near edge
    case 1:
      return screenSide - side + static_cast<int>(random() % (2 * side + 1));  // the far edge
    case 2: {
      const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX - side, INT_MAX, -1000000, 1000000};
      return extremes[random() % std::size(extremes)];
    }
    default:
      return -side + static_cast<int>(random() % (screenSide + 2 * side));
  }
}

// The first pixel, in the drawn piece's place or a pixel around it, where the back
// buffer and the reference differ; -1, -1 for none.
std::pair<int, int> FirstDifferenceAround(const Pixels& screen, const Draw& d, int width,
                                          int height) {
  const int64_t x1 = std::max<int64_t>(0, int64_t{d.x} - 1);
  const int64_t y1 = std::max<int64_t>(0, int64_t{d.y} - 1);
  const int64_t x2 = std::min<int64_t>(kScreenWidth, int64_t{d.x} + width + 1);
  const int64_t y2 = std::min<int64_t>(kScreenHeight, int64_t{d.y} + height + 1);
  for (int64_t y = y1; y < y2; ++y) {
    for (int64_t x = x1; x < x2; ++x) {
      if (kit::BackBuffer()[y * kScreenWidth + x] != screen[y * kScreenWidth + x]) {
        return {static_cast<int>(x), static_cast<int>(y)};
      }
    }
  }
  return {-1, -1};
}

class DrawingAgainstReference : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetDisplay();
    kit::ResetConsole();
    SetDrawTarget(kDrawTargetBackBuffer);
  }
  void TearDown() override { SetBlending(kBlendPlain, 0); }
};

TEST_F(DrawingAgainstReference, EveryPieceAtEveryPlaceInEveryMode) {
  std::mt19937 random(kSeed);
  // A screen of noise, black included, drawn opaque like a background.
  TestPicture background{kScreenWidth,
                         kScreenHeight,
                         MakePixels(random, Mix::kScattered, kScreenWidth, kScreenHeight),
                         1,
                         1,
                         {}};
  const ImageHandle backHandle = LoadImageFile(WritePicture("background.bmp", background).c_str());
  ASSERT_GT(backHandle, 0);
  DrawImageAt(0, 0, backHandle, 0);
  Pixels screen = background.pixels;

  std::uniform_int_distribution<int> side(1, kMaxSide);
  for (int p = 0; p < kPictures; ++p) {
    const Mix mix = static_cast<Mix>(p % static_cast<int>(Mix::kCount));
    TestPicture picture;
    picture.across = 1 + static_cast<int>(random() % 4);
    picture.down = 1 + static_cast<int>(random() % 3);
    // Some pictures wider than the screen, so a row is cut at both ends.
    const int pieceWidth = p % 10 == 9 ? kScreenWidth + side(random) : side(random);
    picture.width = pieceWidth * picture.across;
    picture.height = side(random) * picture.down;
    picture.pixels = MakePixels(random, mix, picture.width, picture.height);
    const std::string path = WritePicture("picture" + std::to_string(p) + ".bmp", picture);
    if (picture.across * picture.down == 1) {
      picture.handles = {LoadImageFile(path.c_str())};
    } else {
      picture.handles.resize(picture.across * picture.down);
      ASSERT_EQ(
          LoadImagePieces(path.c_str(), picture.across * picture.down, picture.across, picture.down,
                          pieceWidth, picture.height / picture.down, picture.handles.data()),
          0);
    }
    ASSERT_GT(picture.handles.front(), 0) << path;

    for (int i = 0; i < kDrawsPerPicture; ++i) {
      const Draw d{RandomPlace(random, pieceWidth, kScreenWidth),
                   RandomPlace(random, picture.height / picture.down, kScreenHeight),
                   static_cast<int>(random() % picture.handles.size()),
                   static_cast<int>(random() % 2),
                   random() % 4 == 0 ? kBlendMultiply : kBlendPlain};
      SetBlending(d.blending, 0);
      ASSERT_EQ(DrawImageAt(d.x, d.y, picture.handles[d.piece], d.transparent), 0);
      DrawByPixel(screen, picture, d);
      const auto [x, y] =
          FirstDifferenceAround(screen, d, pieceWidth, picture.height / picture.down);
      ASSERT_LT(x, 0) << "picture " << p << " (" << picture.width << " x " << picture.height
                      << " in " << picture.across << " x " << picture.down << " pieces, mix "
                      << static_cast<int>(mix) << "), piece " << d.piece << " at " << d.x << ", "
                      << d.y << ", transparent " << d.transparent << ", blending " << d.blending
                      << ": pixel " << x << ", " << y;
    }
  }
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), kit::BackBuffer()))
      << "a draw changed a pixel away from its place";
}

}  // namespace
