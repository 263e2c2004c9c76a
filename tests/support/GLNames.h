// The GL objects alive in the current context, found by asking glIs* for
// every name up to a bound: leak checks compare the exact sets.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace orvo::test {

struct GLNames {
  std::set<unsigned> textures, framebuffers, renderbuffers, buffers, vertexArrays, programs,
      shaders, queries, samplers;

  static GLNames Live(unsigned upTo = 4096);
  // One line per kind whose set differs: "textures: +12 +13 -4".
  std::vector<std::string> DifferencesFrom(const GLNames& before) const;
};

}  // namespace orvo::test
