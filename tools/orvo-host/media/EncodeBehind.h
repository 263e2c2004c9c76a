// Rendered frames handed to a FrameSink on a worker thread a few frames
// behind rendering, so that converting and encoding one frame overlaps with
// rendering the next. The frames reach the sink in order, as they would
// directly; the sink's first error comes back at the next Write or at Flush.
#pragma once

#include <exception>
#include <thread>

#include "media/BoundedQueue.h"
#include "media/Image.h"
#include "media/MediaWriter.h"

namespace orvohost {

class EncodeBehind {
 public:
  // Up to `depth` frames wait for the worker; depth 0 writes on the caller's thread.
  EncodeBehind(FrameSink& sink, std::size_t depth);
  // Abandons what is not written yet.
  ~EncodeBehind() { Abandon(); }
  EncodeBehind(const EncodeBehind&) = delete;
  EncodeBehind& operator=(const EncodeBehind&) = delete;

  // Throws the error that stopped the sink.
  void Write(Image frame);
  // Waits until every frame is written, then stops the worker; throws the
  // sink's error. The sink can be finished afterwards.
  void Flush();
  // Drops the frames not yet written and stops the worker, before the sink
  // is thrown away.
  void Abandon() { Stop(true); }

 private:
  void Run();
  void Stop(bool discard);

  FrameSink& sink_;
  BoundedQueue<Image> queue_;
  std::thread worker_;
  std::exception_ptr error_;  // written by the worker before it closes the queue
};

}  // namespace orvohost
