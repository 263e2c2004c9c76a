// The decoding worker of DecodeAhead.h.
#include "media/DecodeAhead.h"

#include "media/WorkerThread.h"

namespace orvohost {

// Reads frames from a source, prepares them and hands them out in order. With a depth above zero a
// worker fills the bounded queue that Next pops; at depth zero Next reads directly. A failure
// travels as the last item and is rethrown by Next, after which Next returns false.
DecodeAhead::DecodeAhead(FrameSource& source, Prepare prepare, long limit, std::size_t depth)
    : source_(source), prepare_(std::move(prepare)), limit_(limit), queue_(depth) {
  if (depth > 0) worker_ = StartWorker([this] { Run(); });
}

DecodeAhead::~DecodeAhead() {
  // Must come before the join: a worker waiting in Push on a full queue would otherwise never
  // wake.
  queue_.Close(true);
  if (worker_.joinable()) worker_.join();
}

// One frame from the source; false at the end or after an error, which the
// item then carries.
bool DecodeAhead::ReadOne(Item* item) {
  if (limit_ > 0 && read_ >= limit_) return false;
  try {
    Image decoded;
    if (!source_.Next(&decoded)) return false;
    item->frame = prepare_(std::move(decoded));
    ++read_;
    return true;
  } catch (...) {
    item->error = std::current_exception();
    return false;
  }
}

void DecodeAhead::Run() {
  while (true) {
    Item item;
    const bool more = ReadOne(&item);
    if (more || item.error) {
      if (!queue_.Push(std::move(item))) return;  // the renderer stopped
    }
    if (!more) break;
  }
  // Closes without discarding, so Next still receives the queued frames and any error.
  queue_.Close();
}

bool DecodeAhead::Next(Image* frame) {
  if (ended_) return false;
  Item item;
  if (worker_.joinable()) {
    auto popped = queue_.Pop();
    if (!popped) {
      ended_ = true;
      return false;
    }
    item = std::move(*popped);
  } else if (!ReadOne(&item) && !item.error) {
    ended_ = true;
    return false;
  }
  if (item.error) {
    ended_ = true;
    std::rethrow_exception(item.error);
  }
  *frame = std::move(item.frame);
  return true;
}

}  // namespace orvohost
