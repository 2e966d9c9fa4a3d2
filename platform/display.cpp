// The display: the kit's own 640 x 480 back buffer, the store of pictures and their
// pieces, and the drawing the game does into the back buffer each frame.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <vector>

#include "host.h"
#include "images.h"
#include "kit.h"
#include "kit_internal.h"
#include "large_buffer.h"

namespace kit {
namespace {

constexpr std::size_t kScreenPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
constexpr uint32_t kColorBits = 0x00FFFFFF;
constexpr uint32_t kTransparentColor = 0x000000;
constexpr int kChannelMax = 255;

// Where transparent drawing has work in one row of an image: every coloured pixel of
// the row lies from `first` up to `end`, and when `solid` none there is black, so the
// row is copied as it stands instead of blended. The game's sprites leave most rows
// empty or draw them as one run, and its tiles are made of wholly coloured rows.
struct OpaqueExtent {
  uint16_t first;
  uint16_t end;
  bool solid;
};
static_assert(kMaxPictureSide <= UINT16_MAX, "a row's extent is held in 16 bits");

// A picture as loaded, or one piece of it: a window onto the pixels its picture owns.
struct Image {
  const Picture* picture;
  int left;
  int top;
  int width;
  int height;
  std::vector<OpaqueExtent> rows;  // one for each of its rows
};

LargeVector<uint32_t> backBuffer(kScreenPixels, 0);
LargeVector<uint32_t> presentBuffer(kScreenPixels);  // the back buffer with the console over it
// Until the game makes the back buffer its target it draws to the front buffer, where
// drawing shows nothing.
bool drawingToBackBuffer = false;
int blending = kBlendPlain;
bool reportedUnknownBlending = false;

std::vector<DrawnOperation>* drawingRecord = nullptr;

std::deque<Picture> pictures;  // a deque, so pieces keep pointing at their picture
std::vector<Image> images;     // handle h names images[h - 1]

const Image* FindImage(ImageHandle handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) > images.size()) return nullptr;
  return &images[handle - 1];
}

OpaqueExtent FindOpaqueExtent(const uint32_t* row, int width) {
  const auto isTransparent = [](uint32_t pixel) { return pixel == kTransparentColor; };
  const uint32_t* first = std::find_if_not(row, row + width, isTransparent);
  const uint32_t* end = std::find_if_not(std::reverse_iterator(row + width),
                                         std::reverse_iterator(first), isTransparent)
                            .base();
  return {static_cast<uint16_t>(first - row), static_cast<uint16_t>(end - row),
          std::none_of(first, end, isTransparent)};
}

ImageHandle AddImage(const Picture& picture, int left, int top, int width, int height) {
  std::vector<OpaqueExtent> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = FindOpaqueExtent(
        picture.pixels.data() + static_cast<std::size_t>(top + y) * picture.width + left, width);
  }
  images.push_back({&picture, left, top, width, height, std::move(rows)});
  return static_cast<ImageHandle>(images.size());
}

// A picture the memory left cannot hold is refused like a broken one. Nothing is
// allocated here: the memory has just run out.
void LogNoMemoryForPicture(const char* path) {
  Log("cannot load the picture %s: not enough memory for it", path);
}

uint32_t MultiplyChannel(uint32_t target, uint32_t color, int shift) {
  const uint32_t product = ((target >> shift) & kChannelMax) * ((color >> shift) & kChannelMax);
  return product / kChannelMax << shift;
}

// Each channel of the target scaled by the drawn colour's: 255 keeps it, 0 clears it.
uint32_t Multiply(uint32_t target, uint32_t color) {
  return MultiplyChannel(target, color, 16) | MultiplyChannel(target, color, 8) |
         MultiplyChannel(target, color, 0);
}

// Four pixels at a time without a branch: the tiles mix black and coloured pixels so
// finely that a test per pixel is mispredicted often enough to cost most of a frame.
using FourPixels = uint32_t __attribute__((vector_size(16)));
constexpr int kPixelsPerStep = 4;

void DrawTransparentRow(uint32_t* to, const uint32_t* from, int count) {
  int i = 0;
  for (; i + kPixelsPerStep <= count; i += kPixelsPerStep) {
    FourPixels source;
    FourPixels target;
    std::memcpy(&source, from + i, sizeof source);
    std::memcpy(&target, to + i, sizeof target);
    // All ones in the lanes whose source pixel is black, which keep the target's.
    const FourPixels keep = reinterpret_cast<FourPixels>(source == kTransparentColor);
    target = (target & keep) | (source & ~keep);
    std::memcpy(to + i, &target, sizeof target);
  }
  for (; i < count; ++i) {
    if (from[i] != kTransparentColor) to[i] = from[i];
  }
}

