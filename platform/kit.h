// The game kit: everything the game needs from the machine, and nothing else.
//
// The game is written against these operations alone. Behind them the kit keeps a
// 640 x 480 back buffer and every picture in its own memory, mixes sound itself and
// reads the keyboard and the first joypad through a host (a desktop window, or the
// headless host that tests use).
#pragma once

#include <cstdint>

using ImageHandle = int;     // a picture or one piece of a cut picture; -1 on failure
using SoundHandle = int;     // a sound decoded into memory; -1 on failure
using TextFileHandle = int;  // a file open for reading line by line; 0 on failure

// The game's entry point, which the kit's process entry calls; its result is the
// process's exit status. None of the arguments is used.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showState);

// --- the kit as a whole -------------------------------------------------------
int ChangeWindowMode(int windowed);  // before StartKit: 0 full screen (default), else a window
int StartKit();                      // 0, or -1 with the reason on stderr and in the log
int EndKit();
int ProcessMessage();  // 0 while the game may go on, -1 once the window closed

// --- display --------------------------------------------------------------------
constexpr int kDrawTargetBackBuffer = -2;
int SetDrawTarget(int target);
int ClearDrawTarget();
int PresentFrame();  // shows the back buffer and waits for the next refresh
ImageHandle LoadImageFile(const char* path);
int LoadImagePieces(const char* path, int count, int across, int down, int width, int height,
                    ImageHandle* handles);
int DrawImageAt(int x, int y, ImageHandle image, int transparent);
uint32_t MakeColorValue(int red, int green, int blue);
int DrawRectangle(int x1, int y1, int x2, int y2, uint32_t color, int filled);
// Blending modes. Multiplying scales each colour channel of the target by the drawn
// colour's; the parameter has no effect in either mode.
constexpr int kBlendPlain = 0;
constexpr int kBlendMultiply = 4;
int SetBlending(int mode, int parameter);

// --- sound ------------------------------------------------------------------------
SoundHandle OpenSoundFile(const char* path, int buffers);
// Each play takes the sound's next buffer in turn; with kRestart that buffer is
// stopped and rewound first.
constexpr int kPlayOnce = 1;
constexpr int kPlayLooped = 3;
constexpr int kRestart = 1;
int PlaySoundHandle(SoundHandle sound, int type, int restart);
int StopSoundHandle(SoundHandle sound);

// --- input ------------------------------------------------------------------------
// Scan codes are those of the PC keyboard's set 1.
constexpr int kScanEscape = 0x01;
int IsKeyDown(int scanCode);
// The pad the game reads is the keyboard and the first joypad together: the cursor
// keys, number-pad 2, 4, 6 and 8 or the stick steer, Z or the first button fires.
constexpr int kPadKeyboardAndFirstJoypad = 0x1001;
constexpr int kPadDown = 0x1;
constexpr int kPadLeft = 0x2;
constexpr int kPadRight = 0x4;
constexpr int kPadUp = 0x8;
constexpr int kPadFire = 0x10;
int GetPadBits(int pad);
int WaitAnyInput();

// --- clock and random numbers -----------------------------------------------------
uint32_t GetMilliseconds(int unused);
int GetRandomUpTo(int n);  // uniform 0..n inclusive

// --- text files ---------------------------------------------------------------------
TextFileHandle OpenReadFile(const char* path);
int ReadTextLine(char* buffer, int size, TextFileHandle file);
int CloseReadFile(TextFileHandle file);

// --- text ---------------------------------------------------------------------------
int PrintToScreen(const char* text);  // appended to the console drawn over every frame
int ReportError(const char* text);    // one line to the kit's log and to stderr
