// The heavy pass's drawing replayed through the kit, beside SDL's own blits of the same
// pictures. The operations the kit records during one heavy pass (bench/heavy_frame.h)
// are drawn again through the kit's DrawImageAt and DrawRectangle, and through
// SDL_BlitSurface onto a 640 x 480 SDL surface of the back buffer's format. There each
// picture is a surface of its own, a copy of its piece, keyed on black where the pass
// draws it transparent: once plain, once run-length encoded (SDL_RLEACCEL), each run
// then starting at the piece's own edge. The hit flash's multiplied box is a surface of
// its colour blitted with SDL_BLENDMODE_MOD, which multiplies each channel as the kit
// does. The three pictures must come out the same pixel for pixel before anything is
// timed; then the three replays are timed in turn, repetition by repetition.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "heavy_frame.h"
#include "kit.h"
#include "kit_internal.h"
#include "timing.h"

namespace {

constexpr int kRepetitions = 1000;
constexpr double kTargetKeyRatio = 0.5;
constexpr double kTargetRleRatio = 0.75;

using Operations = std::vector<kit::DrawnOperation>;

void ReplayThroughKit(const Operations& operations) {
  int blending = kBlendPlain;
  for (const kit::DrawnOperation& o : operations) {
    if (o.blending != blending) SetBlending(blending = o.blending, 0);
    if (o.image) {
      DrawImageAt(o.x, o.y, o.image, o.transparent);
    } else {
      DrawRectangle(o.left, o.top, o.right, o.bottom, o.color, 1);
    }
  }
  if (blending != kBlendPlain) SetBlending(kBlendPlain, 0);
}

struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

Surface NewSurface(int width, int height) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
}

// A picture's piece copied into a surface of its own.
Surface PictureSurface(const kit::DrawnOperation& o, bool runLengths) {
  kit::ImagePixels image;
  if (!kit::FindImagePixels(o.image, image)) return nullptr;
  Surface surface = NewSurface(image.width, image.height);
  if (!surface) return nullptr;
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                image.pixels + static_cast<std::size_t>(y) * image.pitch,
                image.width * sizeof(uint32_t));
  }
  if (o.transparent) {
    SDL_SetColorKey(surface.get(), SDL_TRUE, 0);
    SDL_SetSurfaceRLE(surface.get(), runLengths);
  }
  return surface;
}

// A box as a surface of its colour, the size it covered.
Surface BoxSurface(const kit::DrawnOperation& o) {
  Surface surface = NewSurface(o.right - o.left, o.bottom - o.top);
  if (!surface) return nullptr;
  SDL_FillRect(surface.get(), nullptr, o.color);
  SDL_SetSurfaceBlendMode(surface.get(),
                          o.blending == kBlendMultiply ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_NONE);
  return surface;
}

// The operations as SDL blits onto a target of their own; a picture drawn more than
// once is one surface, as it is one picture in the kit.
class SdlReplay {
 public:
  SdlReplay(const Operations& operations, bool runLengths)
      : target_(NewSurface(kit::kScreenWidth, kit::kScreenHeight)) {
    std::map<std::pair<ImageHandle, bool>, SDL_Surface*> pictures;
    for (const kit::DrawnOperation& o : operations) {
      SDL_Surface*& surface = pictures[{o.image, o.transparent}];
      if (!o.image || !surface) {
        surfaces_.push_back(o.image ? PictureSurface(o, runLengths) : BoxSurface(o));
        surface = surfaces_.back().get();
      }
      if (!surface) ready_ = false;
      const bool box = o.image == 0;
      blits_.push_back({surface, SDL_Rect{box ? o.left : o.x, box ? o.top : o.y, 0, 0}});
    }
    ready_ = ready_ && target_;
  }

  bool Ready() const { return ready_; }

  void Replay() {
    for (const Blit& blit : blits_) {
      SDL_Rect at = blit.at;  // SDL writes the clipped rectangle back
      SDL_BlitSurface(blit.surface, nullptr, target_.get(), &at);
    }
  }

  // The first pixel, in reading order, that differs from the kit's back buffer; -1 for none.
  long FirstDifference() const {
    const uint32_t* back = kit::BackBuffer();
    for (int y = 0; y < kit::kScreenHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(target_->pixels) + y * target_->pitch);
      for (int x = 0; x < kit::kScreenWidth; ++x) {
        if (row[x] != back[y * kit::kScreenWidth + x]) return long{y} * kit::kScreenWidth + x;
      }
    }
    return -1;
  }

 private:
  struct Blit {
    SDL_Surface* surface;
    SDL_Rect at;
  };

  Surface target_;
  std::vector<Surface> surfaces_;
  std::vector<Blit> blits_;
  bool ready_ = true;
};

}  // namespace

int main() {
  if (!bench::StartHeadlessHeavyFrame()) return 1;
  const Operations operations = bench::RecordHeavyPass();

  SdlReplay keyed(operations, false);
  SdlReplay runLengths(operations, true);
  if (!keyed.Ready() || !runLengths.Ready()) {
    std::fprintf(stderr, "SDL cannot make the surfaces: %s\n", SDL_GetError());
    return 1;
  }
  ReplayThroughKit(operations);
  keyed.Replay();
  runLengths.Replay();  // encodes the runs, at the first blit of each picture
  for (const auto& [name, replay] : {std::pair<const char*, const SdlReplay*>{"colour key", &keyed},
                                     {"colour key and RLE", &runLengths}}) {
    const long at = replay->FirstDifference();
    if (at >= 0) {
      std::fprintf(stderr, "SDL's blits with a %s differ from the kit's drawing at %ld, %ld\n",
                   name, at % kit::kScreenWidth, at / kit::kScreenWidth);
      return 1;
    }
  }

  std::vector<double> kitMs, keyMs, rleMs;
  for (int i = 0; i < kRepetitions; ++i) {
    kitMs.push_back(bench::MillisecondsOf([&] { ReplayThroughKit(operations); }));
    keyMs.push_back(bench::MillisecondsOf([&] { keyed.Replay(); }));
    rleMs.push_back(bench::MillisecondsOf([&] { runLengths.Replay(); }));
  }
  const double kitMedian = bench::Median(kitMs);
  const double keyMedian = bench::Median(keyMs);
  const double rleMedian = bench::Median(rleMs);
  const std::string list = "the heavy pass's " + std::to_string(operations.size()) + " draws";
  const std::string kit = list + " through the kit, median (ms): " + bench::Fixed(kitMedian, 3);
  bench::PrintRow(kit, "as SDL blits, colour key, median (ms): " + bench::Fixed(keyMedian, 3),
                  bench::Fixed(kitMedian / keyMedian, 2), "<= " + bench::Fixed(kTargetKeyRatio, 2),
                  bench::Judge(kitMedian / keyMedian <= kTargetKeyRatio));
  bench::PrintRow(kit,
                  "as SDL blits, colour key and RLE, median (ms): " + bench::Fixed(rleMedian, 3),
                  bench::Fixed(kitMedian / rleMedian, 2), "<= " + bench::Fixed(kTargetRleRatio, 2),
                  bench::Judge(kitMedian / rleMedian <= kTargetRleRatio));
  EndKit();
  return 0;
}
