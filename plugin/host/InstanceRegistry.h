// The live instances of the process, by the handle the host holds.
#pragma once

#include <cstddef>
#include <memory>

#include "FFGLInterface.h"

class CFFGLPlugin;

namespace orvo::host {

// Takes the instance and hands out a handle that is never given out again in
// this process. A handle is a number, not the object's address: a destroyed
// instance's memory is often given to the next one, so an address could not
// tell a stale handle from a live one.
FFInstanceID AddInstance(std::unique_ptr<CFFGLPlugin> instance);

// The live instance behind a handle; null for null, unknown and destroyed handles.
CFFGLPlugin* FindInstance(FFInstanceID handle);

// Removes the instance from the registry and hands it back; null when unknown.
std::unique_ptr<CFFGLPlugin> TakeInstance(FFInstanceID handle);

std::size_t LiveInstanceCount();

}  // namespace orvo::host
