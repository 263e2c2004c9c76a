#include "host/InstanceRegistry.h"

#include <chrono>
#include <cstdint>
#include <map>

#include "host/FFGLPlugin.h"

namespace orvo::host {
namespace {

using Handle = std::uintptr_t;

std::map<Handle, std::unique_ptr<CFFGLPlugin>>& Live() {
  static std::map<Handle, std::unique_ptr<CFFGLPlugin>> live;
  return live;
}

// The count starts at a monotonic clock reading, so that the library loaded
// again in the same process does not repeat the handles of its earlier load.
// Steps of 16 keep the low half of a handle away from FF_FAIL, which hosts
// compare against the low 32 bits of the answer to code 18, and zero is
// skipped for hosts that take a zero low half for no instance.
Handle NextHandle() {
  static Handle next = [] {
    const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<Handle>(ns) & ((~Handle{0} >> 20) << 4);  // bits 4 to 47
  }();
  do {
    next += 16;
  } while (static_cast<std::uint32_t>(next) == 0);
  return next;
}

Handle Key(FFInstanceID handle) { return reinterpret_cast<Handle>(handle); }

}  // namespace

FFInstanceID AddInstance(std::unique_ptr<CFFGLPlugin> instance) {
  if (!instance) return nullptr;
  const Handle handle = NextHandle();
  Live().emplace(handle, std::move(instance));
  return reinterpret_cast<FFInstanceID>(handle);
}

CFFGLPlugin* FindInstance(FFInstanceID handle) {
  if (!handle) return nullptr;
  auto it = Live().find(Key(handle));
  return it == Live().end() ? nullptr : it->second.get();
}

std::unique_ptr<CFFGLPlugin> TakeInstance(FFInstanceID handle) {
  auto it = Live().find(Key(handle));
  if (it == Live().end()) return nullptr;
  std::unique_ptr<CFFGLPlugin> instance = std::move(it->second);
  Live().erase(it);
  return instance;
}

std::size_t LiveInstanceCount() { return Live().size(); }

}  // namespace orvo::host
