// A recording stand-in for the kit, for game tests about the order of kit calls.
// Every call is written to `fake::kit.calls` as text, "Name(arg,arg,...)"; what the
// game reads back (clock, random numbers, pad, keys) comes from fields a test sets.
// Text files are the kit's real line reader, so the game's readers meet real files.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../../platform/kit.h"

namespace fake {

struct Kit {
  std::vector<std::string> calls;

  int startKitResult = 0;
  int processMessageResult = 0;
  std::set<int> keysDown;
  int padBits = 0;

  uint32_t milliseconds = 0;         // GetMilliseconds
  uint32_t millisecondsPerPresent = 0;  // added to the clock by each PresentFrame
  std::deque<int> randoms;           // GetRandomUpTo takes them in turn; 0 once empty

  std::set<std::string> missingFiles;  // pictures and sounds that fail to load
  ImageHandle nextImage = 1;
  SoundHandle nextSound = 1;

  int presents = 0;
  std::function<void()> onPresent;  // run after each PresentFrame is recorded
  std::function<void()> onWaitAnyInput;
};

extern Kit kit;

void Reset();  // a fresh Kit: no calls, defaults as above

// The recorded calls whose name is one of `names`, in order, joined by spaces.
std::string Trace(const std::vector<std::string>& names);
int Count(const std::string& name);

}  // namespace fake
