// orvo-host's command-line errors: each is one clear message, a non-zero
// exit, and no output file left behind.
#include <gtest/gtest.h>

#include <fstream>

#include "HostProcess.h"

namespace {

using orvo::test::FileExists;
using orvo::test::RunHost;

// Runs orvo-host with arguments it must reject and checks three things each time: a non-zero exit
// code, a given piece of the message, and no output file. Most mistakes are rows of one table, run
// in a loop that adds a fitting -o target. An output that can't be created and a missing OpenGL
// 4.1 context have tests of their own. Where a target could be written, its ".part" name is
// checked too, so a half-finished file also counts as a failure.
struct ErrorCase {
  const char* name;
  std::string arguments;  // the output file is appended as -o
  std::string expected;   // a part of the message
};

TEST(CommandLineErrors, SayWhatIsWrongAndWriteNothing) {
  const std::string folder = orvo::test::ScratchFolder("cli-errors");
  const std::string output = folder + "/out.mp4";
  {
    // The inner block closes the file before any run reads it. It starts with the real PNG
    // signature followed by plain text, so it looks like a PNG but holds no image.
    std::ofstream broken(folder + "/broken.png", std::ios::binary);
    broken << "\x89PNG\r\n\x1a\n this is no image data at all";
  }
  // A row can check only one contiguous piece of text, so the unknown parameter appears twice:
  // once for the start of the list of names and once for its end.
  const ErrorCase cases[] = {
      {"unknown parameter lists the valid names", "render --demo --param Speed=1",
       "unknown parameter \"Speed\"; valid names: Length, Direction, Threshold"},
      {"unknown parameter also names the last ones", "render --demo --param Speed=1",
       "Luma_Key, Render_Scale"},
      {"bad option label lists the labels", "render --demo --param Material=Lava",
       "\"Lava\" is not an option of Material; allowed: \"None\" (0), \"Auto\" (1)"},
      {"value outside the range", "render --demo --param Length=2",
       "Length = 2 is outside its range 0 to 1"},
      {"bad size", "render --demo --size 12by4", "bad size \"12by4\""},
      {"zero size", "render --demo --size 0x10", "bad size \"0x10\""},
      {"missing input", "render " + folder + "/missing.mp4",
       "cannot read input " + folder + "/missing.mp4"},
      {"no input at all", "render", "no input"},
      {"undecodable image", "render " + folder + "/broken.png", "input " + folder + "/broken.png"},
      {"text file as input", "render '" ORVO_SOURCE_DIR "/CMakeLists.txt'",
       "is not a video or image"},
      {"plugin that does not load", "--plugin " + folder + "/none.so params", "cannot load"},
      {"sweep of an unknown parameter", "sheet --demo --sweep Speed=0:1:2",
       "unknown parameter \"Speed\""},
      {"wrap of two sweeps", "sheet --demo --sweep Length=0:1:2 --sweep Mix=0:1:2 --wrap 1",
       "--wrap takes one sweep"},
  };
  for (const ErrorCase& c : cases) {
    // rfind with position 0 tests for a prefix. The row that begins with --plugin runs params,
    // which renders nothing, so it gets no -o.
    const bool writes = c.arguments.rfind("render", 0) == 0 || c.arguments.rfind("sheet", 0) == 0;
    const std::string target = c.arguments.rfind("sheet", 0) == 0 ? folder + "/sheet.png" : output;
    const auto result = RunHost(c.arguments + (writes ? " -o " + target : ""));
    EXPECT_NE(result.exitCode, 0) << c.name;
    EXPECT_NE(result.output.find(c.expected), std::string::npos)
        << c.name << "\nexpected a message containing: " << c.expected
        << "\nactual output: " << result.output;
    // All rows share one folder and mostly one target, so a file left behind by one row would make
    // later rows fail here as well.
    EXPECT_FALSE(FileExists(target)) << c.name;
    EXPECT_FALSE(FileExists(target + ".part")) << c.name;
  }
}

TEST(CommandLineErrors, UnwritableOutputFailsBeforeRendering) {
  // The parent folder does not exist, so the file can't be created; everything else in the command
  // is a valid short render.
  const auto result =
      RunHost("render --demo --size 32x18 --frames 2 -o /nonexistent-folder/out.mp4");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("cannot write output /nonexistent-folder/out.mp4"),
            std::string::npos)
      << result.output;
}

TEST(CommandLineErrors, NoGL41ContextIsOneClearMessage) {
  const std::string folder = orvo::test::ScratchFolder("no-gl41");
  // Mesa then offers at most OpenGL 3.3, as an old driver would.
  const auto result = RunHost("render --demo --size 32x18 --frames 1 -o " + folder + "/out.mp4",
                              "MESA_GL_VERSION_OVERRIDE=3.3");
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("orvo-host: error: no OpenGL 4.1 core context"), std::string::npos)
      << result.output;
  // The context is missing before any frame can be drawn, so neither the final name nor the
  // partial one may exist.
  EXPECT_FALSE(FileExists(folder + "/out.mp4"));
  EXPECT_FALSE(FileExists(folder + "/out.mp4.part"));
}

}  // namespace
