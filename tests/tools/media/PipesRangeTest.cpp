// orvo-host in pipes and scripts (standard input and output, JSON progress,
// versions) and the rendered range and fit: --to, --duration, --fit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "HostProcess.h"
#include "media/Image.h"
#include "MediaMaker.h"
#include "media/MediaReader.h"
#include "media/MediaWriter.h"

namespace {

using orvo::test::CountFrames;
using orvo::test::RunHost;

// Drives orvo-host as a script would and checks what comes out of its pipes, its progress records
// and its range and fit options. The pipe test chains two renders, the second reading the stream
// the first one wrote, and then leaves out the format to get a refusal. The range test counts the
// frames of each written file. The fit test draws a small card whose left band shows, after
// rendering, how the picture was placed.
TEST(Pipes, StandardInputAndOutputCarryVideo) {
  const std::string folder = orvo::test::ScratchFolder("pipes");
  // The video alone goes to standard output; the messages go to standard error.
  const auto first = RunHost("render --demo --size 48x27 --frames 4 --quiet -f nut -o - | cat > " +
                             folder + "/a.nut");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(CountFrames(folder + "/a.nut"), 4);
  // Asks for three of the four frames, so the count also shows that the limit holds for piped
  // input. The output goes through cat to make it a real pipe, where a writer cannot seek back as
  // ordinary MP4 writing does.
  const auto second = RunHost("render - --frames 3 --quiet -f mp4 -o - < " + folder +
                              "/a.nut | cat > " + folder + "/b.mp4");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(CountFrames(folder + "/b.mp4"), 3);
  // A dash has no extension to tell the format from, so -f is required.
  const auto missing = RunHost("render --demo --frames 1 -o -");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("needs -f FORMAT"), std::string::npos) << missing.output;
}

TEST(Pipes, JsonProgressAndVersions) {
  const std::string folder = orvo::test::ScratchFolder("json-progress");
  const auto result =
      RunHost("render --demo --size 32x18 --frames 3 --progress json -o " + folder + "/p.mp4");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::istringstream lines(result.output);
  std::string line;
  // The parser throws on a line that is not JSON, so any other message mixed into the output fails
  // the test.
  std::vector<nlohmann::json> records;
  while (std::getline(lines, line)) records.push_back(nlohmann::json::parse(line));
  // One record for each of the three frames, counted from 1, and a closing one that carries the
  // total.
  ASSERT_EQ(records.size(), 4u) << result.output;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].at("frame"), i + 1);
    EXPECT_EQ(records[i].at("done"), false);
  }
  EXPECT_EQ(records[3].at("frames"), 3);
  EXPECT_EQ(records[3].at("done"), true);

  const auto version = RunHost("--version");
  ASSERT_EQ(version.exitCode, 0) << version.output;
  EXPECT_NE(version.output.find("orvo-host 1.0"), std::string::npos) << version.output;
  EXPECT_NE(version.output.find("plugin Orvo Ridevu"), std::string::npos) << version.output;
  EXPECT_NE(version.output.find("FFGL 2."), std::string::npos) << version.output;
}

TEST(Range, ToAndDurationSetTheFrameCount) {
  const std::string folder = orvo::test::ScratchFolder("range");
  struct Case {
    const char* name;
    std::string options;
    long frames;  // -1: refused
  };
  // The demo runs at 30 fps: 0.5 s is 15 frames, and 1 s to 1.2 s is 6. The refused rows have an
  // end before the start or set the length twice.
  const Case cases[] = {
      {"duration", "--duration 0.5", 15},
      {"to, from a start", "--start 1 --to 1.2", 6},
      {"to before start", "--start 1 --to 0.5", -1},
      {"both", "--to 1 --duration 1", -1},
      {"with frames", "--frames 2 --duration 1", -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string output = folder + "/r" + std::to_string(n++) + ".mp4";
    const auto result =
        RunHost("render --demo --size 32x18 --quiet " + c.options + " -o " + output);
    // A refused row has no video to count, so it stops after the exit code.
    if (c.frames < 0) {
      EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.output;
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    EXPECT_EQ(CountFrames(output), c.frames) << c.name;
  }
}

TEST(Range, FitStretchesFitsOrFills) {
  const std::string folder = orvo::test::ScratchFolder("fit");
  // 32x18, opaque: a green band 4 px wide on the left, red elsewhere.
  orvohost::Image card(32, 18, false);
  for (int y = 0; y < card.height; ++y)
    for (int x = 0; x < card.width; ++x) {
      std::uint8_t* p = card.At(x, y);
      p[0] = x < 4 ? 0 : 255;
      p[1] = x < 4 ? 255 : 0;
      p[3] = 255;
    }
  orvohost::WritePng(folder + "/card.png", card);
  struct Case {
    const char* mode;
    int topAlpha;        // at (18, 0)
    bool leftEdgeGreen;  // at (0, 18)
  };
  // Into 36x36, stretch widens the band to 4.5 px and covers the whole square. Fit scales by 1.125
  // to 36x20.25, leaving about 7.9 transparent rows above, so (18, 0) is clear while the band
  // stays at the left edge. Fill scales by 2 to 64x36 and cuts 14 px from each side, which removes
  // the 8 px band. Mix=0 keeps the effect from changing the colours.
  for (const Case& c :
       {Case{"stretch", 255, true}, Case{"fit", 0, true}, Case{"fill", 255, false}}) {
    const std::string output = folder + "/" + c.mode + ".png";
    const auto result =
        RunHost("render " + folder + "/card.png --param Mix=0 --size 36x36 --quiet --fit " +
                c.mode + " -o " + output);
    ASSERT_EQ(result.exitCode, 0) << c.mode << ": " << result.output;
    auto source = orvohost::OpenMedia(output, 0.0);
    orvohost::Image out;
    ASSERT_TRUE(source->Next(&out));
    EXPECT_EQ(out.At(18, 0)[3], c.topAlpha) << c.mode;
    EXPECT_EQ(out.At(0, 18)[1] > 200, c.leftEdgeGreen) << c.mode;
    EXPECT_EQ(out.At(18, 18)[3], 255) << c.mode;
  }
}

}  // namespace
