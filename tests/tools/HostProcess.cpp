// Running orvo-host and making scratch folders for its tests.
#include "HostProcess.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace orvo::test {

ProcessResult RunHost(const std::string& arguments, const std::string& environment) {
  ProcessResult result;
  const std::string command =
      environment + " '" + std::string(ORVO_HOST_PATH) + "' " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace orvo::test
