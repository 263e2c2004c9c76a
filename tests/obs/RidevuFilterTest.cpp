// The Orvo Ridevu filter in a real OBS (libobs, its OpenGL renderer, EGL on
// an X display): its controls, its pictures against the input and against
// orvo-host, debris, the GL state OBS finds afterwards, two sources, GL
// objects over add/remove, and the fallback on an old context.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <obs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "FigureFrames.h"
#include "FilterProperties.h"
#include "media/Image.h"
#include "media/MediaReader.h"
#include "media/MediaWriter.h"
#include "ObsHarness.h"
#include "ParameterDescriptions.h"
#include "PluginLibrary.h"
#include "PluginSource.h"
#include "RidevuFilter.h"
#include "support/GLNames.h"

namespace orvo::test {
namespace {

using Pixels = std::vector<std::uint8_t>;

class ObsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ObsRuntime::Shutdown(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ObsEnvironment);

class RidevuFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // No skipping: where libobs is built in, OBS must start.
    ASSERT_TRUE(ObsRuntime::Start(&error)) << "OBS did not start: " << error;
  }
};

struct Comparison {
  int worst = 0;        // largest difference, colour judged where alpha allows
  double mean = 0.0;    // over all channels of all pixels
  int worstX = 0, worstY = 0;
};

// Straight-alpha pictures: colour is compared with a tolerance that grows as
// alpha shrinks (8-bit premultiplied values carry less colour there) and not
// at all where alpha is 0.
Comparison Compare(const Pixels& actual, const Pixels& expected, int width = kFigureWidth) {
  Comparison c;
  double sum = 0.0;
  for (std::size_t i = 0; i + 3 < actual.size(); i += 4) {
    const int alpha = std::max(actual[i + 3], expected[i + 3]);
    const int slack = alpha ? 255 / (2 * alpha) : 255;
    int d = std::abs(actual[i + 3] - expected[i + 3]);
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(actual[i + k] - expected[i + k]) - slack);
    for (int k = 0; k < 4; ++k) sum += std::abs(actual[i + k] - expected[i + k]);
    if (d > c.worst) {
      c.worst = d;
      c.worstX = static_cast<int>(i / 4) % width;
      c.worstY = static_cast<int>(i / 4) / width;
    }
  }
  c.mean = sum / static_cast<double>(actual.size());
  return c;
}

// Pictures as OBS holds them (premultiplied): every channel of every pixel.
Comparison CompareExact(const Pixels& actual, const Pixels& expected, int width = kFigureWidth) {
  Comparison c;
  double sum = 0.0;
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    const int d = std::abs(actual[i] - expected[i]);
    sum += d;
    if (d > c.worst) {
      c.worst = d;
      c.worstX = static_cast<int>(i / 4) % width;
      c.worstY = static_cast<int>(i / 4) / width;
    }
  }
  if (actual.size() != expected.size()) c.worst = 255;
  c.mean = actual.empty() ? 0.0 : sum / static_cast<double>(actual.size());
  return c;
}

std::string Folder(const std::string& name) {
  const std::string folder = std::string(ORVO_BINARY_DIR) + "/obs-test/" + name;
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

void SavePng(const std::string& path, const Pixels& rgba, int width = kFigureWidth,
             int height = kFigureHeight) {
  orvohost::Image image(width, height, false);
  image.rgba = rgba;
  orvohost::WritePng(path, image);
}

// orvo-host's render of `inputs` (straight RGBA of one size), frame by frame.
std::vector<Pixels> RenderWithOrvoHost(const std::vector<Pixels>& inputs, int width, int height,
                                       const std::string& folder,
                                       const std::string& parameters) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/in%04zu.png", i);
    SavePng(folder + name, inputs[i], width, height);
  }
  const std::string command = std::string("'") + ORVO_HOST_PATH + "' render '" + folder +
                              "/in%04d.png' -o '" + folder + "/out%04d.png' --fps " +
                              std::to_string(kObsFps) + " " + parameters + " -y >'" + folder + "/host.log' 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "orvo-host failed: " << command;
    return {};
  }
  std::vector<Pixels> out;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/out%04zu.png", i);
    auto source = orvohost::OpenMedia(folder + name, 0.0);
    orvohost::Image image;
    if (!source || !source->Next(&image)) {
      ADD_FAILURE() << "cannot read " << folder << name;
      return {};
    }
    if (image.premultiplied) image = orvohost::ToStraight(image);
    out.push_back(image.rgba);
  }
  return out;
}

