// The enemy pattern file, read once at start-up: a count of enemy types, then for each
// type a step count and that many "frames,speedX,speedY" lines. A file that names a
// speed the speed table does not hold is refused, with the line and the reason.
#include "patterns.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "main.h"

PatternStep patterns[kEnemyTypes][kMaxPatternSteps];
int patternStepCounts[kEnemyTypes];
ImageHandle enemyImages[kEnemyTypes * 2];

// The enemy picture: two 64 x 64 pictures for each type, types 0..3 in the top row
// and 4..7 in the second.
constexpr int kEnemyPieces = kEnemyTypes * 2;
constexpr int kEnemyPiecesAcross = 8;
constexpr int kEnemyPieceRows = 2;
constexpr int kEnemyPieceSize = 64;

// One line of the file is read into this many bytes, its terminating zero included;
// a longer line comes in pieces, each read as a line of its own.
constexpr int kLineBufferBytes = 100;

constexpr int kMaxFixedSpeed = 19;
constexpr int kMaxAimedSpeed = 1999;

constexpr const char* kReadError = "zako.pat読み込みエラー";

namespace {

struct PatternFile {
  const char* path;
  TextFileHandle handle;
  int lineNumber;  // the line last read, or the one due when the file has ended
  int nextLineNumber;
  char line[kLineBufferBytes];
};

}  // namespace

static void ReportPatternError(const PatternFile& file, const std::string& reason) {
  const std::string message = std::string(kReadError) + ": " + file.path + " line " +
                              std::to_string(file.lineNumber) + ": " + reason;
  ReportError(message.c_str());
}

// Reads the next line into file.line; false at the end of the file. The line number
// moves on only once a line has come whole, so every piece of an over-long line is
// reported under the line of the file it belongs to.
static bool ReadPatternLine(PatternFile& file) {
  file.lineNumber = file.nextLineNumber;
  const int length = ReadTextLine(file.line, kLineBufferBytes, file.handle);
  if (length < 0) return false;
  if (length < kLineBufferBytes - 1) ++file.nextLineNumber;
  return true;
}

// A count as the file states it (white space, a sign, digits, the rest ignored; no
// digits reads as 0), held to the range of the game's integers.
static long ReadCount(const char* line) {
  return std::clamp<long>(std::strtol(line, nullptr, 10), INT_MIN, INT_MAX);
}

// One number of a step line: white space, a sign and digits. False when there is none,
// or when it lies beyond the game's integers.
static bool ScanNumber(const char*& text, int& value) {
  char* end;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  text = end;
  return true;
}

// "frames,speedX,speedY": each comma straight after its number, white space allowed
// before a number, anything after the third ignored.
static bool ScanStep(const char* text, PatternStep& step) {
  return ScanNumber(text, step.frames) && *text++ == ',' && ScanNumber(text, step.speedX) &&
         *text++ == ',' && ScanNumber(text, step.speedY);
}

static bool IsFixedSpeed(int code) { return code >= -kMaxFixedSpeed && code <= kMaxFixedSpeed; }

// Why a step's speed codes name no speed of the table, or an empty string when they do.
static std::string CheckStepSpeeds(const PatternStep& step) {
  if (step.speedX >= kMinAimedSpeed) {
    if (step.speedX <= kMaxAimedSpeed) return "";
    return "has speed " + std::to_string(step.speedX) + " (aimed steps take 20..1999)";
  }
  if (IsFixedSpeed(step.speedX) && IsFixedSpeed(step.speedY)) return "";
  return "has speed " + std::to_string(step.speedX) + "," + std::to_string(step.speedY) +
         " (fixed steps take -19..19)";
}

static std::string NameStep(int type, int step) {
  return "step " + std::to_string(step) + " of type " + std::to_string(type);
}

// Reads the steps of one type; false when the file ends or a step is refused.
static bool ReadTypeSteps(PatternFile& file, int type, int stepCount) {
  for (int j = 0; j < stepCount; ++j) {
    if (!ReadPatternLine(file)) {
      ReportPatternError(file, "the file ends before " + NameStep(type, j));
      return false;
    }
    PatternStep step{};
    if (!ScanStep(file.line, step)) {
      ReportPatternError(file, NameStep(type, j) + " is not frames,speedX,speedY");
      return false;
    }
    const std::string speedError = CheckStepSpeeds(step);
    if (!speedError.empty()) {
      ReportPatternError(file, NameStep(type, j) + " " + speedError);
      return false;
    }
    patterns[type][j] = step;
  }
  return true;
}

// Reads the type count and every type it announces; the count, or 0 on a refusal.
static int ReadPatternTypes(PatternFile& file) {
  if (!ReadPatternLine(file)) {
    ReportPatternError(file, "the file ends before the number of enemy types");
    return 0;
  }
  const long typeCount = ReadCount(file.line);
  if (typeCount == 0) {
    ReportPatternError(file, "no enemy types");
    return 0;
  }
  if (typeCount > kEnemyTypes) {
    ReportPatternError(file, std::to_string(typeCount) + " enemy types (at most 8)");
    return 0;
  }
  for (int t = 0; t < typeCount; ++t) {
    if (!ReadPatternLine(file)) {
      ReportPatternError(file, "the file ends before the step count of type " + std::to_string(t));
      return 0;
    }
    const long stepCount = ReadCount(file.line);
    if (stepCount > kMaxPatternSteps) {
      ReportPatternError(file, "type " + std::to_string(t) + " has " + std::to_string(stepCount) +
                                   " steps (at most 30)");
      return 0;
    }
    patternStepCounts[t] = static_cast<int>(stepCount);
    if (!ReadTypeSteps(file, t, patternStepCounts[t])) return 0;
  }
  return static_cast<int>(typeCount);
}

int LoadEnemyPatterns(const char* patternPath, const char* enemyPicturePath) {
  LoadImagePieces(enemyPicturePath, kEnemyPieces, kEnemyPiecesAcross, kEnemyPieceRows,
                  kEnemyPieceSize, kEnemyPieceSize, enemyImages);

  PatternFile file{patternPath, OpenReadFile(patternPath), 1, 1, {}};
  if (file.handle == 0) {
    PrintToScreen(kReadError);
    ReportError(
        (std::string(kReadError) + ": cannot open the enemy patterns; " + kStartFromTheMediaFolder)
            .c_str());
    return 0;
  }
  const int typeCount = ReadPatternTypes(file);
  CloseReadFile(file.handle);
  return typeCount;
}
