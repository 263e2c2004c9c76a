// The performance log on real frames with a fixed clock: the switch and its
// marker, the folder it writes to, the line, and files it cannot write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "MemoryEffect.h"
#include "fx/diagnostics/DataFolders.h"
#include "fx/diagnostics/PerfLog.h"
#include "gl/GL.h"
#include "support/ScopedEnv.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

// The fixed clock: each reading moves it on by 1 ms, so a frame's CPU time
// (frame start to frame end) is exactly 1 ms; tests move it on between frames.
double gNow = 0.0;
// Returns the reading from before the step, so the first one after SetUp is exactly 1000.0 and the
// next 1000.001.
double FixedNow() {
  const double now = gNow;
  gNow += 0.001;
  return now;
}
std::string FixedLocalTime() { return "2026-01-02 03:04:05"; }

// Gives each test a scratch folder named after it, an environment that points there, and a clock
// that starts at 1000.
class PerfLogTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    base_ = fs::path(ORVO_BINARY_DIR) / "test-scratch" / "perf" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A log left by an earlier run would add to the line counts, so the folder starts empty.
    fs::remove_all(base_);
    fs::create_directories(base_);
    env_.Set("HOME", (base_ / "home").string());
    env_.Set("XDG_CONFIG_HOME", (base_ / "config").string());
    // Values from the machine running the tests could add data folders or switch the log on, so
    // they are cleared; a test sets the ones it needs.
    for (const char* name : {"XDG_DOCUMENTS_DIR", "OneDrive", "USERPROFILE", "PUBLIC", "FX_PERF"})
      env_.Clear(name);
    // The resets follow the environment changes, so folders and switch are worked out from this
    // test's values and not from those of the test before.
    fx::ResetDataFoldersForTesting();
    fx::ResetPerfSwitchForTesting();
    fx::SetPerfClock({&FixedNow, &FixedLocalTime});
    gNow = 1000.0;
  }
  void TearDown() override {
    fx::SetPerfClock(fx::SystemPerfClock());
    fx::ResetPerfSwitchForTesting();
    fx::ResetDataFoldersForTesting();
    GLTest::TearDown();
  }
  // Makes <root>/Documents/OrvoFX, optionally with a marker, and returns it with its separator.
  std::string DataFolder(const fs::path& root, bool marker) {
    const fs::path folder = root / "Documents" / "OrvoFX";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the marker is on disk
    // before the next frame looks for it.
    if (marker) std::ofstream(folder / "perf_on").put('\n');
    return folder.string() + "/";
  }
  // Renders frames one second of the fixed clock apart.
  void Frames(MemoryRig& rig, int count) {
    // A failed ASSERT here ends only this helper, not the test that called it.
    for (int k = 0; k < count; ++k) {
      ASSERT_EQ(rig.Render(gNow), FF_SUCCESS);
      // With the two readings inside a frame, frame starts are 1.002 s apart.
      gNow += 1.0;
    }
  }
  // A file that cannot be opened gives an empty list, the same as an empty file. The newlines are
  // dropped.
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path base_;
  ScopedEnv env_;
};

// Twelve frames span about 11 s, time enough for two lines if the log were on, so the missing file
// is no matter of waiting too briefly.
TEST_F(PerfLogTest, OffTouchesNoFileAndMakesNoQuery) {
  const std::string docs = DataFolder(base_ / "home", false);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 12);
  EXPECT_FALSE(rig.Effect().Perf().LogOn());
  EXPECT_FALSE(rig.Effect().Perf().QueriesMade());
  EXPECT_FALSE(fs::exists(docs + "perf.log"));
}

// The home folder exists but has no marker, so the search has to go past it even though the
// variable alone would choose it. Seven frames fill one window and only begin a second, hence one
// line.
TEST_F(PerfLogTest, MarkerInTheSecondFolderWinsOverALaterOneAndOverTheVariable) {
  env_.Set("FX_PERF", "1");
  const std::string docs = DataFolder(base_ / "home", false);
  env_.Set("OneDrive", (base_ / "onedrive").string());
  env_.Set("USERPROFILE", (base_ / "profile").string());
  const std::string second = DataFolder(base_ / "onedrive", true);
  const std::string third = DataFolder(base_ / "profile", true);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 7);
  EXPECT_EQ(rig.Effect().Perf().Folder(), second);
  EXPECT_TRUE(rig.Effect().Perf().QueriesMade());
  EXPECT_EQ(Lines(second + "perf.log").size(), 1u);
  EXPECT_FALSE(fs::exists(third + "perf.log"));
  EXPECT_FALSE(fs::exists(docs + "perf.log"));
}

