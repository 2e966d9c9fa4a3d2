// The benchmarks' shared table rows, media check and media decoding.
#include "figures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "images.h"
#include "kit_internal.h"
#include "run_measures.h"
#include "timing.h"

// Declared here for posix_spawn, so the child starts with the benchmark's own environment.
extern char** environ;

namespace bench {

namespace {

// Paths are written with backslashes, as the game writes them; DecodedMedia sums the decoded size
// of each.
constexpr const char* kPictures[] = {
    "media\\gametitle.bmp", "media\\ClearPic.bmp", "media\\OverPic.bmp", "media\\back01.jpg",
    "media\\map01.bmp",     "media\\zako01.bmp",   "media\\teki01.bmp",  "media\\tekitama.bmp",
    "media\\jiki.bmp",      "media\\tama.bmp",     "media\\bakuen.bmp",  "media\\bakuenj.bmp"};
// Both music tracks and the five sound effects, decoded by DecodedMedia into the format it is
// given.
constexpr const char* kSounds[] = {"media\\Funk Game Loop.mp3", "media\\Movement Proposition.mp3",
                                   "media\\bom35.wav",          "media\\don18_c.wav",
                                   "media\\shoot22.wav",        "media\\hit_p07.wav",
                                   "media\\gun11_r.wav"};

// The last column of a row; kPrintedOnly falls through to "-", as a row with no target shows.
const char* Words(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "yes";
    case Verdict::kMissed:
      return "NO";
    case Verdict::kSkipped:
      return "skipped";
    case Verdict::kPrintedOnly:
      break;
  }
  return "-";
}

}  // namespace

void PrintRow(const std::string& figure, const std::string& anchor, const std::string& ratio,
              const std::string& target, Verdict verdict) {
  std::printf("figure\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), anchor.c_str(), ratio.c_str(),
              target.c_str(), Words(verdict));
  // Flushed at once, so each row reaches stdout, or a pipe read by RunProgram, as soon as it is
  // printed and in order with stderr.
  std::fflush(stdout);
}

void PrintFigure(const std::string& name, const std::string& value, const std::string& target,
                 Verdict verdict) {
  // An empty target prints as "-", like a missing anchor and ratio.
  PrintRow(name + ": " + value, "-", "-", target.empty() ? "-" : target, verdict);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  // The precision comes from the argument: Fixed(0.4567, 2) gives "0.46".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string MedianAndRange(const std::vector<double>& rounds, int decimals) {
  // An empty list prints "-", since minmax needs at least one element.
  if (rounds.empty()) return "-";
  const auto [least, most] = std::ranges::minmax(rounds);
  return Fixed(Median(rounds), decimals) + " [" + Fixed(least, decimals) + "\u2013" +
         Fixed(most, decimals) + "]";
}

std::vector<double> Ratios(const std::vector<double>& figures, const std::vector<double>& anchors) {
  std::vector<double> ratios;
  // Pairs up to the shorter list: 3 figures and 2 anchors give 2 ratios; a zero anchor gives an
  // infinite or NaN ratio.
  for (std::size_t i = 0; i < figures.size() && i < anchors.size(); ++i) {
    ratios.push_back(figures[i] / anchors[i]);
  }
  return ratios;
}

bool MediaPresent() {
  // One file stands for the whole media folder.
  if (std::filesystem::is_regular_file("media/map01.dat")) return true;
  std::fprintf(stderr,
               "no media/map01.dat here: run the benchmarks from a folder holding the game's "
               "media/ (scripts/bench does)\n");
  return false;
}

bool DecodeAsTheKitHolds(const char* path, const kit::AudioFormat& format,
                         kit::DecodedSound& sound) {
  // The game's path turned into the host's; this name is both opened and handed to the decoders.
  const std::string name = kit::PlatformPath(path);
  std::ifstream file(name, std::ios::binary);
  // A file that cannot be opened gives an empty byte vector, passed on unchanged.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  // Conversion runs only after a successful decode.
  return kit::DecodeSound(name.c_str(), bytes, sound) &&
         kit::ConvertSound(name.c_str(), sound, format.rate, format.channels);
}

bool RunProgram(const std::vector<std::string>& arguments, ProgramRun& run) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout becomes the pipe's write end, and its copy of the read end is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // Taken just before the spawn, so it includes the process start.
  run.startedNs = NowNs();
  // argv[0] is used as a path, with no PATH search.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end, so read returns 0 once the child has closed stdout.
  close(pipeFds[1]);
  std::string output;
  char chunk[4096];
  // Reads until end of file, retrying on EINTR and giving up on any other error; nothing is read
  // when the spawn failed.
  for (ssize_t got; spawned == 0 && (got = read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
    if (got > 0) output.append(chunk, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  close(pipeFds[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  // A failed spawn, a signal or a nonzero exit status each count as a failed run.
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not run to its end\n", arguments[0].c_str());
    return false;
  }
  run.values.clear();
  std::istringstream lines(output);
  std::string key;
  double value;
  while (lines >> key >> value) run.values[key] = value;
  return true;
}

MediaBytes DecodedMedia(const kit::AudioFormat& format) {
  MediaBytes bytes;
  for (const char* path : kPictures) {
    kit::Picture picture;
    // A picture that fails to load adds nothing.
    if (kit::LoadPicture(path, picture)) bytes.pixels += picture.pixels.size() * sizeof(uint32_t);
  }
  for (const char* path : kSounds) {
    kit::DecodedSound sound;
    if (DecodeAsTheKitHolds(path, format, sound)) {
      bytes.samples += sound.samples.size() * sizeof(int16_t);
    }
  }
  return bytes;
}

}  // namespace bench
