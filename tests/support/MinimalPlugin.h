// The part of plugMain that every minimal FFGL effect among the test fixtures
// answers alike, so that each fixture spells out only the calls it is about.
#pragma once

#include "FFGLInterface.h"

namespace fixture {

inline FFMixed Answer(FFUInt32 value) {
  FFMixed m;
  m.PointerValue = nullptr;  // clears the whole union before the narrower field
  m.UIntValue = value;
  return m;
}

inline FFMixed AnswerPointer(void* pointer) {
  FFMixed m;
  m.PointerValue = pointer;
  return m;
}

// An effect with no parameters whose set-up and tear-down cannot fail; any
// call it does not know is refused, as the host side expects of a plugin.
inline FFMixed CommonAnswer(FFUInt32 code, PluginInfoStruct& info) {
  switch (code) {
    case FF_GET_INFO: return AnswerPointer(&info);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return Answer(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS: return Answer(0);
    default: return Answer(FF_FAIL);
  }
}

}  // namespace fixture
