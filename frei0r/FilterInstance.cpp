#include "FilterInstance.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "SafeRead.h"

namespace orvo::frei0r {
namespace {

// Text a person could have typed: no control bytes (UTF-8 passes).
bool Printable(const std::string& text) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and fail the
  // 0x20 test.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// The text of a string parameter's value in the form it came in; nothing
// when that memory cannot be read (a careless host) or holds no text.
std::optional<std::string> TextGiven(const void* value, FilterInstance::TextForm form) {
  if (form == FilterInstance::TextForm::Text) return ReadTextSafely(value);
  const std::optional<const void*> pointer = ReadPointerSafely(value);
  if (!pointer || !*pointer) return std::nullopt;
  return ReadTextSafely(*pointer);
}

}  // namespace

FilterInstance::FilterInstance(const std::vector<Frei0rParam>& params, int width, int height,
                               double secondsPerTimeUnit)
    : params_(params),
      width_(width),
      height_(height),
      secondsPerTimeUnit_(secondsPerTimeUnit),
      values_(params.size()),
      changed_(params.size(), false),
      refusing_(params.size(), false),
      noted_(params.size()),
      labels_(params.size()) {
  for (std::size_t i = 0; i < params.size(); ++i) values_[i] = params[i].ffgl.defaultValue;
}

FilterInstance::~FilterInstance() = default;

void FilterInstance::Refuse(int index, const std::string& why) {
  // Hosts such as MLT set every parameter before every frame, and editors
  // such as Pitivi send every keystroke: one line until a value is taken.
  if (refusing_[index]) return;
  refusing_[index] = true;
  noted_[index].clear();
  std::fprintf(stderr, "orvo_ridevu: %s; %s stays as it was\n", why.c_str(),
               params_[index].ffgl.name.c_str());
}

void FilterInstance::Accept(int index, const std::string& valueText, const std::string& note) {
  refusing_[index] = false;
  if (note.empty()) {
    noted_[index].clear();
    return;
  }
  if (noted_[index] == valueText) return;
  noted_[index] = valueText;
  std::fprintf(stderr, "orvo_ridevu: %s\n", note.c_str());
}

FilterInstance::TextForm FilterInstance::GstreamerTextForm(int index) {
  std::lock_guard<std::mutex> lock(valuesMutex_);
  if (gstreamerPass_ < params_.size() && static_cast<std::size_t>(index) == gstreamerPass_) {
    ++gstreamerPass_;
    return TextForm::PointerToText;
  }
  gstreamerPass_ = params_.size();
  return TextForm::Text;
}

void FilterInstance::SetValue(int index, const void* value, TextForm form) {
  if (index < 0 || static_cast<std::size_t>(index) >= params_.size() ||
      static_cast<std::size_t>(index) >= values_.size() || !value)
    return;
  const Frei0rParam& param = params_[index];
  std::lock_guard<std::mutex> lock(valuesMutex_);
  float ffgl = 0.0f;
  std::string error;
  if (param.kind == ParamKind::Option) {
    // Only the form the host gave is read: a pointer's own bytes are never
    // taken for text (0x30 0x00 would read as option 0), and a line quotes
    // only what the host gave as text.
    const std::optional<std::string> text = TextGiven(value, form);
    if (!text || !Printable(*text)) {
      Refuse(index,
             param.ffgl.name + ": the value given is not text; it takes " + AllowedValues(param));
      return;
    }
    if (!FfglFromText(param, *text, &ffgl, &error)) {
      Refuse(index, error);
      return;
    }
    Accept(index, *text, {});
  } else {
    const double number = *static_cast<const double*>(value);
    std::string note;
    std::ostringstream text;
    text << number;
    if (!FfglFromNumber(param, number, &ffgl, &error, &note)) {
      Refuse(index, error);
      return;
    }
    Accept(index, text.str(), note);
  }
  if (values_[index] != ffgl) {
    values_[index] = ffgl;
    changed_[index] = true;
  }
}

void FilterInstance::GetValue(int index, void* value) {
  if (index < 0 || static_cast<std::size_t>(index) >= params_.size() ||
      static_cast<std::size_t>(index) >= values_.size() || !value)
    return;
  const Frei0rParam& param = params_[index];
  std::lock_guard<std::mutex> lock(valuesMutex_);
  if (param.kind == ParamKind::Option) {
    // The host receives a pointer into this string, so the label must outlive the call. It holds
    // until the next GetValue for the same index; other indices have their own strings.
    labels_[index] = OptionLabel(param, values_[index]);
    *static_cast<const char**>(value) = labels_[index].c_str();
  } else {
    *static_cast<double*>(value) = Frei0rNumber(param, values_[index]);
  }
}

double FilterInstance::SecondsAt(double time) {
  if (guessUnit_ && framesTimed_ < 2) {
    if (framesTimed_ == 0) {
      firstTime_ = time;
    } else {
      const double step = time - firstTime_;
      // A step of 40 selects milliseconds, so time 80 becomes 0.08 s; a step of 0.04 or a backward
      // one keeps the constructor's unit.
      if (step > 2.0 && step <= 1000.0) secondsPerTimeUnit_ = 0.001;
    }
    ++framesTimed_;
  }
  return time * secondsPerTimeUnit_;
}

bool FilterInstance::CreateGL(const hostkit::PluginLibrary& plugin, std::string* error) {
  instance_ = hostkit::Instance::Create(plugin, width_, height_, error);
  if (!instance_) return false;
  instance_->SetHostInfo("frei0r", "1.2");
  instance_->Connect();
  if (!images_.Create(width_, height_, error)) {
    ReleaseGL();
    return false;
  }
  return true;
}

bool FilterInstance::RenderGL(double seconds, const std::uint32_t* in, std::uint32_t* out) {
  {
    std::lock_guard<std::mutex> lock(valuesMutex_);
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (!changed_[i]) continue;
      instance_->SetParameter(static_cast<FFUInt32>(i), values_[i]);
      changed_[i] = false;
    }
  }
  instance_->SetTime(seconds);
  return images_.Render(*instance_, in, out);
}

void FilterInstance::ReleaseGL() {
  instance_.reset();
  images_.Release();
}

}  // namespace orvo::frei0r
