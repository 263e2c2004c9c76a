// The plugin library stands alone: it asks the loader for nothing but the C
// and C++ run-times, libm and the GL library, carries its own GLEW, and finds
// EGL or GLX at run time, so an EGL host never maps GLX (nor any GLEW).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "support/PluginFixture.h"
#include "support/Sanitizers.h"

namespace orvo::test {
namespace {

std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return text;
}

TEST(SelfContained, NeedsOnlyTheRunTimesAndTheGLLibrary) {
  const std::string dynamic = CommandOutput(std::string("readelf -d '") + ORVO_PLUGIN_PATH + "'");
  std::set<std::string> needed;
  std::istringstream lines(dynamic);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const auto open = line.find('['), close = line.find(']');
    if (open != std::string::npos && close > open)
      needed.insert(line.substr(open + 1, close - open - 1));
  }
  const std::set<std::string> allowed = {"libOpenGL.so.0", "libstdc++.so.6", "libm.so.6",
                                         "libgcc_s.so.1", "libc.so.6"};
  EXPECT_EQ(needed.count("libOpenGL.so.0"), 1u) << dynamic;
  for (const auto& library : needed) {
    // The sanitizer build links its run-times into every module.
    const bool sanitizerRuntime = kAddressSanitizer && (library.rfind("libasan.", 0) == 0 ||
                                                        library.rfind("libubsan.", 0) == 0);
    if (!sanitizerRuntime) {
      EXPECT_EQ(allowed.count(library), 1u) << library;
    }
  }
}

TEST(SelfContained, NoGlewEglOrGlxSymbolIsLeftToTheLoader) {
  const std::string undefined =
      CommandOutput(std::string("nm -D --undefined-only '") + ORVO_PLUGIN_PATH + "'");
  std::istringstream lines(undefined);
  for (std::string line; std::getline(lines, line);) {
    const std::string symbol = line.substr(line.rfind(' ') + 1);
    for (const char* prefix : {"glew", "__glew", "egl", "glX"})
      EXPECT_NE(symbol.rfind(prefix, 0), 0u) << symbol;
  }
}

// This program is an EGL host that links no GLEW: after the plugin has
// rendered, neither a GLEW library nor GLX is mapped into the process.
TEST(SelfContained, RendersWithoutGlewOrGlxInTheProcess) {
  PluginRig rig(32, 18);
  ASSERT_TRUE(rig.Ok());
  const auto report = rig.Render(TestCard(32, 18), 0.0);
  ASSERT_TRUE(report.Succeeded()) << report.Describe();
  std::ifstream maps("/proc/self/maps");
  std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_NE(mapped.find("libOpenGL.so.0"), std::string::npos);
  for (const char* library : {"libGLEW", "libGLX.so", "libGL.so", "libGLX_mesa"})
    EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is mapped";
}

}  // namespace
}  // namespace orvo::test
