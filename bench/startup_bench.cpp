// Start-up: from starting the game's process to its first title frame, with the real
// media, beside Debian's mpg123 decoding the two music files to /dev/null in the same
// run. The game runs in the headless host, whose presents take no real time, so the
// 30 presents that measure the display cost nothing and need no subtracting.
//
// The program times copies of itself: a copy started with "--child" runs the game
// and, at its first title frame, writes the monotonic clock to its stdout and ends.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "figures.h"
#include "headless_host.h"
#include "kit.h"

extern char** environ;

namespace {

constexpr int kRounds = 9;
constexpr double kTargetMs = 300.0;
constexpr double kTargetRatio = 1.3;
constexpr const char* kMusic[] = {"media/Funk Game Loop.mp3", "media/Movement Proposition.mp3"};

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int RunChild() {
  kit::HeadlessHost::Options options;
  options.captureAudio = false;
  static kit::HeadlessHost host(options);
  host.onPresent = [](const uint32_t*) {
    std::printf("%" PRId64 "\n", NowNs());
    std::fflush(stdout);
    _exit(0);
  };
  kit::InstallHost(&host);
  WinMain(nullptr, nullptr, nullptr, 0);
  std::fprintf(stderr, "the game ended without presenting its title\n");
  return 1;
}

// Milliseconds from the spawn to the child's first title frame, or -1.
double TimeGame(const char* self) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char child[] = "--child";
  char* argv[] = {const_cast<char*>(self), child, nullptr};
  pid_t pid;
  const int64_t start = NowNs();
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  char text[64] = {};
  const ssize_t got = spawned == 0 ? read(pipeFds[0], text, sizeof text - 1) : -1;
  close(pipeFds[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(std::stoll(text) - start) / 1e6;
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
  const int64_t start = NowNs();
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const int64_t end = NowNs();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(end - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--child") return RunChild();
  if (!bench::MediaPresent()) return 1;
  // Rounds alternate so that both see the same machine.
  std::vector<double> game, mpg123;
  for (int round = 0; round < kRounds; ++round) {
    game.push_back(TimeGame("/proc/self/exe"));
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
  const double gameMs = Median(game);
  const double mpg123Ms = Median(mpg123);
  bench::PrintFigure("start-up to the title, median (ms)", bench::Fixed(gameMs, 1),
                     "<= " + bench::Fixed(kTargetMs, 0), bench::Judge(gameMs <= kTargetMs));
  bench::PrintFigure("mpg123 decoding both music files, median (ms)", bench::Fixed(mpg123Ms, 1),
                     "-", bench::Verdict::kPrintedOnly);
  bench::PrintFigure("start-up / mpg123", bench::Fixed(gameMs / mpg123Ms, 2),
                     "<= " + bench::Fixed(kTargetRatio, 1),
                     bench::Judge(gameMs / mpg123Ms <= kTargetRatio));
  return 0;
}
