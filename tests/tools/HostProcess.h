// Runs orvo-host as a subprocess for the tests, with a scratch folder.
#pragma once

#include <string>

namespace orvo::test {

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs orvo-host with `arguments` (a shell-quoted text), with `environment`
// ("NAME=VALUE ...") added to its environment.
ProcessResult RunHost(const std::string& arguments, const std::string& environment = "");
// RunHost, expecting its exit status and a text its output holds; a failure
// names the case and shows the output. The result, for further checks.
ProcessResult ExpectHostAnswer(const std::string& name, const std::string& arguments, int exitCode,
                               const std::string& message);
// A shell command line as it is, its standard output collected.
ProcessResult RunShell(const std::string& command);

// A fresh, empty folder under the build tree for one test.
std::string ScratchFolder(const std::string& name);

bool FileExists(const std::string& path);

// orvo-host running in the background, its output going to `logPath`.
struct BackgroundHost {
  int pid = -1;
  std::string logPath;
};
BackgroundHost StartHost(const std::string& arguments, const std::string& logPath);
// Sends `signal` and waits; the exit code (or -1 when it did not exit normally).
int SignalAndWait(const BackgroundHost& host, int signal);
// Waits up to `seconds` for a file to appear.
bool WaitForFile(const std::string& path, double seconds);
std::string ReadText(const std::string& path);

}  // namespace orvo::test
