// The GStreamer elements the way GStreamer users meet them: gst-inspect-1.0
// with no display, no GL and no FFGL library; gst-launch-1.0 pipelines on GL
// memory (headless, EGL without a display) and on system memory, each frame
// against GStreamer's frei0r element running the frei0r module with the same
// settings in frei0r's units; contexts the effect cannot run on; Python
// applications that change properties on a playing pipeline and build a GES
// timeline with the effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Hostkit.h"
#include "HostProcess.h"
#include "support/DemoClipFile.h"
#include "support/Sanitizers.h"

namespace {

using orvo::test::ProcessResult;
using orvo::test::RunShell;

constexpr int kWidth = 128;
constexpr int kHeight = 72;
constexpr int kFrames = 10;
constexpr int kFps = 30;

// In front of every GStreamer program: no display (EGL finds the GPU, or
// llvmpipe, without one).
const std::string kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY GST_GL_WINDOW=egl-device ";

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Straight values of nearly transparent pixels magnify a difference of 1:
// compare premultiplied, as the plugin wrote them.
int MaxPremultipliedDifference(std::vector<std::uint8_t> a, std::vector<std::uint8_t> b) {
  if (a.size() != b.size() || a.empty()) return 256;
  hostkit::Premultiply(a.data(), a.size() / 4);
  hostkit::Premultiply(b.data(), b.size() / 4);
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

void RequirePython(const std::string& module) {
  ASSERT_EQ(RunShell("/usr/bin/python3 -c 'import gi; gi.require_version(\"" + module +
                     "\", \"1.0\")' >/dev/null 2>&1")
                .exitCode,
            0)
      << "Python's " << module
      << " bindings are missing (Debian packages python3-gi, gir1.2-gstreamer-1.0, "
         "gir1.2-ges-1.0; scripts/install-deps.sh installs them)";
}

class GStreamerElements : public ::testing::Test {
 protected:
  void SetUp() override {
    // GStreamer's programs are not built with the sanitizers' run-time.
    if (orvo::test::kAddressSanitizer) GTEST_SKIP() << "runs uninstrumented GStreamer programs";
  }

  static void SetUpTestSuite() {
    folder_ = new std::string(orvo::test::ScratchFolder("gstreamer-" + std::to_string(getpid())));
    setenv("GST_PLUGIN_PATH", ORVO_GST_PLUGIN_FOLDER, 1);
    setenv("FREI0R_PATH", ORVO_FREI0R_FOLDER, 1);
    // A registry of GStreamer's own for these runs, scanned with these paths.
    setenv("GST_REGISTRY", (*folder_ + "/gst-registry.bin").c_str(), 1);
    orvo::test::WriteDemoClipRaw(Path("demo.rgba"), kWidth, kHeight, kFps, kFrames);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }

  static std::string Path(const std::string& name) { return *folder_ + "/" + name; }

  // gst-launch-1.0 from the demo clip through `chain` into a raw RGBA file.
  static ProcessResult Filter(const std::string& chain, const std::string& out,
                              const std::string& environment = "") {
    return RunShell(kHeadless + environment + " gst-launch-1.0 -q filesrc location='" +
                    Path("demo.rgba") + "' ! rawvideoparse width=" + std::to_string(kWidth) +
                    " height=" + std::to_string(kHeight) + " format=rgba framerate=" +
                    std::to_string(kFps) + "/1 ! " + chain +
                    " ! video/x-raw,format=RGBA ! filesink location='" + Path(out) + "' 2>&1");
  }

  static std::string* folder_;
};

std::string* GStreamerElements::folder_ = nullptr;

// Static property specs: the registry scan and gst-inspect-1.0 need no
// display, no GL driver and no FFGL library.
TEST_F(GStreamerElements, InspectListsRealUnitsAndOptionEnumsWithoutDisplayGlOrPlugin) {
  const std::string nothing =
      "ORVO_RIDEVU_PLUGIN=/nonexistent/Orvo_Streak.so LIBGL_DRIVERS_PATH=/nonexistent "
      "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json ";
  const char* expected[] = {
      "Filter/Effect/Video",
      "MIT/X11",
      "Enum \"GstOrvoRidevuMaterial\"",
      "(9): sparks           - Sparks",
      "(4): leaf-paper       - Leaf Paper",
      "readable, writable, controllable",
      "Double. Range:               0 -             360 Default:               0",
  };
  for (const char* element : {"orvoridevu", "glorvoridevu"}) {
    SCOPED_TRACE(element);
    const ProcessResult result =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " + nothing + "gst-inspect-1.0 " + element + " 2>&1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* text : expected) EXPECT_NE(result.output.find(text), std::string::npos) << text;
    EXPECT_EQ(result.output.find("WARNING"), std::string::npos) << result.output;
    // The property listing starts with `material` and its blurb.
    EXPECT_NE(result.output.find("\n  material "), std::string::npos);
  }
}

// The frei0r element's frames with the same look in frei0r's units: every
// frame within 1, on GL memory and on system memory.
TEST_F(GStreamerElements, PipelinesMatchTheFrei0rElement) {
  const std::string frei0r =
      "frei0r-filter-orvo-ridevu material=Sparks scope=Person debris=0.8 direction=0.25";
  const std::string native = " material=sparks scope=person debris=0.8 direction=90";
  ProcessResult reference = Filter(frei0r, "frei0r.rgba");
  ASSERT_EQ(reference.exitCode, 0) << reference.output;
  const std::vector<std::uint8_t> want = ReadBytes(Path("frei0r.rgba"));
  ASSERT_EQ(want.size(), static_cast<std::size_t>(kWidth) * kHeight * 4 * kFrames);

  struct Case {
    const char* name;
    std::string chain;
  };
  const Case cases[] = {
      {"GL memory", "glupload ! glorvoridevu" + native + " ! gldownload"},
      {"system memory", "orvoridevu" + native},
      {"system memory in another format", "videoconvert ! video/x-raw,format=BGRA ! orvoridevu" +
                                              native + " ! videoconvert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Filter(c.chain, "native.rgba");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::uint8_t> got = ReadBytes(Path("native.rgba"));
    ASSERT_EQ(got.size(), want.size());
    const std::size_t frameBytes = want.size() / kFrames;
    for (int f = 0; f < kFrames; ++f) {
      const auto at = static_cast<std::ptrdiff_t>(f * frameBytes);
      EXPECT_LE(MaxPremultipliedDifference({got.begin() + at, got.begin() + at + frameBytes},
                                           {want.begin() + at, want.begin() + at + frameBytes}),
                1)
          << "frame " << f;
    }
  }
}

// Contexts the plugin cannot draw in stop the pipeline with a line that says
// what is wrong and what the effect needs.
TEST_F(GStreamerElements, ContextBelowOpenGL41CoreIsRefusedClearly) {
  struct Case {
    const char* name;
    const char* environment;
    const char* message;
  };
  const Case cases[] = {
      {"OpenGL 3.3 core", "MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330",
       "offers OpenGL 3.3 core; the effect needs OpenGL 4.1 core"},
      {"OpenGL ES", "GST_GL_API=gles2", "is OpenGL ES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Filter("glupload ! glorvoridevu ! gldownload", "refused.rgba",
                                        c.environment);
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

// GstGLFilter by default lets the size change across it (glshader scales);
// the effect's output is its input's size, so another size must not link.
TEST_F(GStreamerElements, SizeIsKeptAcrossTheGLFilter) {
  struct Case {
    const char* name;
    const char* outputSize;
    bool links;
  };
  const Case cases[] = {{"the same size", "width=64,height=48", true},
                        {"another size", "width=32,height=24", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunShell(
        kHeadless +
        "gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,width=64,height=48 ! "
        "glupload ! glorvoridevu ! 'video/x-raw(memory:GLMemory),format=RGBA," +
        c.outputSize + "' ! fakesink 2>&1");
    EXPECT_EQ(result.exitCode == 0 && result.output.find("could not link") == std::string::npos,
              c.links)
        << result.output;
  }
}

// Properties set by the application between frames of a playing pipeline,
// an option and a ranged value, reach the next frame, as the frei0r
// element's do; a new GL context (the pipeline through NULL) starts afresh.
TEST_F(GStreamerElements, PropertiesChangedWhilePlayingReachTheNextFrame) {
  ASSERT_NO_FATAL_FAILURE(RequirePython("Gst"));
  const ProcessResult result =
      RunShell(kHeadless + "/usr/bin/python3 '" ORVO_SOURCE_DIR
                           "/tests/gstreamer/gst_live_properties.py' '" +
               Path("demo.rgba") + "' " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
               " 2>&1");
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

// What Pitivi does with GES: list the video effects, show the effect's
// properties (lists for options), keyframe one and play the timeline.
TEST_F(GStreamerElements, GesListsTheEffectAndRendersATimelineWithIt) {
  ASSERT_NO_FATAL_FAILURE(RequirePython("GES"));
  const ProcessResult result = RunShell(
      kHeadless + "/usr/bin/python3 '" ORVO_SOURCE_DIR "/tests/gstreamer/ges_effect.py' 2>&1");
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
