// The kit as a whole: the host it runs on, starting and ending, the window's
// messages and waiting for a key.
#include <cstdlib>
#include <string>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

// While the window is not the active one the game waits here, pumping at this pace.
constexpr int kInactiveWaitMs = 50;
constexpr int kInputWaitMs = 10;

Host* installedHost = nullptr;
bool fullscreen = true;
bool started = false;
bool windowClosed = false;

// Once the window has been closed it stays closed, whatever the host says later.
bool WindowGone(Host& host) {
  if (host.WindowClosed()) windowClosed = true;
  return windowClosed;
}

}  // namespace

void InstallHost(Host* host) { installedHost = host; }

Host& CurrentHost() {
  if (!installedHost) {
    Log("the kit was used before a host was installed");
    std::abort();
  }
  return *installedHost;
}

}  // namespace kit

int ChangeWindowMode(int windowed) {
  if (kit::started) return -1;
  kit::fullscreen = windowed == 0;
  return 0;
}

int StartKit() {
  if (kit::started) return 0;
  if (!kit::installedHost) {
    kit::Log("StartKit: no host to run on");
    return -1;
  }
  std::string error;
  if (!kit::installedHost->Open(kit::fullscreen, error)) {
    kit::Log("StartKit: cannot open the display: %s", error.c_str());
    return -1;
  }
  kit::SeedRandom(kit::installedHost->RandomSeed());
  kit::ResetInput();
  kit::windowClosed = false;
  kit::started = true;
  return 0;
}

int EndKit() {
  if (!kit::started) return 0;
  kit::ResetSound();
  kit::installedHost->Close();
  kit::ResetDisplay();
  kit::ResetConsole();
  kit::started = false;
  return 0;
}

// A window never told that it lost the focus counts as active, so a desktop with
// no window manager never stalls the game.
int ProcessMessage() {
  if (!kit::started) return -1;
  kit::Host& host = *kit::installedHost;
  host.PumpEvents(0);
  while (!kit::WindowGone(host) && !host.WindowActive()) host.PumpEvents(kit::kInactiveWaitMs);
  return kit::WindowGone(host) ? -1 : 0;
}

// A key still held from before (the one that ended the last scene, say) does not
// count: it must be let go first. From then on every input let go was pressed
// during the wait, so the first release ends it, whatever else is held by then.
// Releases are counted rather than watched, so a tap that goes down and up between
// two pumps still ends the wait.
int WaitAnyInput() {
  if (!kit::started) return -1;
  kit::Host& host = *kit::installedHost;
  host.PumpEvents(0);
  while (!kit::WindowGone(host) && kit::AnyInputHeld()) host.PumpEvents(kit::kInputWaitMs);
  const uint32_t releasesBefore = kit::ReleaseCount();
  while (!kit::WindowGone(host) && kit::ReleaseCount() == releasesBefore) {
    host.PumpEvents(kit::kInputWaitMs);
  }
  return kit::WindowGone(host) ? -1 : 0;
}
