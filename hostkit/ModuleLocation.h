// Where a loaded module (shared library, DLL or program) lies on disk, found
// from an address inside it. A module asks with the address of one of its own
// functions of internal linkage: an exported one may resolve to another
// module's copy of the same code.
#pragma once

#include <string>

namespace hostkit {

// The file of the loaded module that holds `address`; empty when unknown.
std::string ModulePathAt(const void* address);

// That module's folder with a trailing separator; empty when unknown.
std::string ModuleFolderAt(const void* address);

}  // namespace hostkit
