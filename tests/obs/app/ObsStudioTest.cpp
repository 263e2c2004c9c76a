// The filter in the OBS Studio application itself (Debian's obs-studio 29),
// not in a libobs program of the tests' own. OBS runs under Xvfb with a home
// of the test's own: the module copied into ~/.config/obs-studio/plugins/ as a
// user installs it, a profile and a scene collection written with libobs's
// own writers, the first-run wizard off. OBS records from its start with its
// custom FFmpeg output (FFV1 in BGRA: the canvas as OBS holds it, lossless)
// and is stopped with SIGINT; ffmpeg decodes the recording. The sources to
// compare sit side by side on one canvas, so each frame of the recording
// compares them drawn by the same OBS frame.
#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/config-file.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "support/Sanitizers.h"

namespace {

namespace fs = std::filesystem;
using orvo::test::ProcessResult;
using orvo::test::RunShell;

constexpr const char* kName = "Orvo";  // the profile's and the scene collection's
constexpr int kFps = 15;
constexpr int kSeconds = 9;  // OBS's whole run, start-up included

using Rgba = std::vector<std::uint8_t>;

bool Have(const std::string& program) {
  return RunShell("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh home for one OBS run: ~/.config/obs-studio with the module installed.
struct ObsHome {
  std::string folder, home, config, recordings;

  explicit ObsHome(const std::string& name)
      : folder(orvo::test::ScratchFolder(name)),
        home(folder + "/home"),
        config(home + "/.config/obs-studio"),
        recordings(folder + "/recordings") {
    fs::create_directories(config + "/basic/profiles/" + kName);
    fs::create_directories(config + "/basic/scenes");
    fs::create_directories(config + "/plugins");
    fs::create_directories(recordings);
    fs::copy(ORVO_OBS_PLUGIN_FOLDER, config + "/plugins/orvo-ridevu",
             fs::copy_options::recursive);
  }
};

class Ini {
 public:
  explicit Ini(const std::string& path) { config_open(&config_, path.c_str(), CONFIG_OPEN_ALWAYS); }
  ~Ini() {
    config_save(config_);
    config_close(config_);
  }
  Ini(const Ini&) = delete;
  Ini& operator=(const Ini&) = delete;
  Ini& Set(const char* section, const char* key, const char* value) {
    config_set_string(config_, section, key, value);
    return *this;
  }
  Ini& Set(const char* section, const char* key, const std::string& value) {
    return Set(section, key, value.c_str());
  }
  Ini& Set(const char* section, const char* key, int value) {
    config_set_int(config_, section, key, value);
    return *this;
  }
  Ini& Set(const char* section, const char* key, bool value) {
    config_set_bool(config_, section, key, value);
    return *this;
  }

 private:
  config_t* config_ = nullptr;
};

// global.ini: the profile and collection to open, no first-run wizard, no
// question on exit, and projectors reopened from the collection.
void WriteGlobalSettings(const ObsHome& obs) {
  Ini(obs.config + "/global.ini")
      .Set("General", "FirstRun", true)
      .Set("General", "ConfirmOnExit", false)
      .Set("Basic", "Profile", kName)
      .Set("Basic", "ProfileDir", kName)
      .Set("Basic", "SceneCollection", kName)
      .Set("Basic", "SceneCollectionFile", kName)
      .Set("BasicWindow", "SaveProjectors", true);
}

// basic.ini: a small canvas recorded unscaled, in BGRA ("RGB"), by the
// advanced mode's custom FFmpeg output into FFV1, which keeps BGRA as it is.
void WriteProfile(const ObsHome& obs, int width, int height) {
  Ini(obs.config + "/basic/profiles/" + kName + "/basic.ini")
      .Set("General", "Name", kName)
      .Set("Video", "BaseCX", width)
      .Set("Video", "BaseCY", height)
      .Set("Video", "OutputCX", width)
      .Set("Video", "OutputCY", height)
      .Set("Video", "FPSType", 1)  // an integer frame rate
      .Set("Video", "FPSInt", kFps)
      .Set("Video", "ColorFormat", "RGB")
      .Set("Video", "ColorSpace", "sRGB")
      .Set("Video", "ColorRange", "Full")
      .Set("Output", "Mode", "Advanced")
      .Set("AdvOut", "RecType", "FFmpeg")
      .Set("AdvOut", "FFOutputToFile", true)
      .Set("AdvOut", "FFFilePath", obs.recordings)
      .Set("AdvOut", "FFExtension", "mkv")
      .Set("AdvOut", "FFFormat", "matroska")
      .Set("AdvOut", "FFFormatMimeType", "video/x-matroska")
      .Set("AdvOut", "FFVEncoder", "ffv1")
      .Set("AdvOut", "FFVEncoderId", static_cast<int>(AV_CODEC_ID_FFV1));
}

OBSDataAutoRelease Source(const char* id, const std::string& name, obs_data_t* settings) {
  OBSDataAutoRelease source = obs_data_create();
  obs_data_set_string(source, "id", id);
  obs_data_set_string(source, "versioned_id", id);
  obs_data_set_string(source, "name", name.c_str());
  obs_data_set_obj(source, "settings", settings);
  return source;
}

void AddFilter(obs_data_t* source, const char* id, const char* name, obs_data_t* settings) {
  OBSDataArrayAutoRelease filters = obs_data_get_array(source, "filters");
  if (!filters) {
    filters = obs_data_array_create();
    obs_data_set_array(source, "filters", filters);
  }
  OBSDataAutoRelease empty = obs_data_create();
  obs_data_array_push_back(filters, Source(id, name, settings ? settings : empty.Get()));
}

void AddOrvoFilter(obs_data_t* source, obs_data_t* settings = nullptr) {
  AddFilter(source, "orvo_ridevu_filter", "Orvo Ridevu", settings);
}

// A scene of unscaled items with their top-left corners at the given points,
// of its own size `cx` by `cy` (0: the canvas's).
struct Placed {
  std::string name;
  int x, y;
};
OBSDataAutoRelease Scene(const std::string& name, const std::vector<Placed>& items, int cx = 0,
                         int cy = 0) {
  OBSDataArrayAutoRelease array = obs_data_array_create();
  int id = 0;
  for (const auto& placed : items) {
    OBSDataAutoRelease item = obs_data_create();
    obs_data_set_string(item, "name", placed.name.c_str());
    obs_data_set_int(item, "id", ++id);
    obs_data_set_bool(item, "visible", true);
    struct vec2 pos{}, scale{};
    vec2_set(&pos, float(placed.x), float(placed.y));
    vec2_set(&scale, 1.0f, 1.0f);
    obs_data_set_vec2(item, "pos", &pos);
    obs_data_set_vec2(item, "scale", &scale);
    obs_data_set_int(item, "align", OBS_ALIGN_LEFT | OBS_ALIGN_TOP);
    obs_data_set_int(item, "bounds_type", OBS_BOUNDS_NONE);
    obs_data_set_string(item, "scale_filter", "disable");
    obs_data_array_push_back(array, item);
  }
  OBSDataAutoRelease settings = obs_data_create();
  obs_data_set_array(settings, "items", array);
  obs_data_set_int(settings, "id_counter", id);
  obs_data_set_bool(settings, "custom_size", cx > 0);
  if (cx > 0) {
    obs_data_set_int(settings, "cx", cx);
    obs_data_set_int(settings, "cy", cy);
  }
  return Source("scene", name, settings);
}

OBSDataAutoRelease ImageSource(const std::string& name, const std::string& png) {
  OBSDataAutoRelease settings = obs_data_create();
  obs_data_set_string(settings, "file", png.c_str());
  return Source("image_source", name, settings);
}

// scenes/Orvo.json: the sources, `scene` current, and windowed projectors
// (monitor -1) of the scenes named in `projected`.
void WriteCollection(const ObsHome& obs, const std::vector<obs_data_t*>& sources,
                     const std::string& scene, const std::vector<std::string>& projected = {}) {
  OBSDataAutoRelease collection = obs_data_create();
  obs_data_set_string(collection, "name", kName);
  obs_data_set_string(collection, "current_scene", scene.c_str());
  obs_data_set_string(collection, "current_program_scene", scene.c_str());
  OBSDataArrayAutoRelease array = obs_data_array_create();
  OBSDataArrayAutoRelease order = obs_data_array_create();
  for (obs_data_t* source : sources) {
    obs_data_array_push_back(array, source);
    if (std::string(obs_data_get_string(source, "id")) != "scene") continue;
    OBSDataAutoRelease entry = obs_data_create();
    obs_data_set_string(entry, "name", obs_data_get_string(source, "name"));
    obs_data_array_push_back(order, entry);
  }
  obs_data_set_array(collection, "sources", array);
  obs_data_set_array(collection, "scene_order", order);
  OBSDataArrayAutoRelease projectors = obs_data_array_create();
  for (const auto& name : projected) {
    OBSDataAutoRelease projector = obs_data_create();
    obs_data_set_int(projector, "monitor", -1);
    obs_data_set_int(projector, "type", 1);  // OBS's ProjectorType::Scene
    obs_data_set_string(projector, "name", name.c_str());
    obs_data_set_string(projector, "geometry", "");
    obs_data_array_push_back(projectors, projector);
  }
  obs_data_set_array(collection, "saved_projectors", projectors);
  ASSERT_TRUE(obs_data_save_json(collection, (obs.config + "/basic/scenes/" + kName + ".json").c_str()));
}

// A PNG of straight RGBA, as an image editor or a keyer saves one.
void WritePng(const std::string& path, int width, int height, const Rgba& rgba) {
  const std::string raw = path + ".rgba";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgba.data()),
                                             std::streamsize(rgba.size()));
  const ProcessResult result = RunShell(
      "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(width) +
      "x" + std::to_string(height) + " -i '" + raw + "' '" + path + "' 2>&1");
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

struct Recording {
  std::vector<Rgba> frames;  // RGBA as OBS's canvas holds it (premultiplied), top row first
  std::string log;           // OBS's own lines
  std::string windows;       // the names of OBS's windows while it recorded
};

// OBS started on `scene` under Xvfb, recording until SIGINT; the frames decoded.
void RecordWithObs(const ObsHome& obs, const std::string& scene, int width, int height,
                   Recording* recording) {
  const std::string logPath = obs.folder + "/obs.txt", windowsPath = obs.folder + "/windows.txt";
  const ProcessResult run = RunShell(
      "HOME='" + obs.home + "' XDG_CONFIG_HOME='" + obs.home + "/.config' timeout -k 10 " +
      std::to_string(kSeconds + 60) + " xvfb-run -a -s '-screen 0 1024x768x24' '" +
      ORVO_SOURCE_DIR "/tests/obs/app/record_obs.sh' '" + scene + "' " + std::to_string(kSeconds) +
      " '" + windowsPath + "' >'" + logPath + "' 2>&1");
  recording->log = ReadAll(logPath);
  recording->windows = ReadAll(windowsPath);
  ASSERT_EQ(run.exitCode, 0) << "OBS did not run until stopped; its lines (" << logPath
                             << "):\n" << recording->log;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(obs.recordings)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u) << "OBS wrote no recording (or several) into " << obs.recordings
                              << "; its lines:\n" << recording->log;
  const std::string raw = obs.folder + "/frames.rgba";
  const ProcessResult decode =
      RunShell("ffmpeg -nostdin -loglevel error -y -i '" + files[0].string() +
               "' -map 0:v -f rawvideo -pix_fmt rgba '" + raw + "' 2>&1");
  ASSERT_EQ(decode.exitCode, 0) << decode.output;
  const std::string bytes = ReadAll(raw);
  const std::size_t frameSize = std::size_t(width) * height * 4;
  ASSERT_EQ(bytes.size() % frameSize, 0u) << "the recording is not " << width << "x" << height;
  for (std::size_t at = 0; at < bytes.size(); at += frameSize)
    recording->frames.emplace_back(bytes.begin() + std::ptrdiff_t(at),
                                   bytes.begin() + std::ptrdiff_t(at + frameSize));
  // The whole recording: every frame OBS says its output wrote, over about
  // kSeconds less OBS's start-up.
  const std::regex total("Output 'adv_ffmpeg_output': Total frames output: ([0-9]+)");
  std::smatch written;
  ASSERT_TRUE(std::regex_search(recording->log, written, total))
      << "OBS did not stop its recording; its lines:\n" << recording->log;
  EXPECT_EQ(recording->frames.size(), std::stoul(written[1].str())) << files[0];
  ASSERT_GE(recording->frames.size(), std::size_t(2 * kFps)) << "a short recording: " << files[0];
}

// The largest channel difference between two equal-sized regions of a frame.
struct Region {
  int x, y, width, height;
};
struct Difference {
  int worst = 0;
  int x = 0, y = 0;  // where, in the first region
};
Difference Compare(const Rgba& frame, int frameWidth, Region a, Region b) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c) {
        const std::size_t pa = (std::size_t(a.y + y) * frameWidth + a.x + x) * 4 + c;
        const std::size_t pb = (std::size_t(b.y + y) * frameWidth + b.x + x) * 4 + c;
        const int diff = std::abs(int(frame[pa]) - int(frame[pb]));
        if (diff > d.worst) d = {diff, x, y};
      }
  return d;
}

