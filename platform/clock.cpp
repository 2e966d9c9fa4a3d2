// The millisecond clock and the random numbers.
#include <optional>
#include <random>

#include "host.h"
#include "kit.h"
#include "kit_internal.h"

namespace kit {
namespace {

std::mt19937 generator;

}  // namespace

void SeedRandom(uint32_t seed) { generator.seed(seed); }

}  // namespace kit

uint32_t GetMilliseconds(int) { return kit::CurrentHost().Milliseconds(); }

// Rejection sampling on the generator's raw 32-bit outputs, rather than a standard
// distribution, so that one seed gives the same numbers with every standard library.
int GetRandomUpTo(int n) {
  if (const std::optional<int> scripted = kit::CurrentHost().ScriptedRandom(n)) return *scripted;
  if (n <= 0) return 0;
  constexpr uint64_t kOutputs = uint64_t{1} << 32;
  const uint64_t range = static_cast<uint64_t>(n) + 1;
  const uint64_t accepted = kOutputs - kOutputs % range;  // a whole number of ranges
  uint64_t value;
  do {
    value = kit::generator();
  } while (value >= accepted);
  return static_cast<int>(value % range);
}
