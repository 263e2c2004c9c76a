// Configuring the build installs nothing and touches no apt source: without
// GLEW's source it stops with a one-line hint. Run on a scratch copy of the
// top-level build files, with apt-get, sudo and dpkg-source on the PATH
// replaced by stand-ins that only log their calls.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Configure, WithoutGlewSourceStopsWithAHintAndRunsNoPackageManager) {
  const fs::path scratch = fs::path(ORVO_BINARY_DIR) / "test-output" / "configure-no-glew";
  fs::remove_all(scratch);
  const fs::path source = scratch / "source", bin = scratch / "bin", log = scratch / "calls.log";
  fs::create_directories(source / "scripts");
  fs::create_directories(bin);
  const fs::path real(ORVO_SOURCE_DIR);
  fs::copy_file(real / "CMakeLists.txt", source / "CMakeLists.txt");
  fs::copy(real / "cmake", source / "cmake", fs::copy_options::recursive);
  fs::copy_file(real / "scripts" / "fetch-glew-source.sh",
                source / "scripts" / "fetch-glew-source.sh");
  for (const char* tool : {"apt-get", "sudo", "dpkg-source", "apt"}) {
    const fs::path stand = bin / tool;
    std::ofstream(stand) << "#!/bin/sh\necho \"" << tool << " $*\" >>'" << log.string()
                         << "'\nexit 1\n";
    fs::permissions(stand, fs::perms::owner_all);
  }

  const std::string command = "cd '" + scratch.string() + "' && PATH='" + bin.string() +
                              "':\"$PATH\" cmake -S source -B build 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
  EXPECT_FALSE(fs::exists(log)) << "configuring ran: " << ReadAll(log);
  const std::string hint = "GLEW source missing in " + (source / "third_party" / "glew").string() +
                           ": run scripts/install-deps.sh";
  EXPECT_NE(output.find(hint), std::string::npos) << "the hint on one line:\n" << output;
  fs::remove_all(scratch);
}

}  // namespace
