// orvo-host writes an output path as ffmpeg does: a regular file is replaced
// whole (keeping its mode), while a FIFO, a device or a symlink's target is
// written to and stays what it is; -f null writes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "HostProcess.h"
#include "MediaMaker.h"

namespace {

namespace fs = std::filesystem;
using orvo::test::CountFrames;
using orvo::test::FileExists;
using orvo::test::RunHost;

// Runs the host as a separate process against FIFOs, symlinks, plain files, a folder and the null
// format, then judges it from outside by exit code, captured output, file type, mode bits and
// frame count. Each test works in a scratch folder of its own, but inside a test later steps build
// on files that earlier ones left, so their order matters. The shared command prefix ends in a
// space so that arguments can be appended directly.
const std::string kRender = "render --demo --size 32x18 --quiet ";

// The result carries the file type as well as the permissions, so callers use S_ISFIFO or mask
// with 0777. stat follows symlinks, and a path it cannot read leaves the zeroed struct: mode 0,
// which matches neither a FIFO nor 0600.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode;
}

TEST(OutputPaths, AFifoIsWrittenToWithoutYesAndStaysAFifo) {
  const std::string folder = orvo::test::ScratchFolder("output-fifo");
  struct Case {
    const char* name;
    const char* fifo;
    std::string arguments;  // the output name follows
    long frames;            // 0: a file that is no video
  };
  const Case cases[] = {
      {"video", "pipe.mov", kRender + "--frames 4 -o ", 4},
      {"still image", "pipe.png", kRender + "--frames 3 -o ", 0},
      {"contact sheet", "sheet.png",
       "sheet --demo --size 32x18 --at 0.1 --quiet --sweep Length=0:1:2 -o ", 0},
      {"preset", "look.json", kRender + "--frames 1 -f null --save-preset ", 0},
  };
  for (const Case& c : cases) {
    const std::string fifo = folder + "/" + c.fifo;
    const std::string copy = folder + "/copy-" + c.fifo;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << c.name;
    // The reader drains the FIFO while orvo-host writes into it.
    const auto result =
        orvo::test::RunShell("'" + std::string(ORVO_HOST_PATH) + "' " + c.arguments + fifo +
                             " 2>&1 & timeout 60 cat " + fifo + " > " + copy + "; wait $!");
    // "wait $!" makes the shell return the host's exit code rather than cat's, and the timeout
    // ends cat if the host never opens the FIFO.
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo))) << c.name;
    EXPECT_FALSE(FileExists(fifo + ".part")) << c.name;
    const std::string text = orvo::test::ReadText(copy);
    // A frame count of 0 selects the content check: a PNG by its signature, a preset by its
    // "parameters" key.
    if (c.frames > 0)
      EXPECT_EQ(CountFrames(copy), c.frames) << c.name;
    else
      EXPECT_TRUE(text.rfind("\x89PNG", 0) == 0 || text.find("\"parameters\"") != std::string::npos)
          << c.name;
  }
}

TEST(OutputPaths, ASymlinksTargetIsWrittenAndAFilesModeIsKept) {
  const std::string folder = orvo::test::ScratchFolder("output-symlink");
  const std::string target = folder + "/target.mp4";
  ASSERT_EQ(RunHost(kRender + "--frames 3 -o " + target).exitCode, 0);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const std::string link = folder + "/link.mp4";
  // A relative target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("target.mp4", link);

  const auto refused = RunHost(kRender + "--frames 2 -o " + link);
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_NE(refused.output.find("give -y to overwrite it"), std::string::npos) << refused.output;
  // Still the 3 frames of the first render, so the refused one with 2 did not touch the target.
  EXPECT_EQ(CountFrames(target), 3);

  const auto through = RunHost(kRender + "--frames 2 -y -o " + link);
  ASSERT_EQ(through.exitCode, 0) << through.output;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(CountFrames(target), 2);
  EXPECT_EQ(ModeOf(target) & 0777, 0600u);

  // A regular file replaced whole keeps its mode too, for every writer.
  struct Case {
    const char* name;
    std::string arguments;
  };
  const Case cases[] = {
      {"video", kRender + "--frames 2 -y -o "},
      {"still", kRender + "--frames 2 -y -o "},
      {"sheet", "sheet --demo --size 32x18 --at 0 --quiet --sweep Length=0:1:2 -y -o "},
  };
  // names[i] belongs to cases[i]; the video and still rows share their arguments and differ only
  // by this extension.
  const char* names[] = {"kept.mov", "kept.png", "sheet.png"};
  for (int i = 0; i < 3; ++i) {
    const std::string file = folder + "/" + names[i];
    ASSERT_EQ(RunHost(cases[i].arguments + file).exitCode, 0) << cases[i].name;
    // The mode is narrowed between the two runs, so a replacement that took a usual default such
    // as 0644 would show.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    const auto again = RunHost(cases[i].arguments + file);
    EXPECT_EQ(again.exitCode, 0) << cases[i].name << ": " << again.output;
    EXPECT_EQ(ModeOf(file) & 0777, 0600u) << cases[i].name;
  }

  // A dangling symlink needs no -y: its target is created.
  const std::string dangling = folder + "/new-link.png";
  fs::create_symlink("new-target.png", dangling);
  const auto created = RunHost(kRender + "--frames 1 -o " + dangling);
  ASSERT_EQ(created.exitCode, 0) << created.output;
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(orvo::test::ReadText(folder + "/new-target.png").rfind("\x89PNG", 0), 0u);

  // -y and -f mp4 rule out the overwrite check and the missing extension as reasons for the
  // refusal.
  const auto folderOutput = RunHost(kRender + "--frames 1 -y -f mp4 -o " + folder);
  EXPECT_EQ(folderOutput.exitCode, 1);
  EXPECT_NE(folderOutput.output.find("output " + folder + " is a folder"), std::string::npos)
      << folderOutput.output;
}

TEST(OutputPaths, NullFormatRendersAndWritesNothing) {
  const std::string folder = orvo::test::ScratchFolder("output-null");
  // An -o beside -f null is not written, and one line says so.
  struct Case {
    std::string output;
    std::string note;
  };
  const Case cases[] = {
      {"", ""},
      {"-o -", "orvo-host: note: -f null writes nothing, so standard output is not written\n"},
      {"-o ignored.mp4", "orvo-host: note: -f null writes nothing, so ignored.mp4 is not written\n"},
  };
  for (const Case& c : cases) {
    // The cd prefix makes the scratch folder current, so a stray ignored.mp4 would land where the
    // is_empty check below sees it.
    const auto result =
        RunHost(kRender + "--frames 3 -f null " + c.output, "cd '" + folder + "' &&");
    EXPECT_EQ(result.exitCode, 0) << c.output << ": " << result.output;
    EXPECT_EQ(result.output, c.note) << c.output;
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
