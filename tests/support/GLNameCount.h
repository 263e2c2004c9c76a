// Counts the GL objects that exist in the current context, by asking glIs*
// for every name up to a bound, so that leak checks can demand exact equality.
#pragma once

#include <ostream>

namespace orvo::test {

struct GLNameCount {
  int programs = 0;
  int shaders = 0;
  int textures = 0;
  int framebuffers = 0;
  int renderbuffers = 0;
  int buffers = 0;
  int vertexArrays = 0;
  int samplers = 0;
  int queries = 0;

  bool operator==(const GLNameCount& other) const;
  bool operator!=(const GLNameCount& other) const { return !(*this == other); }
};

// Names 1..highestName of every kind (GL hands out small names first).
GLNameCount CountGLNames(unsigned highestName = 4096);

std::ostream& operator<<(std::ostream& out, const GLNameCount& count);

}  // namespace orvo::test
