// Sampler uniforms are program state: set once when the program has linked,
// they hold for every later draw, so no pass sets them per frame.
#pragma once

#include <initializer_list>

#include "gl/GL.h"
#include "gl/ShaderProgram.h"

namespace orvo::gl {

struct SamplerUnit {
  const char* name;
  int unit;
};

// Without making the program current; samplers the program lacks are skipped.
template <typename Units>
void SetSamplerUnits(ShaderProgram& program, const Units& units) {
  if (!program.IsReady()) return;
  for (const SamplerUnit& sampler : units) {
    const std::int32_t location = program.UniformLocation(sampler.name);
    if (location >= 0) glProgramUniform1i(program.Name(), location, sampler.unit);
  }
}
inline void SetSamplerUnits(ShaderProgram& program, std::initializer_list<SamplerUnit> units) {
  SetSamplerUnits<std::initializer_list<SamplerUnit>>(program, units);
}

}  // namespace orvo::gl
