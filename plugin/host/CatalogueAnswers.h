// Answers to the host's questions about the parameter catalogue, which is the
// same in the prototype and in every instance.
#pragma once

#include "FFGLInterface.h"

class CFFGLPluginManager;

namespace orvo::host {

bool IsCatalogueCode(FFUInt32 code);
// Codes 31, 35, 36 and 45 read the instance the host passes, when there is one.
bool ReadsPassedInstance(FFUInt32 code);
// The answer when no catalogue can be read (the prototype could not be made).
FFMixed NoCatalogueAnswer(FFUInt32 code);
FFMixed CatalogueAnswer(FFUInt32 code, FFMixed input, const CFFGLPluginManager& catalogue);

}  // namespace orvo::host
