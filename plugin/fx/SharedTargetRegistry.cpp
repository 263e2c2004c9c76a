#include "fx/SharedTargetRegistry.h"

#include <algorithm>
#include <vector>

#include "gl/GL.h"
#include "platform/Platform.h"

namespace orvo::fx {
namespace {
// Never destroyed: records may outlive every instance until the host tears
// their context down through the instances.
std::vector<SharedTargetRecord*>& Records() {
  static auto* records = new std::vector<SharedTargetRecord*>();
  return *records;
}

bool Matches(const SharedTargetRecord* r, void* context, std::uint32_t w, std::uint32_t h) {
  return r->context == context && r->width == w && r->height == h &&
         r->internalFormat == GL_RGBA8 && r->target.Exists();
}
}  // namespace

bool SharedTargetRegistry::AcquireShared(SharedTargetHandle& handle, std::uint32_t width,
                                         std::uint32_t height) {
  void* context = platform::CurrentGLContext();
  if (handle.record && Matches(handle.record, context, width, height)) return true;
  ReleaseShared(handle);
  for (SharedTargetRecord* r : Records()) {
    if (!Matches(r, context, width, height)) continue;
    ++r->refCount;
    handle.record = r;
    return true;
  }
  auto* record = new SharedTargetRecord();
  record->context = context;
  record->width = width;
  record->height = height;
  record->internalFormat = GL_RGBA8;
  if (!record->target.Create(static_cast<int>(width), static_cast<int>(height), GL_RGBA8)) {
    record->target.Release();
    delete record;
    return false;
  }
  Records().push_back(record);
  handle.record = record;
  return true;
}

void SharedTargetRegistry::ReleaseShared(SharedTargetHandle& handle) {
  SharedTargetRecord* record = handle.record;
  handle.record = nullptr;
  if (!record) return;
  if (record->refCount-- >= 2) return;
  auto& records = Records();
  auto it = std::find(records.begin(), records.end(), record);
  if (it != records.end()) records.erase(it);
  record->target.Release();
  delete record;
}

std::size_t SharedTargetRegistry::RecordCount() { return Records().size(); }

}  // namespace orvo::fx
