// orvo-host bench shows a live progress line on a terminal and nothing else
// when its output goes to a pipe, where it must stay parsable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "HostProcess.h"

namespace {

TEST(BenchProgress, LiveLineOnATerminalOnly) {
  const std::string arguments = "bench --size 32x18 --frames 4 --warmup 2";
  const auto piped = orvo::test::RunHost(arguments + " --json");
  ASSERT_EQ(piped.exitCode, 0) << piped.output;
  EXPECT_EQ(piped.output.find("bench 32x18"), std::string::npos) << piped.output;
  EXPECT_NO_THROW(nlohmann::json::parse(piped.output)) << piped.output;

  // script(1) gives the program a terminal for its standard output and error.
  const std::string command =
      "script -qec \"'" + std::string(ORVO_HOST_PATH) + "' " + arguments + "\" /dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << output;
  EXPECT_NE(output.find("\rbench 32x18 ["), std::string::npos) << output;
  // The line is cleared before the table.
  EXPECT_NE(output.find("\r\033[K"), std::string::npos) << output;
  EXPECT_NE(output.find("wall time of one frame"), std::string::npos) << output;
}

}  // namespace
