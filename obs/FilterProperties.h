// The filter's controls, built from the plugin's catalogue: a slider per
// ranged parameter over its real range, a list of labels per option, a check
// box per boolean. Settings keys are the parameter names; options are stored
// as their labels, so saved scenes survive a reordering of the options. Each
// control carries the parameter's description as its long description (OBS
// shows it as the control's tooltip).
#pragma once

#include <obs-module.h>

#include <string>
#include <vector>

#include "Catalogue.h"

namespace orvo::obs {

// The settings key of the note beside the debris controls.
inline constexpr const char* kDebrisHintKey = "debris_hint";
extern const char* const kDebrisHint;

// `pluginId` is the plugin's identifier, which the descriptions belong to.
void AddProperties(obs_properties_t* properties, const hostkit::Catalogue& catalogue,
                   const std::string& pluginId);
void SetDefaults(obs_data_t* settings, const hostkit::Catalogue& catalogue);
// One plugin value per catalogue entry; a missing or unknown setting gives
// the parameter's default, a number outside the range is clamped.
std::vector<float> ValuesFromSettings(obs_data_t* settings, const hostkit::Catalogue& catalogue);

}  // namespace orvo::obs
