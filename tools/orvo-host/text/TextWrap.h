// Lines of text broken at spaces only, so that punctuation stays with the word
// before it: no line starts with a comma or a closing quote.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvohost {

// The lines of `text` no wider than `width` as `widthOf` measures them; a word
// wider than that alone keeps a line of its own, whole. Line breaks in the
// text are kept; the spaces where a line breaks are dropped.
std::vector<std::string> WrapAtSpaces(const std::string& text, float width,
                                      const std::function<float(std::string_view)>& widthOf);

}  // namespace orvohost
