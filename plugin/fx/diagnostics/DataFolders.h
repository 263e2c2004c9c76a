// The folders the performance log looks in, in search order: the user's
// documents folder + "OrvoFX", then "Documents/OrvoFX" under the folders that
// "OneDrive", "USERPROFILE" and "PUBLIC" name. Each ends with a separator.
#pragma once

#include <string>
#include <vector>

namespace orvo::fx {

// Built on first use and kept; rebuilt on every use while it is empty. The
// documents folder is asked once per process.
const std::vector<std::string>& DataFolders();

// Forgets the list and the documents folder, so that the next use asks again.
void ResetDataFoldersForTesting();

}  // namespace orvo::fx
