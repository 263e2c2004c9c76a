// orvo-host bench --passes: the plugin's per-group timer report beside the
// wall time, only for the groups that did work, summed once each and
// labelled for what it is on a software rasteriser; bench names its input
// and shows frames per second.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "text/PassReport.h"

namespace {

using orvo::test::RunHost;

// Checks the pass timer report from both ends: what bench prints when run as a program, and the
// functions behind it called directly. The first two tests run orvo-host and read its table with
// regular expressions and its JSON with a parser. The last two give GroupsThatRun made-up
// parameter values and ParsePassReports made-up text, so they start no host. Throughout, the
// groups have one fixed order: stab, fields, hist, pre, state, main, blit, debris; indices into
// the results depend on it.
TEST(BenchPasses, ShowsThePerGroupReportBesideTheWallTime) {
  // One measured frame asked for: rounded up to the 30 of one report.
  const auto result = RunHost("bench --passes --size 64x36 --frames 1 --warmup 0");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("frames: 30 after 0 warm-up"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("input: the built-in demo clip"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("wall time of one frame"), std::string::npos);
  EXPECT_NE(result.output.find("timer figures, not GPU time, on llvmpipe"), std::string::npos)
      << result.output;
  // At the defaults only "fields" and "main" draw; the rest are left out.
  EXPECT_NE(result.output.find("left out, no work in these frames: stab, hist, pre, state, blit, "
                               "debris"),
            std::string::npos)
      << result.output;
  const std::regex number("[0-9]+\\.[0-9]+");
  const std::regex header("size +fields +main +sum +reports");
  // Captures the fields, main and sum figures. The closing 1 is the number of reports, since 30
  // measured frames fill exactly one.
  const std::regex row("64x36 +([0-9.]+) +([0-9.]+) +([0-9.]+) +1");
  const std::regex wallHeader("size +median +p10 +p90 +min +max +fps");
  bool headerSeen = false, rowSeen = false, wallSeen = false;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // regex_match must cover the whole line, so an extra column or trailing text would leave the
    // flag false. Each flag stays set once its line has been found.
    headerSeen = headerSeen || std::regex_match(line, header);
    wallSeen = wallSeen || std::regex_match(line, wallHeader);
    std::smatch figures;
    if (std::regex_match(line, figures, row)) {
      rowSeen = true;
      // The sum adds each shown group once.
      EXPECT_NEAR(std::stod(figures[1]) + std::stod(figures[2]), std::stod(figures[3]), 0.0015)
          << line;
    }
  }
  EXPECT_TRUE(headerSeen) << result.output;
  EXPECT_TRUE(rowSeen) << result.output;
  EXPECT_TRUE(wallSeen) << result.output;
  EXPECT_EQ(result.output.find("passes ms:"), std::string::npos)
      << "the measured report is shown in the table, not as the plugin's raw line";
}

TEST(BenchPasses, JsonCarriesTheGroupsAndWithoutTheFlagThePluginStaysQuiet) {
  // Debris on and half the render size: "debris" draws, "blit" does not.
  auto result = RunHost(
      "bench --passes --json --size 32x18 --frames 1 --warmup 0 --param Material=Sparks "
      "--param Render_Scale=50%");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto doc = nlohmann::json::parse(result.output);
  const auto& passes = doc["sizes"][0]["passes_gpu_timer_ms"];
  EXPECT_EQ(passes["reports"], 1);
  std::vector<std::string> shown;
  double sum = 0.0;
  // nlohmann::json keeps object keys sorted, so the names arrive alphabetically and not in the
  // order the groups run; the expected list below is alphabetical for that reason.
  for (const auto& [group, ms] : passes["groups"].items()) {
    shown.push_back(group);
    sum += ms.get<double>();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"debris", "fields", "main"}));
  // This allows only a few units in the last place, so the sum must match the group figures as
  // they stand in the JSON, without separate rounding.
  EXPECT_DOUBLE_EQ(passes["sum"].get<double>(), sum);
  // This is an array, so order counts: the idle groups must be listed in the fixed group order.
  EXPECT_EQ(passes["not_run"], nlohmann::json({"stab", "hist", "pre", "state", "blit"}));
  EXPECT_GT(doc["sizes"][0]["fps"].get<double>(), 0.0);
  EXPECT_EQ(doc["input"], "the built-in demo clip (a keyed figure)");
  // Comparing the position with 0 requires the note to begin with these words, not merely to
  // contain them.
  EXPECT_TRUE(doc["gpu_timer_note"].get<std::string>().find("not measured with --passes") == 0);
  EXPECT_NE(doc["passes_note"].get<std::string>().find("llvmpipe"), std::string::npos);

  // The same command without --passes and --json must show neither the plugin's raw report line
  // nor a pass table, although 30 frames are enough for one report.
  result = RunHost("bench --size 32x18 --frames 30 --warmup 0");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("passes ms:"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("pass group"), std::string::npos);
}

