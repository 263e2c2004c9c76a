// Counts the GL state reads (glGet* and glIsEnabled of GL 1.1, the ones every
// loader calls through the GL library) made on the counting thread between
// Start and Stop. The test program defines these entry points and exports
// them, so that the filter and the plugin it loads call them.
#pragma once

namespace orvo::test {

void StartCountingGLReads();
long StopCountingGLReads();  // the reads since the start

}  // namespace orvo::test
