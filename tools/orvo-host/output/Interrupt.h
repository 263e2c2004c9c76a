// Ctrl-C and SIGTERM during a render: the first signal only raises a flag, so
// the frame in hand finishes and the output is closed cleanly; a second one
// removes the temporary files still registered and ends the program at once
// with that signal, as usual.
#pragma once

#include <string>

namespace orvohost {

void CatchInterrupts();
// The signal received (SIGINT, SIGTERM), or 0.
int PendingInterrupt();
// For FFmpeg's AVIOInterruptCB: non-zero once a signal arrived, so a blocking
// read or write gives up.
int InterruptRequested(void* unused);

// Temporary files that a second signal removes before the program ends.
// Register returns a handle for Forget; both are cheap and thread-safe.
int RegisterPartFile(const std::string& path);
void ForgetPartFile(int handle);

}  // namespace orvohost