// The part of an image that lands on the screen: `width` x `height` of its pixels from
// its column `column` and row `row`, drawn from the screen's (left, top).
struct Cut {
  int column;
  int row;
  int width;
  int height;
  int left;
  int top;
};

const uint32_t* ImageRow(const Image& image, int row) {
  const Picture& picture = *image.picture;
  return picture.pixels.data() + static_cast<std::size_t>(image.top + row) * picture.width +
         image.left;
}

uint32_t* ScreenRow(int y) {
  return backBuffer.data() + static_cast<std::size_t>(y) * kScreenWidth;
}

void CopyImage(const Image& image, const Cut& cut) {
  for (int i = 0; i < cut.height; ++i) {
    std::memcpy(ScreenRow(cut.top + i) + cut.left, ImageRow(image, cut.row + i) + cut.column,
                cut.width * sizeof(uint32_t));
  }
}

// Only the part of each row that holds coloured pixels is touched.
void DrawImageTransparent(const Image& image, const Cut& cut) {
  for (int i = 0; i < cut.height; ++i) {
    const OpaqueExtent& extent = image.rows[cut.row + i];
    const int begin = std::max<int>(extent.first, cut.column);
    const int end = std::min<int>(extent.end, cut.column + cut.width);
    if (begin >= end) continue;
    uint32_t* to = ScreenRow(cut.top + i) + cut.left + (begin - cut.column);
    const uint32_t* from = ImageRow(image, cut.row + i) + begin;
    if (extent.solid) {
      std::memcpy(to, from, (end - begin) * sizeof(uint32_t));
    } else {
      DrawTransparentRow(to, from, end - begin);
    }
  }
}

void MultiplyImage(const Image& image, const Cut& cut, bool transparent) {
  for (int i = 0; i < cut.height; ++i) {
    uint32_t* to = ScreenRow(cut.top + i) + cut.left;
    const uint32_t* from = ImageRow(image, cut.row + i) + cut.column;
    for (int x = 0; x < cut.width; ++x) {
      if (!transparent || from[x] != kTransparentColor) to[x] = Multiply(to[x], from[x]);
    }
  }
}

// Fills the part of the box x1..x2-1, y1..y2-1 that lies on the screen.
void FillBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t color) {
  const int left = static_cast<int>(std::max<int64_t>(x1, 0));
  const int right = static_cast<int>(std::min<int64_t>(x2, kScreenWidth));
  const int top = static_cast<int>(std::max<int64_t>(y1, 0));
  const int bottom = static_cast<int>(std::min<int64_t>(y2, kScreenHeight));
  if (drawingRecord && left < right && top < bottom) {
    drawingRecord->push_back({0, left, top, false, color, blending, left, top, right, bottom});
  }
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = backBuffer.data() + static_cast<std::size_t>(y) * kScreenWidth;
    if (blending == kBlendMultiply) {
      for (int x = left; x < right; ++x) row[x] = Multiply(row[x], color);
    } else {
      std::fill(row + left, row + std::max(left, right), color);
    }
  }
}

}  // namespace

const uint32_t* BackBuffer() { return backBuffer.data(); }
uint32_t* MutableBackBuffer() { return backBuffer.data(); }
bool DrawingToBackBuffer() { return drawingToBackBuffer; }

void RecordDrawing(std::vector<DrawnOperation>* list) { drawingRecord = list; }

bool FindImagePixels(ImageHandle handle, ImagePixels& pixels) {
  const Image* image = FindImage(handle);
  if (!image) return false;
  const Picture& picture = *image->picture;
  pixels = {
      picture.pixels.data() + static_cast<std::size_t>(image->top) * picture.width + image->left,
      picture.width, image->width, image->height};
  return true;
}

void ResetDisplay() {
  images.clear();
  pictures.clear();
  std::fill(backBuffer.begin(), backBuffer.end(), 0);
  drawingToBackBuffer = false;
  blending = kBlendPlain;
}

}  // namespace kit

int SetDrawTarget(int target) {
  if (target != kDrawTargetBackBuffer) {
    kit::Log("SetDrawTarget: %d is no drawing target (the back buffer is %d)", target,
             kDrawTargetBackBuffer);
    return -1;
  }
  kit::drawingToBackBuffer = true;
  return 0;
}

int ClearDrawTarget() {
  if (kit::drawingToBackBuffer) std::fill(kit::backBuffer.begin(), kit::backBuffer.end(), 0);
  return 0;
}

ImageHandle LoadImageFile(const char* path) {
  try {
    kit::Picture picture;
    if (!kit::LoadPicture(path, picture)) return -1;
    const kit::Picture& stored = kit::pictures.emplace_back(std::move(picture));
    return kit::AddImage(stored, 0, 0, stored.width, stored.height);
  } catch (const std::bad_alloc&) {
    kit::LogNoMemoryForPicture(path);
    return -1;
  }
}

