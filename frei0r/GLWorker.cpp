/*
 * Keeps a single thread on which the GL context is made, used and destroyed, and lets other
 * threads hand it work. Start waits until the thread reports its context made or failed; after
 * that, Run queues a pointer to the caller's job and sleeps until the count of finished jobs
 * reaches its ticket. One mutex guards the queue, the counts and the stop flag.
 */
#include "GLWorker.h"

#include <cstdio>
#include <exception>

#include "GLContext.h"

namespace orvo::frei0r {

std::unique_ptr<GLWorker> GLWorker::Start(std::string* error) {
  std::unique_ptr<GLWorker> worker(new GLWorker());
  worker->thread_ = std::thread([raw = worker.get()] { raw->Loop(); });
  // The thread answers once its context exists, or has failed.
  bool started = false;
  {
    std::unique_lock<std::mutex> lock(worker->mutex_);
    worker->done_.wait(lock, [&] { return worker->finished_ != 0 || worker->stopping_; });
    started = !worker->stopping_;
  }
  if (!started) {
    // Loop has returned or is about to; joining here leaves the destructor a thread that is no
    // longer joinable, so it returns at once.
    worker->thread_.join();
    if (error) *error = worker->startError_;
    return nullptr;
  }
  return worker;
}

GLWorker::~GLWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// The queue holds the job's address, not a copy, which works because the caller stays blocked here
// until it has run. A job must not call Run itself: the thread would wait for its own next turn.
void GLWorker::Run(const std::function<void()>& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  jobs_.push_back(&job);
  // Jobs finish in queue order, so a count is enough: start-up took 1, the first job gets ticket 2
  // and wakes when finished_ reaches 2.
  const unsigned long ticket = ++queued_;
  wake_.notify_one();
  done_.wait(lock, [&] { return finished_ >= ticket; });
}

void GLWorker::Loop() {
  std::string error;
  std::unique_ptr<hostkit::GLContext> context = hostkit::GLContext::Create(&error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!context) {
      startError_ = error.empty() ? "no OpenGL 4.1 core context" : error;
      stopping_ = true;
    } else {
      // The start-up counts as the first finished job.
      finished_ = 1;
      queued_ = 1;
    }
  }
  done_.notify_all();
  if (!context) return;
  for (;;) {
    const std::function<void()>* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) break;  // stopping, and nothing left to run
      job = jobs_.front();
      jobs_.pop_front();
    }
    try {
      (*job)();
    } catch (const std::exception& e) {
      // The caller sees the job's own result unset, which it takes as failure.
      std::fprintf(stderr, "orvo_ridevu: a GL job failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "orvo_ridevu: a GL job failed\n");
    }
    {
      // A job that threw is counted too, or its caller would wait forever.
      std::lock_guard<std::mutex> lock(mutex_);
      ++finished_;
    }
    done_.notify_all();
  }
  if (tearDown_) tearDown_();
  context.reset();
}

}  // namespace orvo::frei0r
