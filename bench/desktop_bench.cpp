// The game on the real desktop host beside the bare SDL2 program (bare_sdl.cpp), on
// the screen that DISPLAY leads to (scripts/bench runs it under Xvfb at 1920 x 1080
// and at 3840 x 2160). Every figure is a ratio taken within one round, the game's
// runs and the bare program's alternating, and the table gives the median of the
// rounds' ratios with their spread.
//
//   bench_desktop screen BARE_PROGRAM   start-up, title, frames, CPU, presents, memory
//   bench_desktop sound                 play call to its first samples leaving the device
//
// Each run is a process of its own: this program started again with the run's name
// (desktop_runs.h), or the bare program.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desktop_runs.h"
#include "figures.h"
#include "run_measures.h"
#include "timing.h"

namespace {

constexpr int kRounds = 7;
constexpr double kTitleSeconds = 3.0;
constexpr double kStageSeconds = 2.0;  // the stage music decoded and playing
constexpr double kPlaySeconds = 10.0;
constexpr int kPlays = 200;

constexpr double kTargetStartUp = 1.0;
constexpr double kTargetHostWork = 1.15;
constexpr double kTargetPassAndWork = 1.35;
constexpr double kTargetPlayCpu = 1.15;
constexpr double kTargetIntervalP99 = 1.0;
constexpr double kTargetLongIntervalsPercent = 0.5;
constexpr double kTargetTitleCpu = 1.2;
constexpr double kMemoryAllowanceMb = 12.0;
constexpr double kTargetMemory = 1.0;
constexpr double kLatencySlackMs = 1.0;
constexpr double kTargetLatency = 1.0;

constexpr double kBytesPerMb = 1024.0 * 1024.0;

const char* const kSelf = "/proc/self/exe";

// One round's runs: the bare program, the game played from its start, the heavy frame.
struct Round {
  bench::ProgramRun bare;
  bench::ProgramRun played;
  bench::ProgramRun heavy;
};

double MsSinceStart(const bench::ProgramRun& run) {
  return (run.values.at("first_present_ns") - static_cast<double>(run.startedNs)) / 1e6;
}

// A figure of every round, taken by `of`.
std::vector<double> Each(const std::vector<Round>& rounds,
                         const std::function<double(const Round&)>& of) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(of(round));
  return values;
}

// A row whose ratio is the game's figure over its anchor, round by round.
void PrintRatio(const std::string& figure, const std::vector<double>& game,
                const std::string& anchor, const std::vector<double>& bare, int decimals,
                double target) {
  const std::vector<double> ratios = bench::Ratios(game, bare);
  bench::PrintRow(figure + ": " + bench::MedianAndRange(game, decimals),
                  anchor + ": " + bench::MedianAndRange(bare, decimals),
                  bench::MedianAndRange(ratios, 2), "<= " + bench::Fixed(target, 2),
                  bench::Judge(bench::Median(ratios) <= target));
}

bool DisplayReached() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_desktop: no display to open a window on (%s): skipped\n",
                 SDL_GetError());
    return false;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

bool RunRound(const std::string& bareProgram, int number, Round& round) {
  const auto bare = [&] {
    return bench::RunProgram(
        {bareProgram, bench::Fixed(kTitleSeconds, 1), bench::Fixed(kPlaySeconds, 1)}, round.bare);
  };
  const auto game = [&] {
    return bench::RunProgram(
               {kSelf, "played", bench::Fixed(kTitleSeconds, 1), bench::Fixed(kStageSeconds, 1)},
               round.played) &&
           bench::RunProgram({kSelf, "heavy", bench::Fixed(kPlaySeconds, 1)}, round.heavy);
  };
  // Every other round the game goes first, so that neither side always follows the other.
  return number % 2 ? game() && bare() : bare() && game();
}

void PrintSkipped(const std::string& screen) {
  bench::PrintRow("Desktop host on " + screen, "the bare SDL2 program", "-", "-",
                  bench::Verdict::kSkipped);
}

