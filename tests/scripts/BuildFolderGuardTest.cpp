// scripts/test.sh empties its build folder before building, so it must refuse
// a BUILD_DIR that is no build folder. Run on a copy of the script in a
// scratch checkout: whatever happens, no real folder is at stake.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Feeds a copied shell script a table of unsuitable BUILD_DIR values and checks each refusal.
// Every case builds one shell command, and RunShell returns its exit code and combined output for
// comparison with the expected code and message. All cases share one checkout, so after each run
// the marker files must still exist for the next one to mean anything.
struct ShellRun {
  int exitCode = -1;
  std::string output;
};

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  // The pipe carries only standard output, so the redirection is what brings in messages the
  // script writes to standard error.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code. A shell ended by a signal therefore stays at
  // -1, which no case accepts.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void Touch(const fs::path& path) { std::ofstream(path) << "keep\n"; }

TEST(BuildFolderGuard, TestScriptRefusesWhatIsNoBuildFolder) {
  const fs::path checkout = fs::path(ORVO_BINARY_DIR) / "test-output" / "guard-checkout";
  // Leftovers of an aborted run must go first: copy_file throws when its target already exists.
  fs::remove_all(checkout);
  fs::create_directories(checkout / "scripts");
  fs::copy_file(fs::path(ORVO_SOURCE_DIR) / "scripts" / "test.sh",
                checkout / "scripts" / "test.sh");
  Touch(checkout / "README.md");
  fs::create_directories(checkout / "notes");
  Touch(checkout / "notes" / "plan.txt");
  Touch(checkout / "file.txt");

  struct Case {
    const char* name;
    std::string buildDir;
    std::string mode;
    const char* says;
  };
  const Case cases[] = {
      {"the checkout itself", ".", "", "is the checkout or holds it"},
      {"the folder around the checkout", "..", "", "is the checkout or holds it"},
      {"a folder of other files", "notes", "", "is not a build folder"},
      {"a folder of other files, sanitizer run", "notes", "--sanitize", "is not a build folder"},
      {"a file", "file.txt", "", "is not a folder"},
  };
  for (const Case& c : cases) {
    // The mode stands outside the quotes, so an empty one passes no argument at all rather than an
    // empty argument.
    const ShellRun run = RunShell("cd '" + checkout.string() + "' && BUILD_DIR='" + c.buildDir +
                                  "' bash scripts/test.sh " + c.mode);
    EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_TRUE(fs::exists(checkout / "README.md")) << c.name;
    EXPECT_TRUE(fs::exists(checkout / "notes" / "plan.txt")) << c.name;
    EXPECT_TRUE(fs::exists(checkout / "file.txt")) << c.name;
  }
  fs::remove_all(checkout);
}

}  // namespace