TEST(PassReport, GroupsThatRunFollowTheSchedule) {
  struct Case {
    const char* name;
    std::map<std::string, float> values;
    int width, height;
    const char* groups;  // one letter per group that runs, in order: s f h p t m b d
  };
  // A Material of 0 draws no debris even though Debris is above 0, and a Render_Scale of 0 is
  // Auto, which depends on the output size. The plain defaults therefore give only "fm" at
  // 640x360.
  const std::map<std::string, float> defaults = {
      {"Motion_Mode", 0}, {"Motion", 1},   {"Scope", 0},       {"Edge_Smooth", 0.8f},
      {"Debris", 0.35f},  {"Material", 0}, {"Render_Scale", 0}};
  // Works on a copy, so each case differs from the defaults only in the values it names. For
  // example, with({{"Material", 9}}) still has Debris at 0.35 and therefore gets "fmd".
  auto with = [&defaults](std::map<std::string, float> changes) {
    auto values = defaults;
    for (const auto& [name, value] : changes) values[name] = value;
    return values;
  };
  // Most switches come with a counterpart that cancels them: Person scope with Edge_Smooth 0,
  // motion reveal with Motion 0, debris with Debris 0. A group that runs on one condition alone
  // would fail the counterpart. The last two rows differ only in size and show Auto reducing at
  // 7680x4320 but not at 3840x2160.
  const Case cases[] = {
      {"defaults", defaults, 640, 360, "fm"},
      {"Person scope smooths alpha", with({{"Scope", 1}}), 640, 360, "sfm"},
      {"Person scope without smoothing", with({{"Scope", 1}, {"Edge_Smooth", 0}}), 640, 360, "fm"},
      {"motion reveal", with({{"Motion_Mode", 1}}), 640, 360, "sfm"},
      {"motion reveal at Motion 0", with({{"Motion_Mode", 1}, {"Motion", 0}}), 640, 360, "fm"},
      {"debris", with({{"Material", 9}}), 640, 360, "fmd"},
      {"debris at Debris 0", with({{"Material", 9}, {"Debris", 0}}), 640, 360, "fm"},
      {"75%", with({{"Render_Scale", 2}}), 640, 360, "fmb"},
      {"50% with debris: no blit", with({{"Render_Scale", 3}, {"Material", 2}}), 640, 360, "fmd"},
      {"Auto at 3840x2160: full size", defaults, 3840, 2160, "fm"},
      {"Auto at 7680x4320: reduced", defaults, 7680, 4320, "fmb"},
  };
  for (const Case& c : cases) {
    const auto run = orvohost::GroupsThatRun(
        [&c](const std::string& name) -> std::optional<float> {
          // A name that is not in the map answers nullopt and not 0, so an absent parameter can be
          // told from one that is set to zero.
          const auto found = c.values.find(name);
          if (found == c.values.end()) return std::nullopt;
          return found->second;
        },
        c.width, c.height, false);
    // Entry i of the result picks letter i of the literal, so the letters must stay in group
    // order. With entries 1, 5 and 7 set, the string becomes "fmd".
    std::string letters;
    for (std::size_t i = 0; i < run.size(); ++i)
      if (run[i]) letters += "sfhptmbd"[i];
    EXPECT_EQ(letters, c.groups) << c.name;
  }
}

TEST(PassReport, ParsesTheLinesAndAveragesThem) {
  // Two complete reports sit between an unrelated line and one that breaks off after its second
  // group name. Only the complete ones may count, or the means below would shift.
  const auto reports = orvohost::ParsePassReports(
      "noise\n"
      "passes ms: stab 1.000 fields 2.000 hist 0.000 pre 0.000 state 0.000 main 4.000 blit 0.500 "
      "debris 0.000\n"
      "passes ms: stab 3.000 fields 2.000 hist 0.000 pre 0.000 state 0.000 main 6.000 blit 0.500 "
      "debris 0.000\n"
      "passes ms: stab 1.000 fields cut short\n");
  ASSERT_EQ(reports.size(), 2u);
  const orvohost::PassTimes mean = orvohost::MeanPassTimes(reports);
  // Index 0 is stab, (1 + 3) / 2 = 2; index 5 is main, (4 + 6) / 2 = 5; index 6 is blit, 0.5 in
  // both reports.
  EXPECT_DOUBLE_EQ(mean[0], 2.0);
  EXPECT_DOUBLE_EQ(mean[5], 5.0);
  EXPECT_DOUBLE_EQ(mean[6], 0.5);
  // With no reports the mean is 0 and not the NaN that dividing by a count of zero would give.
  EXPECT_DOUBLE_EQ(orvohost::MeanPassTimes({})[0], 0.0);
}

}  // namespace
