// The blocks a main-program variant keeps, with the inertia low-pass read
// from its field-sized target when inertia is on (as at every frame size),
// for tests that name a variant.
#pragma once

#include "fx/MainVariants.h"

namespace orvo::test {

constexpr fx::MainFeatures Blocks(bool inertia, bool relief, bool reveal, bool volume) {
  fx::MainFeatures m;
  m.inertia = inertia;
  m.inertiaField = inertia;
  m.relief = relief;
  m.reveal = reveal;
  m.volume = volume;
  return m;
}

}  // namespace orvo::test
