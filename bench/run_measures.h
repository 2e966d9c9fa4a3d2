// What the desktop host's benchmark and the bare SDL2 program measure of themselves,
// taken the same way on both sides: the monotonic clock, the CPU time and peak resident
// memory of the whole process, each frame's work and the intervals between presents,
// and the "key value" lines on stdout that carry the figures to the benchmark that
// started the process. Standard C++ and POSIX only: the bare program links no kit.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// Each measured stretch starts this long after what comes before it (the first
// present, the start of play), once the threads and caches that start lazily are up.
constexpr double kSettleSeconds = 0.5;
// A present interval this long has let a refresh of a 60 Hz display go by.
constexpr double kLongIntervalMs = 20.8;

int64_t NowNs();
void SleepUntilNs(int64_t deadline);  // on the monotonic clock, by sleeping
double PeakResidentMb();

// The CPU time of the whole process, every thread, over a stretch of wall time.
class CpuMeter {
 public:
  void Start();
  double PercentOfACore() const;  // from Start until now

 private:
  int64_t wallNs_ = 0;
  double cpuSeconds_ = 0;
};

// The frames of a timed stretch: each frame's work (upload, scale and present, the
// pacing wait left out) and the moment its present returned, the pacing wait done.
struct FrameLog {
  std::vector<double> workMs;
  std::vector<int64_t> returnedNs;
};

// "key value" on stdout.
void Report(const char* key, double value);
// work_ms (the median), interval_p99_ms, long_intervals_percent and frames.
void Report(const FrameLog& frames);

}  // namespace bench
