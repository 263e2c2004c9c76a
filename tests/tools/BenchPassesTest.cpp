// orvo-host bench --passes: the plugin's per-group GPU timer report beside
// the wall time, labelled for what it is on a software rasteriser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>
#include <string>

#include "HostProcess.h"
#include "PassReport.h"

namespace {

using orvo::test::RunHost;

// Runs the host's bench command with --passes and checks its text table, its JSON form and the
// silence without the flag. The last test needs no process: it hands made-up log lines to
// ParsePassReports and their result to MeanPassTimes. RunHost merges standard error into the
// output, so a search for the raw "passes ms:" line covers both streams.
TEST(BenchPasses, ShowsThePerGroupReportBesideTheWallTime) {
  // One measured frame asked for: rounded up to the 30 of one report.
  const auto result = RunHost("bench --passes --size 64x36 --frames 1 --warmup 0");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("frames: 30 after 0 warm-up"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("wall time of one frame"), std::string::npos);
  EXPECT_NE(result.output.find("GPU timer figures per pass group"), std::string::npos);
  EXPECT_NE(result.output.find("on llvmpipe a timer query is no GPU measurement"),
            std::string::npos)
      << result.output;
  // One column: at least one space, then a number with exactly three decimals. The row repeats it
  // nine times, for the eight groups and their sum, and ends in a report count of 1.
  const std::string n = " +[0-9]+\\.[0-9]{3}";
  const std::regex header("size +stab +fields +hist +pre +state +main +blit +debris +sum +reports");
  const std::regex row("64x36" + n + n + n + n + n + n + n + n + n + " +1");
  bool headerSeen = false, rowSeen = false;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // regex_match must cover the whole line, so an extra column or trailing text fails the test.
    // Both flags keep a hit from an earlier line.
    headerSeen = headerSeen || std::regex_match(line, header);
    rowSeen = rowSeen || std::regex_match(line, row);
  }
  EXPECT_TRUE(headerSeen) << result.output;
  EXPECT_TRUE(rowSeen) << result.output;
  EXPECT_EQ(result.output.find("passes ms:"), std::string::npos)
      << "the measured report is shown in the table, not as the plugin's raw line";
}

TEST(BenchPasses, JsonCarriesTheGroupsAndWithoutTheFlagThePluginStaysQuiet) {
  auto result = RunHost("bench --passes --json --size 32x18 --frames 1 --warmup 0");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The text holds both streams, and parse throws on anything around the document, so this also
  // shows that no other line was printed.
  const auto doc = nlohmann::json::parse(result.output);
  const auto& passes = doc["sizes"][0]["passes_gpu_timer_ms"];
  EXPECT_EQ(passes["reports"], 1);
  for (const char* group : orvohost::kPassGroups)
    EXPECT_TRUE(passes["groups"][group].is_number()) << group;
  // A result of 0 means that the note begins with these words, not just that it contains them.
  EXPECT_TRUE(doc["gpu_timer_note"].get<std::string>().find("not measured with --passes") == 0);
  EXPECT_NE(doc["passes_note"].get<std::string>().find("llvmpipe"), std::string::npos);

  result = RunHost("bench --size 32x18 --frames 30 --warmup 0");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output.find("passes ms:"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("pass group"), std::string::npos);
}

TEST(PassReport, ParsesTheLinesAndAveragesThem) {
  // The noise line and the line cut short after "fields" must both be dropped, which leaves two
  // reports.
  const auto reports = orvohost::ParsePassReports(
      "noise\n"
      "passes ms: stab 1.000 fields 2.000 hist 0.000 pre 0.000 state 0.000 main 4.000 blit 0.500 "
      "debris 0.000\n"
      "passes ms: stab 3.000 fields 2.000 hist 0.000 pre 0.000 state 0.000 main 6.000 blit 0.500 "
      "debris 0.000\n"
      "passes ms: stab 1.000 fields cut short\n");
  ASSERT_EQ(reports.size(), 2u);
  const orvohost::PassTimes mean = orvohost::MeanPassTimes(reports);
  // Entries follow the order of the groups in the line: stab is 0 with (1 + 3) / 2 = 2, main is 5
  // with (4 + 6) / 2 = 5, blit is 6.
  EXPECT_DOUBLE_EQ(mean[0], 2.0);
  EXPECT_DOUBLE_EQ(mean[5], 5.0);
  EXPECT_DOUBLE_EQ(mean[6], 0.5);
  // With no reports the mean is zero, not the NaN of 0 / 0.
  EXPECT_DOUBLE_EQ(orvohost::MeanPassTimes({})[0], 0.0);
}

}  // namespace
