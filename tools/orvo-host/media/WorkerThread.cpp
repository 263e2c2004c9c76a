// Worker threads with the interrupt signals blocked.
#include "media/WorkerThread.h"

#include <pthread.h>

#include <csignal>

namespace orvohost {

std::thread StartWorker(std::function<void()> work) {
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  // A new thread inherits the creating thread's mask.
  pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace orvohost
