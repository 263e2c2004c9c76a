// A small 5x7 pixel font drawn into images, for the labels of contact
// sheets: letters, digits and common punctuation; other characters draw as '?'.
#pragma once

#include <string>

#include "media/Image.h"

namespace orvohost {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Width in pixels of `text` at `scale`.
int TextWidth(const std::string& text, int scale);
// Draws `text` with its top-left corner at (x, y), clipped to the image.
void DrawText(Image& image, const std::string& text, int x, int y, int scale, const Colour& colour);

}  // namespace orvohost
