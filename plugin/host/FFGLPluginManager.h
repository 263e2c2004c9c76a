// The host-facing parameter catalogue, input limits and capabilities of a
// plugin object: what the host sees before and besides the parameter objects.
#pragma once

#include <string>
#include <vector>

#include "FFGLInterface.h"

// Text that a host may read as a fixed 16-byte field: kept zero-padded to at
// least 16 bytes past the text itself.
class HostText {
 public:
  HostText() { Set(""); }
  explicit HostText(const std::string& text) { Set(text); }
  void Set(const std::string& text);
  const char* c_str() const { return storage_.data(); }
  std::string str() const { return std::string(storage_.data()); }

 private:
  std::vector<char> storage_;
};

struct ParameterInfo {
  struct Element {
    HostText label;
    float value = 0.0f;
  };
  FFUInt32 index = 0;
  HostText name;
  std::string displayName;
  FFUInt32 type = FF_TYPE_STANDARD;
  std::vector<Element> elements;
  FFUInt32 usage = FF_USAGE_STANDARD;
  bool visible = true;
  RangeStruct range{0.0f, 1.0f};
  float defaultValue = 0.0f;
  HostText defaultText;
  std::vector<std::string> fileExtensions;
  FFUInt64 pendingEvents = 0;
  std::string group;
  std::vector<FFUInt32> elementSeparators;
};

class CFFGLPluginManager {
 public:
  virtual ~CFFGLPluginManager() = default;

  FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
  // Null when the index is outside the catalogue.
  const ParameterInfo* FindParamInfo(FFUInt32 index) const;
  ParameterInfo* FindParamInfo(FFUInt32 index);

  FFUInt32 GetMinInputs() const { return minInputs_; }
  FFUInt32 GetMaxInputs() const { return maxInputs_; }
  bool GetTimeSupported() const { return timeSupported_; }
  bool GetTopLeftTextureOrientationSupported() const { return topLeftSupported_; }
  bool TopLeftTextureOrientationEnabled() const { return topLeftEnabled_; }

 protected:
  // Catalogue entries. A standard entry's default is clamped to 0..1 here, as
  // hosts expect of that type; callers that know better write it back.
  ParameterInfo& SetParamInfo(FFUInt32 index, const std::string& name, FFUInt32 type,
                              float defaultValue);
  void SetMinInputs(FFUInt32 n) { minInputs_ = n; }
  void SetMaxInputs(FFUInt32 n) { maxInputs_ = n; }
  void SetTimeSupported(bool s) { timeSupported_ = s; }

 private:
  std::vector<ParameterInfo> params_;
  FFUInt32 minInputs_ = 1;
  FFUInt32 maxInputs_ = 1;
  bool timeSupported_ = true;
  bool topLeftSupported_ = false;
  bool topLeftEnabled_ = false;
};
