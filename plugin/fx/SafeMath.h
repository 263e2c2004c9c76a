// The source rewrite that routes calls of seven built-ins whose results are
// undefined for some inputs to the guarded fx functions of the safe-math library.
#pragma once

#include <string>

namespace orvo::fx {

// Rewrites every qualifying call site of smoothstep, normalize, sqrt, pow,
// atan, log2 and log (in that order) to its fx counterpart. Idempotent.
std::string Rewrite(std::string text);

}  // namespace orvo::fx