// Every captured frame against orvo-host's render of its input (`inputs`,
// straight, one per frame), both compared as straight pictures.
void ExpectMatchesOrvoHost(const std::vector<CapturedFrame>& frames,
                           const std::vector<Pixels>& inputs, const std::string& name,
                           const std::string& parameters = "") {
  ASSERT_FALSE(frames.empty());
  ASSERT_EQ(inputs.size(), frames.size());
  const int width = frames[0].width, height = frames[0].height;
  const std::string folder = Folder(name);
  const auto host = RenderWithOrvoHost(inputs, width, height, folder, parameters);
  ASSERT_EQ(host.size(), frames.size());
  int changed = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Pixels straight = Straight(frames[i].rgba);
    const Comparison c = Compare(straight, host[i], width);
    if (Compare(straight, inputs[i], width).worst > 32) ++changed;
    EXPECT_LE(c.worst, 3) << name << " frame " << i << " (figure " << frames[i].figureIndex
                          << ") at " << c.worstX << "," << c.worstY << "; see " << folder;
    EXPECT_LT(c.mean, 0.5) << name << " frame " << i;
    if (c.worst > 3) {
      char file[64];
      std::snprintf(file, sizeof file, "/obs%04zu.png", i);
      SavePng(folder + file, straight, width, height);
    }
  }
  // The effect must show, or the comparison proves nothing.
  EXPECT_GT(changed, 0) << name << ": the defaults left every frame as the input";
}

void ExpectMatchesOrvoHost(const std::vector<CapturedFrame>& frames, int variant,
                           const std::string& name, const std::string& parameters = "") {
  std::vector<Pixels> inputs;
  for (const auto& frame : frames) inputs.push_back(FigureFrame(frame.figureIndex, variant));
  ExpectMatchesOrvoHost(frames, inputs, name, parameters);
}

TEST_F(RidevuFilterTest, ListedWithTheCatalogueAsControls) {
  EXPECT_STREQ(obs_source_get_display_name(obs::kFilterId), "Orvo Ridevu");
  std::string error;
  const auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  const auto catalogue = plugin->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;

  obs_properties_t* properties = obs_get_source_properties(obs::kFilterId);
  obs_data_t* defaults = obs_get_source_defaults(obs::kFilterId);
  ASSERT_TRUE(properties && defaults);
  for (const auto& p : catalogue->Parameters()) {
    SCOPED_TRACE(p.name);
    obs_property_t* property = obs_properties_get(properties, p.name.c_str());
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(obs_property_description(property), p.displayName);
    // The description, shown as the control's tooltip.
    const char* longDescription = obs_property_long_description(property);
    EXPECT_EQ(longDescription ? longDescription : "",
              hostkit::ParameterDescription(plugin->Info()->uniqueId, p.name));
    EXPECT_NE(longDescription, nullptr);
    if (p.IsOption()) {
      ASSERT_EQ(obs_property_get_type(property), OBS_PROPERTY_LIST);
      ASSERT_EQ(obs_property_list_item_count(property), p.options.size());
      for (std::size_t i = 0; i < p.options.size(); ++i) {
        EXPECT_EQ(obs_property_list_item_name(property, i), p.options[i].label);
        EXPECT_EQ(obs_property_list_item_string(property, i), p.options[i].label);
      }
      EXPECT_EQ(obs_data_get_default_string(defaults, p.name.c_str()), p.LabelFor(p.defaultValue));
    } else {
      ASSERT_EQ(obs_property_get_type(property), OBS_PROPERTY_FLOAT);
      EXPECT_EQ(obs_property_float_type(property), OBS_NUMBER_SLIDER);
      EXPECT_FLOAT_EQ(static_cast<float>(obs_property_float_min(property)), p.minimum);
      EXPECT_FLOAT_EQ(static_cast<float>(obs_property_float_max(property)), p.maximum);
      EXPECT_FLOAT_EQ(static_cast<float>(obs_data_get_default_double(defaults, p.name.c_str())),
                      p.defaultValue);
    }
  }
  // The debris hint sits right before the debris controls.
  std::vector<std::string> order;
  for (obs_property_t* p = obs_properties_first(properties); p; obs_property_next(&p))
    order.push_back(obs_property_name(p));
  const auto hint = std::find(order.begin(), order.end(), obs::kDebrisHintKey);
  ASSERT_NE(hint, order.end());
  ASSERT_NE(hint + 1, order.end());
  EXPECT_EQ(*(hint + 1), "Debris");
  const std::string hintText =
      obs_property_description(obs_properties_get(properties, obs::kDebrisHintKey));
  EXPECT_NE(hintText.find("\"Scope\" to \"Person\""), std::string::npos) << hintText;
  obs_data_release(defaults);
  obs_properties_destroy(properties);
}

