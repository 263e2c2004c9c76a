/*
 * Stores parameter entries by index and pads their texts with zeros for hosts that read fixed-size
 * fields.
 */
#include "host/FFGLPluginManager.h"

#include <algorithm>

void HostText::Set(const std::string& text) {
  // A text of 4 characters gets 17 bytes and one of 20 gets 21, so a zero always follows it.
  storage_.assign(std::max<std::size_t>(16, text.size()) + 1, '\0');
  std::copy(text.begin(), text.end(), storage_.begin());
}

const ParameterInfo* CFFGLPluginManager::FindParamInfo(FFUInt32 index) const {
  return index < params_.size() ? &params_[index] : nullptr;
}

ParameterInfo* CFFGLPluginManager::FindParamInfo(FFUInt32 index) {
  return index < params_.size() ? &params_[index] : nullptr;
}

ParameterInfo& CFFGLPluginManager::SetParamInfo(FFUInt32 index, const std::string& name,
                                                FFUInt32 type, float defaultValue) {
  // Skipped indices become default entries. Growing may move the vector, which invalidates
  // references returned earlier.
  if (index >= params_.size()) params_.resize(index + 1);
  ParameterInfo& info = params_[index];
  info.index = index;
  info.name.Set(name);
  info.type = type;
  info.defaultValue =
      type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
  return info;
}
