/*
 * Holds the process's linked programs in one list under one mutex, with a use count for each. A
 * key from MakeKey is looked up with Acquire; when that gives null, a newly linked program goes in
 * through Insert, and each entry obtained either way is paired with one Release. Lookups ask GL
 * whether a name is still a program, so the context passed in has to be current.
 */
#include "gl/ProgramCache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/GL.h"
#include "gl/ShareToken.h"

namespace orvo::gl {
namespace {
std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::unique_ptr<ProgramCacheEntry>>& Entries() {
  static std::vector<std::unique_ptr<ProgramCacheEntry>> entries;
  return entries;
}
std::size_t insertCount = 0;  // guarded by CacheMutex
}  // namespace

std::string ProgramCache::MakeKey(const std::string& vertex, const std::string& geometry,
                                  const std::string& fragment) {
  std::string key;
  key.reserve(vertex.size() + geometry.size() + fragment.size() + 3);
  key += vertex;
  // Ending each part with a separator keeps different splits of the same text apart: "ab" without
  // geometry gives ab,1,1 (then the fragment), "a" with geometry "b" gives a,1,b,1.
  key += '\x01';
  key += geometry;
  key += '\x01';
  key += fragment;
  key += '\x01';
  return key;  // no transform-feedback outputs in this plugin
}

ProgramCacheEntry* ProgramCache::Acquire(void* context, const std::string& key) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  for (auto& entry : Entries()) {
    if (entry->context != context || entry->key != key) continue;
    // The skipped entry stays listed until its holders release it, so one key can have two entries
    // for a while.
    if (!glIsProgram(entry->program)) continue;  // stale: the context lost it
    ++entry->refCount;
    return entry.get();
  }
  return nullptr;
}

bool ProgramCache::DrawnIn(void* context, const std::string& key) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  for (const auto& entry : Entries())
    if (entry->context == context && entry->key == key && entry->drawn &&
        glIsProgram(entry->program))
      return true;
  return false;
}

ProgramCacheEntry* ProgramCache::Insert(void* context, const std::string& key,
                                        std::uint32_t program) {
  auto entry = std::make_unique<ProgramCacheEntry>();
  entry->context = context;
  entry->key = key;
  entry->program = program;
  entry->refCount = 1;
  std::lock_guard<std::mutex> lock(CacheMutex());
  ++insertCount;
  // The vector owns pointers, so an entry's address survives growth and the erasing of others.
  Entries().push_back(std::move(entry));
  return Entries().back().get();
}

void ProgramCache::Release(ProgramCacheEntry* entry) {
  if (!entry) return;
  std::unique_ptr<ProgramCacheEntry> owned;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    if (--entry->refCount > 0) return;
    auto& entries = Entries();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [entry](const auto& e) { return e.get() == entry; });
    if (it == entries.end()) return;
    owned = std::move(*it);
    entries.erase(it);
  }
  // Reached only by the last user, with the lock already dropped. Where deleting is not allowed
  // the entry is still freed.
  if (owned->program && MayDeleteHere() && glIsProgram(owned->program))
    glDeleteProgram(owned->program);
}

std::size_t ProgramCache::EntryCount() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return Entries().size();
}

std::size_t ProgramCache::InsertCount() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return insertCount;
}

}  // namespace orvo::gl