// Settings to plugin values, without OBS running: options by label (any
// case), numbers clamped to the range, anything unknown or missing the default.
TEST(RidevuFilterSettings, ValuesFollowTheSettingsByName) {
  std::string error;
  const auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  const auto catalogue = plugin->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;
  const auto& material = *catalogue->Find("Material");
  const auto& length = *catalogue->Find("Length");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    float materialValue, lengthValue;
  };
  const Case cases[] = {
      {"nothing set", {}, material.defaultValue, length.defaultValue},
      {"label", {{"Material", "Sparks"}}, 9.0f, length.defaultValue},
      {"label in other case", {{"Material", "sand dust"}}, 10.0f, length.defaultValue},
      {"unknown label", {{"Material", "Plasma"}}, material.defaultValue, length.defaultValue},
      {"above the range", {{"Length", "99"}}, material.defaultValue, length.maximum},
      {"below the range", {{"Length", "-5"}}, material.defaultValue, length.minimum},
  };
  for (const Case& c : cases) {
    obs_data_t* settings = FilterSettings(c.settings);
    const auto values = obs::ValuesFromSettings(settings, *catalogue);
    obs_data_release(settings);
    ASSERT_EQ(values.size(), catalogue->Size()) << c.name;
    EXPECT_EQ(values[material.index], c.materialValue) << c.name;
    EXPECT_EQ(values[length.index], c.lengthValue) << c.name;
  }
}

// "Inertia" 0 as well: the springy inertia moves the picture at any "Mix".
// The picture is keyed with every alpha from 0 to 255: the filter hands OBS's
// premultiplied texels back as OBS gave them.
TEST_F(RidevuFilterTest, MixZeroGivesTheInput) {
  obs_data_t* settings = FilterSettings({{"Mix", "0"}, {"Inertia", "0"}});
  FigureRig rig(0, 2, settings);
  FigureRig without(1, 2, nullptr, false);
  obs_data_release(settings);
  const auto frames = rig.Collect(6);
  const auto reference = without.Collect(2);
  ASSERT_EQ(frames.size(), 6u);
  ASSERT_EQ(reference.size(), 2u);
  // The source without the filter, as OBS's filter path draws it.
  for (const auto& frame : reference)
    ASSERT_EQ(CompareExact(frame.rgba, FigureFrameAsObsHoldsIt(frame.figureIndex, 2)).worst, 0);
  for (const auto& frame : frames) {
    const Pixels input = FigureFrameAsObsHoldsIt(frame.figureIndex, 2);
    const Comparison c = CompareExact(frame.rgba, input);
    EXPECT_LE(c.worst, 1) << "figure " << frame.figureIndex << " at " << c.worstX << ","
                          << c.worstY << " (alpha " << int(input[(c.worstY * kFigureWidth + c.worstX) * 4 + 3])
                          << ")";
    if (c.worst > 1) {
      const std::string folder = Folder("mix-zero");
      SavePng(folder + "/obs.png", Straight(frame.rgba));
      SavePng(folder + "/input.png", FigureFrame(frame.figureIndex, 2));
    }
  }
}

TEST_F(RidevuFilterTest, DefaultsMatchOrvoHost) {
  obs_data_t* settings = FilterSettings({});
  FigureRig rig(0, 0, settings);
  obs_data_release(settings);
  const auto frames = rig.Collect(8);
  ASSERT_EQ(frames.size(), 8u);
  ExpectMatchesOrvoHost(frames, 0, "defaults");
}

// Visible pixels far from the figure (no figure pixel within `reach`), summed
// over the frames: where debris pieces fly, and where long streaks reach.
long PixelsAwayFromFigure(const std::vector<CapturedFrame>& frames, int variant) {
  constexpr int reach = 5;
  long count = 0;
  for (const auto& frame : frames) {
    const Pixels input = FigureFrame(frame.figureIndex, variant);
    for (int y = 0; y < kFigureHeight; ++y) {
      for (int x = 0; x < kFigureWidth; ++x) {
        if (frame.rgba[(static_cast<std::size_t>(y) * kFigureWidth + x) * 4 + 3] < 64) continue;
        bool near = false;
        for (int dy = -reach; dy <= reach && !near; ++dy)
          for (int dx = -reach; dx <= reach && !near; ++dx) {
            const int sx = x + dx, sy = y + dy;
            near = sx >= 0 && sy >= 0 && sx < kFigureWidth && sy < kFigureHeight &&
                   input[(static_cast<std::size_t>(sy) * kFigureWidth + sx) * 4 + 3] > 0;
          }
        if (!near) ++count;
      }
    }
  }
  return count;
}

