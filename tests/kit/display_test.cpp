// Drawing into the back buffer: cutting pictures into pieces, clipping, transparency,
// the multiply blend, rectangles and what a present shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_host.h"
#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace {

using kit::kScreenHeight;
using kit::kScreenWidth;

// The pictures are written to this folder relative to the working directory.
constexpr const char* kFolder = "display_test_pictures";
constexpr uint32_t kBackground = 0x406080;

// The back buffer is read row by row, kScreenWidth pixels to a row.
uint32_t Pixel(int x, int y) { return kit::BackBuffer()[y * kScreenWidth + x]; }

std::vector<uint32_t> Screen() {
  return std::vector<uint32_t>(kit::BackBuffer(), kit::BackBuffer() + kScreenWidth * kScreenHeight);
}

// Writes a picture as a BMP into the test's folder and gives the path the way the
// game writes it, with a backslash.
std::string WritePicture(const std::string& name, int width, int height,
                         uint32_t (*pixelAt)(int x, int y)) {
  // The file is saved with a forward slash, but the returned path uses a backslash. Each load in
  // these tests therefore goes through the game's path form.
  std::filesystem::create_directories(kFolder);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = pixelAt(x, y);
  }
  const std::string file = std::string(kFolder) + "/" + name;
  EXPECT_EQ(SDL_SaveBMP(surface, file.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(surface);
  return std::string(kFolder) + "\\" + name;
}

// Each pixel tells where it lies: the red and green bytes are its x and y, plus one
// so that none is black.
uint32_t PositionColor(int x, int y) { return (x + 1) << 16 | (y + 1) << 8 | 0x01; }

// ResetDisplay leaves the front buffer as the target, so SetUp points drawing back at the back
// buffer. TearDown restores plain blending because the mode outlasts the test that set it.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetDisplay();
    kit::ResetConsole();
    SetDrawTarget(kDrawTargetBackBuffer);
  }
  void TearDown() override { SetBlending(kBlendPlain, 0); }

  // FillScreen draws a filled rectangle, so it only overwrites while blending is plain.
  void FillScreen(uint32_t color) { DrawRectangle(0, 0, kScreenWidth, kScreenHeight, color, 1); }
};

// --- cutting pictures into pieces -----------------------------------------------------

constexpr int kUntouched = 777;
// Each piece is 2 x 2 pixels, so the 4 x 3 grid picture is 8 x 6.
constexpr int kPieceSize = 2;

struct CutCase {
  const char* name;
  int count;
  int across;
  int down;
  int result;
  std::vector<int> pieces;  // the grid index (row * 4 + column) in each filled entry
};

// A picture of 4 x 3 pieces, each 2 x 2 pixels.
TEST_F(Display, CutsPiecesRowByRowAndStopsAtCountOrRows) {
  // Cutting stops at whichever comes first, the count or the last row. With 3 across, column 3 is
  // skipped, giving grid indices 0, 1, 2, 4, 5, 6, 8, 9, 10. A grid wider or taller than the
  // picture (5 * 2 > 8, 4 * 2 > 6) or with 0 across returns -1. It writes no handle even when the
  // count would be met in the first row.
  const std::string path = WritePicture("grid.bmp", 4 * kPieceSize, 3 * kPieceSize, PositionColor);
  const std::vector<CutCase> cases = {
      {"the count stops first", 5, 4, 3, 0, {0, 1, 2, 3, 4}},
      {"the rows stop first", 20, 4, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"fewer across than the picture holds", 12, 3, 3, 0, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
      {"no pieces asked for", 0, 4, 3, 0, {}},
      {"too wide a grid", 3, 5, 1, -1, {}},
      {"too tall a grid, even with the count met early", 1, 1, 4, -1, {}},
      {"no piece across", 3, 0, 1, -1, {}},
  };
  for (const CutCase& c : cases) {
    // The 16 entries start at 777, so any handle written beyond the pieces asked for shows up.
    std::vector<ImageHandle> handles(16, kUntouched);
    EXPECT_EQ(LoadImagePieces(path.c_str(), c.count, c.across, c.down, kPieceSize, kPieceSize,
                              handles.data()),
              c.result)
        << c.name;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      if (i >= c.pieces.size()) {
        EXPECT_EQ(handles[i], kUntouched) << c.name << ", entry " << i;
        continue;
      }
      // Each filled handle is drawn at the origin of a cleared target. Its pixels must match its
      // grid cell's position colours, and the pixel at x 2 must stay black, which proves the piece
      // is exactly 2 wide.
      ClearDrawTarget();
      DrawImageAt(0, 0, handles[i], 0);
      const int left = c.pieces[i] % 4 * kPieceSize;
      const int top = c.pieces[i] / 4 * kPieceSize;
      for (int y = 0; y < kPieceSize; ++y) {
        for (int x = 0; x < kPieceSize; ++x) {
          EXPECT_EQ(Pixel(x, y), PositionColor(left + x, top + y)) << c.name << ", entry " << i;
        }
      }
      EXPECT_EQ(Pixel(kPieceSize, 0), 0u) << c.name << ", entry " << i << " is wider than a piece";
    }
  }
}

