#include "gl/ContextObjects.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <map>
#include <mutex>
#include <utility>

#include "gl/GL.h"
#include "gl/ShareToken.h"
#include "platform/Platform.h"

namespace orvo::gl {
namespace {

// A name let go in another context, with the share group of the instance
// that let it go: deleted only where that group is visible, so that a new
// context at a dead one's address never loses an object to it.
struct WaitingName {
  ContainerKind kind;
  std::uint32_t name;
  std::shared_ptr<ShareToken> group;  // null outside a host call: deleted by address alone
};

struct ContextRecord {
  int users = 0;
  std::uint64_t generation = 0;
  std::vector<WaitingName> waiting;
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

// Names still waiting when the library is unloaded belong to contexts that
// died or were never current again: nobody can delete them any more, so they
// are forgotten with their records. No GL or platform call is safe this late
// (the host's GL libraries may be finalised already), and no host call runs
// during an unload, so neither the lock nor the tokens' fences are touched.
struct RecordsAtUnload {
  ~RecordsAtUnload() {
    if (!records) return;
    for (auto& entry : *records)
      for (WaitingName& w : entry.second.waiting)
        if (w.group) w.group->Forget();
    delete records;
    records = nullptr;
  }
} recordsAtUnload;

void DeleteNow(ContainerKind kind, GLuint name) {
  if (!MayDeleteHere()) return;
  switch (kind) {
    case ContainerKind::Framebuffer: glDeleteFramebuffers(1, &name); break;
    case ContainerKind::VertexArray: glDeleteVertexArrays(1, &name); break;
    case ContainerKind::Query: glDeleteQueries(1, &name); break;
  }
}

// Deletes, in the current context, the names of groups visible in it; the
// others belonged to a context that has died there and are forgotten.
void Settle(std::vector<WaitingName>& names) {
  for (const WaitingName& w : names)
    if (!w.group || w.group->VisibleHere()) DeleteNow(w.kind, w.name);
  names.clear();  // the last hold on a group's token may go here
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

void PerContextName::Release() {
  if (entries_.empty()) return;
  for (const Entry& e : entries_) DeleteInContext(e.context, kind_, e.name);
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
  it->second.waiting.push_back(WaitingName{kind, name, GuestCall::Token()});
}

void DeleteWaitingNames() {
  std::vector<WaitingName> names;
  {
    std::lock_guard<std::mutex> lock(RecordsMutex());
    if (!records) return;
    auto it = records->find(CurrentContext());
    if (it == records->end() || it->second.waiting.empty()) return;
    names.swap(it->second.waiting);
    if (it->second.users == 0) EraseRecord(it);
  }
  Settle(names);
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
  std::vector<WaitingName> settleNow;
  {
    std::lock_guard<std::mutex> lock(RecordsMutex());
    for (void* context : contexts_) {
      if (!records) break;
      auto it = records->find(context);
      if (it == records->end() || --it->second.users > 0) continue;
      last.push_back(context);
      it->second.generation = 0;
      // Names still waiting for another context keep its record until a
      // later call there deletes them (or finds that context gone).
      if (context != current && !it->second.waiting.empty()) continue;
      std::move(it->second.waiting.begin(), it->second.waiting.end(),
                std::back_inserter(settleNow));
      EraseRecord(it);
    }
  }
  contexts_.clear();
  Settle(settleNow);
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

int WaitingNameCount(void* context) {
  std::lock_guard<std::mutex> lock(RecordsMutex());
  if (!records) return 0;
  auto it = records->find(context);
  return it == records->end() ? 0 : static_cast<int>(it->second.waiting.size());
}

}  // namespace orvo::gl