// Over every frame: the worst difference, which frame and where.
std::string CompareEveryFrame(const std::vector<Rgba>& frames, int frameWidth, Region a, Region b,
                              int* worst) {
  *worst = 0;
  std::ostringstream where;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Difference d = Compare(frames[i], frameWidth, a, b);
    if (d.worst <= *worst) continue;
    *worst = d.worst;
    where.str("");
    where << "frame " << i << " of " << frames.size() << ", pixel (" << d.x << ", " << d.y << ")";
  }
  return where.str();
}

// The largest channel difference between two frames.
int FrameDifference(const Rgba& a, const Rgba& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// Why OBS Studio cannot run the filter here, or nothing.
std::string WhyNoObsStudio() {
  if (orvo::test::kAddressSanitizer)
    return "the sanitizer build's module does not load in OBS Studio, which is not instrumented "
           "(tests/obs drives it through libobs there)";
  for (const auto& [program, package] : {std::pair{"obs", "obs-studio"}, {"xvfb-run", "xvfb"},
                                         {"ffmpeg", "ffmpeg"}, {"xdotool", "xdotool"}})
    if (!Have(program))
      return std::string(program) + " is not installed (Debian package " + package +
             "; scripts/install-deps.sh installs it)";
  return "";
}

// The module loaded, and no line of it (a filter that passes its input through).
void ExpectTheFilterRendered(const Recording& recording) {
  EXPECT_EQ(recording.log.find("[orvo-ridevu]"), std::string::npos)
      << "the module logged in OBS:\n" << recording.log;
  EXPECT_NE(recording.log.find("orvo-ridevu.so"), std::string::npos)
      << "OBS did not load the module:\n" << recording.log;
}

// A keyed picture: every alpha from 0 (left) to 255 (right), a colour per row.
constexpr int kRampWidth = 256, kRampHeight = 16;
Rgba AlphaRamp() {
  Rgba rgba;
  for (int y = 0; y < kRampHeight; ++y)
    for (int x = 0; x < kRampWidth; ++x)
      rgba.insert(rgba.end(), {std::uint8_t(40 + 13 * y), std::uint8_t(255 - 12 * y),
                               std::uint8_t((3 * x + 7 * y) % 256), std::uint8_t(x)});
  return rgba;
}

// OBS's image source with the filter at "Mix" 0 and "Inertia" 0 (the inertia
// moves the picture at any mix) records as the same source without it, every
// partly transparent pixel included; the same source with the filter at its
// defaults, below them, shows the filter renders in this OBS.
TEST(ObsStudio, KeyedRampAtMixZeroRecordsAsTheSourceWithoutTheFilter) {
  if (const std::string why = WhyNoObsStudio(); !why.empty()) GTEST_SKIP() << why;
  const ObsHome obs("obs-studio-mix-zero");
  constexpr int kWidth = kRampWidth, kHeight = 3 * kRampHeight;
  const std::string png = obs.folder + "/ramp.png";
  ASSERT_NO_FATAL_FAILURE(WritePng(png, kRampWidth, kRampHeight, AlphaRamp()));
  WriteGlobalSettings(obs);
  WriteProfile(obs, kWidth, kHeight);
  OBSDataAutoRelease plain = ImageSource("Plain", png);
  OBSDataAutoRelease mixZero = ImageSource("Mix 0", png);
  OBSDataAutoRelease mixZeroSettings = obs_data_create();
  obs_data_set_double(mixZeroSettings, "Mix", 0.0);
  obs_data_set_double(mixZeroSettings, "Inertia", 0.0);
  AddOrvoFilter(mixZero, mixZeroSettings);
  OBSDataAutoRelease defaults = ImageSource("Defaults", png);
  AddOrvoFilter(defaults);
  OBSDataAutoRelease scene =
      Scene("Ramp", {{"Plain", 0, 0}, {"Mix 0", 0, kRampHeight}, {"Defaults", 0, 2 * kRampHeight}});
  ASSERT_NO_FATAL_FAILURE(WriteCollection(obs, {plain, mixZero, defaults, scene}, "Ramp"));

  Recording recording;
  ASSERT_NO_FATAL_FAILURE(RecordWithObs(obs, "Ramp", kWidth, kHeight, &recording));
  ExpectTheFilterRendered(recording);
  const Rgba& last = recording.frames.back();
  ASSERT_NO_FATAL_FAILURE(WritePng(obs.folder + "/last-frame.png", kWidth, kHeight, last));

  // The recording holds the keyed picture: its alpha ramp as the file has it.
  for (int x = 0; x < kRampWidth; ++x)
    ASSERT_NEAR(last[std::size_t(x) * 4 + 3], x, 1) << "alpha at column " << x;
  const Region plainRow{0, 0, kRampWidth, kRampHeight};
  int worst = 0;
  const std::string where =
      CompareEveryFrame(recording.frames, kWidth, plainRow, {0, kRampHeight, kRampWidth, kRampHeight},
                        &worst);
  std::cout << "\"Mix\" 0 against the source without the filter, " << recording.frames.size()
            << " frames: largest difference " << worst << (where.empty() ? "" : " at ") << where
            << "\n";
  EXPECT_LE(worst, 1) << "the filter at \"Mix\" 0 changes the keyed picture in OBS; frames in "
                      << obs.folder;
  const Difference effect = Compare(last, kWidth, plainRow, {0, 2 * kRampHeight, kRampWidth,
                                                             kRampHeight});
  EXPECT_GT(effect.worst, 8) << "the filter at its defaults left the picture as it is: it does "
                                "not render in OBS";
}

// A keyed figure moving across the picture (OBS's scroll filter steps it by
// OBS's frame time), seen by two scenes with the filter at its defaults, so
// the effect moves. One of them is also in a windowed projector, which draws
// it a second time in every OBS frame: the recording shows both the same.
TEST(ObsStudio, SceneInAWindowedProjectorRecordsAsTheSceneDrawnOnce) {
  if (const std::string why = WhyNoObsStudio(); !why.empty()) GTEST_SKIP() << why;
  const ObsHome obs("obs-studio-projector");
  constexpr int kHalf = 128, kHeight = 64, kWidth = 2 * kHalf;
  Rgba figure;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kHalf; ++x) {
      const double distance = std::hypot(x - 40.0, y - 32.0);
      const int alpha = std::clamp(int((22.0 - distance) * 40.0), 0, 255);
      figure.insert(figure.end(), {230, std::uint8_t(120 + y), std::uint8_t(40 + x),
                                   std::uint8_t(alpha)});
    }
  const std::string png = obs.folder + "/figure.png";
  ASSERT_NO_FATAL_FAILURE(WritePng(png, kHalf, kHeight, figure));
  WriteGlobalSettings(obs);
  WriteProfile(obs, kWidth, kHeight);
  OBSDataAutoRelease moving = ImageSource("Figure", png);
  OBSDataAutoRelease scroll = obs_data_create();
  obs_data_set_double(scroll, "speed_x", 60.0);  // pixels a second
  obs_data_set_bool(scroll, "loop", true);
  AddFilter(moving, "scroll_filter", "Scroll", scroll);
  OBSDataAutoRelease left = Scene("Drawn once", {{"Figure", 0, 0}}, kHalf, kHeight);
  AddOrvoFilter(left);
  OBSDataAutoRelease right = Scene("Projected", {{"Figure", 0, 0}}, kHalf, kHeight);
  AddOrvoFilter(right);
  OBSDataAutoRelease pair = Scene("Pair", {{"Drawn once", 0, 0}, {"Projected", kHalf, 0}});
  ASSERT_NO_FATAL_FAILURE(WriteCollection(obs, {moving, left, right, pair}, "Pair", {"Projected"}));

  Recording recording;
  ASSERT_NO_FATAL_FAILURE(RecordWithObs(obs, "Pair", kWidth, kHeight, &recording));
  ExpectTheFilterRendered(recording);
  ASSERT_NE(recording.windows.find("Windowed Projector (Scene) - Projected"), std::string::npos)
      << "OBS opened no projector of the scene; its windows:\n" << recording.windows;
  ASSERT_NO_FATAL_FAILURE(
      WritePng(obs.folder + "/last-frame.png", kWidth, kHeight, recording.frames.back()));

  int moves = 0;
  for (std::size_t i = 1; i < recording.frames.size(); ++i)
    moves = std::max(moves, FrameDifference(recording.frames[i - 1], recording.frames[i]));
  EXPECT_GT(moves, 8) << "the recording stands still";
  int worst = 0;
  const std::string where = CompareEveryFrame(recording.frames, kWidth, {0, 0, kHalf, kHeight},
                                              {kHalf, 0, kHalf, kHeight}, &worst);
  std::cout << "the projected scene against the scene drawn once, " << recording.frames.size()
            << " frames: largest difference " << worst << (where.empty() ? "" : " at ") << where
            << "\n";
  EXPECT_LE(worst, 1) << "the scene in the projector runs another effect; frames in " << obs.folder;
}

}  // namespace