// The damaged file begins with the BMP signature but holds no picture. Both it and a missing file
// must give -1, leave all four handles at 777 and fail LoadImageFile too.
TEST_F(Display, MissingOrDamagedPictureCutsNothing) {
  std::filesystem::create_directories(kFolder);
  std::FILE* junk = std::fopen((std::string(kFolder) + "/junk.bmp").c_str(), "wb");
  std::fputs("BM not really", junk);
  std::fclose(junk);
  for (const char* path :
       {"display_test_pictures\\absent.bmp", "display_test_pictures\\junk.bmp"}) {
    std::vector<ImageHandle> handles(4, kUntouched);
    EXPECT_EQ(LoadImagePieces(path, 4, 4, 1, 2, 2, handles.data()), -1) << path;
    EXPECT_EQ(handles, std::vector<ImageHandle>(4, kUntouched)) << path;
    EXPECT_EQ(LoadImageFile(path), -1) << path;
  }
}

// --- drawing pictures -------------------------------------------------------------------

constexpr int kSide = 4;

// A draw returns 0 even when the picture lands wholly off screen. Each case is checked against a
// full screen where only the in-bounds part of the square appears.
TEST_F(Display, DrawImageAtClipsAtEveryEdge) {
  const ImageHandle image =
      LoadImageFile(WritePicture("square.bmp", kSide, kSide, PositionColor).c_str());
  ASSERT_GT(image, 0);
  const std::vector<std::pair<int, int>> places = {{10, 20},
                                                   {-2, 20},
                                                   {kScreenWidth - 2, 20},
                                                   {10, -3},
                                                   {10, kScreenHeight - 1},
                                                   {-3, -3},
                                                   {kScreenWidth - 1, kScreenHeight - 1},
                                                   {-kSide, 20},
                                                   {kScreenWidth, 20},
                                                   {10, -kSide},
                                                   {10, kScreenHeight},
                                                   {INT_MIN, INT_MIN},
                                                   {INT_MAX, INT_MAX},
                                                   {INT_MAX, 0}};
  for (const auto& [px, py] : places) {
    ClearDrawTarget();
    EXPECT_EQ(DrawImageAt(px, py, image, 0), 0);
    std::vector<uint32_t> expected(kScreenWidth * kScreenHeight, 0);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // The sums are taken in 64 bits because px + x overflows an int at INT_MAX.
        const int64_t sx = int64_t{px} + x;
        const int64_t sy = int64_t{py} + y;
        if (sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight) {
          expected[sy * kScreenWidth + sx] = PositionColor(x, y);
        }
      }
    }
    EXPECT_EQ(Screen(), expected) << "at " << px << ", " << py;
  }
}

// Black in a checkerboard, the rest a colour of its own.
uint32_t Checkerboard(int x, int y) { return (x + y) % 2 ? 0x000000 : 0xC0FFEE; }

// With transparent 1, the black squares keep the background, and with 0 they are drawn black.
TEST_F(Display, TransparentDrawingLeavesBlackOut) {
  const ImageHandle image =
      LoadImageFile(WritePicture("checker.bmp", kSide, kSide, Checkerboard).c_str());
  for (int transparent : {0, 1}) {
    FillScreen(kBackground);
    DrawImageAt(0, 0, image, transparent);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint32_t black = transparent ? kBackground : 0x000000;
        EXPECT_EQ(Pixel(x, y), (x + y) % 2 ? black : 0xC0FFEEu)
            << transparent << " at " << x << "," << y;
      }
    }
  }
}

// Here real + 1 has never been issued, unfilled[0] stays 0 after the failed cut, and a failed
// LoadImageFile gives -1. Every such handle returns -1 and leaves the background untouched.
TEST_F(Display, HandlesThatNameNoPictureDrawNothing) {
  std::vector<ImageHandle> unfilled(2, 0);
  LoadImagePieces("display_test_pictures\\absent.bmp", 2, 2, 1, 2, 2, unfilled.data());
  const ImageHandle real =
      LoadImageFile(WritePicture("real.bmp", kSide, kSide, PositionColor).c_str());
  ASSERT_GT(real, 0);
  FillScreen(kBackground);
  for (ImageHandle handle :
       {0, -1, 99999, real + 1, unfilled[0], LoadImageFile("display_test_pictures\\absent.bmp")}) {
    EXPECT_EQ(DrawImageAt(0, 0, handle, 0), -1) << handle;
  }
  EXPECT_EQ(Screen(), std::vector<uint32_t>(kScreenWidth * kScreenHeight, kBackground));
}

