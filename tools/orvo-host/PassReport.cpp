/*
 * Turns logged pass timings into numbers: ParsePassReports collects the complete report lines of a
 * text, and MeanPassTimes averages such a list group by group.
 */
#include "PassReport.h"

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
    // Names must follow the order of kPassGroups; one wrong name or unreadable figure drops the
    // whole line, so no half-filled entry reaches the mean.
    for (std::size_t i = 0; i < times.size() && complete; ++i) {
      std::string name;
      complete = static_cast<bool>(words >> name >> times[i]) && name == kPassGroups[i];
    }
    if (complete) reports.push_back(times);
  }
  return reports;
}

PassTimes MeanPassTimes(const std::vector<PassTimes>& reports) {
  PassTimes mean{};
  for (const PassTimes& r : reports)
    for (std::size_t i = 0; i < mean.size(); ++i) mean[i] += r[i];
  for (double& v : mean) v = reports.empty() ? 0.0 : v / static_cast<double>(reports.size());
  return mean;
}

}  // namespace orvohost
