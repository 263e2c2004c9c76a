// The encoding worker of EncodeBehind.h.
#include "media/EncodeBehind.h"

#include "HostError.h"
#include "media/WorkerThread.h"

namespace orvohost {

// Passes frames to a sink, on a worker when depth is above zero and inside Write otherwise. Flush
// closes the queue and waits until the remaining frames are written. A sink failure on the worker
// is kept and rethrown by a later Write or Flush.
EncodeBehind::EncodeBehind(FrameSink& sink, std::size_t depth) : sink_(sink), queue_(depth) {
  if (depth > 0) worker_ = StartWorker([this] { Run(); });
}

void EncodeBehind::Run() {
  try {
    while (auto frame = queue_.Pop()) sink_.Write(*frame);
  } catch (...) {
    error_ = std::current_exception();
    // Wakes a Write waiting on a full queue, whose Push then fails.
    queue_.Close(true);
  }
}

void EncodeBehind::Stop(bool discard) {
  queue_.Close(discard);
  if (worker_.joinable()) worker_.join();
}

void EncodeBehind::Write(Image frame) {
  if (!worker_.joinable()) return sink_.Write(frame);
  if (!queue_.Push(std::move(frame))) {
    // The worker closes the queue when the sink fails.
    Stop(true);
    if (error_) std::rethrow_exception(error_);
    throw HostError("a frame came after the output was flushed");
  }
}

void EncodeBehind::Flush() {
  Stop(false);
  // Read only after the join, so the worker can no longer be setting it.
  if (error_) std::rethrow_exception(error_);
}

}  // namespace orvohost
