// Turning command-line texts into parameter values: lookups by name or
// display name and option values by label or index, with errors that say
// what is allowed.
#include <gtest/gtest.h>

#include "Catalogue.h"

namespace {

// Checks lookup and parsing against a hand-built catalogue, so neither a plugin nor a GL context
// is needed. It holds one numeric parameter with a range and one option parameter, the two kinds
// of value the parser tells apart. The lookup test searches it directly, and the parsing test
// hands what Find returns to ParseParameterValue. Option values equal their positions, so the
// label "50%" and the index 3 mean the same value.
hostkit::Catalogue SmallCatalogue() {
  hostkit::ParameterInfo direction;
  direction.index = 0;
  direction.name = "Direction";
  direction.displayName = "Direction";
  direction.minimum = 0.0f;
  direction.maximum = 360.0f;
  hostkit::ParameterInfo scale;
  scale.index = 1;
  scale.name = "Render_Scale";
  scale.displayName = "Render Scale";
  scale.type = FF_TYPE_OPTION;
  scale.options = {{"Auto", 0.0f}, {"Full", 1.0f}, {"75%", 2.0f}, {"50%", 3.0f}};
  return hostkit::Catalogue({direction, scale});
}

TEST(CatalogueLookup, FindsByNameOrDisplayNameIgnoringCase) {
  const hostkit::Catalogue catalogue = SmallCatalogue();
  for (const char* key : {"Render_Scale", "render_scale", "Render Scale", "RENDER SCALE"}) {
    const hostkit::ParameterInfo* found = catalogue.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->index, 1u) << key;
  }
  std::string error;
  // The whole message is compared, which fixes the order of the names as that of the catalogue and
  // the spelling as Render_Scale, not the display name.
  EXPECT_EQ(catalogue.FindOrExplain("Speed", &error), nullptr);
  EXPECT_EQ(error, "unknown parameter \"Speed\"; valid names: Direction, Render_Scale");
}

TEST(ParameterValues, ParsesLabelsIndicesAndNumbersAndExplainsRefusals) {
  const hostkit::Catalogue catalogue = SmallCatalogue();
  struct Case {
    const char* name;
    const char* parameter;
    const char* text;
    bool ok;
    float value;
    const char* errorPart;
  };
  const Case cases[] = {
      {"label", "Render_Scale", "50%", true, 3.0f, ""},
      {"label ignoring case", "Render_Scale", "full", true, 1.0f, ""},
      {"index", "Render_Scale", "2", true, 2.0f, ""},
      {"index beyond options", "Render_Scale", "4", false, 0.0f, "\"Auto\" (0), \"Full\" (1)"},
      {"fractional index", "Render_Scale", "1.5", false, 0.0f, "not an option of Render_Scale"},
      {"unknown label", "Render_Scale", "Half", false, 0.0f, "\"50%\" (3)"},
      {"number in range", "Direction", "270", true, 270.0f, ""},
      {"range ends", "Direction", "360", true, 360.0f, ""},
      {"above range", "Direction", "400", false, 0.0f, "outside its range 0 to 360"},
      {"below range", "Direction", "-1", false, 0.0f, "outside its range 0 to 360"},
      {"not a number", "Direction", "left", false, 0.0f, "needs a number"},
      {"trailing text", "Direction", "12deg", false, 0.0f, "needs a number"},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a parse that reports success without writing a value fails the
    // comparison below.
    float value = -99.0f;
    std::string error;
    // The result of Find is dereferenced unchecked, so a new case must name a parameter that
    // SmallCatalogue defines.
    const bool ok =
        hostkit::ParseParameterValue(*catalogue.Find(c.parameter), c.text, &value, &error);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.name;
    } else {
      // Only a fragment of the message is required: "4", one past the last index 3, must bring up
      // the list of labels with their indices.
      EXPECT_NE(error.find(c.errorPart), std::string::npos)
          << c.name << ": expected \"" << c.errorPart << "\" in \"" << error << "\"";
    }
  }
}

}  // namespace