TEST_F(RidevuFilterTest, DebrisMaterialWithPersonScopeShowsPieces) {
  // Both rigs run side by side; only "Material" differs. No streak length and
  // no inertia, so that nothing but pieces reaches away from the figure.
  obs_data_t* debris = FilterSettings({{"Scope", "Person"}, {"Material", "Fragment"},
                                       {"Debris", "1"}, {"Length", "0"}, {"Inertia", "0"}});
  obs_data_t* none = FilterSettings({{"Scope", "Person"}, {"Material", "None"}, {"Debris", "1"},
                                     {"Length", "0"}, {"Inertia", "0"}});
  FigureRig withDebris(0, 0, debris);
  FigureRig without(1, 0, none);
  obs_data_release(debris);
  obs_data_release(none);
  const auto piecesFrames = withDebris.Collect(10);
  const auto plainFrames = without.Collect(10);
  ASSERT_EQ(piecesFrames.size(), 10u);
  ASSERT_EQ(plainFrames.size(), 10u);
  const long pieces = PixelsAwayFromFigure(piecesFrames, 0);
  const long plain = PixelsAwayFromFigure(plainFrames, 0);
  const bool shown = pieces > 2 * plain + 200;
  EXPECT_TRUE(shown) << "with debris " << pieces << ", without " << plain;
  if (!shown) {
    const std::string folder = Folder("debris");
    SavePng(folder + "/with.png", piecesFrames.back().rgba);
    SavePng(folder + "/without.png", plainFrames.back().rgba);
  }
}

// OBS caches its GL bindings: after the chain with the filter, OBS's next
// draw must find the GL state exactly as after the same chain without it
// (but for the texture the last sprite came from). The settings switch on
// the passes that touch the most state: debris, Studio 3D, a reduced scale.
TEST_F(RidevuFilterTest, ObsFindsItsOwnStateAfterTheFilter) {
  // The reference first: once a draw of OBS's has gone wrong, its cached
  // bindings stay wrong for later frames too.
  FigureRig rig(0, 0, nullptr, false);
  const auto without = rig.Collect(2);
  ASSERT_EQ(without.size(), 2u);
  obs_data_t* settings = FilterSettings({{"Scope", "Person"}, {"Material", "Sparks"},
                                         {"Debris", "1"}, {"Studio_3D", "0.6"},
                                         {"Render_Scale", "50%"}, {"Motion_Mode", "Motion"}});
  rig.AddFilter(settings);
  obs_data_release(settings);
  rig.Discard();
  const auto with = rig.Collect(4);
  ASSERT_EQ(with.size(), 4u);
  for (const auto& frame : with) {
    std::vector<std::string> differences;
    for (const auto& line : frame.stateAfterChain.DifferencesFrom(without.back().stateAfterChain))
      if (line.rfind("texture 2D[0]:", 0) != 0) differences.push_back(line);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
  }
  // It gets there reading only what OBS caches and the plugin leaves changed,
  // not the whole state: a steady frame's reads, the plugin's own included.
  constexpr long kMostReadsPerFrame = 120;
  for (std::size_t i = 1; i < with.size(); ++i)
    EXPECT_LE(with[i].glReads - without.back().glReads, kMostReadsPerFrame)
        << "frame " << i << "; without the filter " << without.back().glReads;
}

// A windowed projector, the filter's properties dialog, Studio Mode and
// Multiview draw a source more than once per OBS frame. The effect steps once
// per frame: every drawing in a frame shows the same picture, and the first
// ones are orvo-host's frames, as for a source drawn once.
TEST_F(RidevuFilterTest, DrawnTwicePerFrameGivesTheFramesOfASourceDrawnOnce) {
  obs_data_t* settings = FilterSettings({});
  FigureRig rig(0, 0, settings, true, true);
  obs_data_release(settings);
  const auto drawings = rig.Collect(16);
  ASSERT_EQ(drawings.size(), 16u);
  std::vector<CapturedFrame> firsts;
  int repeated = 0;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    if (i > 0 && drawings[i].frameTime == drawings[i - 1].frameTime) {
      ++repeated;
      const Comparison c = CompareExact(drawings[i].rgba, drawings[i - 1].rgba);
      EXPECT_EQ(c.worst, 0) << "drawing " << i << " (figure " << drawings[i].figureIndex
                            << ") differs from the frame's first at " << c.worstX << ","
                            << c.worstY;
      continue;
    }
    firsts.push_back(drawings[i]);
  }
  EXPECT_EQ(repeated, 8) << "the source was not drawn twice per frame";
  if (firsts.size() > 8) firsts.resize(8);
  ExpectMatchesOrvoHost(firsts, 0, "drawn-twice");
}

TEST_F(RidevuFilterTest, TwoSourcesWithAFilterEach) {
  obs_data_t* first = FilterSettings({});
  obs_data_t* second = FilterSettings({{"Direction", "180"}});
  FigureRig a(0, 0, first);
  FigureRig b(1, 1, second);
  obs_data_release(first);
  obs_data_release(second);
  const auto framesA = a.Collect(6);
  const auto framesB = b.Collect(6);
  ASSERT_EQ(framesA.size(), 6u);
  ASSERT_EQ(framesB.size(), 6u);
  ExpectMatchesOrvoHost(framesA, 0, "two-sources-a");
  ExpectMatchesOrvoHost(framesB, 1, "two-sources-b", "--param Direction=180");
}