// ResetDisplay forgets loaded pictures and blackens the back buffer, so the old handle draws
// nothing and the pixel stays 0.
TEST_F(Display, ForgottenPicturesNameNothing) {
  const ImageHandle image =
      LoadImageFile(WritePicture("gone.bmp", kSide, kSide, PositionColor).c_str());
  kit::ResetDisplay();
  SetDrawTarget(kDrawTargetBackBuffer);
  EXPECT_EQ(DrawImageAt(0, 0, image, 0), -1);
  EXPECT_EQ(Pixel(0, 0), 0u);
}

// --- blending and rectangles ------------------------------------------------------------

uint32_t Magenta(int, int) { return 0xFF00FF; }

// Multiply scales each channel by colour / 255, rounded down, for rectangles and pictures alike.
// Against 0x406080, magenta keeps 0x40 and 0x80 and clears green. Grey 128 turns 0x40 into 64 *
// 128 / 255 = 32 (0x20), 0x60 into 48 (0x30) and 0x80 into 64 (0x40).
TEST_F(Display, MultiplyKeepsFullChannelsAndClearsEmptyOnes) {
  const ImageHandle magenta =
      LoadImageFile(WritePicture("magenta.bmp", kSide, kSide, Magenta).c_str());
  FillScreen(kBackground);
  ASSERT_EQ(SetBlending(kBlendMultiply, 0), 0);
  DrawRectangle(0, 0, 2, 2, MakeColorValue(255, 0, 255), 1);
  DrawImageAt(10, 0, magenta, 1);
  DrawRectangle(20, 0, 22, 2, MakeColorValue(128, 128, 128), 1);
  EXPECT_EQ(Pixel(0, 0), 0x400080u);
  EXPECT_EQ(Pixel(10, 0), 0x400080u);
  EXPECT_EQ(Pixel(20, 0), 0x203040u);

  // After a return to plain blending, the rectangle overwrites the pixel again.
  SetBlending(kBlendPlain, 0);
  DrawRectangle(0, 0, 2, 2, MakeColorValue(255, 0, 255), 1);
  EXPECT_EQ(Pixel(0, 0), 0xFF00FFu);
}

// The failed call with mode 7 returns -1, and it also leaves drawing plain rather than keeping the
// multiply set just before it.
TEST_F(Display, UnknownBlendingDrawsPlainly) {
  FillScreen(kBackground);
  EXPECT_EQ(SetBlending(kBlendMultiply, 0), 0);
  EXPECT_EQ(SetBlending(7, 0), -1);
  DrawRectangle(0, 0, 1, 1, 0x00FF00, 1);
  EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
}

// Channels outside 0..255 are clamped, so 300 becomes 0xFF and -5 becomes 0.
TEST(MakeColorValue, PacksAndHoldsChannelsInRange) {
  EXPECT_EQ(MakeColorValue(0x12, 0x34, 0x56), 0x123456u);
  EXPECT_EQ(MakeColorValue(300, -5, 255), 0xFF00FFu);
}

