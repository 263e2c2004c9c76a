// orvo-host presets and animated parameters: presets round-trip every value
// by name, keyframes are sampled at known times and reach the frames, and
// beat information follows the clock.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "animation/Animation.h"
#include "HostError.h"
#include "HostProcess.h"
#include "media/Image.h"
#include "media/MediaReader.h"

namespace {

using orvo::test::RunHost;

// Tests presets and keyframes at two levels. Some tests run the host and read back its JSON files
// or frames; others call ParseTrack, Sample and BarPhase directly with hand-made data, where exact
// times and values can be checked. Frames and MaxDifference serve the last test, which compares
// whole rendered sequences.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

TEST(Presets, SaveLoadOverrideAndRefuseUnknownNames) {
  const std::string folder = orvo::test::ScratchFolder("presets");
  const std::string render = "render --demo --size 32x18 --frames 1 --quiet ";
  auto first = RunHost(render +
                       "--param Length=0.8 --param Material=Sparks --param Direction=90 "
                       "--save-preset " +
                       folder + "/a.json -o " + folder + "/a.png");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const auto a = ReadJson(folder + "/a.json");
  EXPECT_EQ(a.at("plugin").at("name"), "Orvo Ridevu");
  EXPECT_FALSE(a.at("plugin").at("id").get<std::string>().empty());
  const auto& values = a.at("parameters");
  // Fixed to the plugin's present number of parameters, so adding or removing one means changing
  // this figure too.
  EXPECT_EQ(values.size(), 22u);
  // Compared as a double. A float 0.8 written out in full would read back as about 0.800000012 and
  // fail, so the file has to hold the short decimal.
  EXPECT_EQ(values.at("Length"), 0.8);
  EXPECT_EQ(values.at("Direction"), 90.0);
  EXPECT_EQ(values.at("Material"), "Sparks");
  EXPECT_EQ(values.at("Threshold"), 0.55);  // a default, written as typed
  EXPECT_EQ(values.at("Render_Scale"), "Auto");

  // Loaded, with --param overriding one value: the rest comes back unchanged.
  auto second =
      RunHost(render + "--preset " + folder + "/a.json --param Length=0.3 --save-preset " + folder +
              "/b.json -o " + folder + "/b.png");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  auto b = ReadJson(folder + "/b.json");
  EXPECT_EQ(b.at("parameters").at("Length"), 0.3);
  // Puts the one overridden value back, so that the whole documents can be compared, the plugin's
  // name and id included.
  b["parameters"]["Length"] = 0.8;
  EXPECT_EQ(b, a);

  // A copy, which leaves the good preset as it was.
  nlohmann::json wrong = a;
  wrong["parameters"]["Speed"] = 1;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // host reads it.
  std::ofstream(folder + "/wrong.json") << wrong.dump();
  auto refused = RunHost(render + "--preset " + folder + "/wrong.json -o " + folder + "/c.png");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("preset " + folder + "/wrong.json: unknown parameter \"Speed\""),
            std::string::npos)
      << refused.output;
}

