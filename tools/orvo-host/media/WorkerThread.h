// Threads for the stages around rendering (decoding ahead, encoding behind).
#pragma once

#include <functional>
#include <thread>

namespace orvohost {

// Starts `work` on a new thread that blocks SIGINT and SIGTERM, so that the
// main thread, which checks for them between frames, is the one they reach.
std::thread StartWorker(std::function<void()> work);

}  // namespace orvohost
