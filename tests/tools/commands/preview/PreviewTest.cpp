// orvo-host preview under Xvfb: a scripted run shows the plugin's output 1:1
// over a checkerboard at the window's top left, and a control set through the
// panel changes it; a picture larger than the screen is scaled down beside a
// panel that shows every control, and the window stays within the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostProcess.h"
#include "media/Image.h"
#include "media/MediaReader.h"

namespace {

using orvo::test::RunHost;

const char* kXvfb = "xvfb-run -a -s '-screen 0 1024x768x24'";

orvohost::Image ReadImage(const std::string& path) {
  auto source = orvohost::OpenMedia(path, 0.0);
  orvohost::Image image;
  source->Next(&image);
  return image;
}

// The render as the preview shows it: over the checkerboard.
orvohost::Image OverChecker(const orvohost::Image& straight) {
  return orvohost::OverCheckerboard(orvohost::ToPremultiplied(straight));
}

// The largest channel difference between `picture` and the top-left corner of `shot`.
int CornerDifference(const orvohost::Image& shot, const orvohost::Image& picture) {
  int worst = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(shot.At(x, y)[c] - picture.At(x, y)[c]));
  return worst;
}

TEST(Preview, WindowShowsThePluginOutputAndAControlChangesIt) {
  if (std::system((std::string(kXvfb) + " true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no X server could be started (xvfb-run with Xvfb is needed)";
  const std::string folder = orvo::test::ScratchFolder("preview");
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
    const auto rendered = RunHost("render " + input + "--quiet --param " + run.param + " -o " +
                                  folder + "/" + run.name + "%d.png");
    ASSERT_EQ(rendered.exitCode, 0) << run.name << ": " << rendered.output;
  }
  const auto effectShot = ReadImage(folder + "/effect-shot.png");
  const auto bypassShot = ReadImage(folder + "/bypass-shot.png");
  const auto effect = OverChecker(ReadImage(folder + "/effect2.png"));
  const auto bypass = OverChecker(ReadImage(folder + "/bypass2.png"));
  ASSERT_GE(effectShot.width, 96 + 300) << "the picture and the panel beside it";
  ASSERT_GT(CornerDifference(effect, bypass), 8) << "the effect shows on the third frame";
  // The straight PNG's rounding against the premultiplied output: 1 more.
  EXPECT_LE(CornerDifference(effectShot, effect), 2);
  EXPECT_LE(CornerDifference(bypassShot, bypass), 2);
  EXPECT_GT(CornerDifference(effectShot, bypass), 8);
  // The demo's transparent corner shows the checkerboard's two greys.
  EXPECT_EQ(effectShot.At(0, 0)[0], orvohost::kCheckerLight);
  EXPECT_EQ(effectShot.At(orvohost::kCheckerSquare, 0)[0], orvohost::kCheckerDark);
}

TEST(Preview, LargePictureFitsTheScreenBesideEveryControl) {
  const char* screen = "xvfb-run -a -s '-screen 0 1600x1000x24'";
  if (std::system((std::string(screen) + " true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no X server could be started (xvfb-run with Xvfb is needed)";
  const std::string folder = orvo::test::ScratchFolder("preview-fit");
  // Debris asked for under "Full Frame": the panel also shows the note.
  const auto shown = RunHost(
      "preview --demo --size 1920x1080 --frames 1 --set Material=Sparks "
      "--screenshot " +
          folder + "/shot.png",
      screen);
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  // 1240 of 1600 pixels beside the 360-pixel panel: 1240 / 1920.
  EXPECT_NE(shown.output.find("window 1600x1000, picture at 65%, every control in view"),
            std::string::npos)
      << shown.output;
  EXPECT_NE(shown.output.find("note: no debris will appear"), std::string::npos) << shown.output;
  const auto shot = ReadImage(folder + "/shot.png");
  EXPECT_EQ(shot.width, 1600);
  EXPECT_EQ(shot.height, 1000);
}

}  // namespace
