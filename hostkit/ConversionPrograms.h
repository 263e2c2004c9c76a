// The GL programs that convert a frame on each side of a plugin: a flipped
// copy of a same-sized texture (a host keeps its top row at GL row 0, a
// plugin its bottom row) with the alpha convention changed. Both draw one
// full-viewport triangle from an empty vertex array and read texture unit 0.
#pragma once

#include <string>

namespace hostkit {

enum class AlphaConversion {
  ToPremultiplied,  // straight to premultiplied, into the plugin
  ToStraight,       // premultiplied to straight, back to the host
};

// Compiles and links the program for `conversion`; 0 with the compiler's
// words in *error when it cannot. The caller owns the program. Leaves the
// bound program as it was.
unsigned LinkConversionProgram(AlphaConversion conversion, std::string* error);

}  // namespace hostkit
