/*
 * Turns timing lines in captured text into one row of eight figures per report, averages the rows,
 * and separately works out from parameter values and viewport size which groups draw. All three
 * functions share the index order of kPassGroups, so a reordering there must be matched in
 * GroupsThatRun, which sets its flags by number.
 */
#include "text/PassReport.h"

#include <cmath>
#include <sstream>

namespace orvohost {

std::vector<PassTimes> ParsePassReports(const std::string& text) {
  std::vector<PassTimes> reports;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    if (!(words >> first >> second) || first != "passes" || second != "ms:") continue;
    PassTimes times{};
    bool complete = true;
    for (std::size_t i = 0; i < times.size() && complete; ++i) {
      std::string name;
      complete = static_cast<bool>(words >> name >> times[i]) && name == kPassGroups[i];
    }
    // A line that is cut short, has a non-numeric figure or names a group out of order is dropped
    // whole, so no partial row reaches the mean.
    if (complete) reports.push_back(times);
  }
  return reports;
}

PassTimes MeanPassTimes(const std::vector<PassTimes>& reports) {
  PassTimes mean{};
  for (const PassTimes& r : reports)
    for (std::size_t i = 0; i < mean.size(); ++i) mean[i] += r[i];
  // Without reports this gives zeros rather than the NaN of 0.0 / 0.
  for (double& v : mean) v = reports.empty() ? 0.0 : v / static_cast<double>(reports.size());
  return mean;
}

PassGroupsRun GroupsThatRun(const std::function<std::optional<float>(const std::string&)>& valueOf,
                            int width, int height, bool memories) {
  auto value = [&valueOf](const char* name, float fallback) {
    return valueOf(name).value_or(fallback);
  };
  const bool personScope = value("Scope", 1.0f) >= 0.5f;
  // The framework declares "Motion_Mode" only when it owns the motion parameters.
  const bool motionOn = valueOf("Motion_Mode").has_value() && value("Motion_Mode", 0) > 0.5f &&
                        value("Motion", 1.0f) > 0.001f;
  const bool debris = std::lround(value("Material", 0)) != 0 && value("Debris", 0) > 0.001f;
  double scale = 1.0;
  switch (std::lround(value("Render_Scale", 0))) {
    case 1: scale = 1.0; break;
    case 2: scale = 0.75; break;
    case 3: scale = 0.5; break;
    default: {
      // "Auto": the pixel count of 3840x2160 at most.
      const double pixels = static_cast<double>(width) * height;
      // At 5120x2880 the root is 0.75 and is used; at 4000x2250 it is 0.96, too near full size, so
      // scale stays 1.0.
      const double root = pixels > 1.0 ? std::sqrt(8294400.0 / pixels) : 1.0;
      scale = root < 0.92 ? root : 1.0;
    }
  }
  PassGroupsRun run{};
  run[0] = (personScope && value("Edge_Smooth", 0.8f) > 0.001f) || motionOn;
  run[1] = true;
  run[2] = run[3] = run[4] = memories;
  run[5] = true;
  run[6] = !debris && scale < 0.999;
  run[7] = debris;
  return run;
}

}  // namespace orvohost
