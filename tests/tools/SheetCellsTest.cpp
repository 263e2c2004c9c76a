// orvo-host sheet drives one instance per cell on one context from a single
// decoding of the input: every cell is exactly the last frame of a render
// with the cell's values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostProcess.h"
#include "Image.h"
#include "MediaReader.h"

namespace {

using orvo::test::RunHost;

orvohost::Image ReadPng(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image image;
  EXPECT_TRUE(source->Next(&image)) << path;
  return image;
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
  constexpr int kPad = 6, kTitle = 26, kCellWidth = 64, kCellHeight = 36;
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
      int differing = 0;
      for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
          for (int c = 0; c < 4; ++c)
            differing += sheet.At(left + x, top + y)[c] != expected.At(x, y)[c];
      EXPECT_EQ(differing, 0) << cell << ": channel values that differ from the render";
    }
}

}  // namespace
