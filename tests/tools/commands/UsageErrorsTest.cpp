// orvo-host explains every unusable command line in one line with one prefix:
// parse errors exit 2, refused values and failed writes exit 1 and name the
// user's path with the system's reason.
#include <gtest/gtest.h>

#include "HostProcess.h"
#include "MediaMaker.h"

namespace {

using orvo::test::ExpectHostAnswer;
using orvo::test::FileExists;

// Each row runs the program once. Rows that end with 0 are help texts of many lines, so the
// one-line rule at the end of the loop leaves them out.
TEST(UsageErrors, OneLineOnePrefixAndTheReason) {
  const std::string folder = orvo::test::ScratchFolder("usage-errors");
  const std::string clip = folder + "/clip.mp4";
  orvo::test::ClipPlan plan;
  plan.width = 32;
  plan.height = 18;
  // The row "start past the end" depends on this count: ten frames at the plan's 30 fps last 0.33
  // s, which its message expects as "lasts 0.3".
  plan.frames = 10;
  orvo::test::MakeClip(clip, plan);
  // The trailing space lets a row append its options directly. No output is named here, so each
  // row adds its own -o or -f null.
  const std::string render = "render --demo --size 32x18 --frames 2 --quiet ";
  // Nothing creates this folder. The closing slash lets rows append a file name to get the path
  // the message must repeat.
  const std::string missing = folder + "/no-such-folder/";
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    // A fragment of the answer, not all of it: "not a number" gives just the prefix, and "start
    // past the end" breaks off within the duration.
    std::string message;
  };
  const Case cases[] = {
      {"bare", "", 0, "Usage: orvo-host [OPTIONS] [SUBCOMMAND]"},
      {"help names the program", "render --help", 0, "Usage: orvo-host render [OPTIONS]"},
      {"help names the guide", "--help", 0, "docs/orvo-host.md"},
      {"preview help names its keys", "preview --help", 0,
       "Keys: Esc or Ctrl+Q quits, F11 or F: full screen"},
      {"unknown command", "bogus", 2, "orvo-host: error: The following argument was not expected"},
      {"no command", "--plugin x.so", 2, "orvo-host: error: a command (render"},
      {"not a number", render + "--frames abc -f null", 2, "orvo-host: error: "},
      {"negative crf", render + "--crf -1 -f null", 2,
       "orvo-host: error: --crf: must be 0 or more"},
      {"crf and quality", render + "--crf 20 --quality low -f null", 2,
       "orvo-host: error: --crf excludes --quality"},
      {"zero bpm", render + "--bpm 0 -f null", 2, "orvo-host: error: --bpm: must be positive"},
      {"screenshot without frames", "preview --demo --screenshot " + folder + "/s.png", 2,
       "orvo-host: error: --screenshot requires --frames"},
      {"negative keyframe time", render + "--param Length=-1:0.2,2:0.9 -f null", 1,
       "orvo-host: error: keyframe \"-1:0.2\" of Length: times are seconds from the first frame"},
      {"a keyframe time twice", render + "--param Length=1:0.2,0:0.5,1:0.9 -f null", 1,
       "orvo-host: error: two keyframes of Length at 1 s"},
      {"start past the end", "render " + clip + " --start 5 --quiet -f null", 1,
       "orvo-host: error: --start 5 is past the end of input " + clip + ", which lasts 0.3"},
      {"a device without -f", render + "-o /dev/null", 1,
       "orvo-host: error: cannot tell the output format of /dev/null: use .mp4, .mov, .mkv, .webm "
       "or .png, or give -f FORMAT (-f null renders and writes nothing)"},
      {"video into a missing folder", render + "-o " + missing + "a.mp4", 1,
       "orvo-host: error: cannot write output " + missing + "a.mp4: No such file or directory"},
      {"still into a missing folder", render + "-o " + missing + "a.png", 1,
       "cannot write output " + missing + "a.png: No such file or directory"},
      {"sheet into a missing folder",
       "sheet --demo --size 32x18 --at 0 --quiet --sweep Length=0:1:2 -o " + missing + "s.png", 1,
       "cannot write output " + missing + "s.png: No such file or directory"},
      {"preset into a missing folder", render + "-f null --save-preset " + missing + "p.json", 1,
       "cannot write output " + missing + "p.json: No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto result = ExpectHostAnswer(c.name, c.arguments, c.exitCode, c.message);
    if (c.exitCode != 0) {
      // The first line break must also be the last character: "abc\n" has size 4 and its break at
      // 3. A second line puts the first break earlier, and a missing final break gives npos, so
      // both fail.
      EXPECT_EQ(result.output.find('\n'), result.output.size() - 1)
          << c.name << ": " << result.output;
    }
  }
  // Checked after the loop because several rows share the path: a failed write must not leave the
  // folder behind, and a folder made by one row would let later ones succeed.
  EXPECT_FALSE(FileExists(missing));
}

}  // namespace
