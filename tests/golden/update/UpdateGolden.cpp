// Writes the stored images of the golden tests from the plugin as built:
// run on purpose (scripts/update-golden.sh) after a change of look, never by
// a test. Prints each file it wrote.
#include <cstdio>

#include "../GoldenCases.h"

int main() {
  if (!orvo::test::EnsureGLContext()) {
    std::fprintf(stderr, "no OpenGL 4.1 core context\n");
    return 1;
  }
  for (const orvo::golden::GoldenCase& golden : orvo::golden::GoldenCases()) {
    const orvo::test::Image image = orvo::golden::RenderGolden(golden);
    if (image.width != orvo::golden::kWidth) {
      std::fprintf(stderr, "%s: the frame did not render\n", golden.name.c_str());
      return 1;
    }
    const std::string path = orvo::golden::GoldenPath(golden.name);
    orvo::golden::SaveGolden(path, image);
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
