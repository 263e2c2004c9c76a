// Framebuffers, vertex arrays and queries are container objects: GL never
// shares them between contexts, not even between contexts that share
// textures, buffers and programs. Each owner keeps one name per context it
// has been used in, made there on first use.
//
// A name can only be deleted while its own context is current. One let go in
// another context waits for a later call in its context (a frame, a set-up or
// a tear-down of any instance), also after the last instance using that
// context has left it. Each waiting name carries the share group of the
// instance that let it go (gl/ShareToken.h): a later call at that address
// deletes it only where the group is visible; a new context at a dead one's
// address forgets it instead, as does a call whose context is not its own.
#pragma once

#include <cstdint>
#include <vector>

namespace orvo::gl {

enum class ContainerKind { Framebuffer, VertexArray, Query };

// Identity of the context current on this thread (null when none).
void* CurrentContext();

class PerContextName {
 public:
  explicit PerContextName(ContainerKind kind) : kind_(kind) {}
  PerContextName(const PerContextName&) = delete;
  PerContextName& operator=(const PerContextName&) = delete;

  // The name made in the current context, or 0 when none was made there.
  std::uint32_t Find() const;
  // Records a name just made in the current context.
  void Keep(std::uint32_t name) const;
  // Lets every name go: the current context's is deleted now, the others wait
  // for their context (see above).
  void Release();
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    void* context;
    std::uint32_t name;
  };
  ContainerKind kind_;
  mutable std::vector<Entry> entries_;  // usually one
};

// Deletes `name` now when `context` is current, else leaves it waiting.
void DeleteInContext(void* context, ContainerKind kind, std::uint32_t name);
// Deletes the names waiting for the current context (see above).
void DeleteWaitingNames();

// The contexts an instance has drawn or been set up in. The process counts
// the instances of each context, so that what belongs to a context is let go
// with its last instance.
class ContextUse {
 public:
  ContextUse() = default;
  ContextUse(const ContextUse&) = delete;
  ContextUse& operator=(const ContextUse&) = delete;
  ~ContextUse();

  // Notes the current context; the instance counts as one of its users.
  void Note();
  // The instance leaves every context it used; returns those it was the last
  // user of (the current one's waiting names are settled now, the others'
  // wait on for a later call there).
  std::vector<void*> LeaveAll();

 private:
  std::vector<void*> contexts_;
};

// Instances counted in a context, and names waiting for it, for tests.
int ContextUserCount(void* context);
int WaitingNameCount(void* context);

// Identity of the current context's time in use: a number given when its
// first instance notes it and dropped with its last, so that a later context
// at the same address (or the same context taken up again after every
// instance left it) is told apart. 0 when no instance uses the context.
std::uint64_t CurrentContextGeneration();

}  // namespace orvo::gl
