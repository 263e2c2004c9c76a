#include "host/Params.h"

#include <cmath>

namespace ffglqs {

std::size_t OptionIndexFromValue(float value, std::size_t count) {
  // Converting a negative or NaN float to an unsigned integer is undefined in
  // C++; such values select no option, as a wrapped conversion would.
  if (!(value >= 0.0f) || !std::isfinite(value)) return count;
  const float truncated = std::trunc(value);
  if (truncated >= static_cast<float>(count)) return count;
  return static_cast<std::size_t>(truncated);
}

ParamOption::ParamOption(std::string name, const std::vector<std::string>& labels,
                         std::size_t defaultIndex)
    : Param(std::move(name), FF_TYPE_OPTION, static_cast<float>(defaultIndex)) {
  for (std::size_t k = 0; k < labels.size(); ++k)
    options_.push_back(Option{labels[k], static_cast<float>(k)});
  if (options_.empty()) options_.push_back(Option{"", 0.0f});
  current_ = defaultIndex < options_.size() ? defaultIndex : 0;
}

void ParamOption::SetValue(float value) {
  const std::size_t k = OptionIndexFromValue(value, options_.size());
  if (k < options_.size()) {
    value_ = value;
    current_ = k;
  } else {
    value_ = 0.0f;
    current_ = 0;
  }
}

}  // namespace ffglqs
