// plugMain driven by fuzzer-made call sequences with no GL context at all, as
// a host that calls before it has made one (or from the wrong thread): every
// call must answer without touching memory it does not own.
#include <cstddef>
#include <cstdint>

#include "CallSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvo::fuzz::RunCallSequence(data, size, orvo::fuzz::HostSide{});
  return 0;
}