// One line per kind with the names `now` has and `before` had not.
std::vector<std::string> NamesAdded(const GLNames& before, const GLNames& now) {
  std::vector<std::string> lines;
  const auto kind = [&](const char* name, const std::set<unsigned>& was,
                        const std::set<unsigned>& is) {
    std::vector<unsigned> added;
    std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(added));
    if (!added.empty()) lines.push_back(name + (": " + ::testing::PrintToString(added)));
  };
  kind("textures", before.textures, now.textures);
  kind("framebuffers", before.framebuffers, now.framebuffers);
  kind("renderbuffers", before.renderbuffers, now.renderbuffers);
  kind("buffers", before.buffers, now.buffers);
  kind("vertex arrays", before.vertexArrays, now.vertexArrays);
  kind("programs", before.programs, now.programs);
  kind("shaders", before.shaders, now.shaders);
  kind("queries", before.queries, now.queries);
  kind("samplers", before.samplers, now.samplers);
  return lines;
}

GLNames LiveNamesInObs() {
  obs_enter_graphics();
  GLNames names = GLNames::Live();
  obs_leave_graphics();
  return names;
}

TEST_F(RidevuFilterTest, AddAndRemoveLeaveNoGLObject) {
  FigureRig rig(0, 0, nullptr, false);
  // The figure's and the capture's own objects exist after their first
  // frame; objects of earlier tests' sources go a frame after their release.
  ASSERT_EQ(rig.Collect(1).size(), 1u);
  rig.Discard();
  ASSERT_EQ(rig.Collect(2).size(), 2u);
  const GLNames before = LiveNamesInObs();
  obs_data_t* settings = FilterSettings({{"Scope", "Person"}, {"Material", "Sparks"},
                                         {"Debris", "1"}, {"Render_Scale", "50%"}});
  for (int cycle = 0; cycle < 3; ++cycle) {
    rig.AddFilter(settings);
    rig.Discard();
    ASSERT_EQ(rig.Collect(2).size(), 2u) << "cycle " << cycle;
    rig.RemoveFilter();
  }
  obs_data_release(settings);
  rig.Discard();
  ASSERT_EQ(rig.Collect(1).size(), 1u);
  // OBS may destroy a released source a little later, on another thread:
  // what the last filter made may take a moment to go; a leak stays.
  std::vector<std::string> added;
  for (int attempt = 0; attempt < 50; ++attempt) {
    added = NamesAdded(before, LiveNamesInObs());
    if (added.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(added.empty()) << ::testing::PrintToString(added);
}

// Run only by the test below, with the module built to see OpenGL 3.3.
TEST_F(RidevuFilterTest, DISABLED_ContextBelow41Child) {
  obs_data_t* settings = FilterSettings({});
  std::vector<CapturedFrame> frames;
  {
    FigureRig rig(0, 0, settings);
    frames = rig.Collect(4);
  }
  obs_data_release(settings);
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& frame : frames)
    EXPECT_EQ(CompareExact(frame.rgba, FigureFrameAsObsHoldsIt(frame.figureIndex)).worst, 0)
        << "figure " << frame.figureIndex;
  const auto lines = ObsRuntime::LogLines("[orvo-ridevu]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines.back().find("3.3 core"), std::string::npos) << lines.back();
}

// Run only by the test below, in a child process whose ORVO_RIDEVU_PLUGIN
// names no file: the plugin is loaded once per process.
TEST_F(RidevuFilterTest, DISABLED_MissingPluginChild) {
  obs_data_t* settings = FilterSettings({});
  std::vector<CapturedFrame> frames;
  {
    FigureRig rig(0, 0, settings);
    frames = rig.Collect(3);
  }
  obs_data_release(settings);
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& frame : frames)
    EXPECT_EQ(CompareExact(frame.rgba, FigureFrameAsObsHoldsIt(frame.figureIndex)).worst, 0)
        << "figure " << frame.figureIndex;
  const auto lines = ObsRuntime::LogLines("[orvo-ridevu]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not be loaded"), std::string::npos) << lines[0];
  // Named by the filter and its source: OBS may have many of each.
  EXPECT_NE(lines[0].find("'ridevu' on 'figure'"), std::string::npos) << lines[0];
}

