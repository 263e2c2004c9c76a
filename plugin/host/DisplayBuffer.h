// The process-wide 16-byte buffer that parameter display texts are written to.
#pragma once

namespace orvo::host {
// Formats with "%f" into the shared buffer (cleared first) and returns it.
// Texts of 16 characters or more are cut to 15 plus the terminator.
const char* FormatDisplayValue(float value);
}  // namespace orvo::host
