// The frei0r module in the programs people use: ffmpeg's frei0r filter, MLT's
// melt and GStreamer's gst-launch-1.0 each filter the demo clip (lossless
// RGBA) through orvo_ridevu, and every frame must equal orvo-host render of
// the same input, time steps and parameters within 1 per channel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DemoClipFile.h"
#include "support/Sanitizers.h"
#include "HostProcess.h"
#include "Hostkit.h"

namespace {

using orvo::test::ProcessResult;
using orvo::test::RunShell;

constexpr int kWidth = 128;  // frei0r frames are multiples of 8
constexpr int kHeight = 72;
constexpr int kFrames = 10;
constexpr int kFps = 30;

// A non-default option of each kind and a ranged value: the look the
// programs must reproduce. Direction 90 of 0..360 is 0.25 for frei0r.
struct Setting {
  const char* name;
  const char* orvoHost;  // as orvo-host --param takes it
  const char* frei0r;    // as frei0r hosts take it
};
const Setting kSettings[] = {{"Material", "Sparks", "Sparks"},
                             {"Scope", "Person", "Person"},
                             {"Debris", "0.8", "0.8"},
                             {"Direction", "90", "0.25"}};

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Premultiplied as the plugin wrote it: straight values of nearly transparent
// pixels magnify a difference of 1 many times.
std::vector<std::uint8_t> Premultiplied(std::vector<std::uint8_t> rgba) {
  hostkit::Premultiply(rgba.data(), rgba.size() / 4);
  return rgba;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string RunOk(const std::string& command) {
  const ProcessResult result = RunShell(command + " 2>&1");
  EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.output;
  return result.output;
}

// Missing programs fail the test: CI must have all three.
void RequireProgram(const std::string& program, const std::string& package) {
  const ProcessResult found = RunShell("command -v " + program + " >/dev/null 2>&1");
  ASSERT_EQ(found.exitCode, 0) << program << " is not installed (Debian package " << package
                               << "; scripts/install-deps.sh installs it)";
}

// In front of a program that loads the module. The sanitizer build's module
// needs the sanitizer's run-time loaded first, which the uninstrumented
// programs do not do: it is preloaded. Their own leaks at exit are not the
// module's (the C driver checks the module's leaks).
std::string ModuleHost() {
#if defined(ORVO_ASAN_RUNTIME)
  if (orvo::test::kAddressSanitizer) {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("LD_PRELOAD='") + ORVO_ASAN_RUNTIME + "' ASAN_OPTIONS='" +
           (options ? options : "") + ":detect_leaks=0' ";
  }
#endif
  return {};
}

class HostPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(ORVO_ASAN_RUNTIME)
    if (orvo::test::kAddressSanitizer)
      GTEST_SKIP() << "the sanitizer's run-time library was not found to preload";
#endif
  }

  static void SetUpTestSuite() {
    // A folder per process: CTest runs the tests of this program side by side.
    folder_ =
        new std::string(orvo::test::ScratchFolder("frei0r-programs-" + std::to_string(getpid())));
    setenv("FREI0R_PATH", ORVO_FREI0R_FOLDER, 1);
    // A registry of GStreamer's own for these runs, scanned with this FREI0R_PATH.
    setenv("GST_REGISTRY", (*folder_ + "/gst-registry.bin").c_str(), 1);
    orvo::test::WriteDemoClipRaw(Path("demo.rgba"), kWidth, kHeight, kFps, kFrames);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }

  static std::string Path(const std::string& name) { return *folder_ + "/" + name; }
  static std::string RawInput() {
    return "-f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) + "x" +
           std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -i '" + Path("demo.rgba") +
           "'";
  }

  // The same clip as lossless PNG in QuickTime, for orvo-host and melt.
  static std::string MovInput() {
    const std::string mov = Path("demo.mov");
    if (!orvo::test::FileExists(mov))
      RunOk("ffmpeg -nostdin -loglevel error -y " + RawInput() + " -c:v png '" + mov + "'");
    return mov;
  }

