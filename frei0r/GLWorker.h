// One thread that owns one headless OpenGL 4.1 core context and runs every
// GL job of the module, one after another: hosts may call frei0r instances
// from any threads, while the plugin is only ever called from this one.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvo::frei0r {

class GLWorker {
 public:
  // Starts the thread and makes its context current there. Null, with the
  // reason in *error, when no OpenGL 4.1 core context can be made.
  static std::unique_ptr<GLWorker> Start(std::string* error);
  // Runs `atExit` on the thread (the GL clean-up, with the context still
  // current), then destroys the context and joins the thread.
  ~GLWorker();
  GLWorker(const GLWorker&) = delete;
  GLWorker& operator=(const GLWorker&) = delete;

  // Runs `job` on the worker thread and waits until it has run. Jobs of
  // different callers run one at a time, in the order they arrive.
  void Run(const std::function<void()>& job);
  // Sets the job the thread runs last, before its context goes.
  void SetTearDown(std::function<void()> atExit) { tearDown_ = std::move(atExit); }

 private:
  GLWorker() = default;
  void Loop();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<const std::function<void()>*> jobs_;
  unsigned long finished_ = 0;  // jobs run so far
  unsigned long queued_ = 0;    // jobs handed in so far
  bool stopping_ = false;
  std::string startError_;
  std::function<void()> tearDown_;
};

}  // namespace orvo::frei0r