int LoadImagePieces(const char* path, int count, int across, int down, int width, int height,
                    ImageHandle* handles) {
  if (!path || !handles || count < 0 || across < 1 || down < 1 || width < 1 || height < 1) {
    kit::Log("LoadImagePieces: %s: cannot cut %d pieces, %d x %d of %d x %d pixels",
             path ? path : "(no path)", count, across, down, width, height);
    return -1;
  }
  try {
    kit::Picture picture;
    if (!kit::LoadPicture(path, picture)) return -1;
    if (picture.width < static_cast<int64_t>(across) * width ||
        picture.height < static_cast<int64_t>(down) * height) {
      kit::Log("LoadImagePieces: %s is %d x %d pixels, too small for %d x %d pieces of %d x %d",
               kit::PlatformPath(path).c_str(), picture.width, picture.height, across, down, width,
               height);
      return -1;
    }
    const kit::Picture& stored = kit::pictures.emplace_back(std::move(picture));
    int cut = 0;
    for (int row = 0; row < down && cut < count; ++row) {
      for (int column = 0; column < across && cut < count; ++column) {
        handles[cut++] = kit::AddImage(stored, column * width, row * height, width, height);
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    kit::LogNoMemoryForPicture(path);
    return -1;
  }
}

int DrawImageAt(int x, int y, ImageHandle handle, int transparent) {
  const kit::Image* image = kit::FindImage(handle);
  if (!image) return -1;
  if (!kit::drawingToBackBuffer) return 0;
  const int left = static_cast<int>(std::max<int64_t>(x, 0));
  const int right =
      static_cast<int>(std::min<int64_t>(int64_t{x} + image->width, kit::kScreenWidth));
  const int top = static_cast<int>(std::max<int64_t>(y, 0));
  const int bottom =
      static_cast<int>(std::min<int64_t>(int64_t{y} + image->height, kit::kScreenHeight));
  if (left >= right || top >= bottom) return 0;
  if (kit::drawingRecord) {
    kit::drawingRecord->push_back(
        {handle, x, y, transparent != 0, 0, kit::blending, left, top, right, bottom});
  }

  const kit::Cut cut{static_cast<int>(left - int64_t{x}),
                     static_cast<int>(top - int64_t{y}),
                     right - left,
                     bottom - top,
                     left,
                     top};
  if (kit::blending == kBlendMultiply) {
    kit::MultiplyImage(*image, cut, transparent != 0);
  } else if (transparent) {
    kit::DrawImageTransparent(*image, cut);
  } else {
    kit::CopyImage(*image, cut);
  }
  return 0;
}

uint32_t MakeColorValue(int red, int green, int blue) {
  const auto channel = [](int value) {
    return static_cast<uint32_t>(std::clamp(value, 0, kit::kChannelMax));
  };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// The outline is the box's own border, each pixel drawn once so that a multiplied
// outline darkens its corners no more than its sides.
int DrawRectangle(int x1, int y1, int x2, int y2, uint32_t color, int filled) {
  if (!kit::drawingToBackBuffer || x2 <= x1 || y2 <= y1) return 0;
  color &= kit::kColorBits;
  if (filled) {
    kit::FillBox(x1, y1, x2, y2, color);
    return 0;
  }
  const int64_t lastX = int64_t{x2} - 1;
  const int64_t lastY = int64_t{y2} - 1;
  kit::FillBox(x1, y1, x2, int64_t{y1} + 1, color);
  if (lastY > y1) kit::FillBox(x1, lastY, x2, y2, color);
  kit::FillBox(x1, int64_t{y1} + 1, int64_t{x1} + 1, lastY, color);
  if (lastX > x1) kit::FillBox(lastX, int64_t{y1} + 1, x2, lastY, color);
  return 0;
}

int SetBlending(int mode, int) {
  if (mode == kBlendPlain || mode == kBlendMultiply) {
    kit::blending = mode;
    return 0;
  }
  if (!kit::reportedUnknownBlending) {
    kit::reportedUnknownBlending = true;
    kit::Log("SetBlending: mode %d is not supported; drawing plainly", mode);
  }
  kit::blending = kBlendPlain;
  return -1;
}

int PresentFrame() {
  if (!kit::drawingToBackBuffer) {
    kit::CurrentHost().Present(nullptr);
    return 0;
  }
  std::copy(kit::backBuffer.begin(), kit::backBuffer.end(), kit::presentBuffer.begin());
  kit::DrawConsole(kit::presentBuffer.data());
  kit::CurrentHost().Present(kit::presentBuffer.data());
  return 0;
}