// Runs the DISABLED_ test `name` of this program in a child process with
// `environment` in front; it must have run (a filter that selects nothing
// exits 0 as well) and passed.
void ExpectChildTestPasses(const std::string& name, const std::string& environment) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string log = Folder(name) + "/child.log";
  const std::string command = environment + " '" + self +
                              "' --gtest_also_run_disabled_tests "
                              "--gtest_filter='RidevuFilterTest." + name + "' >'" + log + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "see " << log;
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[       OK ] RidevuFilterTest." + name), std::string::npos)
      << "the child did not run " << name << "; see " << log;
}

TEST_F(RidevuFilterTest, ContextBelow41PassesThroughWithOneLogLine) {
  ExpectChildTestPasses("DISABLED_ContextBelow41Child",
                        std::string(kModuleVariable) + "=" + ORVO_OBS_GL33_MODULE + " " +
                            hostkit::kPluginPathVariable + "=" + ORVO_PLUGIN_PATH);
}

TEST_F(RidevuFilterTest, MissingPluginPassesThroughWithOneLogLine) {
  ExpectChildTestPasses("DISABLED_MissingPluginChild",
                        std::string(hostkit::kPluginPathVariable) + "=/nonexistent/Orvo_Streak.so");
}

// Run only by the test below, with a plugin that refuses the first two
// frames of an instance and fills every later frame with magenta.
// What the refusing fixture plugin draws once it renders.
Pixels OpaqueMagenta(std::size_t bytes) {
  Pixels magenta(bytes);
  for (std::size_t i = 0; i < magenta.size(); i += 4) {
    magenta[i] = 255;
    magenta[i + 2] = 255;
    magenta[i + 3] = 255;
  }
  return magenta;
}

TEST_F(RidevuFilterTest, DISABLED_RefusedFramesChild) {
  obs_data_t* settings = FilterSettings({});
  std::vector<CapturedFrame> frames;
  {
    FigureRig rig(0, 0, settings);
    frames = rig.Collect(5);
  }
  obs_data_release(settings);
  ASSERT_EQ(frames.size(), 5u);
  const Pixels magenta = OpaqueMagenta(frames[0].rgba.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Pixels expected = i < 2 ? FigureFrameAsObsHoldsIt(frames[i].figureIndex) : magenta;
    EXPECT_EQ(CompareExact(frames[i].rgba, expected).worst, 0)
        << "frame " << i << (i < 2 ? " (refused: the input)" : " (rendered: magenta)");
  }
  EXPECT_EQ(ObsRuntime::LogLines("until the plugin renders").size(), 1u);
  EXPECT_EQ(ObsRuntime::LogLines("renders again").size(), 1u);
}

TEST_F(RidevuFilterTest, RefusedFramesPassThroughAndLaterFramesRender) {
  ExpectChildTestPasses("DISABLED_RefusedFramesChild",
                        std::string(hostkit::kPluginPathVariable) + "=" + ORVO_OBS_REFUSING_PLUGIN);
}

// Run only by the test below, with a plugin that refuses its first three
// instantiations: each is a whole GL set-up on OBS's graphics thread, so the
// filter tries again after 2, then 4, then 8 OBS frames, not every frame.
TEST_F(RidevuFilterTest, DISABLED_RefusedInstantiationsChild) {
  obs_data_t* settings = FilterSettings({});
  std::vector<CapturedFrame> frames;
  int attempts = 0;
  {
    FigureRig rig(0, 0, settings);
    frames = rig.Collect(24);
    void* plugin = dlopen(ORVO_OBS_REFUSING_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(plugin, nullptr) << "the filter did not load the refusing plugin";
    const auto count = reinterpret_cast<int (*)()>(dlsym(plugin, "OrvoTestInstantiations"));
    ASSERT_NE(count, nullptr);
    attempts = count();
    dlclose(plugin);
  }
  obs_data_release(settings);
  ASSERT_EQ(frames.size(), 24u);
  // Tries at frames 0, 2, 6 and 14; the instance made at 14 refuses its own
  // first two frames.
  EXPECT_EQ(attempts, 4) << "instantiations in 24 frames";
  constexpr std::size_t kFirstRendered = 16;
  const Pixels magenta = OpaqueMagenta(frames[0].rgba.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Pixels expected =
        i < kFirstRendered ? FigureFrameAsObsHoldsIt(frames[i].figureIndex) : magenta;
    EXPECT_EQ(CompareExact(frames[i].rgba, expected).worst, 0)
        << "frame " << i << (i < kFirstRendered ? " (passed through)" : " (rendered)");
  }
  // One line for the refused instantiations, however many, and one for the
  // refused frames after them.
  const auto refusals = ObsRuntime::LogLines("failed to instantiate");
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("'ridevu' on 'figure' passes its input through"), std::string::npos)
      << refusals[0];
  EXPECT_EQ(ObsRuntime::LogLines("until the plugin renders").size(), 2u);
  EXPECT_EQ(ObsRuntime::LogLines("renders again").size(), 1u);
}

