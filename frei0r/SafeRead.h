// Reading memory a host hands over without ever faulting: a careless host's
// string parameter may point at nothing readable, which is refused.
#pragma once

#include <optional>
#include <string>

namespace orvo::frei0r {

// The NUL-terminated text at `address`, at most `limit` bytes; nothing when
// the memory up to its end (or the limit) cannot be read.
std::optional<std::string> ReadTextSafely(const void* address, std::size_t limit = 1024);

// The pointer stored at `address`; nothing when it cannot be read.
std::optional<const void*> ReadPointerSafely(const void* address);

}  // namespace orvo::frei0r
