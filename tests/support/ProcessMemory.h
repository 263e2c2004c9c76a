// What this process holds, as the memory checks compare it.
#pragma once

namespace orvo::test {

// Bytes resident: on Linux once the C heap has given its free pages back (the
// GL driver's threads free into arenas of their own, whose pages would
// otherwise stay resident and move the figure by megabytes either way); on
// Windows the working set.
long ResidentBytes();

// Bytes the C heap has handed out and not had back, mapped blocks included:
// blind to fragmentation and to the driver's own mappings. On Windows the C
// run-time's heap, which the plugin allocates from (under Wine the GL driver's
// memory lives outside it).
long HeapBytesInUse();

// Has llvmpipe rasterise on the thread that draws. Its rasteriser threads hold
// memory of their own that comes and goes with timing: on a loaded machine the
// heap steps by 4 MB either way between two readings, which hides a leak of
// kilobytes a cycle. Takes effect only if called before the first context of
// the process is made; a value set in the environment wins. Linux only: under
// Wine the driver reads the Unix environment it was started with.
void RasteriseOnTheDrawingThread();

}  // namespace orvo::test
