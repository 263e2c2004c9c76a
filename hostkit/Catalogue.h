// A plugin's parameter catalogue as the host reads it, with the lookups a
// command line needs: by name or display name, option values by label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FFGLInterface.h"

namespace hostkit {

struct OptionElement {
  std::string label;
  float value = 0.0f;
};

struct ParameterInfo {
  FFUInt32 index = 0;
  std::string name;         // read as a C string
  std::string nameField;    // the same text read as a fixed 16-byte field, as old hosts do
  std::string displayName;  // code 51 with an instance; otherwise the name with "_" as blanks
  FFUInt32 type = FF_TYPE_STANDARD;
  float defaultValue = 0.0f;
  float minimum = 0.0f;
  float maximum = 1.0f;
  std::vector<OptionElement> options;  // option parameters only
  std::string group;
  bool visible = true;
  FFUInt32 usage = FF_USAGE_STANDARD;

  bool IsOption() const { return type == FF_TYPE_OPTION; }
  // The option label whose value equals `value`, or empty when none does.
  std::string LabelFor(float value) const;
};

// "standard", "option", ... for the FFGL type codes; the number otherwise.
std::string TypeName(FFUInt32 type);

// A value as messages and tables write it: the stream's general form, six
// significant digits ("0.35", "360", "1e-05").
std::string FormatNumber(double value);

class Catalogue {
 public:
  Catalogue() = default;
  explicit Catalogue(std::vector<ParameterInfo> parameters) : parameters_(std::move(parameters)) {}

  const std::vector<ParameterInfo>& Parameters() const { return parameters_; }
  std::size_t Size() const { return parameters_.size(); }
  const ParameterInfo& operator[](std::size_t i) const { return parameters_[i]; }

  // Matches the name or the display name, ignoring case; null when none does.
  const ParameterInfo* Find(const std::string& nameOrDisplayName) const;
  // Like Find, but explains a miss by listing every valid name.
  const ParameterInfo* FindOrExplain(const std::string& nameOrDisplayName,
                                     std::string* error) const;
  // "Length, Direction, ...": every parameter name in catalogue order.
  std::string NameList() const;

 private:
  std::vector<ParameterInfo> parameters_;
};

// Turns a text from a user into the value the plugin expects: for option
// parameters an option label (ignoring case) or an option index; otherwise a
// number inside the parameter's range. On failure says what is allowed.
bool ParseParameterValue(const ParameterInfo& parameter, const std::string& text, float* value,
                         std::string* error);

// Case-insensitive comparison of ASCII texts.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace hostkit
