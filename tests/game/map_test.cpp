// The map file reader and the solid-cell test, on small files written by each test.
#include "../../game/map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/fake_kit.h"

using namespace std::string_literals;

namespace {

// A map file written from rows joined by CR LF, each test with a fresh map.
class MapFile : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    std::memset(mapRows, 0, sizeof mapRows);
    mapWidth = 0;
    std::memset(tileImages, 0, sizeof tileImages);
    path_ = (std::filesystem::temp_directory_path() /
             ("tilewing_map_" + std::to_string(::getpid()) + ".dat"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

  // Loads the file, keeping what the reader reported.
  int Load() {
    testing::internal::CaptureStderr();
    const int result = LoadMap(path_.c_str(), "media\\map01.bmp");
    errors_ = testing::internal::GetCapturedStderr();
    return result;
  }

  std::string path_;
  std::string errors_;
};

std::string Lines(const std::vector<std::string>& lines, bool lastEnded = true) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    if (lastEnded || i + 1 < lines.size()) bytes += "\r\n";
  }
  return bytes;
}

std::vector<std::string> Rows(int count, const std::string& row) {
  return std::vector<std::string>(count, row);
}

std::string Cells(int row, int count) { return std::string(mapRows[row], count); }

TEST_F(MapFile, ReadsEveryCellAsWritten) {
  std::vector<std::string> lines = {"300"};
  for (int row = 0; row < kMapRows; ++row) {
    std::string cells;
    for (int column = 0; column < 300; ++column)
      cells += static_cast<char>('A' + (row + column) % 26);
    lines.push_back(cells);
  }
  Write(Lines(lines, false));  // the last row needs no CR LF
  EXPECT_EQ(Load(), 300);
  EXPECT_EQ(mapWidth, 300);
  for (int row = 0; row < kMapRows; ++row) EXPECT_EQ(Cells(row, 300), lines[row + 1]);
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(fake::kit.calls.front(), "LoadImagePieces(media\\map01.bmp,32,8,4,32,32)");
}

TEST_F(MapFile, AWidthOfMoreThan1020IsCut) {
  std::vector<std::string> lines = {"5000"};
  for (const std::string& row : Rows(kMapRows, std::string(1019, '.') + "Z")) lines.push_back(row);
  Write(Lines(lines));
  EXPECT_EQ(Load(), 1020);
  for (int row = 0; row < kMapRows; ++row) EXPECT_EQ(mapRows[row][1019], 'Z');
}

// How lines that do not keep to the widths land in the rows: map authors rely on this.
TEST_F(MapFile, LinesOfTheWrongLengthShiftTheRows) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    std::vector<std::string> rows;  // the first cells of rows 0, 1, ...
  };
  std::vector<std::string> widthOf8 = {"00000005"}, widthOf9 = {"000000005"},
                           longRow = {"3", "ABCDEF"};
  for (int row = 0; row < kMapRows; ++row) {
    const std::string cells(5, static_cast<char>('A' + row));
    widthOf8.push_back(cells);
    widthOf9.push_back(cells);
    if (row > 0) longRow.push_back(std::string(3, static_cast<char>('G' + row)));
  }
  const Case cases[] = {
      // The LF of the width line begins row 0; every row moves one column right.
      {"width line of 8", Lines(widthOf8), 5, {"\nAAAA"s, "\nBBBB"s, "\nCCCC"s}},
      // The width line's CR LF comes as an empty row 0, and the file's last row is not read.
      {"width line of 9", Lines(widthOf9), 5, {"\0"s, "AAAAA", "BBBBB"}},
      // The rest of a long row, with its CR LF, is read as the next row.
      {"long row", Lines(longRow), 3, {"ABC", "F\0"s, "HHH", "III"}},
      // A short row keeps its missing cells empty.
      {"short row",
       Lines({"5", "AB", "CDEFG"}) + Lines(Rows(13, "HIJKL")),
       5,
       {"AB\0\0\0"s, "CDEFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(mapRows, 0, sizeof mapRows);
    Write(c.bytes);
    EXPECT_EQ(Load(), c.result);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(Cells(row, c.rows[row].size()), c.rows[row]) << "row " << row;
    }
  }
}

TEST_F(MapFile, RefusesAFileItCannotUseAndSaysWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    int width;     // mapWidth afterwards
    int rowsRead;  // rows 0 .. rowsRead - 1 hold "ABC"
    const char* error;
  };
  const Case cases[] = {
      {"empty file", "", 0, 0, "line 1: the file is empty"},
      {"width 0", Lines({"0"}) + Lines(Rows(15, "ABC")), 0, 0, "line 1: the map width \"0\""},
      {"no digits", Lines({"wide"}) + Lines(Rows(15, "ABC")), 0, 0, "line 1: the map width"},
      {"negative width", Lines({"  -3"}) + Lines(Rows(15, "ABC")), 0, 0,
       "line 1: the map width \"  -3\""},
      {"row 7 missing", Lines({"3"}) + Lines(Rows(7, "ABC")), 3, 7,
       "line 9: the file ends before row 7"},
      {"fifteen lines", Lines({"3"}) + Lines(Rows(14, "ABC")), 3, 14,
       "line 16: the file ends before row 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(mapRows, 0, sizeof mapRows);
    Write(c.bytes);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(mapWidth, c.width);
    for (int row = 0; row < kMapRows; ++row) {
      EXPECT_EQ(Cells(row, 3), row < c.rowsRead ? "ABC"s : "\0\0\0"s) << "row " << row;
    }
    EXPECT_NE(errors_.find("map.dat読み込みエラー: " + path_ + " " + c.error), std::string::npos)
        << errors_;
    EXPECT_EQ(fake::Count("PrintToScreen"), 0);
  }
}

// The kit names the file as it looked for it and why it is not there; the game says
// what the file is for and where the game must be started from.
TEST_F(MapFile, AMissingFileIsReportedOnTheConsoleAfterTheTilesAreCut) {
  const int result = Load();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fake::Trace({"LoadImagePieces", "PrintToScreen"}),
            "LoadImagePieces(media\\map01.bmp,32,8,4,32,32) PrintToScreen(map.dat読み込みエラー)");
  EXPECT_EQ(errors_, "tilewing: OpenReadFile: " + path_ +
                         ": cannot open it: No such file or directory\n"
                         "tilewing: map.dat読み込みエラー: cannot open the stage map; start the "
                         "game from the folder that holds media/, or through scripts/play\n");
  EXPECT_NE(tileImages[31], 0);
}

TEST_F(MapFile, OnlyCapitalLettersInsideTheMapAreSolid) {
  Write(Lines({"8", "AZa0 .9Q"}) + Lines(Rows(14, "........")));
  ASSERT_EQ(Load(), 8);
  mapRows[0][8] = 'X';  // past the last column
  const struct {
    int row, column;
    bool solid;
  } cells[] = {{0, 0, true},  {0, 1, true},   {0, 2, false},  {0, 3, false},
               {0, 4, false}, {0, 5, false},  {0, 6, false},  {0, 7, true},
               {0, 8, false}, {0, -1, false}, {-1, 0, false}, {15, 0, false}};
  for (const auto& cell : cells) {
    EXPECT_EQ(IsSolidCell(cell.row, cell.column), cell.solid)
        << "row " << cell.row << " column " << cell.column;
  }
}

}  // namespace
