// The benchmarks' shared figures line, media check and sound decoding.
#include "figures.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit_internal.h"

namespace bench {

void PrintFigure(const std::string& name, const std::string& value, const std::string& target,
                 Verdict verdict) {
  const char* met = verdict == Verdict::kMet ? "yes" : verdict == Verdict::kMissed ? "NO" : "-";
  std::printf("figure\t%s\t%s\t%s\t%s\n", name.c_str(), value.c_str(), target.c_str(), met);
  std::fflush(stdout);
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

bool MediaPresent() {
  if (std::filesystem::is_regular_file("media/map01.dat")) return true;
  std::fprintf(stderr,
               "no media/map01.dat here: run the benchmarks from a folder holding the game's "
               "media/ (scripts/bench does)\n");
  return false;
}

bool DecodeAsTheKitHolds(const char* path, const kit::AudioFormat& format,
                         kit::DecodedSound& sound) {
  const std::string name = kit::PlatformPath(path);
  std::ifstream file(name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  return kit::DecodeSound(name.c_str(), bytes, sound) &&
         kit::ConvertSound(name.c_str(), sound, format.rate, format.channels);
}

}  // namespace bench
