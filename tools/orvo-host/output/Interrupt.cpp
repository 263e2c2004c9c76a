// Signal handling for Interrupt.h.
#include "output/Interrupt.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orvohost {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

// Registered temporary files in blocks of slots that are chained, never
// freed: the handler walks them without locks. A slot holds a strdup'd path.
struct PartBlock {
  std::array<std::atomic<char*>, 64> slots{};
  std::atomic<PartBlock*> next{nullptr};
};
PartBlock firstBlock;

void RemovePartFiles() {
  for (PartBlock* block = &firstBlock; block; block = block->next.load())
    for (auto& slot : block->slots)
      if (const char* path = slot.load()) unlink(path);
}

void OnSignal(int signal) {
  if (pendingSignal != 0) {
    // The second signal: nothing half-written stays behind, then the default.
    RemovePartFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  pendingSignal = signal;
}

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR and sees the flag
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int PendingInterrupt() { return pendingSignal; }

int InterruptRequested(void*) { return pendingSignal != 0; }

int RegisterPartFile(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (!copy) return -1;
  int base = 0;
  for (PartBlock* block = &firstBlock;; block = block->next.load(), base += 64) {
    for (std::size_t i = 0; i < block->slots.size(); ++i) {
      char* empty = nullptr;
      if (block->slots[i].compare_exchange_strong(empty, copy)) return base + static_cast<int>(i);
    }
    if (!block->next.load()) {
      PartBlock* fresh = new PartBlock;
      PartBlock* none = nullptr;
      if (!block->next.compare_exchange_strong(none, fresh)) delete fresh;
    }
  }
}

void ForgetPartFile(int handle) {
  if (handle < 0) return;
  PartBlock* block = &firstBlock;
  for (int i = 0; i < handle / 64; ++i) block = block->next.load();
  std::free(block->slots[static_cast<std::size_t>(handle % 64)].exchange(nullptr));
}

}  // namespace orvohost
