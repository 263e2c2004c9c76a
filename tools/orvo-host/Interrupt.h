// Ctrl-C and SIGTERM during a render: the first signal only raises a flag, so
// the frame in hand finishes and the output is closed cleanly; a second one
// ends the program at once, as usual.
#pragma once

namespace orvohost {

void CatchInterrupts();
// The signal received (SIGINT, SIGTERM), or 0.
int PendingInterrupt();

}  // namespace orvohost
