/*
 * Translates a hostkit catalogue into frei0r parameters and converts values both ways between FFGL
 * floats and what a frei0r host passes. MapCatalogue settles each parameter's kind once, and the
 * conversions rely on that kind or on the option list. Numbers and booleans come in through
 * FfglFromNumber and go back through Frei0rNumber; option text comes in through FfglFromText and
 * goes back through OptionLabel. Nothing is remembered between calls except one constant table of
 * descriptions.
 */
#include "ParamMapping.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "FFGLInterface.h"

namespace orvo::frei0r {
namespace {

constexpr int kFrei0rBool = 0;    // F0R_PARAM_BOOL
constexpr int kFrei0rDouble = 1;  // F0R_PARAM_DOUBLE
constexpr int kFrei0rString = 4;  // F0R_PARAM_STRING

// What each parameter of the streak effect does, for hosts that show the
// frei0r explanation (GStreamer's property blurbs, MLT's metadata). Other
// plugins get their display names.
const std::map<std::string, std::string>& KnownMeanings() {
  // Built on the first call and shared by later ones. The keys are FFGL parameter names and have
  // to match exactly, case and underscores included.
  static const std::map<std::string, std::string> meanings = {
      {"Length", "Length of the streaks, up to half the frame height"},
      {"Direction", "Direction of the streaks in degrees, 0 to the right, 90 up"},
      {"Threshold", "Brightness above which a pixel starts to streak"},
      {"Darken", "How much the picture under the streaks is darkened"},
      {"Keep", "How much of the picture is kept under the streaks"},
      {"Volume_3D", "3D volume lighting of the streak colour"},
      {"Mix",
       "Blend from the input (0; still moved by Inertia unless Inertia is 0) to the effect (1)"},
      {"Motion_Mode", "Show the streaks everywhere, or only where the picture moves"},
      {"Motion", "Strength of the motion reveal"},
      {"Motion_Sens", "Sensitivity of the motion reveal"},
      {"Motion_Decay", "How long a moved place stays revealed"},
      {"Studio_3D", "Light the result as a 3D relief"},
      {"Debris", "How many debris pieces break off the moving figure"},
      {"Collide", "How strongly debris bounces off the body"},
      {"Ground", "How strongly debris bounces off the floor"},
      {"Material", "What the debris pieces are made of; None switches debris off"},
      {"Edge_Smooth", "Smoothing of the keyed figure's edge over time"},
      {"Inertia", "How springily the picture rides the performer's movement"},
      {"Scope", "Work on the whole frame or on the keyed person only"},
      {"Mask_Source", "Where the person mask comes from: alpha or a luma key"},
      {"Luma_Key", "Luma below which the luma key counts as background"},
      {"Render_Scale", "Resolution the effect renders at before scaling up"},
  };
  return meanings;
}

// Lower case without blanks and underscores: the form labels are compared in.
std::string Folded(const std::string& text) {
  std::string folded;
  for (const char c : text) {
    // Dropping the separators lets "Leaf Paper", "leaf_paper" and "LEAFPAPER" all fold to
    // "leafpaper".
    if (c == ' ' || c == '_' || c == '\t') continue;
    // std::tolower is undefined for negative arguments other than EOF, which bytes above 127 would
    // be where char is signed; hence the cast to unsigned char first.
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

bool IsOption(const hostkit::ParameterInfo& p) { return p.type == FF_TYPE_OPTION; }

}  // namespace

std::vector<Frei0rParam> MapCatalogue(const hostkit::Catalogue& catalogue) {
  std::vector<Frei0rParam> params;
  for (const auto& info : catalogue.Parameters()) {
    Frei0rParam param;
    param.ffgl = info;
    // An option parameter with an empty list falls through to Number, so a parameter of kind
    // Option made here has at least one entry. The "0..size() - 1" in FfglFromText's message
    // relies on that.
    if (IsOption(info) && !info.options.empty()) {
      param.kind = ParamKind::Option;
      param.frei0rType = kFrei0rString;
    } else if (info.type == FF_TYPE_BOOLEAN) {
      param.kind = ParamKind::Boolean;
      param.frei0rType = kFrei0rBool;
    } else {
      param.kind = ParamKind::Number;
      param.frei0rType = kFrei0rDouble;
    }
    // The lookup goes by the internal name, while the fallback for an unknown name is the display
    // name.
    const auto known = KnownMeanings().find(info.name);
    const std::string meaning = known != KnownMeanings().end() ? known->second : info.displayName;
    // AllowedValues switches on param.kind, so the kind has to be set before this line.
    param.explanation = meaning + " (" + AllowedValues(param) + ")";
    params.push_back(std::move(param));
  }
  return params;
}

std::string AllowedValues(const Frei0rParam& param) {
  switch (param.kind) {
    case ParamKind::Option: {
      std::string list = "one of: ";
      for (std::size_t i = 0; i < param.ffgl.options.size(); ++i)
        list += (i ? ", " : "") + param.ffgl.options[i].label;
      return list + "; or its index";
    }
    case ParamKind::Boolean: return "on or off";
    case ParamKind::Number: break;
  }
  return hostkit::FormatNumber(param.ffgl.minimum) + " .. " +
         hostkit::FormatNumber(param.ffgl.maximum) + " as 0..1";
}

double Frei0rNumber(const Frei0rParam& param, float ffglValue) {
  switch (param.kind) {
    case ParamKind::Boolean: return ffglValue > 0.5f ? 1.0 : 0.0;
    case ParamKind::Option:
      // The comparison is exact, which suits values that were copied from the option list. Of two
      // options with the same value the first wins, and a value that matches none reads as index
      // 0.
      for (std::size_t i = 0; i < param.ffgl.options.size(); ++i)
        if (param.ffgl.options[i].value == ffglValue) return static_cast<double>(i);
      return 0.0;
    case ParamKind::Number: break;
  }
  const double span = static_cast<double>(param.ffgl.maximum) - param.ffgl.minimum;
  // Written as a negation so that a NaN span is caught together with an empty or reversed range,
  // before the division below.
  if (!(span > 0.0)) return 0.0;
  // With a range of 0 to 360, a value of 90 gives (90 - 0) / 360 = 0.25.
  const double t = (static_cast<double>(ffglValue) - param.ffgl.minimum) / span;
  return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

bool FfglFromNumber(const Frei0rParam& param, double number, float* ffglValue, std::string* error,
                    std::string* note) {
  const std::string takes = param.kind == ParamKind::Boolean
                                ? std::string("0 (off) or 1 (on)")
                                : "0..1 (" + AllowedValues(param) + ")";
  // This has to come before the clamp: NaN fails both comparisons there and would pass through
  // into *ffglValue. On refusal *ffglValue is left as it was.
  if (!std::isfinite(number)) {
    if (error)
      *error = param.ffgl.name + ": " + hostkit::FormatNumber(number) +
               " is not allowed; it takes " + takes;
    return false;
  }
  // The number as given is kept for the note, since the next line overwrites it with the clamped
  // one.
  const double given = number;
  number = number < 0.0 ? 0.0 : (number > 1.0 ? 1.0 : number);
  // The call succeeds with or without a note. For example, 1.2 becomes 1 silently, while 90
  // becomes 1 and the note says so.
  if (note && (given < -0.5 || given > 1.5))
    *note = param.ffgl.name + ": " + hostkit::FormatNumber(given) + " is outside " + takes +
            "; taken as " + hostkit::FormatNumber(number);
  switch (param.kind) {
    // Exactly 0.5 counts as on.
    case ParamKind::Boolean: *ffglValue = number >= 0.5 ? 1.0f : 0.0f; return true;
    case ParamKind::Option:  // options take text (FfglFromText)
    case ParamKind::Number: break;
  }
  // The inverse of Frei0rNumber: for a range of 0 to 360, 0.25 gives 0 + 0.25 * 360 = 90. The sum
  // is done in double and rounded to float once, at the end.
  const double value =
      param.ffgl.minimum + number * (static_cast<double>(param.ffgl.maximum) - param.ffgl.minimum);
  *ffglValue = static_cast<float>(value);
  return true;
}

bool FfglFromText(const Frei0rParam& param, const std::string& text, float* ffglValue,
                  std::string* error) {
  const std::string folded = Folded(text);
  // Labels are tried before indexes, so an option whose label is a number is found by that label
  // even if the same digits are also a valid index. If two labels fold alike, the earlier one
  // wins.
  for (const auto& option : param.ffgl.options) {
    if (!folded.empty() && Folded(option.label) == folded) {
      *ffglValue = option.value;
      return true;
    }
  }
  // At most five digits are accepted, so atoi sees 99999 at the most and cannot overflow; "-1" and
  // "2.5" are turned away by the digit test. The check for empty text matters because
  // find_first_not_of also returns npos for it, and atoi would then select option 0.
  if (!folded.empty() && folded.find_first_not_of("0123456789") == std::string::npos &&
      folded.size() < 6) {
    const std::size_t index = static_cast<std::size_t>(std::atoi(folded.c_str()));
    // An index past the end, such as "12" with ten options, falls through to the error below.
    if (index < param.ffgl.options.size()) {
      *ffglValue = param.ffgl.options[index].value;
      return true;
    }
  }
  if (error) {
    std::string labels;
    for (std::size_t i = 0; i < param.ffgl.options.size(); ++i)
      labels += (i ? ", " : "") + param.ffgl.options[i].label;
    *error = param.ffgl.name + ": \"" + text + "\" is not an option; it takes one of " + labels +
             ", or an index 0.." + std::to_string(param.ffgl.options.size() - 1);
  }
  return false;
}

std::string OptionLabel(const Frei0rParam& param, float ffglValue) {
  return param.ffgl.LabelFor(ffglValue);
}

}  // namespace orvo::frei0r
