#include "host/GLLoader.h"

#include "gl/GL.h"

namespace orvo::host {
namespace {
bool tried = false;
bool succeeded = false;
// GL keeps at most one pending error per kind, so a handful of reads empties
// the queue; a driver that keeps answering with an error (a lost context, for
// one) must not hold the host's thread for ever.
constexpr int kMaxErrorReads = 16;
}  // namespace

bool GlewResultUsable(unsigned glewResult, bool hasVersion41) {
  if (!hasVersion41) return false;
  return glewResult == GLEW_OK || glewResult == GLEW_ERROR_NO_GLX_DISPLAY;
}

bool LoadGLEntryPoints() {
  if (tried) return succeeded;
  tried = true;
  const GLenum result = glewInit();
  succeeded = GlewResultUsable(result, GLEW_VERSION_4_1 != 0);
  // glewInit may leave an error behind on core contexts; do not hand it on.
  for (int i = 0; succeeded && i < kMaxErrorReads && glGetError() != GL_NO_ERROR; ++i) {
  }
  return succeeded;
}

}  // namespace orvo::host
