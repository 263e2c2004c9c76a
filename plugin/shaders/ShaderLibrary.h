// The shared GLSL texts placed into every effect program: the common library,
// the safe-math library and the main-pass wrapper; and the library's luma for
// the field programs.
#pragma once

#include <string>

namespace orvo::shaders {

// The common library in its fixed order (joined once from its pieces); its
// first line after a leading line break is the "OrvoFX common" banner.
const std::string& CommonLibrary();
// The guarded fx functions that the source rewrite calls; never rewritten itself.
const char* SafeMathLibrary();
// The main() of the main program, which calls the renamed effect main fxMainOrvo.
const char* MainWrapper();
// A program of its own (a field pass) with the library's luma after its
// version line, so that every luma weighs the channels alike.
std::string WithLuma(const char* program);

}  // namespace orvo::shaders