TEST_F(PerfLogTest, VariableWithoutMarkerWritesToTheFirstFolderButNeverMakesIt) {
  env_.Set("FX_PERF", "");  // set, whatever its value
  env_.Set("PUBLIC", (base_ / "public").string());
  const std::string later = DataFolder(base_ / "public", false);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 7);
  EXPECT_TRUE(rig.Effect().Perf().LogOn());
  EXPECT_EQ(rig.Effect().Perf().Folder(), (base_ / "home" / "Documents" / "OrvoFX").string() + "/");
  EXPECT_FALSE(fs::exists(base_ / "home")) << "the missing first folder is not made";
  EXPECT_FALSE(fs::exists(later + "perf.log")) << "nor is the log moved elsewhere";

  // The window due at the sixth frame was lost with the folder missing, and the next one ends at
  // the eleventh. The six frames here are the eighth to the thirteenth, so exactly one line is
  // written.
  DataFolder(base_ / "home", false);  // once the folder exists, lines appear
  Frames(rig, 6);
  EXPECT_EQ(Lines((base_ / "home" / "Documents" / "OrvoFX" / "perf.log").string()).size(), 1u);
}

TEST_F(PerfLogTest, LineFieldsAndAlignmentWithAFixedClock) {
  env_.Set("FX_PERF", "1");
  const std::string docs = DataFolder(base_ / "home", false);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  // Frames start at 1000 + 1.002 k; the window opened at 1000 is written by
  // the sixth frame's end at 1005.011: 6 frames, 1 ms of CPU time each.
  Frames(rig, 5);
  EXPECT_FALSE(fs::exists(docs + "perf.log"));
  Frames(rig, 1);
  const std::vector<std::string> lines = Lines(docs + "perf.log");
  ASSERT_EQ(lines.size(), 1u);
  // No information record in the test process: the name column is blank. The
  // GPU figures are real timestamps, so only their form is checked.
  const std::regex line(
      "2026-01-02 03:04:05 {20}   32x18    scale 100%    1\\.2 fps  "
      "gpu (  -1\\.00 ms \\(max   0\\.00\\)|[ 0-9]{2}[0-9]+\\.[0-9]{2} ms \\(max [ "
      "0-9]{2}[0-9]+\\.[0-9]{2}\\))  "
      "cpu  1\\.00 ms \\(max  1\\.00\\)");
  // The 20 spaces are two separators of two around the blank 16-character name. The rate is 6
  // frames over 5.011 s, 1.197, printed as 1.2. The match covers the whole line, so any shift in a
  // column fails it.
  EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
}