TEST(Keyframes, SampledAtKnownTimes) {
  // Built by hand, so no plugin is loaded. Sparks is third in the list but has the value 9, which
  // shows whether a track stores the option's value or its position.
  hostkit::Catalogue catalogue = [] {
    hostkit::ParameterInfo length;
    length.name = "Length";
    hostkit::ParameterInfo material;
    material.index = 1;
    material.name = "Material";
    material.type = FF_TYPE_OPTION;
    material.options = {{"None", 0.0f}, {"Auto", 1.0f}, {"Sparks", 9.0f}};
    return hostkit::Catalogue({length, material});
  }();
  // The keys are given in reverse order on purpose: sampling must still start from 0.2 at 0 s.
  const auto linear = orvohost::ParseTrack(catalogue, {"Length", "4:0.9,0:0.2"});
  const auto option = orvohost::ParseTrack(catalogue, {"Material", "0:None,1.5:Sparks,3:Auto"});
  struct Case {
    const char* name;
    const orvohost::ParamTrack& track;
    bool ease;
    double seconds;
    float expected;
  };
  // One second is a quarter of the 4 s track: 0.2 + 0.7 * 0.25 = 0.375. Eased, the quarter becomes
  // 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, while halfway stays at one half. Times outside the keys
  // hold the nearest key's value. Options are not blended: they keep the old value up to the next
  // key and switch exactly on it.
  const Case cases[] = {
      {"before the first key", linear, false, -1.0, 0.2f},
      {"at the first key", linear, false, 0.0, 0.2f},
      {"a quarter of the way", linear, false, 1.0, 0.375f},
      {"halfway", linear, false, 2.0, 0.55f},
      {"after the last key", linear, false, 9.0, 0.9f},
      {"eased quarter", linear, true, 1.0, 0.2f + 0.7f * 0.15625f},
      {"eased halfway", linear, true, 2.0, 0.55f},
      {"option before its switch", option, false, 1.49, 0.0f},
      {"option at its switch", option, false, 1.5, 9.0f},
      {"option after the last", option, true, 5.0, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(orvohost::Sample(c.track, c.seconds, c.ease), c.expected, 1e-5) << c.name;

  // A key whose time is not a number must be refused, not skipped.
  EXPECT_THROW(orvohost::ParseTrack(catalogue, {"Length", "0:0.2,x:0.4"}), orvohost::HostError);
  // Well formed, but 3 is not accepted as a value for Length.
  EXPECT_THROW(orvohost::ParseTrack(catalogue, {"Length", "0:0.2,1:3"}), orvohost::HostError);
  EXPECT_TRUE(orvohost::IsKeyframed("0:0.2,4:0.9"));
  // An option label may contain spaces and brackets and must still be taken as a plain value.
  EXPECT_FALSE(orvohost::IsKeyframed("Alpha (OrvoAlpha)"));
  EXPECT_FALSE(orvohost::IsKeyframed("0.5"));
}

TEST(Keyframes, BarPhaseFollowsTheClock) {
  // A bar has four beats, so it lasts 2 s at 120 bpm and 4 s at 60. 0.5 s is then 0.25 of a bar, 2
  // s wraps back to 0, and 3 s at 60 bpm is 0.75.
  const struct {
    double seconds, bpm;
    float phase;
  } cases[] = {{0.0, 120.0, 0.0f},
               {0.5, 120.0, 0.25f},
               {1.5, 120.0, 0.75f},
               {2.0, 120.0, 0.0f},
               {3.0, 60.0, 0.75f}};
  for (const auto& c : cases)
    EXPECT_NEAR(orvohost::BarPhase(c.seconds, c.bpm), c.phase, 1e-6)
        << c.seconds << " s at " << c.bpm;
}

// Reads a numbered sequence through its %d pattern. Each frame is copied into the list because the
// same Image is filled again on the next round.
std::vector<orvohost::Image> Frames(const std::string& pattern) {
  auto source = orvohost::OpenMedia(pattern, 0.0);
  std::vector<orvohost::Image> frames;
  orvohost::Image frame;
  while (source->Next(&frame)) frames.push_back(frame);
  return frames;
}

// Compares all channels, alpha included. The loop runs over the first image's data, so the second
// must be at least as large.
int MaxDifference(const orvohost::Image& a, const orvohost::Image& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i)
    worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
  return worst;
}

TEST(Keyframes, ReachTheRenderedFrames) {
  const std::string folder = orvo::test::ScratchFolder("keyframes");
  // Three frames at 0, 0.5 and 1 s; Mix blends the effect over the input.
  const std::string render = "render --demo --size 64x36 --fps 2 --frames 3 --quiet --bpm 120 ";
  // The same three frames are rendered with Mix off, fully on, and keyed from 0 at 0 s to 1 at 1
  // s.
  for (const auto& [name, param] :
       {std::pair{"off", "Mix=0"}, std::pair{"on", "Mix=1"}, std::pair{"keyed", "Mix=0:0,1:1"}}) {
    const auto result =
        RunHost(render + "--param " + param + " -o " + folder + "/" + name + "%d.png");
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.output;
  }
  const auto off = Frames(folder + "/off%d.png");
  const auto on = Frames(folder + "/on%d.png");
  const auto keyed = Frames(folder + "/keyed%d.png");
  ASSERT_EQ(keyed.size(), 3u);
  // Without a visible effect at 1 s, the keyed frames could match either run by chance.
  ASSERT_GT(MaxDifference(off[2], on[2]), 8) << "the effect shows at 1 s";
  // At 0 s the keyed Mix is 0, so the frame must match the run without the effect, give or take
  // one step of rounding.
  EXPECT_LE(MaxDifference(keyed[0], off[0]), 1);
  EXPECT_LE(MaxDifference(keyed[2], on[2]), 1);
  // At 0.5 s Mix is halfway, so the middle frame must differ from both runs. A value held until
  // the next key would make it equal to the run without the effect.
  EXPECT_GT(MaxDifference(keyed[1], off[1]), 0);
  EXPECT_GT(MaxDifference(keyed[1], on[1]), 0);
}

}  // namespace
