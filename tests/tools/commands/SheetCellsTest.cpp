// orvo-host sheet drives one instance per cell on one context from a single
// decoding of the input: every cell is exactly the last frame of a render
// with the cell's values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostProcess.h"
#include "media/Image.h"
#include "media/MediaReader.h"

namespace {

using orvo::test::RunHost;

orvohost::Image ReadPng(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image image;
  EXPECT_TRUE(source->Next(&image)) << path;
  return image;
}

// The sheet's layout: the padding around cells and the title band's height.
constexpr int kPad = 6, kTitle = 26;

// Channel values of the cell at (left, top) of the sheet that differ from the render.
int DifferingValues(const orvohost::Image& sheet, int left, int top,
                    const orvohost::Image& expected) {
  int differing = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      for (int c = 0; c < 4; ++c)
        differing += sheet.At(left + x, top + y)[c] != expected.At(x, y)[c];
  return differing;
}

TEST(SheetCells, EachCellIsTheLastFrameOfItsOwnRender) {
  const std::string folder = orvo::test::ScratchFolder("sheet-cells");
  // The sheet's own paper colour, so that both composite alike.
  const std::string common = "--demo --size 64x36 --background '#18181c' --quiet ";
  const auto sheetRun = RunHost("sheet " + common +
                                "--sweep Direction=0,90,180 --sweep Length=0.4,0.9 --at 0.3 "
                                "--param Mix=0.9 -o " +
                                folder + "/sheet.png");
  ASSERT_EQ(sheetRun.exitCode, 0) << sheetRun.output;
  const orvohost::Image sheet = ReadPng(folder + "/sheet.png");
  constexpr int kCellWidth = 64, kCellHeight = 36;
  const int rowHeight = (sheet.height - kTitle) / 2;  // a cell and its label band

  const char* directions[] = {"0", "90", "180"};
  const char* lengths[] = {"0.4", "0.9"};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const std::string cell =
          std::string("Direction=") + directions[column] + " Length=" + lengths[row];
      const std::string output =
          folder + "/cell" + std::to_string(row) + std::to_string(column) + ".png";
      // --at 0.3 at 30 fps shows frame 9, the tenth.
      const auto render = RunHost("render " + common + "--frames 10 --param Mix=0.9 --param " +
                                  "Direction=" + directions[column] +
                                  " --param Length=" + lengths[row] + " -o " + output);
      ASSERT_EQ(render.exitCode, 0) << cell << ": " << render.output;
      const orvohost::Image expected = ReadPng(output);
      ASSERT_EQ(expected.width, kCellWidth);
      ASSERT_EQ(expected.height, kCellHeight);
      const int left = kPad + column * (kCellWidth + kPad), top = kTitle + row * rowHeight;
      EXPECT_EQ(DifferingValues(sheet, left, top, expected), 0)
          << cell << ": channel values that differ from the render";
    }
}

// A clip whose aspect differs from the viewport, or a sheet that starts into
// the clip: the cells still end as renders with the same options do.
TEST(SheetCells, CellsFollowStartAndFitAsARenderDoes) {
  const std::string folder = orvo::test::ScratchFolder("sheet-options");
  const auto clip = RunHost("render --demo --size 64x36 --frames 16 --param Mix=0 --quiet -o " +
                            folder + "/clip%04d.png");
  ASSERT_EQ(clip.exitCode, 0) << clip.output;
  const std::string input = folder + "/clip%04d.png --fps 30 --background '#18181c' --quiet ";

  struct Case {
    const char* name;
    const char* options;
    int width, height;
  };
  const Case cases[] = {
      {"fit", "--size 36x36 --fit fit", 36, 36},
      {"fill", "--size 36x36 --fit fill", 36, 36},
      {"start", "--start 0.2", 64, 36},
  };
  for (const Case& c : cases) {
    const std::string common = input + c.options + " --param Mix=0.9 ";
    const std::string sheetPath = folder + "/" + c.name + "-sheet.png";
    const auto sheetRun =
        RunHost("sheet " + common + "--sweep Direction=0,90 --at 0.2 -o " + sheetPath);
    ASSERT_EQ(sheetRun.exitCode, 0) << c.name << ": " << sheetRun.output;
    const orvohost::Image sheet = ReadPng(sheetPath);
    const char* directions[] = {"0", "90"};
    for (int column = 0; column < 2; ++column) {
      const std::string output = folder + "/" + c.name + "-cell" + std::to_string(column) + ".png";
      // --at 0.2 at 30 fps shows the seventh frame after --start.
      const auto render =
          RunHost("render " + common + "--frames 7 --param Direction=" + directions[column] +
                  " -o " + output);
      ASSERT_EQ(render.exitCode, 0) << c.name << ": " << render.output;
      const orvohost::Image expected = ReadPng(output);
      ASSERT_EQ(expected.width, c.width);
      ASSERT_EQ(expected.height, c.height);
      EXPECT_EQ(DifferingValues(sheet, kPad + column * (c.width + kPad), kTitle, expected), 0)
          << c.name << ", Direction=" << directions[column]
          << ": channel values that differ from the render";
    }
  }
}

}  // namespace
