// The plugin's pass timing report ("FX_PASS_TIMES"): every 30 frames one line
// "passes ms: stab X fields X hist X pre X state X main X blit X debris X" on
// standard error, each figure the GPU time of one pass group per frame.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace orvohost {

constexpr const char* kPassGroups[8] = {"stab",  "fields", "hist", "pre",
                                        "state", "main",   "blit", "debris"};
using PassTimes = std::array<double, 8>;  // milliseconds per frame, in group order

// Every report line in `text`, in order; other lines are ignored.
std::vector<PassTimes> ParsePassReports(const std::string& text);
// The mean of the reports, group by group (zeros when there is none).
PassTimes MeanPassTimes(const std::vector<PassTimes>& reports);

}  // namespace orvohost
