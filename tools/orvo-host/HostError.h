// The one error type of orvo-host: a message for the user. Thrown inside the
// program only and turned into one line and a non-zero exit in main().
#pragma once

#include <stdexcept>
#include <string>

namespace orvohost {

struct HostError : std::runtime_error {
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvohost

namespace orvohost {

// An input that stops decoding before its end (truncated or damaged); a
// render may go on without the rest with --ignore-errors.
struct InputDamaged : HostError {
  explicit InputDamaged(const std::string& message) : HostError(message) {}
};

}  // namespace orvohost
