// How the FFGL plugin's parameters look through frei0r: one frei0r parameter
// per FFGL parameter, with the same name. A ranged value is a double in 0..1
// over the parameter's range, a boolean a frei0r bool, an option list a string
// that takes an option's label or index. Touches no GL.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

namespace orvo::frei0r {

enum class ParamKind { Number, Boolean, Option };

struct Frei0rParam {
  hostkit::ParameterInfo ffgl;
  ParamKind kind = ParamKind::Number;
  int frei0rType = 1;       // F0R_PARAM_DOUBLE, F0R_PARAM_BOOL or F0R_PARAM_STRING
  std::string explanation;  // one line: what it does and what it takes
};

// The frei0r view of a whole catalogue, in the catalogue's order.
std::vector<Frei0rParam> MapCatalogue(const hostkit::Catalogue& catalogue);

// The frei0r number of an FFGL value: 0..1 over the range for numbers, 0 or 1
// for booleans, the option's index for options.
double Frei0rNumber(const Frei0rParam& param, float ffglValue);

// frei0r's double (number or bool) to the FFGL value. A value outside 0..1 is
// taken as the nearest end (MLT's keyframe easing overshoots); one far
// outside (beyond -0.5..1.5, most likely meant in the parameter's own units)
// also gets a line in *note saying so. False, with a line that names the
// parameter and the allowed values in *error, for NaN and infinities.
bool FfglFromNumber(const Frei0rParam& param, double number, float* ffglValue, std::string* error,
                    std::string* note = nullptr);

// An option's label (case, blanks and underscores forgiven: "sparks", "leaf
// paper", "LEAF_PAPER") or index ("9") to the FFGL value. False, with a line
// that lists the labels in *error, when neither matches.
bool FfglFromText(const Frei0rParam& param, const std::string& text, float* ffglValue,
                  std::string* error);

// The label of the option the FFGL value selects; empty when none does.
std::string OptionLabel(const Frei0rParam& param, float ffglValue);

// "0 .. 360 as 0..1", "one of: None, Auto, ...": the allowed values in words.
std::string AllowedValues(const Frei0rParam& param);

}  // namespace orvo::frei0r
