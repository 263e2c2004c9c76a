// A saved preset keeps what the render was asked for (keyframes, easing,
// tempo), is written only once the render succeeded, and is refused for
// another plugin unless --force says otherwise.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "HostProcess.h"
#include "MediaMaker.h"

namespace {

using orvo::test::FileExists;
using orvo::test::RunHost;

// Runs the host with --save-preset and --preset and inspects the JSON files and messages that
// result. The first test sends one preset through saving, loading and saving again; the second
// checks that a failed render leaves no preset and that a preset naming another plugin needs
// --force. Each test works in its own scratch folder, and its later runs load files written by
// earlier steps, so the order within a test matters.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream file(path);
  return nlohmann::json::parse(file);
}

TEST(PresetsKept, KeyframesEasingAndTempoRoundTrip) {
  const std::string folder = orvo::test::ScratchFolder("presets-kept");
  const std::string render = "render --demo --size 32x18 --frames 2 --quiet -f null ";
  const auto first = RunHost(render +
                             "--param Length=0:0.2,1:0.9 --param Material=0:None,0.5:Sparks "
                             "--param Direction=90 --param-ease --bpm 128 --save-preset " +
                             folder + "/a.json");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const auto a = ReadJson(folder + "/a.json");
  // Keyframe tracks are kept as the text given on the command line, while a single value such as
  // Direction is stored as a number.
  EXPECT_EQ(a.at("parameters").at("Length"), "0:0.2,1:0.9");
  EXPECT_EQ(a.at("parameters").at("Material"), "0:None,0.5:Sparks");
  EXPECT_EQ(a.at("parameters").at("Direction"), 90.0);
  EXPECT_EQ(a.at("param_ease"), true);
  EXPECT_EQ(a.at("bpm"), 128.0);

  // Loaded and saved again, nothing is lost; --param still overrides a track.
  const auto second =
      RunHost(render + "--preset " + folder + "/a.json --save-preset " + folder + "/b.json");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  // The second run gives no parameters, easing or tempo itself, so equality of the whole documents
  // shows that they came from the preset.
  EXPECT_EQ(ReadJson(folder + "/b.json"), a);
  const auto third = RunHost(render + "--preset " + folder +
                             "/a.json --param Length=0.4 --save-preset " + folder + "/c.json");
  ASSERT_EQ(third.exitCode, 0) << third.output;
  // The single value replaces the whole two-key track, and so is saved as a number.
  EXPECT_EQ(ReadJson(folder + "/c.json").at("parameters").at("Length"), 0.4);
}

TEST(PresetsKept, WrittenAfterSuccessAndForThisPluginOnly) {
  const std::string folder = orvo::test::ScratchFolder("presets-guarded");
  const std::string clip = folder + "/clip.mp4";
  orvo::test::ClipPlan plan;
  plan.width = 32;
  plan.height = 18;
  plan.frames = 60;
  // The clip opens but stops decoding early, so the render fails after it has begun, not on its
  // arguments.
  ASSERT_TRUE(orvo::test::MakeTruncatedClip(clip, plan));
  const auto failed =
      RunHost("render " + clip + " --quiet -f null --save-preset " + folder + "/failed.json");
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_FALSE(FileExists(folder + "/failed.json"));

  const std::string render = "render --demo --size 32x18 --frames 1 --quiet -f null ";
  ASSERT_EQ(RunHost(render + "--save-preset " + folder + "/mine.json").exitCode, 0);
  auto other = ReadJson(folder + "/mine.json");
  // Only the plugin entry changes in an otherwise valid preset, so the refusal must come from the
  // plugin's identity.
  other["plugin"] = {{"name", "Other Effect"}, {"id", "OTHR"}};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // host reads it.
  std::ofstream(folder + "/other.json") << other.dump();
  const auto refused = RunHost(render + "--preset " + folder + "/other.json");
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_NE(refused.output.find("preset " + folder +
                                "/other.json was made for plugin \"Other Effect\" (id OTHR)"),
            std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("give --force to load it anyway"), std::string::npos);
  const auto forced = RunHost(render + "--preset " + folder + "/other.json --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  // Forcing turns the refusal into a warning: the run succeeds, but the mismatch is still
  // reported.
  EXPECT_NE(forced.output.find("orvo-host: warning: preset "), std::string::npos) << forced.output;
}

}  // namespace
