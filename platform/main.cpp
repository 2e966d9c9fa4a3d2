// The process entry: the desktop host under the kit, then the game. The game's
// result is the process's exit status. The host lives until the process's static
// objects go, and closes whatever the game left open then, so the audio device and
// SDL's threads stop on every way out: back from WinMain with or without EndKit
// (a refused stage file ends the game without it), or exit() from anywhere.
#include "kit.h"
#include "sdl_host.h"

int main() {
  static kit::SdlHost host;
  kit::InstallHost(&host);
  return WinMain(nullptr, nullptr, nullptr, 0);
}
