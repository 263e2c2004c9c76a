/*
 * Turns a key press into a preview action, first matching the keys that work even while typing.
 */
#include "commands/preview/PreviewKeys.h"

#include <GLFW/glfw3.h>

namespace orvohost {

PreviewKey PreviewKeyAction(int key, int mods, bool typing) {
  const bool plain = (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) == 0;
  if (key == GLFW_KEY_Q && (mods & GLFW_MOD_CONTROL)) return PreviewKey::Quit;
  if (key == GLFW_KEY_F11) return PreviewKey::FullScreen;
  // Shift is not in the mask, so Shift+F still gives FullScreen.
  if (typing || !plain) return PreviewKey::None;
  if (key == GLFW_KEY_ESCAPE) return PreviewKey::Quit;
  if (key == GLFW_KEY_F) return PreviewKey::FullScreen;
  return PreviewKey::None;
}

}  // namespace orvohost
