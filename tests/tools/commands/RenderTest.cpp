// orvo-host renders: files that decode back with the right frames and size,
// the catalogue listing, contact sheet layout, and a still through Mix 0.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "HostProcess.h"
#include "media/Image.h"
#include "media/MediaReader.h"
#include "media/MediaWriter.h"

namespace {

using orvo::test::FileExists;
using orvo::test::RunHost;

// Renders small files with orvo-host and opens them again with the project's own media reader, so
// what is checked is the decoded content and not just the exit code. DecodeAll reduces a file to
// the Decoded figures: size, frame count and lowest alpha. The video, sequence and contact sheet
// tests compare those figures with the requested sizes, while the still test compares pixels one
// by one. The listing test renders nothing and reads the text and JSON of the params command.
struct Decoded {
  int width = 0, height = 0;
  long frames = 0;
  int minAlpha = 255;
};

// Reads the source to its end. The lowest alpha is taken over all pixels of all frames and starts
// at 255, so a file without frames reports 0 frames and an alpha of 255.
Decoded DecodeAll(const std::string& path) {
  Decoded d;
  auto source = orvohost::OpenMedia(path, 0.0);
  d.width = source->Width();
  d.height = source->Height();
  orvohost::Image frame;
  while (source->Next(&frame)) {
    ++d.frames;
    // Pixels are four bytes in RGBA order, so the alpha values sit at offsets 3, 7, 11 and so on.
    for (std::size_t i = 3; i < frame.rgba.size(); i += 4)
      d.minAlpha = std::min<int>(d.minAlpha, frame.rgba[i]);
    // A still counts as one frame; leaving here means the loop does not rely on Next ever
    // returning false for an image.
    if (source->IsStill()) break;
  }
  return d;
}

// keepsAlpha says whether the format can store transparency. If so, the lowest decoded alpha must
// be 0; if not, it must be anything but 0.
struct VideoCase {
  const char* name;
  const char* file;
  bool keepsAlpha;
};

TEST(DemoRender, SmallRenderDecodesWithTheRightFramesAndSize) {
  const std::string folder = orvo::test::ScratchFolder("demo-render");
  const VideoCase cases[] = {{"H.264 over black", "demo.mp4", false},
                             {"PNG in QuickTime with alpha", "demo.mov", true}};
  for (const VideoCase& c : cases) {
    const std::string output = folder + "/" + c.file;
    const auto result = RunHost("render --demo --size 96x54 --frames 6 --quiet -o " + output);
    ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.output;
    EXPECT_FALSE(FileExists(output + ".part")) << c.name;
    const Decoded decoded = DecodeAll(output);
    EXPECT_EQ(decoded.frames, 6) << c.name;
    EXPECT_EQ(decoded.width, 96) << c.name;
    EXPECT_EQ(decoded.height, 54) << c.name;
    // The demo figure stands on a transparent background.
    EXPECT_EQ(decoded.minAlpha == 0, c.keepsAlpha) << c.name << " min alpha " << decoded.minAlpha;
  }
}

TEST(DemoRender, PatternWritesOneNumberedPngPerFrame) {
  const std::string folder = orvo::test::ScratchFolder("demo-sequence");
  const auto result =
      RunHost("render --demo --size 48x27 --frames 3 --quiet -o " + folder + "/f%04d.png");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const char* name : {"f0000.png", "f0001.png", "f0002.png"})
    EXPECT_TRUE(FileExists(folder + "/" + name)) << name;
  // Numbering starts at 0, so three frames end at f0002.png and a fourth file would mean one frame
  // too many.
  EXPECT_FALSE(FileExists(folder + "/f0003.png"));
  // The same pattern that named the files is opened as one input, which must give back all three
  // frames.
  EXPECT_EQ(DecodeAll(folder + "/f%04d.png").frames, 3);
}

