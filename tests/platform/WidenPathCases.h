// Path widening cases whose answer is the same on every platform: valid
// UTF-8 decodes to the same UTF-16 wherever the name came from.
#pragma once

#include <string>
#include <vector>

namespace orvo::test {

struct WidenPathCase {
  const char* name;
  std::string in;
  std::u16string out;
};

inline const std::vector<WidenPathCase>& Utf8WidenPathCases() {
  static const std::vector<WidenPathCase> cases = {
      {"empty", "", u""},
      {"two-byte letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DFe"},
      {"three-byte letters", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"outside the basic plane", "\xF0\x9F\x8E\xA5", u"\U0001F3A5"},
  };
  return cases;
}

}  // namespace orvo::test
