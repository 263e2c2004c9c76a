// The note render, sheet and preview print when "Debris" and "Material" ask
// for pieces that cannot be born: no figure edge under "Scope" "Full Frame",
// nor under "Mask_Source" alpha on an input without transparency.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "animation/DebrisNote.h"
#include "HostProcess.h"
#include "MediaMaker.h"

namespace {

using orvo::test::RunHost;

// Checks the warning about debris that cannot appear, first as a function and then in the
// program's output. The first test calls DebrisNote with a lookup over a plain map, so it needs
// neither plugin nor process. The second runs whole commands and uses Count to see how often the
// note was printed.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DebrisNote, NamesTheParameterThatKeepsDebrisAway) {
  struct Case {
    const char* name;
    std::map<std::string, float> values;
    bool opaqueInput;
    const char* names;  // the parameter the note asks to change; empty: no note
  };
  // Settings that ask for debris but cannot get it; most cases below change one or two of them.
  const std::map<std::string, float> asked = {
      {"Debris", 0.35f}, {"Material", 9.0f}, {"Scope", 0.0f}, {"Mask_Source", 0.0f}};
  // Works on a copy, so asked stays the same for each case. A name that is not yet in the map
  // would be added.
  auto with = [&asked](std::map<std::string, float> changes) {
    std::map<std::string, float> values = asked;
    for (const auto& [name, value] : changes) values[name] = value;
    return values;
  };
  // The first matching obstacle decides the advice: under Full Frame the note names Scope, and an
  // opaque input adds Mask_Source. Values that amount to nothing, such as a Material of 0.4 that
  // rounds to None or a Debris of 0.001, must give no note.
  const Case cases[] = {
      {"Full Frame, keyed input", asked, false, "set \"Scope\" to \"Person\""},
      {"Full Frame, opaque input", asked, true, "\"Mask_Source\" to \"Luma Key\""},
      {"Person with alpha, opaque input", with({{"Scope", 1}}), true,
       "set \"Mask_Source\" to \"Luma Key\""},
      {"Person with alpha, keyed input", with({{"Scope", 1}}), false, ""},
      {"Person with luma key, opaque input", with({{"Scope", 1}, {"Mask_Source", 1}}), true, ""},
      {"Material None", with({{"Material", 0}}), true, ""},
      {"Material rounds to None", with({{"Material", 0.4f}}), true, ""},
      {"Debris 0.001", with({{"Debris", 0.001f}}), true, ""},
      {"Auto counts as a material", with({{"Material", 1}}), false, "\"Scope\""},
      {"no Scope parameter, keyed input", {{"Debris", 1}, {"Material", 2}}, false, ""},
      {"a plugin without debris", {{"Scope", 0}}, true, ""},
  };
  for (const Case& c : cases) {
    const std::string note = orvohost::DebrisNote(
        [&c](const std::string& name) -> std::optional<float> {
          // A missing parameter is reported as nullopt, not as 0. The difference counts: Scope at
          // 0 is Full Frame and brings a note, while a plugin without Scope gets none.
          const auto found = c.values.find(name);
          if (found == c.values.end()) return std::nullopt;
          return found->second;
        },
        c.opaqueInput);
    // Handled apart because searching for an empty text succeeds in any note.
    if (*c.names == '\0') {
      EXPECT_EQ(note, "") << c.name;
    } else {
      EXPECT_NE(note.find(c.names), std::string::npos) << c.name << ": " << note;
      // Position 0: the note must open with these words.
      EXPECT_EQ(note.find("no debris will appear"), 0u) << c.name << ": " << note;
    }
  }
}

// The note may come once per run, not once per frame or per cell. When all cells of a sheet are
// affected it speaks for the whole sheet; when only one is, it names that cell.
TEST(DebrisNote, RenderAndSheetSayItOnceAndOnlyWhenItHolds) {
  const std::string folder = orvo::test::ScratchFolder("debris-note");
  const std::string note = "no debris will appear";
  struct Case {
    const char* name;
    std::string arguments;
    std::size_t notes;
    const char* names;
  };
  const std::string render = "render --quiet --size 32x18 --frames 2 -o " + folder + "/out.png ";
  orvo::test::ClipPlan plan;
  // The other defaults give an mpeg4 clip in YUV 4:2:0, which has no alpha channel, so the input
  // counts as opaque.
  plan.frames = 3;
  orvo::test::MakeClip(folder + "/opaque.mp4", plan);
  // The keyframed case starts at None and turns to Sparks later, and still expects the note: one
  // key with a material is enough.
  const Case cases[] = {
      {"render, Full Frame", render + "--demo --param Material=Sparks", 1, "\"Scope\""},
      {"render, Person on the keyed demo",
       render + "--demo --param Material=Sparks "
                "--param Scope=Person",
       0, ""},
      {"render, a keyframed material", render + "--demo --param Material=0:None,2:Sparks", 1,
       "\"Scope\""},
      {"render, alpha of an opaque clip",
       render + folder +
           "/opaque.mp4 --param Material=Water "
           "--param Scope=Person",
       1, "\"Mask_Source\""},
      {"render, luma key of an opaque clip",
       render + folder +
           "/opaque.mp4 --param Material=Water "
           "--param Scope=Person --param 'Mask_Source=Luma Key'",
       0, ""},
      {"sheet, every cell Full Frame",
       "sheet --demo --quiet --size 32x18 --at 0 -o " + folder +
           "/sheet.png --sweep Material=Sparks,Water",
       1, "appear: \"Scope\""},
      {"sheet, one cell Full Frame",
       "sheet --demo --quiet --size 32x18 --at 0 -o " + folder +
           "/sheet.png --param Material=Sparks --sweep Scope",
       1, "note: cell Scope=Full Frame: no debris"},
  };
  for (const Case& c : cases) {
    const auto result = RunHost(c.arguments + " -y");
    ASSERT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
    // An exact count, so a repeated note fails just as a missing one does.
    EXPECT_EQ(Count(result.output, note), c.notes) << c.name << "\n" << result.output;
    if (c.notes) {
      EXPECT_NE(result.output.find(c.names), std::string::npos) << result.output;
    }
  }
}

}  // namespace
