// The measures both sides of the desktop benchmark take of themselves.
#include "run_measures.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "timing.h"

namespace bench {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr double kP99 = 0.99;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
  const timespec until{static_cast<time_t>(deadline / kNsPerSecond),
                       static_cast<long>(deadline % kNsPerSecond)};
  // clock_nanosleep returns the error number itself; on EINTR the loop sleeps again toward the
  // same absolute deadline, so a signal cannot cut the wait short.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss counts KiB
}

void CpuMeter::Start() {
  wallNs_ = NowNs();
  cpuSeconds_ = CpuSeconds();
}

// CPU seconds spent since Start over wall seconds since Start; the CPU time sums every thread, so
// two busy threads read near 200.
double CpuMeter::PercentOfACore() const {
  const double wallSeconds = static_cast<double>(NowNs() - wallNs_) / kNsPerSecond;
  return 100.0 * (CpuSeconds() - cpuSeconds_) / wallSeconds;
}

void Report(const char* key, double value) {
  std::printf("%s %.6f\n", key, value);
  std::fflush(stdout);
}

void Report(const FrameLog& frames) {
  std::vector<double> intervals;
  for (std::size_t i = 1; i < frames.returnedNs.size(); ++i) {
    intervals.push_back(static_cast<double>(frames.returnedNs[i] - frames.returnedNs[i - 1]) / 1e6);
  }
  std::ranges::sort(intervals);
  const auto longOnes =
      std::ranges::count_if(intervals, [](double ms) { return ms > kLongIntervalMs; });
  // With no frames logged, nothing at all is reported, not even the frame count.
  if (frames.workMs.empty()) return;
  Report("work_ms", Median(frames.workMs));
  if (!intervals.empty()) {
    // The nearest rank: the smallest interval that 99 % of them do not exceed.
    const auto rank =
        static_cast<std::size_t>(std::ceil(kP99 * static_cast<double>(intervals.size())));
    // Worked example: 150 intervals give rank ceil(148.5) = 149, the 149th smallest at index 148;
    // a single interval gives rank 1, itself.
    Report("interval_p99_ms", intervals[rank - 1]);
    Report("long_intervals_percent",
           100.0 * static_cast<double>(longOnes) / static_cast<double>(intervals.size()));
  }
  // The frame count comes from workMs, not from the intervals, which number one fewer than the
  // returns.
  Report("frames", static_cast<double>(frames.workMs.size()));
}

}  // namespace bench
