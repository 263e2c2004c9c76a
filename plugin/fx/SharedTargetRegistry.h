// Process-wide, reference-counted RGBA8 targets keyed by GL context and size,
// for intermediates that hold nothing from one frame to the next: instances
// that render one after another in one context share one texture.
#pragma once

#include <cstdint>

#include "gl/RenderTarget.h"

namespace orvo::fx {

struct SharedTargetRecord {
  void* context = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t internalFormat = 0;
  std::int32_t refCount = 1;
  gl::RenderTarget target;
};

// What an instance holds: a record or nothing.
struct SharedTargetHandle {
  SharedTargetRecord* record = nullptr;
  const gl::RenderTarget* Target() const { return record ? &record->target : nullptr; }
};

class SharedTargetRegistry {
 public:
  // Makes the handle hold a GL_RGBA8 target of w x h in the current context.
  static bool AcquireShared(SharedTargetHandle& handle, std::uint32_t width, std::uint32_t height);
  static void ReleaseShared(SharedTargetHandle& handle);
  static std::size_t RecordCount();
};

}  // namespace orvo::fx
