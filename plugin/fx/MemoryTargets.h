// Making a memory texture without leaving a GL error behind when it cannot
// be had: sizes beyond the driver's limit are refused before any GL call,
// and the errors of a failed allocation are taken off the error flag.
#pragma once

#include <cstdint>

#include "fx/Memories.h"
#include "gl/RenderTarget.h"

namespace orvo::fx {

bool CreateMemoryTarget(gl::RenderTarget& target, TexelSize size, std::uint32_t format);

}  // namespace orvo::fx
