// Answers to the codes that act on one live instance (de-instantiation aside,
// which the dispatcher owns because it ends the instance).
#pragma once

#include "FFGLInterface.h"

class CFFGLPlugin;

namespace orvo::host {
FFMixed InstanceAnswer(FFUInt32 code, FFMixed input, CFFGLPlugin& instance);
}
