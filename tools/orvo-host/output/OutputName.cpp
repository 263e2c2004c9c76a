// Parsing output names for OutputName.h.
#include "output/OutputName.h"

#include <cctype>

namespace orvohost {

// Splits a name once into the literal text around one number, so that For has nothing left to
// parse. Text goes to before_ until the first pattern is found and to after_ from then on; a '%'
// that starts no pattern is copied alone and the characters after it are read as usual.
OutputName::OutputName(const std::string& text) {
  std::string* part = &before_;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *part += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    // %d or %0Nd, the first one only.
    std::size_t j = i + 1;
    int digits = 0;
    if (j < text.size() && text[j] == '0') {
      ++j;
      const std::size_t first = j;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && j - first < 2)
        digits = digits * 10 + (text[j++] - '0');
      if (j == first) digits = -1;  // "%0d" is no pattern
    }
    if (!sequence_ && digits >= 0 && j < text.size() && text[j] == 'd') {
      sequence_ = true;
      digits_ = digits;
      part = &after_;
      i = j;
      continue;
    }
    *part += '%';
  }
}

std::string OutputName::For(long index) const {
  if (!sequence_) return before_;
  std::string number = std::to_string(index);
  // Pads but never cuts: with width 4, 7 becomes 0007 and 12345 stays as it is.
  if (static_cast<int>(number.size()) < digits_)
    number.insert(0, static_cast<std::size_t>(digits_) - number.size(), '0');
  return before_ + number + after_;
}

}  // namespace orvohost
