/*
 * Holds the expected parameter table and answers lookups from it. A row's position is its host
 * index, so ParameterIndex searches in order and DefaultValues reads the same rows.
 */
#include "support/StreakCatalogue.h"

#include <gtest/gtest.h>

namespace orvo::test {

const std::vector<ParameterRow>& StreakCatalogue() {
  // Inserting or moving a row shifts the index of those after it. An option's default picks a
  // label, so Motion_Mode starts at "No Motion". The 0 and 1 in option rows do not bound that
  // index: Material has twelve labels, indices 0 to 11.
  static const std::vector<ParameterRow> rows = {
      {"Length", false, 0.5f, 0, 1, {}},
      {"Direction", false, 0.0f, 0, 360, {}},
      {"Threshold", false, 0.55f, 0, 1, {}},
      {"Darken", false, 0.85f, 0, 1, {}},
      {"Keep", false, 0.15f, 0, 1, {}},
      {"Volume_3D", false, 0.0f, 0, 1, {}},
      {"Mix", false, 1.0f, 0, 1, {}},
      {"Motion_Mode", true, 0.0f, 0, 1, {"No Motion", "Motion"}},
      {"Motion", false, 1.0f, 0, 1, {}},
      {"Motion_Sens", false, 0.6f, 0, 1, {}},
      {"Motion_Decay", false, 0.92f, 0, 0.99f, {}},
      {"Studio_3D", false, 0.0f, 0, 1, {}},
      {"Debris", false, 0.35f, 0, 1, {}},
      {"Collide", false, 1.0f, 0, 1, {}},
      {"Ground", false, 1.0f, 0, 1, {}},
      {"Material",
       true,
       0.0f,
       0,
       1,
       {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
        "Sparks", "Sand Dust", "Digital"}},
      {"Edge_Smooth", false, 0.8f, 0, 1, {}},
      {"Inertia", false, 1.0f, 0, 2, {}},
      {"Scope", true, 0.0f, 0, 1, {"Full Frame", "Person"}},
      {"Mask_Source", true, 0.0f, 0, 1, {"Alpha (OrvoAlpha)", "Luma Key"}},
      {"Luma_Key", false, 0.12f, 0, 1, {}},
      {"Render_Scale", true, 0.0f, 0, 1, {"Auto", "Full", "75%", "50%"}},
  };
  return rows;
}

std::uint32_t ParameterIndex(const std::string& name) {
  const auto& rows = StreakCatalogue();
  for (std::uint32_t i = 0; i < rows.size(); ++i)
    if (name == rows[i].name) return i;
  ADD_FAILURE() << "no parameter " << name;
  // ADD_FAILURE does not stop the test, so a value is still needed; 0 is also the index of Length.
  return 0;
}

std::map<std::string, float> DefaultValues() {
  std::map<std::string, float> values;
  // The map sorts by name, so iterating it does not give host order: Collide comes before Length.
  for (const ParameterRow& row : StreakCatalogue()) values[row.name] = row.def;
  return values;
}

}  // namespace orvo::test
