// The on-screen console: the text the game prints, drawn over the top-left of every
// frame presented after it in a monospace font. Prints run on along one row, which
// wraps at the screen's width; a newline starts the next row. The console keeps only
// its newest rows, as many as fit the screen, so what it holds and what it draws stay
// the same however long the game runs and however much it prints.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

constexpr int kFontPixels = 16;
constexpr SDL_Color kTextColor = {255, 255, 255, 255};
constexpr uint32_t kTextRgb = kTextColor.r << 16 | kTextColor.g << 8 | kTextColor.b;
constexpr int kChannelMax = 255;
// A row also ends once it holds this many bytes, so that characters the font gives
// no width cannot make one row without end.
constexpr std::size_t kMaxRowBytes = kScreenWidth;

// A stretch of pixels along one line of a rendered row that the text covers at all;
// its coverage is `length` bytes of the row's from `first` on.
struct Run {
  int y;
  int x;
  int length;
  std::size_t first;
};

// One row of the screen: its text, and that text as last rendered, white, kept as the
// runs of pixels it covers, so that drawing it passes over no empty pixel.
struct Row {
  std::string text;
  bool rendered = false;
  std::vector<Run> runs;
  std::vector<uint8_t> coverage;
};

std::deque<Row> rows;   // the oldest at the top
bool rowEnded = false;  // the last row has had its newline: the next text starts a new one

TTF_Font* font = nullptr;
bool fontFailed = false;  // logged once; the console then stays blank
bool reportedRenderFailure = false;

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

int RowsThatFit() { return kScreenHeight / TTF_FontLineSkip(font); }

// Whether `text` fits one row: a text the font cannot measure does not.
bool FitsOneRow(const std::string& text) {
  int width = 0;
  return text.size() <= kMaxRowBytes && TTF_SizeUTF8(font, text.c_str(), &width, nullptr) == 0 &&
         width <= kScreenWidth;
}

void StartRow() {
  rows.emplace_back();
  rowEnded = false;
  while (rows.size() > static_cast<std::size_t>(RowsThatFit())) rows.pop_front();
}

// One character, whole: a lead byte and the continuation bytes after it, as many as
// UTF-8 gives a character at most.
constexpr std::size_t kMaxCharacterBytes = 4;

std::size_t CharacterLength(const char* at) {
  std::size_t length = 1;
  while (length < kMaxCharacterBytes && (at[length] & 0xC0) == 0x80) ++length;
  return length;
}

void Append(const char* text) {
  for (const char* at = text; *at;) {
    if (*at == '\n') {
      if (rows.empty() || rowEnded) StartRow();
      rowEnded = true;
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(at);
    if (rows.empty() || rowEnded || !FitsOneRow(rows.back().text + std::string(at, length))) {
      StartRow();
    }
    rows.back().text.append(at, length);
    rows.back().rendered = false;
    at += length;
  }
}

void ReportRenderFailure(const char* reason) {
  if (reportedRenderFailure) return;
  reportedRenderFailure = true;
  Log("console: cannot draw the text: %s", reason);
}

// Renders a row once for every change of it, clipped to the screen's width.
void Render(Row& row) {
  row.rendered = true;
  row.runs.clear();
  row.coverage.clear();
  if (row.text.empty()) return;
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, row.text.c_str(), kTextColor);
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
  const int width = std::min(argb->w, kScreenWidth);
  const int height = std::min(argb->h, kScreenHeight);
  const auto* lines = static_cast<const uint8_t*>(argb->pixels);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(lines + y * argb->pitch);
    for (int x = 0; x < width; ++x) {
      const uint8_t alpha = from[x] >> 24;
      if (alpha == 0) continue;
      const bool continues = !row.runs.empty() && row.runs.back().y == y &&
                             row.runs.back().x + row.runs.back().length == x;
      if (!continues) row.runs.push_back({y, x, 0, row.coverage.size()});
      ++row.runs.back().length;
      row.coverage.push_back(alpha);
    }
  }
  SDL_FreeSurface(argb);
}

uint32_t BlendChannel(uint32_t under, uint32_t over, uint32_t alpha, int shift) {
  const uint32_t a = (under >> shift) & kChannelMax;
  const uint32_t b = (over >> shift) & kChannelMax;
  return (a * (kChannelMax - alpha) + b * alpha) / kChannelMax << shift;
}

void DrawRow(const Row& row, int top, uint32_t* frame) {
  for (const Run& run : row.runs) {
    if (top + run.y >= kScreenHeight) return;
    const uint8_t* from = row.coverage.data() + run.first;
    uint32_t* to = frame + static_cast<std::size_t>(top + run.y) * kScreenWidth + run.x;
    for (int i = 0; i < run.length; ++i) {
      const uint32_t alpha = from[i];
      to[i] = BlendChannel(to[i], kTextRgb, alpha, 16) | BlendChannel(to[i], kTextRgb, alpha, 8) |
              BlendChannel(to[i], kTextRgb, alpha, 0);
    }
  }
}

}  // namespace

void DrawConsole(uint32_t* frame) {
  if (rows.empty()) return;
  const int pitch = TTF_FontLineSkip(font);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].rendered) Render(rows[i]);
    DrawRow(rows[i], static_cast<int>(i) * pitch, frame);
  }
}

void ResetConsole() {
  rows.clear();
  rowEnded = false;
}

std::vector<std::string> ConsoleRows() {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(row.text);
  return texts;
}

}  // namespace kit

// Without a font the console stays blank, and nothing printed is kept.
int PrintToScreen(const char* text) {
  if (!text) return -1;
  if (kit::OpenFont()) kit::Append(text);
  return 0;
}
