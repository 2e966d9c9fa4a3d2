// The speed table, measured once at start-up from the time the display takes to
// present a frame, and the Half Mode of a slow display.
#include "speed.h"

#include <cstdint>

#include "../platform/kit.h"

float speedTable[kSpeedCount];

constexpr int kTimedPresents = 30;
// The multiplier and the factor are kept at these precisions so that every display
// gets the same table to the last bit.
constexpr long double kOneOverTimedPresents = 1.0L / kTimedPresents;
constexpr double kMillisecondsAt60Hz = 16.67;
constexpr int kHalfModeEntry = 10;          // the nominal speed the test looks at
constexpr float kHalfModeSpeed = 10.0f;     // and that speed as a float
constexpr float kHalfModeThreshold = 1.5f;  // T / 16.67 from which the game halves

// Presents that do not wait for the display leave no time to measure; the game then
// runs as on a 60-frame display.
constexpr float kFallbackFrameMilliseconds = 16.67f;

// The milliseconds from the reading before the first timed present to the reading
// after the last. Each difference is taken modulo 2^32, so a wrap of the clock in
// between costs nothing.
static float TimePresents() {
  float sum = 0.0f;
  uint32_t before = GetMilliseconds(0);
  for (int i = 0; i < kTimedPresents; ++i) {
    PresentFrame();
    const uint32_t now = GetMilliseconds(0);
    sum += static_cast<float>(now - before);
    before = now;
  }
  return sum;
}

void MeasureSpeedTable() {
  const float sum = TimePresents();
  float frameMilliseconds = static_cast<float>(sum * kOneOverTimedPresents);
  if (sum == 0.0f) {
    ReportError(
        "the display presented 30 frames within one millisecond; timing the game "
        "as a 60-frame display (16.67 ms a frame)");
    frameMilliseconds = kFallbackFrameMilliseconds;
  }
  for (int i = 1; i < kSpeedCount; ++i) {
    speedTable[i] =
        static_cast<float>(i / static_cast<long double>(frameMilliseconds) * kMillisecondsAt60Hz);
  }
}

bool IsHalfMode() {
  return static_cast<long double>(kHalfModeSpeed) / speedTable[kHalfModeEntry] >=
         kHalfModeThreshold;
}
