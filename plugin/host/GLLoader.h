// Loads the GL entry points at GL instantiation, until one load succeeds.
#pragma once

namespace orvo::host {
// True when a 4.1 core API is loaded; only success is remembered, a failure
// is tried again at the next call.
bool LoadGLEntryPoints();
// The decision on glewInit's answer, apart for tests: GLEW built for GLX
// reports "no GLX display" (4) under an EGL context after it has loaded the
// core entry points, so that answer counts when 4.1 is there.
bool GlewResultUsable(unsigned glewResult, bool hasVersion41);
// Reads and drops pending GL errors, at most maxReads of them (a driver that
// answers every read with an error must not hold the host's thread for ever);
// returns how many it read.
int DrainGLErrors(int maxReads);
}  // namespace orvo::host
