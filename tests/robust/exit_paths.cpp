// The desktop game's process entry under a stand-in for the game that leaves by the
// way that EXIT_PATH names: back from WinMain after EndKit ("end-kit"), back from
// WinMain without it as a refused stage file leaves ("return"), or exit() from deep
// inside a frame as a library's fatal error handler leaves ("exit").
// The kit is started with its audio device running and the stage music decoding on
// a thread of its own. When the process has finished with its static objects it
// prints how many threads it still has; a kit thread left running then would go on
// calling into a host that no longer exists.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit.h"

namespace {

constexpr int kExitStatus = 3;  // what the stand-in returns or exits with

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// Made before main, so it goes after every static object made from main on,
// the desktop host among them.
struct LastAtExit {
  ~LastAtExit() { std::fprintf(stderr, "threads at exit: %d\n", ThreadCount()); }
} lastAtExit;

void LeaveFromInsideAFrame() { std::exit(kExitStatus); }

}  // namespace

int WinMain(void*, void*, char*, int) {
  ChangeWindowMode(1);
  if (StartKit() == -1) return -1;
  OpenSoundFile("media\\Movement Proposition.mp3", 1);
  PresentFrame();
  const char* way = std::getenv("EXIT_PATH");
  if (!way) return -1;
  if (std::strcmp(way, "end-kit") == 0) {
    EndKit();
    return kExitStatus;
  }
  if (std::strcmp(way, "exit") == 0) LeaveFromInsideAFrame();
  return kExitStatus;
}
