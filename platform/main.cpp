// The process entry: the desktop host under the kit, then the game. The game's
// result is the process's exit status.
#include "kit.h"
#include "sdl_host.h"

int main() {
  static kit::SdlHost host;
  kit::InstallHost(&host);
  return WinMain(nullptr, nullptr, nullptr, 0);
}
