/*
 * Keeps GL container names tied to the context they were made in and deletes each one while that
 * context is current. Instances note the contexts they use, which creates and counts records in a
 * process-wide map; names released elsewhere queue in their context's record until
 * DeleteWaitingNames runs there. The last instance to leave a context erases its record, queue
 * included. One mutex guards the map, and GL deletions run outside it.
 */
#include "gl/ContextObjects.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "gl/GL.h"
#include "platform/Platform.h"

namespace orvo::gl {
namespace {

struct ContextRecord {
  int users = 0;
  std::uint64_t generation = 0;
  // Names let go while another context was current; the record owns them until they are swapped
  // out for deletion.
  std::vector<std::pair<ContainerKind, std::uint32_t>> waiting;
};

std::mutex& RecordsMutex() {
  static std::mutex m;
  return m;
}
// Made with the first record and freed with the last, so that a library
// unloaded with no instance left leaves nothing behind.
std::map<void*, ContextRecord>* records = nullptr;
// Guarded by RecordsMutex and not reset when the map is freed, so a number is not given twice.
std::uint64_t lastGeneration = 0;

void DeleteNow(ContainerKind kind, GLuint name) {
  switch (kind) {
    case ContainerKind::Framebuffer: glDeleteFramebuffers(1, &name); break;
    case ContainerKind::VertexArray: glDeleteVertexArrays(1, &name); break;
    case ContainerKind::Query: glDeleteQueries(1, &name); break;
  }
}

// The caller holds RecordsMutex. This may free the map and null `records`, so test the pointer
// again before the next lookup.
void EraseRecord(std::map<void*, ContextRecord>::iterator it) {
  records->erase(it);
  if (records->empty()) {
    delete records;
    records = nullptr;
  }
}

}  // namespace

void* CurrentContext() { return platform::CurrentGLContext(); }

std::uint32_t PerContextName::Find() const {
  if (entries_.empty()) return 0;
  void* context = CurrentContext();
  for (const Entry& e : entries_)
    if (e.context == context) return e.name;
  return 0;
}

// Does not look for an existing entry: call it after Find has returned 0, or the context gets a
// second name that Find never reaches.
void PerContextName::Keep(std::uint32_t name) const {
  if (name) entries_.push_back(Entry{CurrentContext(), name});
}

// Sorts the names by context: those of the current one go at once, the rest through
// DeleteInContext. Clearing the list makes a second call harmless.
void PerContextName::Release() {
  if (entries_.empty()) return;
  void* current = CurrentContext();
  for (const Entry& e : entries_) {
    if (e.context == current)
      DeleteNow(kind_, e.name);
    else
      DeleteInContext(e.context, kind_, e.name);
  }
  entries_.clear();
}

void DeleteInContext(void* context, ContainerKind kind, std::uint32_t name) {
  if (!name) return;
  if (context == CurrentContext()) {
    DeleteNow(kind, name);
    return;
  }
  std::lock_guard<std::mutex> lock(RecordsMutex());
  if (!records) return;
  auto it = records->find(context);
  // No instance uses that context any more: the name goes with it.
  if (it == records->end()) return;
  it->second.waiting.emplace_back(kind, name);
}

void DeleteWaitingNames() {
  std::vector<std::pair<ContainerKind, std::uint32_t>> names;
  {
    std::lock_guard<std::mutex> lock(RecordsMutex());
    if (!records) return;
    auto it = records->find(CurrentContext());
    if (it == records->end() || it->second.waiting.empty()) return;
    // Taking the list under the lock empties the queue, so each name is deleted once, and the GL
    // calls below run without the mutex.
    names.swap(it->second.waiting);
  }
  for (const auto& [kind, name] : names) DeleteNow(kind, name);
}

ContextUse::~ContextUse() { LeaveAll(); }

// Repeated calls in one context count once per instance, as contexts_ remembers it.
void ContextUse::Note() {
  void* context = CurrentContext();
  if (!context || std::find(contexts_.begin(), contexts_.end(), context) != contexts_.end())
    return;
  contexts_.push_back(context);
  std::lock_guard<std::mutex> lock(RecordsMutex());
  if (!records) records = new std::map<void*, ContextRecord>();
  ContextRecord& record = (*records)[context];
  // The first user starts a new generation: two instances share number 1, and once both have left,
  // the next to arrive gets 2.
  if (record.users++ == 0) record.generation = ++lastGeneration;
}

std::vector<void*> ContextUse::LeaveAll() {
  std::vector<void*> last;
  if (contexts_.empty()) return last;
  void* current = CurrentContext();
  std::vector<std::pair<ContainerKind, std::uint32_t>> deleteNow;
  {
    std::lock_guard<std::mutex> lock(RecordsMutex());
    for (void* context : contexts_) {
      // An earlier turn of this loop may have erased the last record and freed the map.
      if (!records) break;
      auto it = records->find(context);
      if (it == records->end() || --it->second.users > 0) continue;
      last.push_back(context);
      // Must come before EraseRecord, which destroys the queue.
      if (context == current) deleteNow.swap(it->second.waiting);
      EraseRecord(it);
    }
  }
  contexts_.clear();
  for (const auto& [kind, name] : deleteNow) DeleteNow(kind, name);
  return last;
}

std::uint64_t CurrentContextGeneration() {
  void* context = CurrentContext();
  std::lock_guard<std::mutex> lock(RecordsMutex());
  if (!records) return 0;
  auto it = records->find(context);
  return it == records->end() ? 0 : it->second.generation;
}

int ContextUserCount(void* context) {
  std::lock_guard<std::mutex> lock(RecordsMutex());
  if (!records) return 0;
  auto it = records->find(context);
  return it == records->end() ? 0 : it->second.users;
}

}  // namespace orvo::gl
