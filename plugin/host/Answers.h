// How answers travel back to the host in the 64-bit result of plugMain.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "FFGLInterface.h"

namespace orvo::host {

inline FFMixed Result(FFUInt32 value) {
  FFMixed r;
  r.PointerValue = nullptr;  // clears the upper half, which some hosts read
  r.UIntValue = value;
  return r;
}

inline FFMixed Pointer(const void* p) {
  FFMixed r;
  r.PointerValue = const_cast<void*>(p);
  return r;
}

// Floats travel as their bit pattern, never converted.
inline FFMixed FloatBits(float f) {
  FFUInt32 bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return Result(bits);
}

inline float FloatFrom(FFMixed value) {
  float f;
  std::memcpy(&f, &value.UIntValue, sizeof(f));
  return f;
}

// Copies a text into a host buffer, cut to what the host allows; no terminator
// (the host zeroes its buffer first).
inline FFResult CopyToHostBuffer(const GetStringStruct* request, const std::string& text) {
  if (!request || !request->stringBuffer.address) return FF_FAIL;
  const std::size_t n = std::min<std::size_t>(text.size(), request->stringBuffer.maxToWrite);
  std::memcpy(request->stringBuffer.address, text.data(), n);
  return FF_SUCCESS;
}

inline bool IsTextType(FFUInt32 type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

}  // namespace orvo::host
