// Process-wide cache of linked programs, keyed by GL context and shader texts,
// so that instances in one context link each program once.
#pragma once

#include <cstdint>
#include <string>

namespace orvo::gl {

struct ProgramCacheEntry {
  void* context = nullptr;
  std::string key;
  std::uint32_t program = 0;
  std::int32_t refCount = 1;
  // Drawn at least once in this context: the driver has compiled its machine
  // code for the state it was drawn with, so its next draw costs no compile.
  bool drawn = false;
};

class ProgramCache {
 public:
  static std::string MakeKey(const std::string& vertex, const std::string& geometry,
                             const std::string& fragment);

  // A live program of this context and key with its count raised, or null.
  static ProgramCacheEntry* Acquire(void* context, const std::string& key);
  // Whether this context holds a live program of the key that has been drawn;
  // the count stays as it was.
  static bool DrawnIn(void* context, const std::string& key);
  // Records a freshly linked program (count 1) and returns its entry.
  static ProgramCacheEntry* Insert(void* context, const std::string& key, std::uint32_t program);
  // Lowers the count; deletes the program and frees the entry at zero.
  static void Release(ProgramCacheEntry* entry);

  // For tests and reports: number of entries, and an entry's count.
  static std::size_t EntryCount();
  // Programs linked and recorded since the library was loaded, in every context.
  static std::size_t InsertCount();
};

}  // namespace orvo::gl
