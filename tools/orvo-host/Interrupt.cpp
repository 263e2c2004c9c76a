// Signal handling for Interrupt.h.
#include "Interrupt.h"

#include <csignal>

namespace orvohost {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void OnSignal(int signal) { pendingSignal = signal; }

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal takes the default action
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int PendingInterrupt() { return pendingSignal; }

}  // namespace orvohost
