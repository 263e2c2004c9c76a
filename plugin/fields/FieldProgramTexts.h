// The fragment texts of the field programs as they are compiled: the
// embedded passes with the shader library's luma, and the physics program
// joined from its pieces.
#pragma once

#include <string>

namespace orvo::fields {

const char* MaskFragment();
const char* MotionFieldFragment();
const char* RevealHistoryFragment();
const char* PhysicsFragment();
// The physics program with another window and outputs (a test's other forms).
std::string PhysicsFragmentWith(const char* window, const char* outputs);

}  // namespace orvo::fields
