// Builds the fragment texts of an effect's programs from its body: switch and
// declaration lines, the safe-math library, then the rewritten common library,
// body and main function.
#pragma once

#include <string>

namespace orvo::fx {

struct AssemblySwitches {
  bool genericInertia;
  bool make3D;
  bool motionReveal;
  bool preEnabled;
  bool stateEnabled;
};

struct AssembledTexts {
  std::string mainSource, preSource, stateSource;  // pre/state empty unless enabled
};

AssembledTexts AssembleEffect(const std::string& body, const AssemblySwitches& switches);

// true when the body contains neither "bodyVel" nor "inertia" (substring tests):
// an effect that reads the physics itself handles inertia itself.
bool WantsGenericInertia(const std::string& body);

}  // namespace orvo::fx
