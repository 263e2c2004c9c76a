// Running orvo-host and making scratch folders for its tests.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvo::test {

// Runs the host program through the shell, either to its end with the output captured or in the
// background with a log file, and adds the file helpers that tests need around such runs. RunHost
// builds a command line for RunShell, and ExpectHostAnswer puts its checks on top. StartHost
// returns a pid that SignalAndWait must later reap; WaitForFile can stand between the two, to
// learn that the program has got far enough.
ProcessResult RunShell(const std::string& command) {
  ProcessResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The environment text comes before the quoted path, so the shell reads it as assignments for this
// one command.
ProcessResult RunHost(const std::string& arguments, const std::string& environment) {
  return RunShell(environment + " '" + std::string(ORVO_HOST_PATH) + "' " + arguments + " 2>&1");
}

ProcessResult ExpectHostAnswer(const std::string& name, const std::string& arguments, int exitCode,
                               const std::string& message) {
  ProcessResult result = RunHost(arguments);
  EXPECT_EQ(result.exitCode, exitCode) << name << ": " << result.output;
  EXPECT_NE(result.output.find(message), std::string::npos) << name << ": " << result.output;
  return result;
}

std::string ScratchFolder(const std::string& name) {
  const std::string path = std::string(ORVO_BINARY_DIR) + "/test-scratch/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

BackgroundHost StartHost(const std::string& arguments, const std::string& logPath) {
  BackgroundHost host;
  host.logPath = logPath;
  // With exec the host takes the shell's place, so host.pid is the host's own and a signal reaches
  // it directly.
  const std::string command =
      "exec '" + std::string(ORVO_HOST_PATH) + "' " + arguments + " >'" + logPath + "' 2>&1";
  host.pid = fork();
  if (host.pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves the exit handlers and buffered output copied
    // from the test process alone.
    _exit(127);
  }
  return host;
}

int SignalAndWait(const BackgroundHost& host, int signal) {
  // To kill(), pid 0 means the caller's process group and -1 nearly every process, so a failed
  // fork must stop here.
  if (host.pid <= 0) return -1;
  kill(host.pid, signal);
  int status = 0;
  if (waitpid(host.pid, &status, 0) != host.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForFile(const std::string& path, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (FileExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace orvo::test
