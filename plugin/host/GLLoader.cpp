#include "host/GLLoader.h"

#include "gl/GL.h"

namespace orvo::host {
namespace {
bool tried = false;
bool succeeded = false;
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
  while (succeeded && glGetError() != GL_NO_ERROR) {
  }
  return succeeded;
}

}  // namespace orvo::host
