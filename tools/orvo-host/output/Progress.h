// Progress of a render on standard error: a bar on a terminal, a plain line
// every few seconds otherwise, nothing when quiet.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace orvohost {

class Progress {
 public:
  // `json`: one JSON object a line per frame instead of the bar, for scripts.
  // `unit`: what is counted, as the lines name it.
  Progress(std::string what, long total, bool quiet, bool json = false,
           std::string unit = "frames");
  void Update(long done);
  void Finish(long done);
  // Clears the bar from a terminal line, so that a message can follow.
  void Clear();
  // Writes to `out` (a copy of standard error) instead of standard error.
  void WriteTo(std::FILE* out) { out_ = out; }

 private:
  std::string Line(long done, bool withTimeLeft) const;
  void JsonLine(long done, bool finished) const;
  std::string what_;
  long total_;
  bool quiet_;
  bool json_;
  std::string unit_;
  bool terminal_;
  std::FILE* out_ = stderr;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastPrint_;
};

}  // namespace orvohost