// Which pixels of the screen a rectangle covered, as text rows of '#' and '.'.
std::vector<std::string> Covered(int width, int height) {
  // A pixel counts as covered when it no longer holds kBackground, so a white rectangle shows as
  // '#'.
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += Pixel(x, y) == kBackground ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

struct BoxCase {
  const char* name;
  int x1, y1, x2, y2;
  int filled;
  std::vector<std::string> covered;  // the top-left 6 x 5 pixels
};

// The far corner x2, y2 is exclusive: the filled 1,1 to 4,3 covers columns 1 to 3 and rows 1 to 2.
// An outline one column wide is a single line. Edges that lie off screen are not drawn, while
// their neighbours are. x1 equal to x2, or a far corner before the near one, draws nothing.
TEST_F(Display, RectangleCoversUpToButNotIncludingItsFarCorner) {
  const std::vector<BoxCase> cases = {
      {"filled", 1, 1, 4, 3, 1, {"......", ".###..", ".###..", "......", "......"}},
      {"outline", 1, 0, 5, 4, 0, {".####.", ".#..#.", ".#..#.", ".####.", "......"}},
      {"thin outline", 1, 1, 2, 4, 0, {"......", ".#....", ".#....", ".#....", "......"}},
      {"clipped at the top-left",
       -5,
       -5,
       2,
       2,
       1,
       {"##....", "##....", "......", "......", "......"}},
      {"outline beyond the top-left",
       -5,
       -5,
       3,
       3,
       0,
       {"..#...", "..#...", "###...", "......", "......"}},
      {"empty", 3, 1, 3, 4, 1, {"......", "......", "......", "......", "......"}},
      {"turned round", 4, 3, 1, 1, 1, {"......", "......", "......", "......", "......"}},
  };
  for (const BoxCase& c : cases) {
    FillScreen(kBackground);
    DrawRectangle(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF, c.filled);
    EXPECT_EQ(Covered(6, 5), c.covered) << c.name;
  }
}

// A far corner at INT_MAX clips to the last pixel. An outline whose right and bottom edges lie off
// screen still draws its left edge down to the last row and leaves its inside alone.
TEST_F(Display, RectangleClipsAtTheBottomRight) {
  FillScreen(kBackground);
  DrawRectangle(kScreenWidth - 1, kScreenHeight - 1, INT_MAX, INT_MAX, 0xFFFFFF, 1);
  DrawRectangle(kScreenWidth - 3, kScreenHeight - 3, kScreenWidth + 9, kScreenHeight + 9, 0xFFFFFF,
                0);
  EXPECT_EQ(Pixel(kScreenWidth - 1, kScreenHeight - 1), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kScreenWidth - 3, kScreenHeight - 1), 0xFFFFFFu);
  EXPECT_EQ(Pixel(kScreenWidth - 2, kScreenHeight - 2), kBackground);
}

// A multiplied outline darkens its corners once, like its sides.
TEST_F(Display, MultipliedOutlineTouchesEachPixelOnce) {
  // One multiply takes 0x80 to 128 * 128 / 255 = 64 (0x40), and a second would make 0x20. The
  // corners must read 0x40 like the sides, and the inside pixel keeps 0x80.
  FillScreen(0x808080);
  SetBlending(kBlendMultiply, 0);
  DrawRectangle(0, 0, 3, 3, 0x808080, 0);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 2}, {2, 2}}) {
    EXPECT_EQ(Pixel(x, y), 0x404040u) << x << "," << y;
  }
  EXPECT_EQ(Pixel(1, 1), 0x808080u);
}

// --- the drawing target and the present -------------------------------------------------

class Present : public Display {
 protected:
  // This fixture leaves the target where ResetDisplay put it, on the front buffer, and routes
  // presents to a headless host that records them. TearDown removes the host again.
  void SetUp() override {
    kit::ResetDisplay();
    kit::ResetConsole();
    kit::InstallHost(&host_);
  }
  void TearDown() override { kit::InstallHost(nullptr); }
  kit::HeadlessHost host_;
};

// Drawing to the front buffer leaves the back buffer black, and the present it triggers still
// counts but shows an empty frame.
TEST_F(Present, FrontBufferShowsNothingNew) {
  FillScreen(kBackground);
  ClearDrawTarget();
  EXPECT_EQ(Pixel(0, 0), 0u) << "drawing before the back buffer is the target";
  PresentFrame();
  EXPECT_EQ(host_.Presents(), 1u);
  EXPECT_TRUE(host_.LastFrame().empty());
}

// A present shows the back buffer and draws the console over a copy of it. The back buffer itself
// keeps no text, so later frames start clean.
TEST_F(Present, ShowsTheBackBufferWithTheConsoleOverACopy) {
  SetDrawTarget(kDrawTargetBackBuffer);
  FillScreen(kBackground);
  PresentFrame();
  EXPECT_EQ(host_.LastFrame(), Screen());

  PrintToScreen("Half Mode");
  PresentFrame();
  EXPECT_NE(host_.LastFrame(), Screen()) << "the console is drawn over the frame";
  EXPECT_EQ(Screen(), std::vector<uint32_t>(kScreenWidth * kScreenHeight, kBackground))
      << "the back buffer keeps no text";
  kit::ResetConsole();
}

// Reset blackens the back buffer and moves the target to the front buffer. SetDrawTarget(0) is
// refused with -1 and leaves the target there.
TEST_F(Present, ResetTurnsTheBackBufferBlackAndTheTargetBackToTheFront) {
  SetDrawTarget(kDrawTargetBackBuffer);
  FillScreen(kBackground);
  kit::ResetDisplay();
  EXPECT_FALSE(kit::DrawingToBackBuffer());
  EXPECT_EQ(Screen(), std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0));
  EXPECT_EQ(SetDrawTarget(0), -1);
  EXPECT_FALSE(kit::DrawingToBackBuffer());
}

}  // namespace
