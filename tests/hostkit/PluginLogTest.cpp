// Plugin log lines through the hosting library: they never pass through the
// process's standard output, so what other threads write there meanwhile
// stays there, whole and in order; a collection takes only its own thread's
// lines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Hostkit.h"

namespace {

// Checks where plugin lines go while several threads are running. The first test prints numbered
// lines from one thread while the main thread makes 2000 refused instantiations, then checks that
// no printed line is lost or mixed and that the errors carry the plugin's message. The second
// hands lines in directly: a line goes to the innermost collector of its own thread or, where that
// thread has none, to the installed handler.
TEST(PluginLog, OtherThreadsKeepStandardOutputDuringInstantiation) {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(HOSTKIT_STATE_PLUGIN, &error);
  ASSERT_TRUE(plugin) << error;
  ::testing::internal::CaptureStdout();
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    while (!stop.load()) {
      std::printf("line %d\n", written.load());
      std::fflush(stdout);
      written.fetch_add(1);
    }
  });
  while (written.load() < 10) std::this_thread::yield();
  std::vector<std::string> errors;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(hostkit::Instance::Create(*plugin, 13, 8, &error), nullptr);  // the fixture refuses 13
    errors.push_back(error);
  }
  stop.store(true);
  // The writer has to be finished before the capture ends, or its last lines would miss the
  // captured text.
  writer.join();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  std::istringstream lines(printed);
  int expected = 0;
  for (std::string line; std::getline(lines, line); ++expected)
    ASSERT_EQ(line, "line " + std::to_string(expected));
  // Lines cut off at the end pass the comparison above; only the total shows them.
  EXPECT_EQ(expected, written.load()) << "lines of the other thread went missing";
  for (const std::string& e : errors)
    EXPECT_NE(e.find("it logged:\nFragment Shader error: 0:1(1): error: fixture failure"),
              std::string::npos)
        << e;
}

TEST(PluginLog, ACollectionTakesOnlyItsOwnThreadsLines) {
  std::vector<std::string> handled;
  // The handler refers to the local vector, so the previous one is put back before the test
  // returns.
  auto previous = hostkit::SetPluginLogHandler(
      [&handled](const std::string& line) { handled.push_back(line); });
  std::vector<std::string> collected;
  {
    hostkit::PluginLineCollector collector;
    hostkit::ReceivePluginLine("own thread");
    // Joined at once, which fixes the order in which the handler receives its lines.
    std::thread([] { hostkit::ReceivePluginLine("other thread"); }).join();
    {
      // While it lives, the inner collector takes the line alone; the outer one must not see
      // "inner" and goes on collecting afterwards.
      hostkit::PluginLineCollector inner;
      hostkit::ReceivePluginLine("inner");
      EXPECT_EQ(inner.Finish(), std::vector<std::string>{"inner"});
    }
    hostkit::ReceivePluginLine("own thread again");
    collected = collector.Finish();
  }
  hostkit::ReceivePluginLine("after");
  hostkit::SetPluginLogHandler(std::move(previous));
  EXPECT_EQ(collected, (std::vector<std::string>{"own thread", "own thread again"}));
  EXPECT_EQ(handled, (std::vector<std::string>{"other thread", "after"}));
}

}  // namespace
