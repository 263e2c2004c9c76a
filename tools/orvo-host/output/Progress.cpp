// Progress bar and periodic progress lines.
#include "output/Progress.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace orvohost {

// Reports a running count in one of three forms, fixed at construction: JSON objects, a bar
// redrawn in place, or plain lines. Update limits how often the last two appear by the time since
// lastPrint_, while rates are averages since start_. As lastPrint_ copies start_, it must stay
// declared after it.
Progress::Progress(std::string what, long total, bool quiet, bool json, std::string unit)
    : what_(std::move(what)),
      total_(total),
      quiet_(quiet),
      json_(json),
      unit_(std::move(unit)),
      terminal_(isatty(2) == 1 && !json),
      start_(std::chrono::steady_clock::now()),
      lastPrint_(start_) {}

std::string Progress::Line(long done, bool withTimeLeft) const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double fps = elapsed > 0 ? done / elapsed : 0.0;
  char text[160];
  // The time left assumes the average rate holds: 100 of 300 done in 10 seconds is 10 fps, so 200
  // remain and 0:20 is shown.
  if (total_ > 0 && withTimeLeft) {
    const double left = fps > 0 ? (total_ - done) / fps : 0.0;
    std::snprintf(text, sizeof text, "%ld/%ld %s  %.1f fps  %d:%02d left", done, total_,
                  unit_.c_str(), fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld %s  %.1f fps", done, unit_.c_str(), fps);
  }
  return text;
}

void Progress::JsonLine(long done, bool finished) const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  nlohmann::json line = {{"frame", done},
                         {"frames", total_},
                         {"seconds", elapsed},
                         {"fps", elapsed > 0 ? done / elapsed : 0.0},
                         {"done", finished}};
  std::fprintf(out_, "%s\n", line.dump().c_str());
  // Flushed for each object, so a script reading a pipe gets it at once.
  std::fflush(out_);
}

void Progress::Update(long done) {
  if (quiet_) return;
  if (json_) return JsonLine(done, false);
  const auto now = std::chrono::steady_clock::now();
  if (terminal_) {
    // The last count skips the 100 ms limit, so the bar is seen full.
    if (now - lastPrint_ < std::chrono::milliseconds(100) && done != total_) return;
    constexpr int kBarWidth = 30;
    // Integer division rounds down: 75 of 300 fills 7 of the 30 places. With an unknown total the
    // bar stays empty.
    const int filled = total_ > 0 ? static_cast<int>(kBarWidth * done / total_) : 0;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '-');
    // The trailing spaces cover what a slightly longer previous line left behind.
    std::fprintf(out_, "\r%s [%s] %s   ", what_.c_str(), bar.c_str(), Line(done, true).c_str());
  } else {
    // lastPrint_ begins at the start time, so a render shorter than two seconds prints only the
    // line from Finish.
    if (now - lastPrint_ < std::chrono::seconds(2)) return;
    std::fprintf(out_, "%s: %s\n", what_.c_str(), Line(done, true).c_str());
  }
  std::fflush(out_);
  lastPrint_ = now;
}

void Progress::Clear() {
  if (!quiet_ && terminal_) std::fprintf(out_, "\r\033[K");
}

void Progress::Finish(long done) {
  if (quiet_) return;
  if (json_) return JsonLine(done, true);
  if (terminal_) std::fprintf(out_, "\r\033[K");
  std::fprintf(out_, "%s: done, %s\n", what_.c_str(), Line(done, false).c_str());
}

}  // namespace orvohost
