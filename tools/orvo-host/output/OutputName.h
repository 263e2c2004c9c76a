// Output names: a single %d or %0Nd makes a numbered sequence
// (frame%04d.png); every other '%' is an ordinary character and "%%" is a
// percent sign. Names never reach printf.
#pragma once

#include <string>

namespace orvohost {

class OutputName {
 public:
  explicit OutputName(const std::string& text);
  bool IsSequence() const { return sequence_; }
  // The file name for frame `index` (the name itself when not a sequence).
  std::string For(long index) const;

 private:
  std::string before_;  // literal text before the number (or the whole name)
  std::string after_;
  int digits_ = 0;  // zero-padded width; 0 for %d
  bool sequence_ = false;
};

}  // namespace orvohost
