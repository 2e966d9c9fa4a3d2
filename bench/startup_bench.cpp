// Start-up: from starting the game's process to its first title frame, with the real
// media, beside Debian's mpg123 decoding the two music files to /dev/null in the same
// run. The game runs in the headless host, whose presents take no real time, so the
// 30 presents that measure the display cost nothing and need no subtracting.
//
// The program times copies of itself: a copy started with "--child" runs the game
// and, at its first title frame, reports the monotonic clock on its stdout and ends.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "headless_host.h"
#include "kit.h"
#include "run_measures.h"
#include "timing.h"

extern char** environ;

namespace {

constexpr int kRounds = 9;
constexpr double kTargetMs = 300.0;
constexpr double kTargetRatio = 1.3;
constexpr const char* kMusic[] = {"media/Funk Game Loop.mp3", "media/Movement Proposition.mp3"};

int RunChild() {
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  static kit::HeadlessHost host(options);
  host.onPresent = [](const uint32_t*) {
    bench::Report("first_present_ns", static_cast<double>(bench::NowNs()));
    _exit(0);
  };
  kit::InstallHost(&host);
  WinMain(nullptr, nullptr, nullptr, 0);
  std::fprintf(stderr, "the game ended without presenting its title\n");
  return 1;
}

// Milliseconds from the spawn to the child's first title frame, or -1.
double TimeGame() {
  bench::ProgramRun run;
  if (!bench::RunProgram({"/proc/self/exe", "--child"}, run) ||
      !run.values.contains("first_present_ns")) {
    return -1;
  }
  return (run.values["first_present_ns"] - static_cast<double>(run.startedNs)) / 1e6;
}

// Milliseconds mpg123 takes to decode both music files, or -1.
double TimeMpg123() {
  char program[] = "mpg123";
  char quiet[] = "-q";
  char wav[] = "-w";
  char devNull[] = "/dev/null";
  char* argv[] = {
      program, quiet, wav, devNull, const_cast<char*>(kMusic[0]), const_cast<char*>(kMusic[1]),
      nullptr};
  pid_t pid;
  const int64_t start = bench::NowNs();
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const int64_t end = bench::NowNs();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(end - start) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--child") return RunChild();
  if (!bench::MediaPresent()) return 1;
  // Rounds alternate so that both see the same machine.
  std::vector<double> game, mpg123;
  for (int round = 0; round < kRounds; ++round) {
    game.push_back(TimeGame());
    mpg123.push_back(TimeMpg123());
  }
  if (std::ranges::count(game, -1.0) > 0) {
    std::fprintf(stderr, "the game did not reach its title\n");
    return 1;
  }
  if (std::ranges::count(mpg123, -1.0) > 0) {
    std::fprintf(stderr, "mpg123 did not decode the music (is it installed?)\n");
    return 1;
  }
  const double gameMs = bench::Median(game);
  const std::vector<double> ratios = bench::Ratios(game, mpg123);
  const std::string figure =
      "Headless start-up to the first title frame: " + bench::MedianAndRange(game, 0) + " ms";
  bench::PrintRow(figure, "-", "-", "<= " + bench::Fixed(kTargetMs, 0) + " ms",
                  bench::Judge(gameMs <= kTargetMs));
  bench::PrintRow(figure,
                  "mpg123 decoding the two music files to /dev/null: " +
                      bench::MedianAndRange(mpg123, 0) + " ms",
                  bench::MedianAndRange(ratios, 2), "<= " + bench::Fixed(kTargetRatio, 1),
                  bench::Judge(bench::Median(ratios) <= kTargetRatio));
  return 0;
}
