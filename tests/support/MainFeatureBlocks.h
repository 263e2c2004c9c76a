// The blocks a main-program variant keeps, with the nine-tap inertia
// low-pass when inertia is on, for tests that name a variant.
#pragma once

#include "fx/MainVariants.h"

namespace orvo::test {

constexpr fx::MainFeatures Blocks(bool inertia, bool relief, bool reveal, bool volume) {
  fx::MainFeatures m;
  m.inertia = inertia;
  m.inertiaField = false;
  m.relief = relief;
  m.reveal = reveal;
  m.volume = volume;
  return m;
}

}  // namespace orvo::test
