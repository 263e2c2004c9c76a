#include "fx/SharedTargetRegistry.h"

#include <algorithm>
#include <vector>

#include "gl/GL.h"
#include "platform/Platform.h"

namespace orvo::fx {
namespace {
// Made with the first record and freed with the last, never by a static
// destructor: records may outlive every instance until the host tears their
// context down through the instances, and a library unloaded with no record
// left must leave nothing behind.
std::vector<SharedTargetRecord*>* records = nullptr;

bool Matches(const SharedTargetRecord* r, void* context, std::uint32_t w, std::uint32_t h) {
  return r->context == context && r->width == w && r->height == h &&
         r->internalFormat == GL_RGBA8 && r->target.Exists();
}

SharedTargetRecord* FindMatch(void* context, std::uint32_t w, std::uint32_t h) {
  if (!records) return nullptr;
  for (SharedTargetRecord* r : *records)
    if (Matches(r, context, w, h)) return r;
  return nullptr;
}
}  // namespace

bool SharedTargetRegistry::AcquireShared(SharedTargetHandle& handle, std::uint32_t width,
                                         std::uint32_t height) {
  void* context = platform::CurrentGLContext();
  if (handle.record && Matches(handle.record, context, width, height)) return true;
  ReleaseShared(handle);
  if (SharedTargetRecord* r = FindMatch(context, width, height)) {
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
  if (!records) records = new std::vector<SharedTargetRecord*>();
  records->push_back(record);
  handle.record = record;
  return true;
}

void SharedTargetRegistry::ReleaseShared(SharedTargetHandle& handle) {
  SharedTargetRecord* record = handle.record;
  handle.record = nullptr;
  if (!record) return;
  if (record->refCount-- >= 2) return;
  if (records) {
    records->erase(std::remove(records->begin(), records->end(), record), records->end());
    if (records->empty()) {
      delete records;
      records = nullptr;
    }
  }
  record->target.Release();
  delete record;
}

std::size_t SharedTargetRegistry::RecordCount() { return records ? records->size() : 0; }

}  // namespace orvo::fx
