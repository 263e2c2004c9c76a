// Conversions for the 64-bit FFMixed values that travel through plugMain: floats
// travel as bit patterns, results are judged by their low 32 bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "FFGLInterface.h"

namespace hostkit {

inline FFMixed MixedFromUInt(FFUInt32 value) {
  FFMixed m;
  m.PointerValue = nullptr;  // zero all 8 bytes first
  m.UIntValue = value;
  return m;
}

inline FFMixed MixedFromFloat(float value) {
  FFUInt32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return MixedFromUInt(bits);
}

inline FFMixed MixedFromPointer(const void* pointer) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(pointer);
  return m;
}

inline float FloatFromMixed(FFMixed m) {
  float value = 0.0f;
  const FFUInt32 bits = m.UIntValue;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline bool Succeeded(FFMixed m) { return m.UIntValue == FF_SUCCESS; }

// The pointer of a pointer-valued answer, or null when the plugin failed:
// plugins answer null, but some write FF_FAIL into a zeroed or all-ones union.
inline const void* PointerFromMixed(FFMixed m) {
  const auto bits = reinterpret_cast<std::uintptr_t>(m.PointerValue);
  if (bits == FF_FAIL || bits == ~std::uintptr_t{0}) return nullptr;
  return m.PointerValue;
}
inline bool Failed(FFMixed m) { return m.UIntValue == FF_FAIL; }

}  // namespace hostkit