  // orvo-host render of the clip with kSettings, as raw straight RGBA.
  static const std::vector<std::uint8_t>& Reference() {
    static const std::vector<std::uint8_t> reference = [] {
      std::string params;
      for (const auto& s : kSettings)
        params += std::string(" --param ") + s.name + "=" + s.orvoHost;
      const ProcessResult render =
          orvo::test::RunHost("render '" + MovInput() + "' -o '" + Path("reference.mov") + "'" +
                              params + " -y --quiet");
      EXPECT_EQ(render.exitCode, 0) << render.output;
      RunOk("ffmpeg -nostdin -loglevel error -y -i '" + Path("reference.mov") +
            "' -f rawvideo -pix_fmt rgba '" + Path("reference.rgba") + "'");
      return ReadBytes(Path("reference.rgba"));
    }();
    return reference;
  }

  static void ExpectMatchesReference(const std::string& outputFile, const std::string& program) {
    const std::vector<std::uint8_t>& reference = Reference();
    const std::vector<std::uint8_t> output = ReadBytes(outputFile);
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
    ASSERT_EQ(reference.size(), frameBytes * kFrames);
    ASSERT_EQ(output.size(), reference.size()) << program << " wrote another number of frames";
    // The effect acted: the output is not the clip as it came in.
    EXPECT_NE(output, ReadBytes(Path("demo.rgba"))) << program << " passed the clip unchanged";
    const auto a = Premultiplied(output);
    const auto b = Premultiplied(reference);
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const int d = std::abs(int(a[i]) - int(b[i]));
      if (d > worst) worst = d, worstAt = i;
    }
    const std::size_t pixel = (worstAt % frameBytes) / 4;
    EXPECT_LE(worst, 1) << program << " differs from orvo-host render by " << worst << " in frame "
                        << worstAt / frameBytes << " at (" << pixel % kWidth << ", "
                        << pixel / kWidth << ") channel " << worstAt % 4;
  }

  static std::string* folder_;
};

std::string* HostPrograms::folder_ = nullptr;

// ffmpeg takes the parameters by position, every one up to the last one set:
// the catalogue's defaults as frei0r sees them, kSettings in their places.
std::string FfmpegParams() {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};
  plugin->Initialise();
  const auto catalogue = plugin->ReadCatalogue(&error);
  EXPECT_TRUE(catalogue) << error;
  plugin->Deinitialise();
  if (!catalogue) return {};
  std::vector<std::string> values;
  for (const auto& p : catalogue->Parameters()) {
    char number[64];
    if (p.IsOption()) {
      std::size_t index = 0;
      while (index < p.options.size() && p.options[index].value != p.defaultValue) ++index;
      std::snprintf(number, sizeof number, "%zu", index);
    } else {
      std::snprintf(number, sizeof number, "%.17g",
                    (double(p.defaultValue) - p.minimum) / (double(p.maximum) - p.minimum));
    }
    values.push_back(number);
  }
  std::size_t last = 0;
  for (const auto& s : kSettings) {
    const hostkit::ParameterInfo* p = catalogue->Find(s.name);
    EXPECT_TRUE(p) << s.name;
    if (!p) continue;
    values[p->index] = s.frei0r;
    last = std::max<std::size_t>(last, p->index);
  }
  std::string joined;
  for (std::size_t i = 0; i <= last; ++i) joined += (i ? "|" : "") + values[i];
  return joined;
}

TEST_F(HostPrograms, FfmpegFilterMatchesOrvoHostRender) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("ffmpeg", "ffmpeg"));
  // Debian's ffmpeg is built with --enable-frei0r.
  ASSERT_NE(RunOk("ffmpeg -hide_banner -filters").find(" frei0r "), std::string::npos)
      << "this ffmpeg has no frei0r filter";
  const std::string out = Path("ffmpeg.rgba");
  RunOk(ModuleHost() + "ffmpeg -nostdin -loglevel error -y " + RawInput() +
        " -vf 'frei0r=filter_name=orvo_ridevu:filter_params=" + FfmpegParams() +
        "' -f rawvideo -pix_fmt rgba '" + out + "'");
  ExpectMatchesReference(out, "ffmpeg");
}

