// The OBS video filter "Orvo Ridevu" (source id orvo_ridevu_filter): one
// plugin instance per filter, called from video_render in OBS's own GL
// context on OBS's graphics thread.
#pragma once

namespace orvo::obs {

inline constexpr const char* kFilterId = "orvo_ridevu_filter";
inline constexpr const char* kFilterName = "Orvo Ridevu";

// Registers the filter with OBS (module load).
void RegisterRidevuFilter();

}  // namespace orvo::obs
