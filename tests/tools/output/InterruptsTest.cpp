// Ctrl-C stops every command at once and leaves nothing: a render whose
// standard input has paused, a second signal during the clean-up, a sheet.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <regex>
#include <thread>

#include "HostProcess.h"

namespace {

using orvo::test::FileExists;
using orvo::test::ReadText;

bool WaitForText(const std::string& path, const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (ReadText(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(Interrupts, ARenderWaitingOnStandardInputStopsAtOnce) {
  const std::string folder = orvo::test::ScratchFolder("interrupt-stdin");
  const std::string clip = folder + "/clip.mkv";
  // Written as a stream, so that its end is unknown to the reader, too.
  ASSERT_EQ(
      orvo::test::RunHost("render --demo --size 32x18 --frames 6 --quiet -f mkv -o - > " + clip)
          .exitCode,
      0);
  const std::string fifo = folder + "/input";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string output = folder + "/out.mov";
  const auto host = orvo::test::StartHost("render - --progress json -o " + output + " < " + fifo,
                                          folder + "/log");
  // The clip goes in whole, and the writing end stays open: more may come.
  std::FILE* writer = std::fopen(fifo.c_str(), "wb");
  ASSERT_NE(writer, nullptr);
  const std::string bytes = ReadText(clip);
  std::fwrite(bytes.data(), 1, bytes.size(), writer);
  std::fflush(writer);
  // The writer closes after 30 s at the latest, so a host that waits for
  // input fails this test instead of hanging it.
  std::promise<void> stopped;
  std::thread closer([&writer, done = stopped.get_future()] {
    done.wait_for(std::chrono::seconds(30));
    std::fclose(writer);
  });
  EXPECT_TRUE(WaitForText(folder + "/log", "\"frame\":6", 60)) << ReadText(folder + "/log");
  const auto start = std::chrono::steady_clock::now();
  const int exitCode = orvo::test::SignalAndWait(host, SIGINT);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stopped.set_value();
  closer.join();
  EXPECT_EQ(exitCode, 130);
  EXPECT_LT(seconds, 10.0);
  EXPECT_NE(
      ReadText(folder + "/log").find("orvo-host: interrupted after 6 frames; nothing written"),
      std::string::npos)
      << ReadText(folder + "/log");
  EXPECT_FALSE(FileExists(output));
  EXPECT_FALSE(FileExists(output + ".part"));
}

TEST(Interrupts, ASecondSignalRemovesThePartFile) {
  const std::string folder = orvo::test::ScratchFolder("interrupt-twice");
  const std::string output = folder + "/out.mov";
  // The demo lasts 4 s unless asked for more: this render outlasts the test.
  const auto host = orvo::test::StartHost(
      "render --demo --size 32x18 --frames 1000000 --progress json -o " + output, folder + "/log");
  ASSERT_TRUE(WaitForText(folder + "/log", "\"frame\":2", 60)) << ReadText(folder + "/log");
  ASSERT_TRUE(FileExists(output + ".part"));
  kill(host.pid, SIGINT);
  kill(host.pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(host.pid, &status, 0), host.pid);
  // Ended by the second signal, or by the first when it finished first.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
              (WIFEXITED(status) && WEXITSTATUS(status) == 130))
      << status;
  EXPECT_FALSE(FileExists(output + ".part"));
  EXPECT_FALSE(FileExists(output));
}

TEST(Interrupts, ASheetStopsWithTheRendersLineAndLeavesNothing) {
  const std::string folder = orvo::test::ScratchFolder("interrupt-sheet");
  const std::string card = folder + "/card.png";
  ASSERT_EQ(
      orvo::test::RunHost("render --demo --size 32x18 --frames 1 --quiet -o " + card).exitCode, 0);
  const std::string output = folder + "/sheet.png";
  // A still repeats for as long as asked: --at 100000 outlasts the test.
  const auto host = orvo::test::StartHost(
      "sheet " + card + " --at 100000 --sweep Length=0:1:2 -o " + output, folder + "/log");
  ASSERT_TRUE(WaitForText(folder + "/log", " frames ", 60)) << ReadText(folder + "/log");
  EXPECT_EQ(orvo::test::SignalAndWait(host, SIGINT), 130);
  const std::string log = ReadText(folder + "/log");
  // The interrupt line counts what the progress line counted, in its unit:
  // "sheet ...: 22/488 cell frames ..." then "after 25 of 488 cell frames".
  std::smatch progress, interrupted;
  ASSERT_TRUE(std::regex_search(log, progress, std::regex(R"(: \d+/(\d+) ([a-z ]+?)  )")))
      << log;
  ASSERT_TRUE(std::regex_search(
      log, interrupted,
      std::regex(R"(orvo-host: interrupted after \d+ of (\d+) ([a-z ]+); nothing written)")))
      << log;
  EXPECT_EQ(interrupted[1], progress[1]) << log;
  EXPECT_EQ(interrupted[2], progress[2]) << log;
  EXPECT_FALSE(FileExists(output));
  EXPECT_FALSE(FileExists(output + ".part"));
}

}  // namespace
