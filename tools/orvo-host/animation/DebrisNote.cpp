/*
 * Decides from four parameter values whether debris is asked for where no figure edge can exist,
 * and words the advice. The rule itself sees only a function from name to value, so it does not
 * depend on an instance. The instance overload wraps GetParameter in such a function, and the plan
 * overload applies the plan at each key time and asks the instance overload again.
 */
#include "animation/DebrisNote.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace orvohost {

std::string DebrisNote(const ValueOf& valueOf, bool opaqueInput) {
  const auto debris = valueOf("Debris");
  const auto material = valueOf("Material");
  if (!debris || !material) return "";
  // The effect's own test: "Material" rounded is not "None" and "Debris" above 0.001.
  if (std::lround(*material) == 0 || !(*debris > 0.001f)) return "";
  const auto scope = valueOf("Scope");
  // Without a "Scope" parameter this test is skipped and "Mask_Source" still decides.
  if (scope && *scope < 0.5f)
    return "no debris will appear: \"Scope\" is \"Full Frame\", so there is no figure edge for "
           "pieces to break off; set \"Scope\" to \"Person\"" +
           std::string(opaqueInput ? " and \"Mask_Source\" to \"Luma Key\" (this input has no "
                                     "transparency)"
                                   : " (the input's alpha is the figure's mask)");
  const auto maskSource = valueOf("Mask_Source");
  if (opaqueInput && maskSource && std::lround(*maskSource) == 0)
    return "no debris will appear: \"Mask_Source\" is \"Alpha (OrvoAlpha)\" but this input has "
           "no transparency, so there is no figure edge; set \"Mask_Source\" to \"Luma Key\" "
           "(and \"Luma_Key\" to the brightness that separates the figure) or use a keyed input";
  return "";
}

std::string DebrisNote(hostkit::Instance& instance, bool opaqueInput) {
  return DebrisNote([&instance](const std::string& name) { return instance.GetParameter(name); },
                    opaqueInput);
}

std::string DebrisNote(hostkit::Instance& instance, const ParamPlan& plan, double startSeconds,
                       bool opaqueInput) {
  // The set sorts the times and drops duplicates. A key at -1 is clamped to 0, so the start is
  // checked once, and first.
  std::set<double> times{0.0};
  for (const ParamTrack& track : plan.tracks)
    for (const Keyframe& key : track.keys) times.insert(std::max(0.0, key.seconds));
  std::string note;
  for (double t : times) {
    plan.Apply(instance, t, startSeconds + t);
    note = DebrisNote(instance, opaqueInput);
    if (!note.empty()) break;
  }
  // Needed after an early break too, since the loop leaves the instance at the values of the last
  // time it tried.
  plan.Apply(instance, 0.0, startSeconds);
  return note;
}

void PrintNote(const std::string& note) {
  if (!note.empty()) std::fprintf(stderr, "orvo-host: note: %s\n", note.c_str());
}

}  // namespace orvohost
