// The mix bus: how the mixer turns the sum of its voices into the device's samples.
//
// A sum up to the knee's threshold passes as it is, so a sound alone (every sound in
// media/ peaks under the threshold) is heard exactly as its decoder gives it. Above the
// threshold the sum bends smoothly into the last 3 dB, which it never fills however many
// voices add up: loud moments are rounded off instead of cut flat. The bend has no
// memory, so nothing rides on after a loud moment: the music keeps its level the
// instant an explosion ends, and a play is heard from its first sample.
#pragma once

#include <cstdint>

namespace kit {

constexpr int32_t kKneeThreshold = 23170;  // 3 dB under full scale
constexpr int32_t kKneeRoom = INT16_MAX - kKneeThreshold;

// The device's sample for a sum of voices. What a sum has beyond the threshold, x,
// bends to room * x / (x + room): rising as x does where the bend begins, so the curve
// has no corner there, and always short of `room`, so a sample stays at least a step
// inside full scale.
inline int16_t SoftKnee(int32_t sum) {
  if (sum >= -kKneeThreshold && sum <= kKneeThreshold) return static_cast<int16_t>(sum);
  const int64_t over = (sum < 0 ? -int64_t{sum} : int64_t{sum}) - kKneeThreshold;
  const int32_t bent = kKneeThreshold + static_cast<int32_t>(over * kKneeRoom / (over + kKneeRoom));
  return static_cast<int16_t>(sum < 0 ? -bent : bent);
}

}  // namespace kit