TEST_F(RidevuFilterTest, RefusedInstantiationsAreRetriedAfterADoublingPause) {
  ExpectChildTestPasses("DISABLED_RefusedInstantiationsChild",
                        std::string(hostkit::kPluginPathVariable) + "=" +
                            ORVO_OBS_REFUSING_PLUGIN + " ORVO_TEST_REFUSED_INSTANCES=3");
}

// ---- the filter on the sources OBS ships --------------------------------

// A keyed PNG (the figure over transparency) and an opaque one.
std::string WriteImage(const std::string& folder, bool opaque) {
  Pixels rgba = FigureFrame(3);
  if (opaque)
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const int a = rgba[i + 3];
      const int background[3] = {40, 90, 150};
      for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<std::uint8_t>((rgba[i + k] * a + background[k] * (255 - a) + 127) / 255);
      rgba[i + 3] = 255;
    }
  const std::string path = folder + (opaque ? "/opaque.png" : "/keyed.png");
  SavePng(path, rgba);
  return path;
}

obs_source_t* CreateSource(const char* id, const char* name, obs_data_t* settings) {
  obs_source_t* source = obs_source_create_private(id, name, settings);
  obs_data_release(settings);
  return source;
}

obs_source_t* ImageSource(const std::string& path) {
  obs_data_t* settings = obs_data_create();
  obs_data_set_string(settings, "file", path.c_str());
  return CreateSource("image_source", "image", settings);
}

// A source to filter, and the source that holds it (a group's scene).
struct Made {
  obs_source_t* source = nullptr;
  obs_source_t* holder = nullptr;
};

Made SceneWith(obs_source_t* item, bool grouped) {
  obs_scene_t* scene = obs_scene_create_private("scene");
  obs_sceneitem_t* added = obs_scene_add(scene, item);
  obs_source_release(item);
  if (!grouped) return {obs_scene_get_source(scene)};
  obs_sceneitem_t* group = obs_scene_add_group(scene, "group");
  obs_sceneitem_group_add_item(group, added);
  return {obs_source_get_ref(obs_sceneitem_get_source(group)), obs_scene_get_source(scene)};
}

struct SourceKind {
  const char* name;
  const char* module;  // OBS's module that provides it; null when libobs does
  Made (*make)(const std::string& folder);
};

const SourceKind kSourceKinds[] = {
    {"image-keyed", "image-source",
     [](const std::string& f) { return Made{ImageSource(WriteImage(f, false))}; }},
    {"image-opaque", "image-source",
     [](const std::string& f) { return Made{ImageSource(WriteImage(f, true))}; }},
    {"colour", "image-source",
     [](const std::string&) {
       obs_data_t* settings = obs_data_create();
       obs_data_set_int(settings, "color", 0xFF2060E0);  // ABGR
       obs_data_set_int(settings, "width", 96);
       obs_data_set_int(settings, "height", 54);
       return Made{CreateSource("color_source_v3", "colour", settings)};
     }},
    {"text", "text-freetype2",
     [](const std::string&) {
       obs_data_t* settings = obs_data_create();
       obs_data_set_string(settings, "text", "Orvo");
       obs_data_t* font = obs_data_create();
       obs_data_set_string(font, "face", "DejaVu Sans");
       obs_data_set_int(font, "size", 48);
       obs_data_set_obj(settings, "font", font);
       obs_data_release(font);
       return Made{CreateSource("text_ft2_source_v2", "text", settings)};
     }},
    {"media", "obs-ffmpeg",
     [](const std::string& f) {
       obs_data_t* settings = obs_data_create();
       obs_data_set_bool(settings, "is_local_file", true);
       obs_data_set_string(settings, "local_file", WriteImage(f, false).c_str());
       obs_data_set_bool(settings, "looping", true);
       return Made{CreateSource("ffmpeg_source", "media", settings)};
     }},
    {"scene", "image-source",
     [](const std::string& f) { return SceneWith(ImageSource(WriteImage(f, false)), false); }},
    {"group", "image-source",
     [](const std::string& f) { return SceneWith(ImageSource(WriteImage(f, false)), true); }},
    {"screen-capture", "linux-capture",
     [](const std::string&) {
       obs_data_t* settings = obs_data_create();
       obs_data_set_int(settings, "screen", 0);
       return Made{CreateSource("xshm_input", "screen", settings)};
     }},
};

