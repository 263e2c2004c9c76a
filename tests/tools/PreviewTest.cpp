// orvo-host preview under Xvfb: a scripted run shows the plugin's output 1:1
// at the window's top left, and a control set through the panel changes it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostProcess.h"
#include "Image.h"
#include "MediaReader.h"

namespace {

using orvo::test::RunHost;

// Runs the preview in a virtual X server and compares its screenshots with frames from the render
// command. This wrapper is passed as RunHost's environment text, which stands before the program's
// path, so xvfb-run starts the host. Each setting of Mix is both shown and rendered, and
// CornerDifference then compares the pictures that ReadImage loads.
const char* kXvfb = "xvfb-run -a -s '-screen 0 1024x768x24'";

orvohost::Image ReadImage(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image image;
  source->Next(&image);
  return image;
}

// The largest channel difference between `picture` and the top-left corner of `shot`.
int CornerDifference(const orvohost::Image& shot, const orvohost::Image& picture) {
  // The loops follow the picture's size, so the shot must be at least as large. Alpha is left out.
  int worst = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(shot.At(x, y)[c] - picture.At(x, y)[c]));
  return worst;
}

TEST(Preview, WindowShowsThePluginOutputAndAControlChangesIt) {
  // Tries the wrapper with a command that does nothing, so a machine without Xvfb skips the test
  // instead of failing it.
  if (std::system((std::string(kXvfb) + " true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no X server could be started (xvfb-run with Xvfb is needed)";
  const std::string folder = orvo::test::ScratchFolder("preview");
  // Shared by both commands, so that they draw the same frames at the same size.
  const std::string input = "--demo --size 96x54 --frames 3 ";
  struct Run {
    const char* name;
    const char* param;
  };
  for (const Run& run : {Run{"effect", "Mix=1"}, Run{"bypass", "Mix=0"}}) {
    const auto shown = RunHost("preview " + input + "--set " + run.param + " --screenshot " +
                                   folder + "/" + run.name + "-shot.png",
                               kXvfb);
    ASSERT_EQ(shown.exitCode, 0) << run.name << ": " << shown.output;
    EXPECT_NE(shown.output.find("preview: 3 frames"), std::string::npos) << shown.output;
    const auto rendered = RunHost("render " + input + "--quiet --background black --param " +
                                  run.param + " -o " + folder + "/" + run.name + "%d.png");
    ASSERT_EQ(rendered.exitCode, 0) << run.name << ": " << rendered.output;
  }
  const auto effectShot = ReadImage(folder + "/effect-shot.png");
  const auto bypassShot = ReadImage(folder + "/bypass-shot.png");
  // Numbering starts at 0, so this is the last of the three frames, the one the screenshot has to
  // match.
  const auto effect = ReadImage(folder + "/effect2.png");
  const auto bypass = ReadImage(folder + "/bypass2.png");
  ASSERT_GE(effectShot.width, 96 + 300) << "the picture and the panel beside it";
  // Checked first: if Mix made no visible difference, the comparisons below would prove nothing.
  ASSERT_GT(CornerDifference(effect, bypass), 8) << "the effect shows on the third frame";
  // One step per channel is allowed for rounding, far below the difference of more than 8 required
  // between the two settings.
  EXPECT_LE(CornerDifference(effectShot, effect), 1);
  EXPECT_LE(CornerDifference(bypassShot, bypass), 1);
  EXPECT_GT(CornerDifference(effectShot, bypass), 8);
}

}  // namespace
