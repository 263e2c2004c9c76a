// The resident size of this process, as the memory checks compare it.
#pragma once

namespace orvo::test {

// Bytes resident: on Linux once the C heap has given its free pages back (the
// GL driver's threads free into arenas of their own, whose pages would
// otherwise stay resident and move the figure by megabytes either way); on
// Windows the working set.
long ResidentBytes();

}  // namespace orvo::test
