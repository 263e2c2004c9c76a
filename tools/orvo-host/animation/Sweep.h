// Parameter sweeps for contact sheets: "NAME=A:B:N" (N numbers from A to B),
// "NAME=V1,V2,..." (values or option labels) or "NAME" (every option label).
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

namespace orvohost {

struct Sweep {
  std::string name;                 // the parameter's own name
  std::vector<std::string> values;  // texts accepted by --param
};

// Throws HostError with what is allowed when the text does not fit.
Sweep ParseSweep(const hostkit::Catalogue& catalogue, const std::string& text);

// The parts of text between separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace orvohost
