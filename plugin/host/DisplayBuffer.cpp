/*
 * Prints a float with six decimals into one static buffer, so each call overwrites the previous
 * text.
 */
#include "host/DisplayBuffer.h"

#include <cstdio>
#include <cstring>

namespace orvo::host {

const char* FormatDisplayValue(float value) {
  static char buffer[16];
  std::memset(buffer, 0, sizeof(buffer));
  std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
  return buffer;
}

}  // namespace orvo::host
