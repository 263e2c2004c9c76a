// The plugin's pass timing report ("FX_PASS_TIMES"): every 30 frames one line
// "passes ms: stab X fields X hist X pre X state X main X blit X debris X" on
// standard error, each figure the GPU time of one pass group per frame.
#pragma once

#include <array>
#include <functional>
#include <optional>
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

// The plugin times every group, also one that draws nothing, and on a
// software rasteriser such a group's query still reports time (often the
// figure of a neighbouring group). Which groups do work follows from the
// framework's schedule: "fields" and "main" always; "stab" for a "Person"
// scope with "Edge_Smooth" above 0.001 or for the motion reveal; "debris" when
// "Material" is not "None" and "Debris" is above 0.001; "blit" otherwise when
// "Render_Scale" renders below full size at this viewport; "hist", "pre" and
// "state" only for an effect with those memories (`memories`).
using PassGroupsRun = std::array<bool, 8>;
PassGroupsRun GroupsThatRun(const std::function<std::optional<float>(const std::string&)>& valueOf,
                            int width, int height, bool memories);

}  // namespace orvohost