// Calls the formatter alone, without a rig or a clock. The width is right-aligned in five places
// and the height left-aligned in four, which keeps the columns after the size in line: 64x36 and
// 7680x4320 both end where "scale" begins. The expected text includes the newline that Lines
// strips.
TEST(PerfLine, FormatOfEveryField) {
  struct Case {
    const char* name;
    std::string expected, actual;
  } const cases[] = {
      {"a full line",
       "2026-01-02 03:04:05  Orvo Ridevu        1920x1080  scale 100%   59.9 fps  gpu   4.25 ms "
       "(max  12.50)  cpu  1.75 ms (max  3.00)\n",
       fx::FormatPerfLine("2026-01-02 03:04:05", "Orvo Ridevu", 1920, 1080, 1.0f, 59.94, 4.25, 12.5,
                          1.75, 3.0)},
      {"75% is right-aligned in three places; no GPU sample shows -1.00 and 0.00",
       "T  Orvo Ridevu          64x36    scale  75%    0.5 fps  gpu  -1.00 ms (max   0.00)  cpu "
       "10.00 ms (max 10.00)\n",
       fx::FormatPerfLine("T", "Orvo Ridevu", 64, 36, 0.75f, 0.5, -1.0, 0.0, 10.0, 10.0)},
      {"a name is cut to 16 characters",
       "T  ABCDEFGHIJKLMNOP   7680x4320  scale  50%  120.0 fps  gpu 100.00 ms (max 100.00)  cpu "
       "99.99 ms (max 99.99)\n",
       fx::FormatPerfLine("T", "ABCDEFGHIJKLMNOPQRST", 7680, 4320, 0.5f, 120.0, 100.0, 100.0, 99.99,
                          99.99)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(PerfLogTest, MarkerSwitchesTheLogOnAndOffWhileRendering) {
  const std::string docs = DataFolder(base_ / "home", false);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 2);
  EXPECT_FALSE(rig.Effect().Perf().LogOn());
  std::ofstream(docs + "perf_on").put('\n');
  int framesUntilOn = 0;
  // The limit of 10 ends the loop if the marker is never noticed, so the check below fails instead
  // of the test hanging.
  while (!rig.Effect().Perf().LogOn() && framesUntilOn < 10) {
    Frames(rig, 1);
    ++framesUntilOn;
  }
  EXPECT_LE(framesUntilOn, 4) << "looked at again within 3 s";
  Frames(rig, 6);
  EXPECT_EQ(Lines(docs + "perf.log").size(), 1u);
  fs::remove(docs + "perf_on");
  // Four frames move the clock on by about 4 s, past the 3 s within which the marker is looked at
  // again. The ten after them would be time enough for another line.
  Frames(rig, 4);
  EXPECT_FALSE(rig.Effect().Perf().LogOn());
  Frames(rig, 10);
  EXPECT_EQ(Lines(docs + "perf.log").size(), 1u) << "no lines after the marker went";
}

TEST_F(PerfLogTest, NonAsciiDataFolderWorks) {
  env_.Set("FX_PERF", "1");
  // The bytes are written as escapes, so the folder name does not depend on how the source file is
  // encoded.
  const fs::path home = base_ / "Zo\xC3\xAB \xC3\x9Cn\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC";
  env_.Set("HOME", home.string());
  const std::string docs = DataFolder(home, false);
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 6);
  EXPECT_EQ(Lines(docs + "perf.log").size(), 1u);
}

// The first window ends with the sixth frame at 1005.011 and its write fails. The tenth frame ends
// at 1009.019, too early for the next window; the eleventh ends at 1010.021, 5.01 s after the
// failure, and writes the line.
TEST_F(PerfLogTest, UnwritableLogIsSkippedSilentlyAndTriedAtTheNextWindow) {
  env_.Set("FX_PERF", "1");
  const std::string docs = DataFolder(base_ / "home", false);
  fs::create_directories(docs + "perf.log");  // a folder cannot be opened for appending
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 6);
  EXPECT_TRUE(fs::is_directory(docs + "perf.log"));
  fs::remove(docs + "perf.log");
  Frames(rig, 4);
  EXPECT_FALSE(fs::exists(docs + "perf.log")) << "a new window started at the failed write";
  Frames(rig, 1);
  EXPECT_EQ(Lines(docs + "perf.log").size(), 1u);
}

// No data folder is made here: the queries depend on the log being on, not on whether its file can
// be written.
TEST_F(PerfLogTest, CleanUpDeletesTheQueries) {
  env_.Set("FX_PERF", "1");
  MemoryRig rig(MemoryOptions{}, 32, 18);
  ASSERT_TRUE(rig.Ok());
  Frames(rig, 2);
  ASSERT_TRUE(rig.Effect().Perf().QueriesMade());
  rig.Effect().DeInitGL();
  EXPECT_FALSE(rig.Effect().Perf().QueriesMade());
  const FFGLViewportStruct viewport{0, 0, 32, 18};
  ASSERT_EQ(rig.Effect().InitGL(&viewport), FF_SUCCESS);
  Frames(rig, 1);
  EXPECT_TRUE(rig.Effect().Perf().QueriesMade()) << "made again on the next logged frame";
}

}  // namespace
}  // namespace orvo::test
