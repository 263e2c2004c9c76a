// orvo-host keeps users' files safe: output names are never format strings,
// existing files and inputs are not overwritten, an interrupted render leaves
// no half-written file, and a damaged input does not pass for a success.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HostProcess.h"
#include "media/Image.h"
#include "MediaMaker.h"
#include "media/MediaReader.h"
#include "media/MediaWriter.h"
#include "output/OutputName.h"

namespace {

using orvo::test::CountFrames;
using orvo::test::ExpectHostAnswer;
using orvo::test::FileExists;
using orvo::test::RunHost;

// Returns the path it was given, so a caller can write the card and keep its name in one
// statement.
std::string MakeCard(const std::string& path) {
  orvohost::Image card(32, 18, false);
  for (int y = 0; y < card.height; ++y)
    for (int x = 0; x < card.width; ++x) {
      std::uint8_t* p = card.At(x, y);
      // The factors keep each channel within a byte at this size: x reaches 31 * 8 = 248 and y
      // reaches 17 * 12 = 204. A card 33 pixels wide would already wrap to 0 in its last column.
      p[0] = static_cast<std::uint8_t>(x * 8);
      p[1] = static_cast<std::uint8_t>(y * 12);
      p[2] = 90;
      // Full opacity makes straight and premultiplied pixels identical, so the card meets
      // WritePng's straight-alpha rule without conversion.
      p[3] = 255;
    }
  orvohost::WritePng(path, card);
  return path;
}

TEST(OutputNames, OnlyOneNumberPatternIsSpecial) {
  struct Case {
    const char* name;
    bool sequence;
    const char* frame7;
  };
  // Only the first %d or %0Nd takes the number, so frame 7 turns "a%d_%d.png" into "a7_%d.png". A
  // doubled percent sign becomes a single one even in a name that is no sequence, and "%%d" is
  // such a pair followed by a plain d. A zero without a width, another letter or a percent sign at
  // the end stays as typed.
  const Case cases[] = {
      {"d_%n.png", false, "d_%n.png"},
      {"rs_50%.png", false, "rs_50%.png"},
      {"rs_50%%.png", false, "rs_50%.png"},
      {"%s%s%s.png", false, "%s%s%s.png"},
      {"f%04d.png", true, "f0007.png"},
      {"f%d.png", true, "f7.png"},
      {"a%d_%d.png", true, "a7_%d.png"},
      {"100%%_%03d.png", true, "100%_007.png"},
      {"%%d.png", false, "%d.png"},
      {"x%0d.png", false, "x%0d.png"},
      {"end%", false, "end%"},
  };
  for (const Case& c : cases) {
    const orvohost::OutputName name(c.name);
    EXPECT_EQ(name.IsSequence(), c.sequence) << c.name;
    // Names that are no sequence are asked for frame 7 too: the number must leave no trace in
    // them.
    EXPECT_EQ(name.For(7), c.frame7) << c.name;
  }
}

TEST(OutputNames, PercentSignsReachTheFileNameLiterally) {
  const std::string folder = orvo::test::ScratchFolder("percent-names");
  for (const char* name : {"d_%n.png", "rs_50%.png"}) {
    // The quotes hand the name to the shell as one literal word, so what is tested is the host's
    // own treatment of the percent sign.
    const auto result =
        RunHost("render --demo --size 32x18 --frames 2 --quiet -o '" + folder + "/" + name + "'");
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.output;
    EXPECT_TRUE(FileExists(folder + "/" + name)) << name;
  }
  // Two names must give exactly two entries. A leftover temporary file, or one file per frame,
  // would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(Overwriting, ExistingOutputsNeedYesAndInputsAreNeverOutputs) {
  const std::string folder = orvo::test::ScratchFolder("overwrite");
  const std::string card = MakeCard(folder + "/card.png");
  // The size is taken before any render names the card as its output, and is compared after each
  // case to show that the input was left alone.
  const auto cardSize = std::filesystem::file_size(card);
  const std::string output = folder + "/out.mp4";
  const std::string render = "render --demo --size 32x18 --quiet --frames ";
  // This file gets 3 frames while the later renders to it ask for 2, so its frame count tells
  // which render wrote it last.
  ASSERT_EQ(RunHost(render + "3 -o " + output).exitCode, 0);

  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // The path through ".." differs from the input's as text but leads back to the same card, so
  // comparing strings would not catch it. The last row must succeed: "card%.png" is a separate
  // file, and the clash check must not take it for the card.
  const Case cases[] = {
      {"existing output is refused", render + "2 -o " + output, 1,
       "output " + output + " already exists: give -y to overwrite it"},
      {"-n never overwrites", render + "2 -n -o " + output, 1, "already exists; -n keeps it"},
      {"input as output, even with -y", "render " + card + " -y --quiet -o " + card, 1,
       "output " + card + " is also an input"},
      {"input as output by another path",
       "render " + card + " -y --quiet -o " + folder + "/../overwrite/card.png", 1,
       "is also an input"},
      {"a lone % is no pattern, so no clash",
       "render " + card + " -y --quiet -o " + folder + "/card%.png", 0, ""},
  };
  for (const Case& c : cases) {
    ExpectHostAnswer(c.name, c.arguments, c.exitCode, c.message);
    EXPECT_EQ(CountFrames(output), 3) << c.name;
    EXPECT_EQ(std::filesystem::file_size(card), cardSize) << c.name;
  }
  // The same request that was refused above goes through with -y, and the count falls from 3 to 2.
  const auto forced = RunHost(render + "2 -y -o " + output);
  ASSERT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_EQ(CountFrames(output), 2);
}

TEST(Interrupting, FinishesTheFrameAndLeavesNoPartialFile) {
  const std::string folder = orvo::test::ScratchFolder("interrupt");
  const std::string card = MakeCard(folder + "/card.png");
  struct Case {
    const char* name;
    int signal;
    int exitCode;
    bool keep;
  };
  // The exit codes follow the shell's convention of 128 plus the signal number: SIGINT is 2,
  // giving 130, and SIGTERM is 15, giving 143.
  const Case cases[] = {{"Ctrl-C", SIGINT, 130, false},
                        {"SIGTERM", SIGTERM, 143, false},
                        {"SIGTERM keeping the partial file", SIGTERM, 143, true}};
  for (const Case& c : cases) {
    // The signal number and the "k" keep the three outputs and their logs apart, since SIGTERM is
    // used twice in one folder.
    const std::string output =
        folder + "/out" + std::to_string(c.signal) + (c.keep ? "k" : "") + ".mov";
    // A still repeats for as many frames as asked: this render outlasts the test.
    const auto host = orvo::test::StartHost("render " + card + " --frames 1000000 " +
                                                (c.keep ? "--keep-partial " : "") + "-o " + output,
                                            output + ".log");
    ASSERT_TRUE(orvo::test::WaitForFile(output + ".part", 60)) << c.name;
    // Frames are being written once the first progress line is out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The .part file may exist before it holds a frame, and the case that keeps it needs at least
    // one. Running out of time is no failure here: the signal is sent anyway and the checks below
    // decide.
    while (orvo::test::ReadText(output + ".log").find(" frames ") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(orvo::test::SignalAndWait(host, c.signal), c.exitCode) << c.name;
    const std::string log = orvo::test::ReadText(output + ".log");
    // The .part name must be gone even when the partial render is kept, because the kept frames
    // then stand under the real name.
    EXPECT_FALSE(FileExists(output + ".part")) << c.name;
    EXPECT_EQ(FileExists(output), c.keep) << c.name;
    EXPECT_NE(log.find("orvo-host: interrupted"), std::string::npos) << c.name << ": " << log;
    if (c.keep) {
      EXPECT_GT(CountFrames(output), 0) << c.name;
    }
  }
}

TEST(DamagedInput, TruncatedClipFailsUnlessErrorsAreIgnored) {
  const std::string folder = orvo::test::ScratchFolder("damaged");
  const std::string clip = folder + "/clip.mp4";
  orvo::test::ClipPlan plan;
  plan.frames = 90;
  ASSERT_TRUE(orvo::test::MakeTruncatedClip(clip, plan));

  const auto failed = RunHost("render " + clip + " --quiet -o " + folder + "/out.mov");
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_NE(failed.output.find("input " + clip), std::string::npos) << failed.output;
  EXPECT_NE(failed.output.find("stopped at frame"), std::string::npos) << failed.output;
  // Both names must be free for the next run as well: it writes to the same output without -y,
  // which an existing file would refuse.
  EXPECT_FALSE(FileExists(folder + "/out.mov"));
  EXPECT_FALSE(FileExists(folder + "/out.mov.part"));

  const auto ignored =
      RunHost("render " + clip + " --quiet --ignore-errors -o " + folder + "/out.mov");
  ASSERT_EQ(ignored.exitCode, 0) << ignored.output;
  EXPECT_NE(ignored.output.find("warning"), std::string::npos) << ignored.output;
  const long frames = CountFrames(folder + "/out.mov");
  // The bounds are loose because the exact frame where decoding stops is not the point: some
  // frames were saved, yet clearly fewer than the 90 planned.
  EXPECT_GT(frames, 5);
  EXPECT_LT(frames, 60);
}

TEST(Arguments, NumbersAndSizesAreCheckedWithTheReason) {
  const std::string folder = orvo::test::ScratchFolder("arguments");
  const std::string output = folder + "/out.png";
  struct Case {
    const char* name;
    std::string arguments;
    std::string message;
  };
  // The nan rows matter because every ordered comparison with NaN is false, so a test such as "fps
  // <= 0" alone would let it pass. The size row leaves out the limit's value, which depends on the
  // OpenGL driver.
  const Case cases[] = {
      {"zero fps", "--fps 0", "--fps must be positive"},
      {"nan fps", "--fps nan", "--fps must be positive"},
      {"negative start", "--start -1", "--start must be zero or more seconds"},
      {"nan start", "--start nan", "--start must be zero or more seconds"},
      {"zero frames", "--frames 0", "--frames must be at least 1"},
      {"size above the GL limit", "--size 100000x16", "is above this OpenGL's limit of"},
  };
  for (const Case& c : cases) {
    ExpectHostAnswer(c.name, "render --demo --quiet " + c.arguments + " -o " + output, 1,
                     c.message);
    EXPECT_FALSE(FileExists(output)) << c.name;
  }

  // An odd size is no error for .mp4: each side goes up to the next even number, 33 to 34 and 19
  // to 20, and the user is told.
  const auto odd =
      RunHost("render --demo --size 33x19 --frames 2 --quiet -o " + folder + "/odd.mp4");
  ASSERT_EQ(odd.exitCode, 0) << odd.output;
  EXPECT_NE(odd.output.find("even sizes only; 33x19 is written as 34x20"), std::string::npos)
      << odd.output;
  // The file is opened again so that the size comes from the written video and not from the
  // message.
  auto source = orvohost::OpenMedia(folder + "/odd.mp4", 0.0);
  EXPECT_EQ(source->Width(), 34);
  EXPECT_EQ(source->Height(), 20);
}

// The copy has a name of its own, and the command runs inside its folder, so the argument holds no
// slash. Listing a known parameter shows that the library was really loaded.
TEST(Arguments, PluginNameWithoutFolderIsFoundInTheCurrentFolder) {
  const std::string folder = orvo::test::ScratchFolder("bare-plugin");
  std::filesystem::copy_file(ORVO_PLUGIN_PATH, folder + "/Copy_Of_Streak.so");
  const auto result = RunHost("--plugin Copy_Of_Streak.so params", "cd '" + folder + "' &&");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Render Scale"), std::string::npos) << result.output;
}

}  // namespace
