#include "fx/FrameLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo::fx {

int FieldHeightFor(unsigned viewportWidth, unsigned viewportHeight) {
  const double w = std::max(1u, viewportWidth);
  const double h = std::max(1u, viewportHeight);
  // A viewport far taller than wide (16 x 1000, 1 x 2160) would ask for
  // fields past what GL can make, up to more than an int holds: the height
  // stops at kMaxFieldHeight, well inside GL 4.1's smallest texture limit.
  const double height = std::min(std::round(kFieldWidth * h / w),
                                 static_cast<double>(kMaxFieldHeight));
  return std::max(16, static_cast<int>(height));
}

float RenderScaleFor(bool hasParameter, float optionValue, int outputWidth, int outputHeight) {
  const double option = hasParameter ? std::round(static_cast<double>(optionValue)) : 0.0;
  if (option == 1.0) return 1.0f;
  if (option == 2.0) return 0.75f;
  if (option == 3.0) return 0.5f;
  const double pixels = static_cast<double>(outputWidth) * static_cast<double>(outputHeight);
  if (pixels > 1.0) {
    const double root = std::sqrt(kAutoScalePixels / pixels);
    if (root < 0.92) return static_cast<float>(root);
  }
  return 1.0f;
}

int RenderSizeFor(int outputSize, float renderScale) {
  const float product = static_cast<float>(outputSize) * renderScale;
  return std::max(16, static_cast<int>(std::round(product)));
}

bool IsReducedScale(float renderScale) { return renderScale < 0.999f; }

bool WantsDebris(float material, float debris) {
  return std::round(material) != 0.0f && debris > 0.001f;
}

OutputPath ChooseOutputPath(float material, float debris, bool debrisResourcesReady,
                            float renderScale, bool reducedTargetReady) {
  if (WantsDebris(material, debris) && debrisResourcesReady) return OutputPath::Debris;
  if (IsReducedScale(renderScale) && reducedTargetReady) return OutputPath::Reduced;
  return OutputPath::Direct;
}

}  // namespace orvo::fx
