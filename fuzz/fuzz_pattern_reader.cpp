// The pattern reader on any file: it gives a type count or 0, stores no more than the
// tables hold, and every step it keeps names a speed of the speed table.
#include <cstddef>
#include <cstdint>

#include "fuzz/stage_file.h"
#include "game/patterns.h"
#include "game/speed.h"

namespace {

bool NamesASpeed(int code) { return code > -kSpeedCount && code < kSpeedCount; }

bool StepIsFlyable(const PatternStep& step) {
  if (step.speedX >= kMinAimedSpeed) return step.speedX / kAimedSpeedDivisor < kSpeedCount;
  return NamesASpeed(step.speedX) && NamesASpeed(step.speedY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzz::WriteStageFile(data, size);
  const int types = LoadEnemyPatterns(path, "media\\zako01.bmp");
  fuzz::Check(types <= kEnemyTypes);
  for (int type = 0; type < types; ++type) {
    fuzz::Check(patternStepCounts[type] <= kMaxPatternSteps);
    for (int step = 0; step < patternStepCounts[type]; ++step) {
      fuzz::Check(StepIsFlyable(patterns[type][step]));
    }
  }
  return 0;
}
