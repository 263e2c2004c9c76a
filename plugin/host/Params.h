// Parameter objects: every control of the effect, owned by the instance and
// uploaded to the GPU as a uniform of the same name.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FFGLInterface.h"

namespace ffglqs {

class Param {
 public:
  Param(std::string name, FFUInt32 type, float value)
      : name_(std::move(name)), type_(type), value_(value), default_(value) {}
  virtual ~Param() = default;

  virtual void SetValue(float value) { value_ = value; }
  // The value the effect works with, in its uniforms and frame decisions: the
  // stored value, or the default while the host has set an infinity or NaN,
  // since one non-finite value there can blank every pixel of the frame.
  virtual float GetValue() const { return std::isfinite(value_) ? value_ : default_; }
  // Exactly what the host set; the host reads this back.
  float StoredValue() const { return value_; }

  const std::string& GetName() const { return name_; }
  FFUInt32 GetType() const { return type_; }

 protected:
  std::string name_;
  FFUInt32 type_;
  float value_;
  float default_;
};

class ParamRange : public Param {
 public:
  ParamRange(std::string name, float value, float min, float max)
      : Param(std::move(name), FF_TYPE_STANDARD, value), min_(min), max_(max) {}
  static std::shared_ptr<ParamRange> Create(std::string name, float value, float min, float max) {
    return std::make_shared<ParamRange>(std::move(name), value, min, max);
  }
  float Min() const { return min_; }
  float Max() const { return max_; }

 private:
  float min_;
  float max_;
};

class ParamOption : public Param {
 public:
  struct Option {
    std::string label;
    float value;
  };
  ParamOption(std::string name, const std::vector<std::string>& labels, std::size_t defaultIndex);
  static std::shared_ptr<ParamOption> Create(std::string name,
                                             const std::vector<std::string>& labels,
                                             std::size_t defaultIndex) {
    return std::make_shared<ParamOption>(std::move(name), labels, defaultIndex);
  }

  // Truncates toward zero to pick an option; a value past the list (negative
  // and NaN included) selects the first option and stores 0.
  void SetValue(float value) override;

  const std::vector<Option>& Options() const { return options_; }
  const std::string& CurrentLabel() const { return options_[current_].label; }
  float CurrentEntryValue() const { return options_[current_].value; }
  std::size_t CurrentIndex() const { return current_; }

 private:
  std::vector<Option> options_;
  std::size_t current_ = 0;
};

// The option index that a float selects under truncation toward zero, or
// `count` when it selects none (negative, NaN, infinite or too large).
std::size_t OptionIndexFromValue(float value, std::size_t count);

}  // namespace ffglqs
