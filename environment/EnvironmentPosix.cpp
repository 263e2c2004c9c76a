/*
 * Looks variables up with getenv, their bytes unconverted.
 */
#include "Environment.h"

#include <cstdlib>

namespace orvo {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  // Copied, as a later setenv may invalidate getenv's pointer.
  return std::string(value);
}

}  // namespace orvo
