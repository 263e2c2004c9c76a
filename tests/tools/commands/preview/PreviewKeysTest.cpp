// The preview window's keys: Escape and Ctrl+Q quit, F11 and F switch full
// screen; while a control takes typed text, Escape and F are the control's.
#include <gtest/gtest.h>

#ifdef ORVO_HOST_PREVIEW_KEYS
#include <GLFW/glfw3.h>

#include "commands/preview/PreviewKeys.h"

namespace {

using orvohost::PreviewKey;
using orvohost::PreviewKeyAction;

TEST(PreviewKeys, QuitAndFullScreen) {
  struct Case {
    const char* name;
    int key;
    int mods;
    bool typing;
    PreviewKey action;
  };
  const Case cases[] = {
      {"Escape", GLFW_KEY_ESCAPE, 0, false, PreviewKey::Quit},
      {"Ctrl+Q", GLFW_KEY_Q, GLFW_MOD_CONTROL, false, PreviewKey::Quit},
      {"Ctrl+Q while typing", GLFW_KEY_Q, GLFW_MOD_CONTROL, true, PreviewKey::Quit},
      {"plain Q", GLFW_KEY_Q, 0, false, PreviewKey::None},
      {"F11", GLFW_KEY_F11, 0, false, PreviewKey::FullScreen},
      {"F11 while typing", GLFW_KEY_F11, 0, true, PreviewKey::FullScreen},
      {"F", GLFW_KEY_F, 0, false, PreviewKey::FullScreen},
      {"Shift+F", GLFW_KEY_F, GLFW_MOD_SHIFT, false, PreviewKey::FullScreen},
      {"Ctrl+F", GLFW_KEY_F, GLFW_MOD_CONTROL, false, PreviewKey::None},
      {"F while typing", GLFW_KEY_F, 0, true, PreviewKey::None},
      {"Escape while typing cancels the text", GLFW_KEY_ESCAPE, 0, true, PreviewKey::None},
      {"Space", GLFW_KEY_SPACE, 0, false, PreviewKey::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewKeyAction(c.key, c.mods, c.typing), c.action) << c.name;
}

}  // namespace
#endif
