// The Shotcut filter (shotcut/orvo_ridevu) as Shotcut uses it. Shotcut 22.12
// itself, under Xvfb and driven with xdotool, finds "Orvo Ridevu" in its
// filter search, adds it, takes a typed Direction, a clicked Length and a
// Scope picked from its list, and saves the project: every parameter must be
// in the project as Shotcut wrote it, at the plugin's default unless changed,
// and Shotcut's player must show the effect. A project in Shotcut's format
// rendered by melt must equal orvo-host render of the same clip and values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "Hostkit.h"
#include "support/Sanitizers.h"

namespace {

namespace fs = std::filesystem;
using orvo::test::ProcessResult;
using orvo::test::RunShell;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string RunOk(const std::string& command) {
  const ProcessResult result = RunShell(command + " 2>&1");
  EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.output;
  return result.output;
}

bool Have(const std::string& program) {
  return RunShell("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

// The plugin's parameters, as the module and so the filter take them.
hostkit::Catalogue ReadCatalogue() {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  EXPECT_TRUE(plugin) << error;
  if (!plugin) return {};
  plugin->Initialise();
  auto catalogue = plugin->ReadCatalogue(&error);
  EXPECT_TRUE(catalogue) << error;
  plugin->Deinitialise();
  return catalogue ? *catalogue : hostkit::Catalogue();
}

// A ranged default as frei0r (and so MLT's property) holds it: 0..1 over the range.
double Frei0rDefault(const hostkit::ParameterInfo& p) {
  return (double(p.defaultValue) - p.minimum) / (double(p.maximum) - p.minimum);
}

// The properties of the project's one frei0r.orvo_ridevu filter, by name.
std::map<std::string, std::string> FilterProperties(const std::string& projectPath) {
  std::ifstream file(projectPath);
  const std::string xml{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::smatch block;
  std::map<std::string, std::string> properties;
  if (!std::regex_search(xml, block, std::regex("<filter [^>]*>([\\s\\S]*?)</filter>")))
    return properties;
  const std::string body = block[1].str();
  const std::regex property("<property name=\"([^\"]+)\">([^<]*)</property>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), property);
       it != std::sregex_iterator(); ++it)
    properties[(*it)[1].str()] = (*it)[2].str();
  return properties;
}

// The demo clip with its keyed figure and no effect: streaks and debris come
// only from the filter under test.
void WriteClip(const std::string& path, const std::string& size, int frames) {
  const ProcessResult render =
      orvo::test::RunHost("render --demo --size " + size + " --frames " + std::to_string(frames) +
                          " --param Mix=0 --param Inertia=0 -o '" + path + "' -q -y");
  ASSERT_EQ(render.exitCode, 0) << render.output;
}

// FREI0R_PATH replaces MLT's folders: the build's module first, then the
// system's (Shotcut's own frei0r filters, Glow among them).
std::string Frei0rPath() { return std::string(ORVO_FREI0R_FOLDER) + ":/usr/lib/frei0r-1"; }

// melt of a project to straight RGBA frames, under an X server when there is
// one (MLT's Qt module, which loads Shotcut's qtblend transition, wants one).
void RenderWithMelt(const std::string& project, const std::string& out) {
  const std::string x = Have("xvfb-run") ? "xvfb-run -a " : "";
  RunOk("FREI0R_PATH='" + Frei0rPath() + "' " + x + "melt -silent '" + project +
        "' -consumer 'avformat:" + out +
        "' f=rawvideo vcodec=rawvideo pix_fmt=rgba an=1 mlt_image_format=rgba real_time=-1");
}

std::vector<std::uint8_t> DecodeRgba(const std::string& file, const std::string& filter = "") {
  const std::string raw = file + ".rgba";
  RunOk("ffmpeg -nostdin -loglevel error -y -i '" + file + "' " +
        (filter.empty() ? "" : "-vf " + filter + " ") + "-f rawvideo -pix_fmt rgba '" + raw + "'");
  return ReadBytes(raw);
}

// Shotcut's own folder tree with the filter added: Shotcut reads
// share/shotcut/qml beside its program's folder (QmlUtilities::qmlDir), the
// path of the program file itself (links resolved), so the program is
// copied and the rest linked.
std::string MakeShotcutPrefix(const std::string& folder) {
  const fs::path program = fs::canonical(RunOk("command -v shotcut | tr -d '\\n'"));
  const fs::path share = program.parent_path().parent_path() / "share" / "shotcut";
  const fs::path prefix = fs::path(folder) / "prefix";
  const fs::path filters = prefix / "share" / "shotcut" / "qml" / "filters";
  fs::create_directories(prefix / "bin");
  fs::create_directories(filters);
  fs::copy_file(program, prefix / "bin" / "shotcut");
  for (const auto& entry : fs::directory_iterator(share))
    if (entry.path().filename() != "qml")
      fs::create_symlink(entry.path(), prefix / "share" / "shotcut" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(share / "qml"))
    if (entry.path().filename() != "filters")
      fs::create_symlink(entry.path(), filters.parent_path() / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(share / "qml" / "filters"))
    fs::create_symlink(entry.path(), filters / entry.path().filename());
  fs::copy(fs::path(ORVO_SOURCE_DIR) / "shotcut" / "orvo_ridevu", filters / "orvo_ridevu");
  return (prefix / "bin" / "shotcut").string();
}

// How many bytes of Shotcut's player differ between two screenshots (1280x800).
std::size_t PlayerDifference(const std::string& a, const std::string& b) {
  const std::string player = "crop=320:180:618:108";  // the player of the first-start layout
  const auto pa = DecodeRgba(a, player), pb = DecodeRgba(b, player);
  EXPECT_EQ(pa.size(), std::size_t(320) * 180 * 4);
  EXPECT_EQ(pa.size(), pb.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i) n += std::abs(pa[i] - pb[i]) > 8;
  return n;
}

// Shotcut and melt are not instrumented: the sanitizer build's module cannot
// load in them (tests/frei0r's HostPrograms covers melt there, preloaded).
#define ORVO_SKIP_UNDER_SANITIZER()                                                 \
  if (orvo::test::kAddressSanitizer)                                                \
  GTEST_SKIP() << "the sanitizer build's module does not load in Shotcut or melt"

TEST(ShotcutGui, FindsAddsAndChangesTheFilter) {
  ORVO_SKIP_UNDER_SANITIZER();
  for (const auto& [program, package] :
       {std::pair{"shotcut", "shotcut"}, {"xvfb-run", "xvfb"}, {"xdotool", "xdotool"},
        {"melt", "melt"}, {"ffmpeg", "ffmpeg"}})
    if (!Have(program))
      GTEST_SKIP() << program << " is not installed (Debian package " << package
                   << "; scripts/install-deps.sh installs it)";
  const std::string folder = orvo::test::ScratchFolder("shotcut-gui");
  const std::string shotcut = MakeShotcutPrefix(folder);
  const std::string clip = folder + "/clip.mov", project = folder + "/project.mlt";
  const std::string appdata = folder + "/appdata", shots = folder + "/shots";
  fs::create_directories(appdata);
  fs::create_directories(shots);
  fs::create_directories(folder + "/home");
  ASSERT_NO_FATAL_FAILURE(WriteClip(clip, "320x180", 60));

  // A home of its own: no settings or layout of an earlier start.
  const std::string environment = "HOME='" + folder + "/home' XDG_CONFIG_HOME='" + folder +
                                  "/home/.config' XDG_DATA_HOME='" + folder +
                                  "/home/.local/share' FREI0R_PATH='" + Frei0rPath() + "' ";
  const ProcessResult drive =
      RunShell(environment + "timeout 240 xvfb-run -a -s '-screen 0 1280x800x24' '" +
               ORVO_SOURCE_DIR "/tests/shotcut/drive_shotcut.sh' '" + shotcut + "' '" + appdata +
               "' '" + clip + "' '" + project + "' '" + shots + "' 2>&1");
  ASSERT_EQ(drive.exitCode, 0) << drive.output << "\nscreenshots: " << shots
                               << "\nShotcut's log: " << appdata << "/shotcut-log.txt";
  std::cout << "screenshots: " << shots << "\n";

  // The player shows the effect once the filter is added (streaks over black).
  EXPECT_GT(PlayerDifference(shots + "/before.png", shots + "/added.png"), 1000u)
      << "Shotcut's player looks the same with the filter added: " << shots;

  const auto saved = FilterProperties(project);
  ASSERT_FALSE(saved.empty()) << "no filter in the project Shotcut saved: " << project;
  EXPECT_EQ(saved.count("mlt_service") ? saved.at("mlt_service") : "", "frei0r.orvo_ridevu");
  EXPECT_EQ(saved.count("shotcut:filter") ? saved.at("shotcut:filter") : "", "orvoRidevu");
  const hostkit::Catalogue catalogue = ReadCatalogue();
  ASSERT_GT(catalogue.Size(), 0u);
  for (const auto& p : catalogue.Parameters()) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(saved.count(p.name), 1u) << "Shotcut did not write " << p.name;
    const std::string& text = saved.at(p.name);
    if (p.IsOption()) {
      // Scope picked from its list; the others at their defaults, by label.
      EXPECT_EQ(text, p.name == "Scope" ? "Person" : p.LabelFor(p.defaultValue));
      continue;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    if (p.name == "Direction") {
      EXPECT_NEAR(value, 90.0 / 360.0, 1e-6);  // typed into its spin box in degrees
    } else if (p.name == "Length") {
      EXPECT_GT(value, 0.0);  // clicked near the start of its slider
      EXPECT_LT(value, 0.4);
    } else {
      EXPECT_NEAR(value, Frei0rDefault(p), 1e-5);  // Shotcut writes 6 digits
    }
  }

  // The project as Shotcut saved it renders with the effect through melt.
  RenderWithMelt(project, folder + "/project.rgba");
  const auto rendered = ReadBytes(folder + "/project.rgba");
  const auto input = DecodeRgba(clip);
  EXPECT_EQ(rendered.size(), input.size());
  EXPECT_NE(rendered, input) << "melt rendered Shotcut's project without the effect";
}

// tests/shotcut/fixtures/project.mlt: a project as Shotcut 22.12 saves it
// (the clip on the timeline over Shotcut's black background track), with the
// filter as the panel writes it: every parameter, ranged ones 0..1, options
// by label. melt renders it as Shotcut's export does, with one worker.
TEST(ShotcutProject, MeltRendersItAsOrvoHostDoes) {
  ORVO_SKIP_UNDER_SANITIZER();
  for (const char* program : {"melt", "ffmpeg"})
    ASSERT_TRUE(Have(program)) << program << " is not installed (scripts/install-deps.sh)";
  const std::string folder = orvo::test::ScratchFolder("shotcut-project");
  const std::string clip = folder + "/clip.mov";
  constexpr int kWidth = 128, kHeight = 72, kFrames = 10;
  ASSERT_NO_FATAL_FAILURE(WriteClip(clip, "128x72", kFrames));

  std::ifstream fixture(ORVO_SOURCE_DIR "/tests/shotcut/fixtures/project.mlt");
  std::string text{std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()};
  text = std::regex_replace(text, std::regex("@CLIP@"), clip);
  const std::string project = folder + "/project.mlt";
  std::ofstream(project) << text;
  RenderWithMelt(project, folder + "/melt.rgba");

  const ProcessResult reference = orvo::test::RunHost(
      "render '" + clip + "' -o '" + folder +
      "/reference.mov' --param Direction=90 --param Debris=0.8 --param Material=Sparks "
      "--param Scope=Person -q -y");
  ASSERT_EQ(reference.exitCode, 0) << reference.output;

  auto output = ReadBytes(folder + "/melt.rgba");
  auto expected = DecodeRgba(folder + "/reference.mov");
  const auto input = DecodeRgba(clip);
  ASSERT_EQ(expected.size(), std::size_t(kWidth) * kHeight * 4 * kFrames);
  ASSERT_EQ(output.size(), expected.size()) << "melt wrote another number of frames";
  EXPECT_NE(output, input) << "melt passed the clip through unchanged";
  // Premultiplied as the plugin wrote them: a nearly transparent pixel's
  // straight colour magnifies a difference of 1.
  hostkit::Premultiply(output.data(), output.size() / 4);
  hostkit::Premultiply(expected.data(), expected.size() / 4);
  int worst = 0;
  for (std::size_t i = 0; i < output.size(); ++i)
    worst = std::max(worst, std::abs(int(output[i]) - int(expected[i])));
  EXPECT_LE(worst, 1) << "melt's render of the Shotcut project differs from orvo-host render";
}

}  // namespace
