// orvo-host preview under Xvfb: a scripted run shows the plugin's output 1:1
// over a checkerboard at the window's top left, and a control set through the
// panel changes it; a picture larger than the screen is scaled down beside a
// panel that shows every control, and the window stays within the screen.
#include <gtest/gtest.h>

#include <cstdio>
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

// Keys pressed as a user would (xdotool through the X server's test
// extension): Escape and Ctrl+Q close a playing window at once, with exit
// code 0; F11 and F switch full screen and back; other keys do neither.
TEST(Preview, KeysCloseTheWindowAndSwitchFullScreen) {
  if (std::system((std::string(kXvfb) + " true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no X server could be started (xvfb-run with Xvfb is needed)";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is needed to press keys";
  const std::string folder = orvo::test::ScratchFolder("preview-keys");
  const std::string script = folder + "/keys.sh";
  std::FILE* file = std::fopen(script.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(R"sh(host="$1"
shown() { kill -0 $pid 2>/dev/null && echo open || echo closed; }
size() {
  case "$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')" in
    1024x768) echo full screen ;; *) echo windowed ;;
  esac
}
for quit in Escape ctrl+q; do
  "$host" preview --demo --size 32x18 >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "orvo-host preview" | head -1)
  xdotool mousemove --window "$window" 10 10
  sleep 1
  if [ $quit = Escape ]; then
    # A key that switches: up to 10 s for the window to follow; one that does not: 1 s.
    for key in space q F11 F11 f f; do
      before=$(size)
      xdotool key $key
      case $key in
        F11|f) for i in $(seq 100); do [ "$(size)" != "$before" ] && break; sleep 0.1; done ;;
        *) sleep 1 ;;
      esac
      echo "$key: $(shown), $(size)"
    done
  fi
  xdotool key $quit
  for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  echo "$quit: $(shown)"
  kill $pid 2>/dev/null; wait $pid; echo "exit code $?"
done
)sh",
             file);
  std::fclose(file);
  const auto pressed = orvo::test::RunShell(std::string(kXvfb) + " sh " + script + " '" +
                                            ORVO_HOST_PATH + "' 2>&1");
  EXPECT_EQ(pressed.output,
            "space: open, windowed\n"
            "q: open, windowed\n"
            "F11: open, full screen\n"
            "F11: open, windowed\n"
            "f: open, full screen\n"
            "f: open, windowed\n"
            "Escape: closed\n"
            "exit code 0\n"
            "ctrl+q: closed\n"
            "exit code 0\n");
}

}  // namespace
