// Text broken into lines at spaces only: punctuation stays with its word, so
// the preview's debris note never starts a line with a comma or a quote.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "animation/DebrisNote.h"
#include "text/TextWrap.h"

namespace {

using orvohost::WrapAtSpaces;

// One unit a character, as a fixed-width font measures.
float Characters(std::string_view text) { return static_cast<float>(text.size()); }

TEST(TextWrap, BreaksOnlyAtSpaces) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits", "one two", 7, {"one two"}},
      {"at the space", "one two", 6, {"one", "two"}},
      {"a quote and its comma stay together", "is \"Full Frame\", so", 14,
       {"is \"Full", "Frame\", so"}},
      {"a word wider than the line stays whole", "a verylongword b", 5,
       {"a", "verylongword", "b"}},
      {"runs of spaces break once", "one   two", 4, {"one", "two"}},
      {"line breaks kept", "one\ntwo three", 20, {"one", "two three"}},
      {"empty", "", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapAtSpaces(c.text, c.width, Characters), c.lines) << c.name;
}

TEST(TextWrap, TheDebrisNoteStartsNoLineWithPunctuation) {
  // Under "Full Frame" on an opaque input: the longest note, full of quotes and commas.
  const orvohost::ValueOf values = [](const std::string& name) -> std::optional<float> {
    if (name == "Debris") return 1.0f;
    if (name == "Material") return 1.0f;
    return 0.0f;  // "Scope" "Full Frame", "Mask_Source" alpha
  };
  const std::string note = orvohost::DebrisNote(values, true);
  ASSERT_FALSE(note.empty());
  for (float width = 20; width <= 60; width += 1) {
    std::string joined;
    for (const std::string& line : WrapAtSpaces(note, width, Characters)) {
      ASSERT_FALSE(line.empty()) << width;
      EXPECT_EQ(std::string(",.;:!?)").find(line.front()), std::string::npos)
          << "at width " << width << ": \"" << line << "\"";
      if (line.find(' ') != std::string::npos) {
        EXPECT_LE(static_cast<float>(line.size()), width) << line;
      }
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, note) << "no word lost or split at width " << width;
  }
}

}  // namespace