TEST_F(HostPrograms, MeltFilterMatchesOrvoHostRender) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("melt", "melt"));
  // An MLT profile of the clip's size and rate with square pixels.
  const std::string profile = Path("melt-profile");
  std::ofstream(profile) << "description=orvo_ridevu test\nframe_rate_num=" << kFps
                         << "\nframe_rate_den=1\nwidth=" << kWidth << "\nheight=" << kHeight
                         << "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                            "display_aspect_num="
                         << kWidth << "\ndisplay_aspect_den=" << kHeight << "\ncolorspace=709\n";
  std::string params;
  for (const auto& s : kSettings) params += std::string(" ") + s.name + "=" + s.frei0r;
  const std::string out = Path("melt.rgba");
  RunOk(ModuleHost() + "melt -silent -profile '" + profile + "' '" + MovInput() +
        "' out=" + std::to_string(kFrames - 1) + " -filter frei0r.orvo_ridevu" + params +
        " -consumer 'avformat:" + out +
        "' f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 mlt_image_format=rgba");
  ExpectMatchesReference(out, "melt");
}

TEST_F(HostPrograms, GstLaunchElementMatchesOrvoHostRender) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("gst-launch-1.0", "gstreamer1.0-tools"));
  // GStreamer names the element "frei0r-filter-" and the plugin's name in
  // lower case, every other character than a-z, 0-9, "-" and "+" a "-";
  // properties likewise.
  std::string params;
  for (const auto& s : kSettings) {
    std::string property = s.name;
    for (char& c : property) c = static_cast<char>(std::tolower(c) == '_' ? '-' : std::tolower(c));
    params += " " + property + "=" + s.frei0r;
  }
  const std::string out = Path("gst.rgba");
  RunOk(ModuleHost() + "gst-launch-1.0 -q filesrc location='" + Path("demo.rgba") +
        "' ! rawvideoparse width=" + std::to_string(kWidth) + " height=" + std::to_string(kHeight) +
        " format=rgba framerate=" + std::to_string(kFps) + "/1 ! frei0r-filter-orvo-ridevu" +
        params + " ! filesink location='" + out + "'");
  ExpectMatchesReference(out, "gst-launch-1.0");
}

// A GStreamer application changing options on the playing element, which
// GStreamer passes differently from how it passes them at construction.
TEST_F(HostPrograms, GstreamerApplicationChangesOptionsWhilePlaying) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("/usr/bin/python3", "python3"));
  ASSERT_EQ(RunShell("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gst\", \"1.0\")'"
                     " >/dev/null 2>&1")
                .exitCode,
            0)
      << "GStreamer's Python bindings are missing (Debian packages python3-gi, "
         "gir1.2-gstreamer-1.0; scripts/install-deps.sh installs them)";
  const std::string said =
      RunOk(ModuleHost() + "/usr/bin/python3 '" ORVO_SOURCE_DIR "/tests/frei0r/gst_live_options.py'");
  // The partial words typed before "sparks" are refused in one line, which
  // quotes the text GStreamer passed, not bytes read through it.
  const std::string refused = "is not an option";
  EXPECT_EQ(CountOf(said, refused), 1u) << said;
  EXPECT_NE(said.find("Material: \"s\" is not an option"), std::string::npos) << said;
}

