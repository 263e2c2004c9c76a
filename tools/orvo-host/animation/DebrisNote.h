// Debris asked for that can never appear. Pieces are born only on the edge of
// a figure's mask: under "Scope" "Full Frame" the mask covers everything, and
// "Mask_Source" "Alpha (OrvoAlpha)" on an input without transparency finds
// the same full mask, so no edge and no piece. render, sheet and preview say
// so once, naming the parameter to change.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "animation/Animation.h"

namespace orvohost {

// A parameter's value by name; nullopt when the plugin has no such parameter.
using ValueOf = std::function<std::optional<float>(const std::string& name)>;

// Why "Debris" and "Material" ask for pieces that cannot be born, and what to
// change; empty when debris is off or can appear. `opaqueInput`: the input has
// no transparent pixel.
std::string DebrisNote(const ValueOf& valueOf, bool opaqueInput);

// The same for an instance's current values.
std::string DebrisNote(hostkit::Instance& instance, bool opaqueInput);

// The first note over a render's parameter plan: its values at the start and
// at every keyframe (the values in between lie between those). Leaves the
// instance with the tracks' values at the start.
std::string DebrisNote(hostkit::Instance& instance, const ParamPlan& plan, double startSeconds,
                       bool opaqueInput);

// Prints "orvo-host: note: ..." on standard error when `note` is not empty.
void PrintNote(const std::string& note);

}  // namespace orvohost
