// Turns fuzzer bytes into a sequence of plugMain calls as a careless or
// hostile host would make them, and makes them. Every record the plugin is
// handed is allocated at exactly its size, so that the address sanitizer
// catches any read or write past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FFGLInterface.h"

namespace orvo::fuzz {

// What the caller provides around the calls: with a GL context, a host
// framebuffer is bound and a real input texture exists.
struct HostSide {
  bool hasContext = false;
  unsigned inputTexture = 0;  // a 32x18 RGBA8 texture, 0 without a context
  unsigned framebuffer = 0;   // the host's RGBA16F framebuffer, 32x18
  // Called after every frame the plugin reported as drawn.
  void (*checkOutput)() = nullptr;
  // Above 0, viewport extents from there up to 65535 (sizes a GL could make)
  // are handed over as this, so that frames stay small; larger ones, which
  // no GL makes, still reach the plugin as they are.
  unsigned maxExtent = 0;
};

// Makes the calls the bytes describe; every instance still alive at the end is
// de-instantiated, so that each input starts from the same place.
void RunCallSequence(const std::uint8_t* data, std::size_t size, const HostSide& host);

}  // namespace orvo::fuzz