int MeasureScreen(const std::string& bareProgram) {
  if (!DisplayReached()) {
    PrintSkipped("this display: no display reached");
    return 0;
  }
  std::vector<Round> rounds(kRounds);
  for (int i = 0; i < kRounds; ++i) {
    if (!RunRound(bareProgram, i, rounds[i])) return 1;
  }
  const Round& first = rounds.front();
  const std::string screen = bench::Fixed(first.bare.values.at("output_width"), 0) + " x " +
                             bench::Fixed(first.bare.values.at("output_height"), 0);
  const auto value = [](const char* key, auto side) {
    return [key, side](const Round& round) { return (round.*side).values.at(key); };
  };
  const auto bare = [&](const char* key) { return Each(rounds, value(key, &Round::bare)); };
  const auto played = [&](const char* key) { return Each(rounds, value(key, &Round::played)); };
  const auto heavy = [&](const char* key) { return Each(rounds, value(key, &Round::heavy)); };

  // The presents the game timed for its speed table, before its first title frame,
  // need a refresh period each at least.
  const std::vector<double> timed = played("timed_presents");
  PrintRatio(screen + ", start-up to the first title frame (ms)",
             Each(rounds, [](const Round& r) { return MsSinceStart(r.played); }),
             "bare program's first present + " + bench::Fixed(bench::Median(timed), 0) +
                 " refresh periods",
             Each(rounds,
                  [](const Round& r) {
                    return MsSinceStart(r.bare) +
                           r.played.values.at("timed_presents") * r.bare.values.at("refresh_ms");
                  }),
             0, kTargetStartUp);
  bench::PrintRow(screen + ", the " + bench::Fixed(bench::Median(timed), 0) +
                      " presents timed for the speed table, on the kit's clock: " +
                      bench::MedianAndRange(played("timed_presents_ms"), 0) + " ms",
                  "-", "-", "-", bench::Verdict::kPrintedOnly);
  PrintRatio(screen + ", host work a frame: upload, scale, present (ms)", heavy("work_ms"),
             "bare program's", bare("work_ms"), 3, kTargetHostWork);
  PrintRatio(screen + ", heavy play pass + host work (ms)", heavy("pass_and_work_ms"),
             "bare program's host work", bare("work_ms"), 3, kTargetPassAndWork);
  PrintRatio(screen + ", CPU playing the heavy frame, 10 s (% of a core)",
             heavy("play_cpu_percent"), "bare program paced by sleeping", bare("play_cpu_percent"),
             1, kTargetPlayCpu);
  PrintRatio(screen + ", present interval playing, p99 (ms)", heavy("interval_p99_ms"),
             "bare program's", bare("interval_p99_ms"), 2, kTargetIntervalP99);
  const std::vector<double> longOnes = heavy("long_intervals_percent");
  bench::PrintRow(screen + ", present intervals over 20.8 ms playing (%): " +
                      bench::MedianAndRange(longOnes, 2),
                  "bare program's: " + bench::MedianAndRange(bare("long_intervals_percent"), 2),
                  "-", "<= " + bench::Fixed(kTargetLongIntervalsPercent, 1) + " %",
                  bench::Judge(bench::Median(longOnes) <= kTargetLongIntervalsPercent));
  PrintRatio(screen + ", CPU at the title (% of a core)", played("title_cpu_percent"),
             "bare program presenting nothing new", bare("idle_cpu_percent"), 2, kTargetTitleCpu);

  const kit::AudioFormat format{static_cast<int>(first.played.values.at("audio_rate")),
                                static_cast<int>(first.played.values.at("audio_channels"))};
  const bench::MediaBytes media = bench::DecodedMedia(format);
  const double mediaMb = static_cast<double>(media.pixels + media.samples) / kBytesPerMb;
  std::vector<double> allowed = bare("peak_resident_mb");
  for (double& mb : allowed) mb += mediaMb + kMemoryAllowanceMb;
  PrintRatio(screen + ", peak resident memory, title and stage (MB)", played("peak_resident_mb"),
             "bare program's + decoded media (" + bench::Fixed(mediaMb, 1) + ") + " +
                 bench::Fixed(kMemoryAllowanceMb, 0),
             allowed, 1, kTargetMemory);
  return 0;
}

int MeasureSound() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string figure = std::string("Desktop host, SDL's ") + (driver ? driver : "default") +
                             " audio driver, play call to its first samples leaving the callback";
  const auto skip = [&](const char* why) {
    bench::PrintRow(figure + ": " + why, "one callback period + 1 ms", "-", "-",
                    bench::Verdict::kSkipped);
    return 0;
  };
  if (!DisplayReached()) return skip("no display");
  bench::ProgramRun run;
  if (!bench::RunProgram({kSelf, "plays", std::to_string(kPlays)}, run)) return 1;
  if (run.values.contains("no_audio_device")) return skip("no audio device");
  const double worst = run.values.at("play_latency_worst_ms");
  const double allowed = run.values.at("callback_period_ms") + kLatencySlackMs;
  bench::PrintRow(
      figure + ", worst of " + std::to_string(kPlays) + " (ms): " + bench::Fixed(worst, 2),
      "one callback period (" + bench::Fixed(run.values.at("buffer_frames"), 0) +
          " frames) + 1 ms: " + bench::Fixed(allowed, 2),
      bench::Fixed(worst / allowed, 2), "<= " + bench::Fixed(kTargetLatency, 2),
      bench::Judge(worst <= allowed * kTargetLatency));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "played" && argc == 4) {
    return bench::RunPlayedGame(std::atof(argv[2]), std::atof(argv[3]));
  }
  if (what == "heavy" && argc == 3) return bench::RunHeavyFrame(std::atof(argv[2]));
  if (what == "plays" && argc == 3) return bench::RunPlays(std::atoi(argv[2]));
  if (what == "screen" && argc == 3) return MeasureScreen(argv[2]);
  if (what == "sound" && argc == 2) return MeasureSound();
  std::fprintf(stderr, "usage: bench_desktop screen BARE_PROGRAM | bench_desktop sound\n");
  return 2;
}
