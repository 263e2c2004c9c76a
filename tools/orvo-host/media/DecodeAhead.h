// Input frames made ready for the plugin on a worker thread a few frames
// ahead of rendering, so that decoding the next frame overlaps with rendering
// this one. The source's errors reach the caller in stream order, at the
// frame where they happened, exactly as when it is read directly.
#pragma once

#include <exception>
#include <functional>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/Image.h"
#include "media/MediaReader.h"

namespace orvohost {

class DecodeAhead {
 public:
  // Turns a decoded frame into what the renderer uploads (premultiplied, at
  // the viewport size); runs on the worker thread.
  using Prepare = std::function<Image(Image&& decoded)>;

  // Reads at most `limit` frames of `source` (0: to its end), up to `depth`
  // frames ahead; depth 0 reads on the caller's thread when asked.
  DecodeAhead(FrameSource& source, Prepare prepare, long limit, std::size_t depth);
  // Stops the worker: frames read ahead are dropped.
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // The next prepared frame, or false at the end; throws what the source threw.
  bool Next(Image* frame);

 private:
  struct Item {
    Image frame;
    std::exception_ptr error;  // set on the last item when the source failed
  };
  bool ReadOne(Item* item);
  void Run();

  FrameSource& source_;
  Prepare prepare_;
  long limit_;
  long read_ = 0;
  BoundedQueue<Item> queue_;
  std::thread worker_;
  bool ended_ = false;
};

}  // namespace orvohost