// Without the FFGL library: ffmpeg stops with one line and a failure, melt
// hands on the clip unchanged with one line.
TEST_F(HostPrograms, WithoutThePluginFfmpegStopsAndMeltPassesFramesThrough) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("ffmpeg", "ffmpeg"));
  ASSERT_NO_FATAL_FAILURE(RequireProgram("melt", "melt"));
  const std::string missing =
      ModuleHost() + "ORVO_RIDEVU_FFGL='" + Path("no-such-plugin.so") + "' ";
  const std::string expected = "orvo_ridevu: cannot load the FFGL plugin";
  auto countLines = [&](const std::string& output) {
    std::size_t n = 0;
    for (std::size_t at = output.find(expected); at != std::string::npos;
         at = output.find(expected, at + 1))
      ++n;
    return n;
  };
  const ProcessResult ffmpeg =
      RunShell(missing + "ffmpeg -nostdin -loglevel error -y " + RawInput() +
               " -vf frei0r=orvo_ridevu -f rawvideo '" + Path("ffmpeg-missing.rgba") + "' 2>&1");
  EXPECT_NE(ffmpeg.exitCode, 0) << ffmpeg.output;
  EXPECT_EQ(countLines(ffmpeg.output), 1u) << ffmpeg.output;

  const std::string out = Path("melt-missing.rgba");
  const std::string said =
      RunOk(missing + "melt -silent '" + MovInput() + "' out=" + std::to_string(kFrames - 1) +
            " -filter frei0r.orvo_ridevu -consumer 'avformat:" + out +
            "' f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1");
  EXPECT_EQ(countLines(said), 1u) << said;
  EXPECT_NE(said.find("frames pass through unchanged"), std::string::npos) << said;
  EXPECT_EQ(ReadBytes(out), ReadBytes(Path("demo.rgba"))) << "melt did not hand on the clip";
}

// melt renders the keyed clip serially and with parallel workers. The effect
// carries motion from frame to frame, and MLT's parallel workers each get
// frames in turn, each worker with an instance of its own: the serial render
// says nothing, the parallel one says once what breaks and what to set. (With
// the module listed as not thread-safe, the workers share one instance and
// whether its frames come out of order depends on timing: OrderWatchTest.)
TEST_F(HostPrograms, MeltParallelRenderingIsNamedOnce) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("melt", "melt"));
  const std::string line = "frames reach the effect out of order";
  struct Case {
    const char* realTime;
    std::size_t lines;
  };
  for (const Case& c : {Case{"-1", 0}, Case{"-2", 1}}) {
    SCOPED_TRACE(std::string("real_time=") + c.realTime);
    const std::string said = RunOk(
        ModuleHost() + "melt -silent '" + MovInput() + "' out=" + std::to_string(kFrames - 1) +
        " -filter frei0r.orvo_ridevu Debris=0.8 Material=Sparks -consumer 'avformat:" +
        Path("melt-parallel.rgba") +
        "' f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 real_time=" + c.realTime);
    std::size_t n = 0;
    for (auto at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) ++n;
    EXPECT_EQ(n, c.lines) << said;
    if (c.lines) {
      EXPECT_NE(said.find("real_time=-1"), std::string::npos) << said;
    }
  }
}

// MLT's slice threads: with the filter's "threads" property above 1, MLT
// builds the instance at a strip's height and calls it once per strip of
// every frame, from several threads. One line says what to set; without the
// property nothing is said.
TEST_F(HostPrograms, MeltSliceThreadsAreNamedOnce) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("melt", "melt"));
  // MLT makes at most one strip per processor.
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: MLT makes no strips";
  struct Case {
    const char* threads;
    std::size_t lines;
  };
  for (const Case& c : {Case{"", 0}, Case{" threads=2", 1}}) {
    SCOPED_TRACE(std::string("filter property") + c.threads);
    const std::string said = RunOk(
        ModuleHost() + "melt -silent '" + MovInput() + "' out=" + std::to_string(kFrames - 1) +
        " -filter frei0r.orvo_ridevu" + c.threads + " -consumer 'avformat:" +
        Path("melt-slices.rgba") + "' f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 real_time=-1");
    EXPECT_EQ(CountOf(said, "reaches the effect in strips"), c.lines) << said;
    EXPECT_EQ(CountOf(said, "frames reach the effect out of order"), 0u) << said;
    if (c.lines) {
      EXPECT_NE(said.find("threads=1"), std::string::npos) << said;
    }
  }
}

