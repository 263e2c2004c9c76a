/*
 * Breaks text greedily: each paragraph between newlines is filled word by word, and a line is
 * pushed once the next word would make it too wide.
 */
#include "text/TextWrap.h"

namespace orvohost {

std::vector<std::string> WrapAtSpaces(const std::string& text, float width,
                                      const std::function<float(std::string_view)>& widthOf) {
  std::vector<std::string> lines;
  std::size_t paragraphStart = 0;
  // The <= lets empty text, or text after a final newline, yield an empty line: "a\n" gives "a"
  // and "".
  while (paragraphStart <= text.size()) {
    std::size_t paragraphEnd = text.find('\n', paragraphStart);
    if (paragraphEnd == std::string::npos) paragraphEnd = text.size();
    const std::string_view paragraph(text.data() + paragraphStart, paragraphEnd - paragraphStart);
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      const std::size_t wordStart = paragraph.find_first_not_of(' ', at);
      if (wordStart == std::string_view::npos) break;
      std::size_t wordEnd = paragraph.find(' ', wordStart);
      if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
      const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
      const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
      // An empty line takes its word unmeasured, so an overwide word stays whole and no empty line
      // precedes it.
      if (line.empty() || widthOf(longer) <= width) {
        line = longer;
      } else {
        lines.push_back(line);
        line = std::string(word);
      }
      at = wordEnd;
    }
    lines.push_back(line);
    paragraphStart = paragraphEnd + 1;
  }
  return lines;
}

}  // namespace orvohost
