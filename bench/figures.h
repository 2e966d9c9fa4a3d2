// What every benchmark program shares: one line per figure for scripts/bench to gather
// into its table, the check that the game's media are where the game looks, and a
// sound decoded as the kit holds it.
#pragma once

#include <string>

#include "host.h"
#include "sound_decoders.h"

namespace bench {

enum class Verdict { kMet, kMissed, kPrintedOnly };

inline Verdict Judge(bool met) { return met ? Verdict::kMet : Verdict::kMissed; }

// "figure<TAB>name<TAB>value<TAB>target<TAB>met" on stdout.
void PrintFigure(const std::string& name, const std::string& value, const std::string& target,
                 Verdict verdict);

// A number with a fixed count of decimals, for the table.
std::string Fixed(double value, int decimals);

// True when ./media holds the game's files; otherwise says so on stderr.
bool MediaPresent();

// The sound at `path` (as the game writes it) decoded and converted to `format`, as the
// kit holds it; false when it cannot be.
bool DecodeAsTheKitHolds(const char* path, const kit::AudioFormat& format,
                         kit::DecodedSound& sound);

}  // namespace bench
