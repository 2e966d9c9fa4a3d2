// The recording stand-in for the kit: each operation writes its call as text and
// answers from the fields a test has set.
#include "fake_kit.h"

#include <sstream>

namespace fake {

// The one shared record: every kit function below appends its call here and answers from its
// fields, so tests call Reset between cases.
Kit kit;

// Assigning a default Kit drops the recorded calls, callbacks and queued randoms, and restarts
// both handle counters at 1.
void Reset() { kit = Kit{}; }

namespace {

template <typename... Args>
void Record(const char* name, Args... args) {
  std::ostringstream out;
  out << name << '(';
  // With no arguments the fold below is empty and the separator goes unread, hence the attribute.
  [[maybe_unused]] const char* separator = "";
  ((out << separator << args, separator = ","), ...);
  out << ')';
  kit.calls.push_back(out.str());
}

// Record always writes a '(', so this is the bare name.
std::string NameOf(const std::string& call) { return call.substr(0, call.find('(')); }

}  // namespace

// Calls keep their recorded order, not the order of `names`: with calls A(1) B() A(2) and names
// {"A"}, the trace is "A(1) A(2)".
std::string Trace(const std::vector<std::string>& names) {
  std::string trace;
  for (const std::string& call : kit.calls) {
    const std::string name = NameOf(call);
    for (const std::string& wanted : names) {
      if (name == wanted) {
        if (!trace.empty()) trace += ' ';
        trace += call;
        break;
      }
    }
  }
  return trace;
}

// Matches on the name alone, so calls with different arguments all count.
int Count(const std::string& name) {
  int count = 0;
  for (const std::string& call : kit.calls) count += NameOf(call) == name;
  return count;
}

}  // namespace fake

using fake::kit;

int ChangeWindowMode(int windowed) {
  fake::Record("ChangeWindowMode", windowed);
  return 0;
}

int StartKit() {
  fake::Record("StartKit");
  return kit.startKitResult;
}

int EndKit() {
  fake::Record("EndKit");
  return 0;
}

int ProcessMessage() {
  fake::Record("ProcessMessage");
  return kit.processMessageResult;
}

int SetDrawTarget(int target) {
  fake::Record("SetDrawTarget", target);
  return 0;
}

int ClearDrawTarget() {
  fake::Record("ClearDrawTarget");
  return 0;
}

int PresentFrame() {
  fake::Record("PresentFrame");
  ++kit.presents;
  // The clock moves before onPresent runs, so the callback already reads the new time.
  kit.milliseconds += kit.millisecondsPerPresent;
  if (kit.onPresent) kit.onPresent();
  return 0;
}

ImageHandle LoadImageFile(const char* path) {
  fake::Record("LoadImageFile", path);
  // A missing file takes no handle, so the handles of later loads stay consecutive.
  return kit.missingFiles.count(path) ? -1 : kit.nextImage++;
}

int LoadImagePieces(const char* path, int count, int across, int down, int width, int height,
                    ImageHandle* handles) {
  fake::Record("LoadImagePieces", path, count, across, down, width, height);
  if (kit.missingFiles.count(path)) return -1;
  int piece = 0;
  // Pieces fill row by row and stop at `count`: count 5 with across 3 and down 2 hands out five
  // handles, leaving the last cell empty.
  for (int row = 0; row < down && piece < count; ++row) {
    for (int column = 0; column < across && piece < count; ++column) {
      handles[piece++] = kit.nextImage++;
    }
  }
  return 0;
}

int DrawImageAt(int x, int y, ImageHandle image, int transparent) {
  fake::Record("DrawImageAt", x, y, image, transparent);
  return 0;
}

uint32_t MakeColorValue(int red, int green, int blue) {
  fake::Record("MakeColorValue", red, green, blue);
  // Red lands in bits 16 and up: (1, 2, 3) gives 0x010203.
  return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

int DrawRectangle(int x1, int y1, int x2, int y2, uint32_t color, int filled) {
  fake::Record("DrawRectangle", x1, y1, x2, y2, color, filled);
  return 0;
}

int SetBlending(int mode, int parameter) {
  fake::Record("SetBlending", mode, parameter);
  return 0;
}

SoundHandle OpenSoundFile(const char* path, int buffers) {
  fake::Record("OpenSoundFile", path, buffers);
  return kit.missingFiles.count(path) ? -1 : kit.nextSound++;
}

int PlaySoundHandle(SoundHandle sound, int type, int restart) {
  fake::Record("PlaySoundHandle", sound, type, restart);
  return 0;
}

int StopSoundHandle(SoundHandle sound) {
  fake::Record("StopSoundHandle", sound);
  return 0;
}

int IsKeyDown(int scanCode) {
  fake::Record("IsKeyDown", scanCode);
  return kit.keysDown.count(scanCode) ? 1 : 0;
}

int GetPadBits(int pad) {
  fake::Record("GetPadBits", pad);
  return kit.padBits;
}

int WaitAnyInput() {
  fake::Record("WaitAnyInput");
  if (kit.onWaitAnyInput) kit.onWaitAnyInput();
  return 0;
}

uint32_t GetMilliseconds(int unused) {
  fake::Record("GetMilliseconds", unused);
  return kit.milliseconds;
}

int GetRandomUpTo(int n) {
  fake::Record("GetRandomUpTo", n);
  // `n` is ignored; queued values come back as set, unclamped.
  if (kit.randoms.empty()) return 0;
  const int value = kit.randoms.front();
  kit.randoms.pop_front();
  return value;
}

int PrintToScreen(const char* text) {
  fake::Record("PrintToScreen", text);
  return 0;
}
