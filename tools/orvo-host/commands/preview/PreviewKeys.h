// The preview window's keys. While a control takes typed text (a slider
// after Ctrl+click) or a list is open, Escape and plain letters belong to it.
#pragma once

namespace orvohost {

enum class PreviewKey { None, Quit, FullScreen };

// What a key press does; `key` and `mods` as GLFW reports them.
PreviewKey PreviewKeyAction(int key, int mods, bool typing);

// The keys as the panel lists them.
constexpr const char* kPreviewKeysHelp = "Esc or Ctrl+Q quits, F11 or F: full screen";

}  // namespace orvohost
