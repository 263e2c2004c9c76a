// Progress of a render on standard error: a bar on a terminal, a plain line
// every few seconds otherwise, nothing when quiet.
#pragma once

#include <chrono>
#include <string>

namespace orvohost {

class Progress {
 public:
  Progress(std::string what, long total, bool quiet);
  void Update(long done);
  void Finish(long done);
  // Clears the bar from a terminal line, so that a message can follow.
  void Clear();

 private:
  std::string Line(long done, bool withTimeLeft) const;
  std::string what_;
  long total_;
  bool quiet_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastPrint_;
};

}  // namespace orvohost
