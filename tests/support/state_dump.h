// One line of a whole-game run's state dump: the frame, the scene, the scroll, the ship,
// the live slots as runs of indices ("[0-21,27,29-41]") and a checksum of the frame's
// pixels. The whole-stage runs and the soak run write the same lines, so their dumps
// can be compared with each other.
#pragma once

#include <cstdint>
#include <string>

namespace dump {

std::string StateLine(const uint32_t* frame);  // ends in a line break

}  // namespace dump