TEST(ParamsListing, TableAndJsonListAllParameters) {
  const auto table = RunHost("params");
  ASSERT_EQ(table.exitCode, 0) << table.output;
  std::size_t lines = 0;
  for (char ch : table.output) lines += ch == '\n';
  // One header line plus two lines for each of the 22 parameters: 1 + 2 * 22 = 45.
  EXPECT_EQ(lines, 45u) << "a header and 22 parameters, each with its description:\n"
                        << table.output;
  EXPECT_NE(table.output.find("Render Scale"), std::string::npos);
  EXPECT_NE(table.output.find("Alpha (OrvoAlpha), Luma Key"), std::string::npos);
  // "Debris" and "Material" say what they need to show anything.
  const auto debris = table.output.find("\n12    Debris");
  ASSERT_NE(debris, std::string::npos) << table.output;
  // The match begins at the newline before the row, so the search starts one character later to
  // find the end of the row itself. The final + 1 moves to the first character of the description
  // line.
  const auto debrisLine = table.output.find('\n', debris + 1) + 1;
  const std::string description =
      table.output.substr(debrisLine, table.output.find('\n', debrisLine) - debrisLine);
  // The description is a line of its own, indented by at least six spaces under its parameter.
  EXPECT_EQ(description.rfind("      ", 0), 0u) << description;
  for (const char* needed : {"\"Material\"", "\"Scope\" \"Person\"", "\"Luma Key\""})
    EXPECT_NE(description.find(needed), std::string::npos) << needed << " in " << description;

  const auto json = RunHost("params --json");
  ASSERT_EQ(json.exitCode, 0) << json.output;
  const auto parsed = nlohmann::json::parse(json.output);
  const auto& parameters = parsed.at("parameters");
  ASSERT_EQ(parameters.size(), 22u);
  // Positions matter here: the indices below hold only while the parameters keep their order, so
  // inserting one in the middle means updating them.
  EXPECT_EQ(parameters[5].at("displayName"), "Volume 3D");
  EXPECT_EQ(parameters[15].at("options").size(), 12u);
  EXPECT_EQ(parameters[21].at("options")[3], "50%");
  for (const auto& parameter : parameters)
    EXPECT_FALSE(parameter.value("description", "").empty()) << parameter.dump();
  EXPECT_NE(parameters[15].at("description").get<std::string>().find("\"Debris\""),
            std::string::npos);
}

TEST(ContactSheet, GridHasOneCellPerValueWithLabels) {
  const std::string folder = orvo::test::ScratchFolder("sheet");
  const std::string output = folder + "/sheet.png";
  const auto result = RunHost(
      "sheet --demo --size 128x72 --sweep Length=0:1:3 --sweep 'Render_Scale=Full,50%' --at 0.1 "
      "--quiet -o " +
      output);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const Decoded decoded = DecodeAll(output);
  // 3 columns and 2 rows of 128x72 cells, 6 px apart and around, each with a
  // 19 px label band (7 px font, scale 1), under a 26 px title band.
  EXPECT_EQ(decoded.width, 3 * (128 + 6) + 6);
  // With these numbers the sheet is 3 * 134 + 6 = 408 pixels wide and 2 * 91 + 26 = 208 high.
  EXPECT_EQ(decoded.height, 2 * (72 + 19) + 26);
}

TEST(ContactSheet, WrapBreaksOneSweepIntoRows) {
  const std::string folder = orvo::test::ScratchFolder("sheet-wrap");
  const std::string output = folder + "/sheet.png";
  const auto result = RunHost(
      "sheet --demo --size 128x72 --sweep Length=0:1:5 --wrap 3 --at 0 --quiet -o " + output);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const Decoded decoded = DecodeAll(output);
  // Five cells, three across: two rows, the second one short.
  EXPECT_EQ(decoded.width, 3 * (128 + 6) + 6);
  // The empty sixth place still takes up room: the sheet has the same size as a full grid of three
  // by two.
  EXPECT_EQ(decoded.height, 2 * (72 + 19) + 26);
}

TEST(StillRender, MixZeroGivesBackTheInput) {
  const std::string folder = orvo::test::ScratchFolder("still");
  // An asymmetric card, opaque on the left and translucent on the right.
  orvohost::Image card(64, 36, false);
  for (int y = 0; y < card.height; ++y)
    for (int x = 0; x < card.width; ++x) {
      std::uint8_t* p = card.At(x, y);
      // Each channel varies differently over x and y, so a flip or a swap of channels shows up as
      // a difference. No value wraps around at 64x36: red ends at 252, green at 245, and blue goes
      // no lower than 255 - 126 - 35 = 94.
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 7);
      p[2] = static_cast<std::uint8_t>(255 - x * 2 - y);
      p[3] = x < 40 ? 255 : 160;
    }
  orvohost::WritePng(folder + "/card.png", card);
  const auto result = RunHost(
      "render " + folder + "/card.png --param Mix=0 --frames 3 --quiet -o " + folder + "/out.png");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  auto source = orvohost::OpenMedia(folder + "/out.png", 0.0);
  orvohost::Image out;
  // The frame must be read and its size confirmed before the loops below, which index both images
  // with the card's coordinates.
  ASSERT_TRUE(source->Next(&out));
  ASSERT_EQ(out.width, 64);
  ASSERT_EQ(out.height, 36);
  int worst = 0;
  for (int y = 0; y < card.height; ++y)
    for (int x = 0; x < card.width; ++x)
      for (int c = 0; c < 4; ++c) {
        // Un-premultiplying an 8-bit value at alpha 160 can move it by 255/160.
        const int tolerance = card.At(x, y)[3] == 255 ? 1 : 2;
        // The bytes are promoted to int before the subtraction, so a negative difference survives
        // until abs is taken.
        const int difference = std::abs(out.At(x, y)[c] - card.At(x, y)[c]);
        worst = std::max(worst, difference);
        ASSERT_LE(difference, tolerance)
            << "pixel (" << x << ", " << y << ") channel " << c << ": expected "
            << int(card.At(x, y)[c]) << ", got " << int(out.At(x, y)[c]);
      }
}

}  // namespace
