// What every benchmark program shares: one line per row of scripts/bench's table, the
// check that the game's media are where the game looks, and the media decoded as the
// kit holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host.h"
#include "sound_decoders.h"

namespace bench {

enum class Verdict { kMet, kMissed, kPrintedOnly, kSkipped };

inline Verdict Judge(bool met) { return met ? Verdict::kMet : Verdict::kMissed; }

// A row of the table, "figure<TAB>figure<TAB>anchor<TAB>ratio<TAB>target<TAB>met" on
// stdout: what was measured, what it is measured against, the one over the other, the
// target and whether it is met. "-" where a row has no anchor or no target.
void PrintRow(const std::string& figure, const std::string& anchor, const std::string& ratio,
              const std::string& target, Verdict verdict);
// A figure that stands alone, its value given beside its name.
void PrintFigure(const std::string& name, const std::string& value, const std::string& target,
                 Verdict verdict);

// A number with a fixed count of decimals, for the table.
std::string Fixed(double value, int decimals);
// The median of rounds with their spread: "median [least–most]".
std::string MedianAndRange(const std::vector<double>& rounds, int decimals);
// Each round's figure over its anchor.
std::vector<double> Ratios(const std::vector<double>& figures, const std::vector<double>& anchors);

// True when ./media holds the game's files; otherwise says so on stderr.
bool MediaPresent();

// The sound at `path` (as the game writes it) decoded and converted to `format`, as the
// kit holds it; false when it cannot be.
bool DecodeAsTheKitHolds(const char* path, const kit::AudioFormat& format,
                         kit::DecodedSound& sound);

// A program run to its end, its stdout read as the "key value" lines of
// run_measures.h: when it was started, and what it reported. False, with a word on
// stderr, unless it ended with status 0.
struct ProgramRun {
  int64_t startedNs = 0;
  std::map<std::string, double> values;
};
bool RunProgram(const std::vector<std::string>& arguments, ProgramRun& run);

// The bytes that every picture and sound of the game takes decoded, as the kit holds
// them: 32-bit pixels, and samples in `format`. 0 for a file that cannot be decoded.
struct MediaBytes {
  std::size_t pixels = 0;
  std::size_t samples = 0;
};
MediaBytes DecodedMedia(const kit::AudioFormat& format);

}  // namespace bench
