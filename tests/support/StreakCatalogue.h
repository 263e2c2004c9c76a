// The streak plugin's 22 parameters as hosts see them, written out once for
// every test: names in host order, types, defaults, ranges and option labels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvo::test {

struct ParameterRow {
  const char* name;
  bool option;     // an option list (else a range)
  float def;       // the default value (an option's index)
  float min, max;  // the range of a range parameter
  std::vector<std::string> labels;
};

// All 22, in host order.
const std::vector<ParameterRow>& StreakCatalogue();
// A parameter's host index; fails the calling test for an unknown name.
std::uint32_t ParameterIndex(const std::string& name);
// Every parameter at its default value, by name.
std::map<std::string, float> DefaultValues();

}  // namespace orvo::test