// Independent streams of one frame size at different rates, an instance
// each: an ffmpeg graph of two chains, and two GStreamer pipelines in one
// process played against the clock. Each instance gets every frame of its
// own stream in order, so nothing is said.
TEST_F(HostPrograms, IndependentStreamsOfOneSizeAreNotNamed) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("ffmpeg", "ffmpeg"));
  ASSERT_NO_FATAL_FAILURE(RequireProgram("gst-launch-1.0", "gstreamer1.0-tools"));
  const std::string line = "frames reach the effect out of order";
  const std::string ffmpeg = RunOk(
      ModuleHost() +
      "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=r=30:s=64x48:d=1.5 "
      "-f lavfi -i testsrc=r=25:s=64x48:d=1.5 -filter_complex "
      "'[0:v]format=rgba,frei0r=orvo_ridevu[a];[1:v]format=rgba,frei0r=orvo_ridevu[b]' "
      "-map '[a]' -f null - -map '[b]' -f null -");
  EXPECT_EQ(CountOf(ffmpeg, line), 0u) << ffmpeg;
  auto branch = [](int frames, int rate) {
    return " videotestsrc num-buffers=" + std::to_string(frames) +
           " ! video/x-raw,format=RGBA,width=64,height=48,framerate=" + std::to_string(rate) +
           "/1 ! frei0r-filter-orvo-ridevu ! fakesink sync=true";
  };
  const std::string gst =
      RunOk(ModuleHost() + "gst-launch-1.0 -q" + branch(30, 30) + branch(24, 24));
  EXPECT_EQ(CountOf(gst, line), 0u) << gst;
}

// ffmpeg writing video to standard output through the filter while the frame
// size changes mid-stream (the filter is made again at the new size): the
// stream holds nothing but video and decodes without a single error.
TEST_F(HostPrograms, FfmpegPipesVideoToStdoutAcrossASizeChange) {
  ASSERT_NO_FATAL_FAILURE(RequireProgram("ffmpeg", "ffmpeg"));
  // Two MPEG-TS pieces of different sizes, one after the other.
  const std::string piece = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=r=30:d=0.2:s=";
  RunOk(piece + "64x48 -c:v mpeg2video -q:v 2 '" + Path("small.ts") + "'");
  RunOk(piece + "96x64 -c:v mpeg2video -q:v 2 -output_ts_offset 0.2 '" + Path("large.ts") + "'");
  RunOk("cat '" + Path("small.ts") + "' '" + Path("large.ts") + "' > '" + Path("sizes.ts") + "'");
  auto frames = [&](const std::string& input) {
    const std::string md5 = RunOk("ffmpeg -nostdin -loglevel error -i " + input + " -f framemd5 -");
    std::size_t n = 0;
    std::istringstream lines(md5);
    for (std::string line; std::getline(lines, line);) n += line.rfind("0,", 0) == 0;
    return n;
  };
  const std::string nut = Path("stdout.nut");
  const ProcessResult filtered =
      RunShell(ModuleHost() + "ffmpeg -nostdin -loglevel error -i '" + Path("sizes.ts") +
               "' -vf frei0r=orvo_ridevu,scale=64:48 -c:v rawvideo -pix_fmt rgba -f nut - > '" +
               nut + "' 2>'" + Path("stdout-stderr.txt") + "'");
  ASSERT_EQ(filtered.exitCode, 0) << ReadText(Path("stdout-stderr.txt"));
  const std::vector<std::uint8_t> bytes = ReadBytes(nut);
  const std::string magic = "nut/multimedia container";
  ASSERT_GE(bytes.size(), magic.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + magic.size()), magic)
      << "standard output does not start with the video stream";
  const ProcessResult decoded = RunShell(
      "ffmpeg -nostdin -loglevel error -err_detect explode -i '" + nut + "' -f null - 2>&1");
  EXPECT_EQ(decoded.exitCode, 0) << decoded.output;
  EXPECT_EQ(decoded.output, "") << "the stream does not decode cleanly";
  EXPECT_EQ(frames("'" + nut + "'"), frames("'" + Path("sizes.ts") + "'"));
}

}  // namespace
