// The on-screen console: the text the game prints, drawn over the top-left of every
// frame presented after it, wrapped at the screen's width in a monospace font.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

constexpr int kFontPixels = 16;
constexpr SDL_Color kTextColor = {255, 255, 255, 255};
constexpr int kChannelMax = 255;

std::string text;
bool textChanged = false;

TTF_Font* font = nullptr;
bool fontFailed = false;  // logged once; the console then stays blank
bool reportedRenderFailure = false;

// The text as last rendered: white with its coverage in the alpha channel.
std::vector<uint32_t> overlay;
int overlayWidth = 0;
int overlayHeight = 0;

std::string FindMonospaceFont() {
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (!pattern) return path;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // The font is found once for the whole run; fontconfig's configuration and caches
  // are not needed again.
  FcFini();
  return path;
}

bool OpenFont() {
  if (font) return true;
  if (fontFailed) return false;
  fontFailed = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log("console: cannot start the font renderer: %s; on-screen text is not shown", TTF_GetError());
    return false;
  }
  const std::string path = FindMonospaceFont();
  if (path.empty()) {
    Log("console: no monospace font found; on-screen text is not shown");
    return false;
  }
  font = TTF_OpenFont(path.c_str(), kFontPixels);
  if (!font) {
    Log("console: cannot open the font %s: %s; on-screen text is not shown", path.c_str(),
        TTF_GetError());
    return false;
  }
  fontFailed = false;
  return true;
}

void ReportRenderFailure(const char* reason) {
  if (reportedRenderFailure) return;
  reportedRenderFailure = true;
  Log("console: cannot draw the text: %s", reason);
}

// Renders the text once for every change of it, clipped to the screen.
void RenderText() {
  textChanged = false;
  overlay.clear();
  overlayWidth = 0;
  overlayHeight = 0;
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), kTextColor, kScreenWidth);
  if (!rendered) {
    ReportRenderFailure(TTF_GetError());
    return;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) {
    ReportRenderFailure(SDL_GetError());
    return;
  }
  overlayWidth = std::min(argb->w, kScreenWidth);
  overlayHeight = std::min(argb->h, kScreenHeight);
  overlay.resize(static_cast<std::size_t>(overlayWidth) * overlayHeight);
  const auto* rows = static_cast<const uint8_t*>(argb->pixels);
  for (int y = 0; y < overlayHeight; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(rows + y * argb->pitch);
    std::copy(from, from + overlayWidth, overlay.begin() + y * overlayWidth);
  }
  SDL_FreeSurface(argb);
}

uint32_t BlendChannel(uint32_t under, uint32_t over, uint32_t alpha, int shift) {
  const uint32_t a = (under >> shift) & kChannelMax;
  const uint32_t b = (over >> shift) & kChannelMax;
  return (a * (kChannelMax - alpha) + b * alpha) / kChannelMax << shift;
}

}  // namespace

void DrawConsole(uint32_t* frame) {
  if (text.empty() || !OpenFont()) return;
  if (textChanged) RenderText();
  for (int y = 0; y < overlayHeight; ++y) {
    const uint32_t* from = overlay.data() + static_cast<std::size_t>(y) * overlayWidth;
    uint32_t* to = frame + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < overlayWidth; ++x) {
      const uint32_t alpha = from[x] >> 24;
      if (alpha == 0) continue;
      to[x] = BlendChannel(to[x], from[x], alpha, 16) | BlendChannel(to[x], from[x], alpha, 8) |
              BlendChannel(to[x], from[x], alpha, 0);
    }
  }
}

void ResetConsole() {
  text.clear();
  textChanged = false;
  overlay.clear();
  overlayWidth = 0;
  overlayHeight = 0;
}

}  // namespace kit

int PrintToScreen(const char* text) {
  if (!text) return -1;
  kit::text += text;
  kit::textChanged = true;
  return 0;
}