// Each kind of source: "Mix" 0 gives the source's own picture (as the chain
// without the filter draws it), and the defaults give orvo-host's render of
// that picture.
TEST_F(RidevuFilterTest, EverySourceKindGivesItsInputAtMixZeroAndTheEffectAtTheDefaults) {
  for (const SourceKind& kind : kSourceKinds) {
    SCOPED_TRACE(kind.name);
    std::string reason;
    if (kind.module && !ObsRuntime::LoadObsModule(kind.module, &reason)) {
      std::printf("[ SKIPPED  ] %s: %s\n", kind.name, reason.c_str());
      continue;
    }
    if (std::string(kind.name) == "screen-capture" && !ObsRuntime::PaintScreen(&reason)) {
      std::printf("[ SKIPPED  ] %s: %s\n", kind.name, reason.c_str());
      continue;
    }
    const std::string folder = Folder(std::string("source-") + kind.name);
    // A fresh source and rig for each run, so that the first frame captured
    // is the filter's first.
    const auto run = [&](bool withFilter, obs_data_t* settings, int count) {
      const Made made = kind.make(folder);
      if (!made.source) return std::vector<CapturedFrame>{};
      // The holder goes after the rig.
      std::unique_ptr<obs_source_t, void (*)(obs_source_t*)> holder(made.holder,
                                                                     obs_source_release);
      FigureRig rig(0, made.source, settings, withFilter);
      // Media decodes its first frame a moment after creation.
      return rig.Collect(count, 20.0);
    };
    const auto input = run(false, nullptr, 3);
    if (input.size() < 3) {
      std::printf("[ SKIPPED  ] %s: the source drew nothing in OBS here\n", kind.name);
      continue;
    }
    const CapturedFrame reference = input.back();
    const bool lit = std::any_of(reference.rgba.begin(), reference.rgba.end(),
                                 [](std::uint8_t v) { return v > 0; });
    ASSERT_TRUE(lit) << "the source itself draws nothing";

    obs_data_t* mixZero = FilterSettings({{"Mix", "0"}, {"Inertia", "0"}});
    const auto unchanged = run(true, mixZero, 3);
    obs_data_release(mixZero);
    ASSERT_EQ(unchanged.size(), 3u);
    for (const auto& frame : unchanged) {
      ASSERT_EQ(frame.rgba.size(), reference.rgba.size());
      const Comparison c = CompareExact(frame.rgba, reference.rgba, reference.width);
      EXPECT_LE(c.worst, 1) << "at " << c.worstX << "," << c.worstY << "; see " << folder;
      if (c.worst > 1) {
        SavePng(folder + "/input.png", Straight(reference.rgba), reference.width,
                reference.height);
        SavePng(folder + "/mix-zero.png", Straight(frame.rgba), reference.width,
                reference.height);
      }
    }

    const auto effect = run(true, nullptr, 3);
    ASSERT_EQ(effect.size(), 3u);
    ExpectMatchesOrvoHost(effect, std::vector<Pixels>(effect.size(), Straight(reference.rgba)),
                          std::string("source-defaults-") + kind.name);
  }
}

// Run only by the test below, in a child process: OBS shuts down with the
// filter still on a source that is on an output channel, as a program does
// that never releases its scene. libobs unloads the module before it destroys
// the sources left over, so the filter's destroy comes after the unload.
TEST_F(RidevuFilterTest, DISABLED_ShutdownWithFilterAttachedChild) {
  obs_data_t* settings = FilterSettings({{"Scope", "Person"}, {"Debris", "1"}});
  auto* rig = new FigureRig(0, 0, settings);  // left to OBS's shutdown on purpose
  obs_data_release(settings);
  ASSERT_EQ(rig->Collect(2).size(), 2u);
  ObsRuntime::Shutdown();
}

// Run only by the test below, in a child process: once OBS has loaded the
// module, the plugin follows the host's clock, and a value the environment
// had is left as it was.
TEST_F(RidevuFilterTest, DISABLED_HostClockChild) {
  const char* expected = std::getenv("ORVO_EXPECTED_CLOCK");
  const char* value = std::getenv("FX_DEMO_CLOCK");
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(value, nullptr) << "the module left the plugin on the wall clock";
  EXPECT_STREQ(value, expected);
}

TEST_F(RidevuFilterTest, ModuleMakesThePluginFollowOBSsClock) {
  ExpectChildTestPasses("DISABLED_HostClockChild", "env -u FX_DEMO_CLOCK ORVO_EXPECTED_CLOCK=1");
  ExpectChildTestPasses("DISABLED_HostClockChild", "FX_DEMO_CLOCK=host ORVO_EXPECTED_CLOCK=host");
}

TEST_F(RidevuFilterTest, ShutdownWithTheFilterAttachedEndsCleanly) {
  // libobs itself logs a name it has already freed while it destroys the
  // sources left after the modules' unload; the sanitizer's printf check
  // would stop the child there, in libobs, before it reaches the filter.
  ExpectChildTestPasses("DISABLED_ShutdownWithFilterAttachedChild",
                        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}check_printf=0\"");
}

}  // namespace
}  // namespace orvo::test
