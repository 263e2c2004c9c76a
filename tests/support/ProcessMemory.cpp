/*
 * Reads the process's memory figures from the system and the C run-time, and sets the rasteriser's
 * thread count through the environment.
 */
#include "support/ProcessMemory.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <malloc.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#endif

namespace orvo::test {

long ResidentBytes() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.WorkingSetSize);
#else
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long totalPages = 0, residentPages = 0;
  // The first two fields count pages: 500 resident pages of 4096 bytes give 2,048,000. If the file
  // cannot be read, the result is 0.
  statm >> totalPages >> residentPages;
  return residentPages * sysconf(_SC_PAGESIZE);
#endif
}

long HeapBytesInUse() {
#if defined(_WIN32)
  // A zeroed entry makes the walk start at the beginning of the heap.
  _HEAPINFO entry{};
  long inUse = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) inUse += static_cast<long>(entry._size);
  return inUse;
#else
  const struct mallinfo2 info = mallinfo2();
  // uordblks leaves out blocks that malloc mapped separately; hblkhd adds them.
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

void RasteriseOnTheDrawingThread() {
#if !defined(_WIN32)
  setenv("LP_NUM_THREADS", "0", /*overwrite=*/0);
#endif
}

}  // namespace orvo::test
