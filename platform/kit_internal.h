// The kit's areas as they see each other: what one area of the kit (or a host)
// needs of another. Nothing here is for the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit.h"

namespace kit {

// --- log (log.cpp) ------------------------------------------------------------------
// One line, printf style, to "AppLog.txt" in the working directory and to stderr.
// A log that cannot be written leaves stderr alone to carry it.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- files (textfile.cpp) -------------------------------------------------------------
// A path as the game writes it ("media\\map01.bmp") as the kit looks for it on disk:
// with the platform's separator, from the root (the working directory before it).
std::string PlatformPath(const char* path);

// --- display (display.cpp) ------------------------------------------------------------
// The back buffer, 640 x 480 pixels of 0x00RRGGBB, row after row.
const uint32_t* BackBuffer();
uint32_t* MutableBackBuffer();
bool DrawingToBackBuffer();
void ResetDisplay();  // forgets every picture; the back buffer turns black

// One drawing operation as it reached the back buffer: a picture (by its handle) or a
// box (image 0) of one colour, the blending it was drawn with and the part of the
// screen it covered, cut to the screen. An outline is four boxes.
struct DrawnOperation {
  ImageHandle image;
  int x, y;  // the picture's top-left corner as asked
  bool transparent;
  uint32_t color;  // the box's
  int blending;
  int left, top, right, bottom;
};
// From now on every drawing operation that covers a pixel is added to `list`, until
// a call with nullptr; the benchmarks record a frame's drawing this way to replay it.
void RecordDrawing(std::vector<DrawnOperation>* list);

// The pixels a handle names, its first row at `pixels` and each next row `pitch`
// pixels on; false for a handle that names nothing.
struct ImagePixels {
  const uint32_t* pixels;
  int pitch;
  int width;
  int height;
};
bool FindImagePixels(ImageHandle handle, ImagePixels& image);

// --- console (console.cpp) -------------------------------------------------------------
// Draws the console's text over a 640 x 480 frame.
void DrawConsole(uint32_t* frame);
void ResetConsole();
std::vector<std::string> ConsoleRows();  // the rows it holds, top to bottom

// --- sound (sound.cpp) ---------------------------------------------------------------
// Called by the host's audio device (with the audio lock held) for the next
// `frames` frames of interleaved signed 16-bit samples in the host's format.
void MixAudio(int16_t* out, int frames);
void ResetSound();  // stops every voice and forgets every sound

// --- input (input.cpp) -----------------------------------------------------------------
// The scan codes the hosts deliver beside kScanEscape, in the same set.
namespace scan {
constexpr int k1 = 0x02;  // digits 1..9 are 0x02..0x0A, 0 is 0x0B
constexpr int k0 = 0x0B;
constexpr int kReturn = 0x1C;
constexpr int kSpace = 0x39;
constexpr int kQ = 0x10;  // the letters by their place: Q..P 0x10..0x19,
constexpr int kA = 0x1E;  // A..L 0x1E..0x26,
constexpr int kZ = 0x2C;  // Z..M 0x2C..0x32
constexpr int kNumpad8 = 0x48;
constexpr int kNumpad4 = 0x4B;
constexpr int kNumpad6 = 0x4D;
constexpr int kNumpad2 = 0x50;
constexpr int kUp = 0xC8;
constexpr int kLeft = 0xCB;
constexpr int kRight = 0xCD;
constexpr int kDown = 0xD0;
constexpr int kCount = 256;
}  // namespace scan

// Hosts feed these from their events. A key-repeat is not a press.
void SetKeyDown(int scanCode, bool down);
void SetMouseButtonDown(int button, bool down);  // buttons 0..7
// The first joypad: its direction and fire bits (kit.h's kPad*) and its buttons held, bit b
// for button b (the first 32 buttons).
void SetJoypadState(int padBits, uint32_t buttonsDown);
void ResetInput();
bool AnyInputHeld();
uint32_t ReleaseCount();  // releases (of any key or button) seen so far

// --- clock and random (clock.cpp) -------------------------------------------------------
void SeedRandom(uint32_t seed);

}  // namespace kit
