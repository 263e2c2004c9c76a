// The GStreamer plugin "orvoridevu": registers both elements. Registering
// touches no GL and loads no FFGL library: the property table is built in.
#include <gst/gst.h>

#include "EffectBin.h"
#include "GLFilterElement.h"

#define PACKAGE "orvo-ridevu"

namespace {

gboolean Register(GstPlugin* plugin) {
  return gst_element_register(plugin, "glorvoridevucore", GST_RANK_NONE,
                              GST_TYPE_ORVO_RIDEVU_GL_CORE) &&
         gst_element_register(plugin, "glorvoridevu", GST_RANK_NONE, GST_TYPE_ORVO_RIDEVU_GL) &&
         gst_element_register(plugin, "orvoridevu", GST_RANK_NONE, GST_TYPE_ORVO_RIDEVU);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, orvoridevu,
                  "The Orvo Ridevu video effect on GStreamer's OpenGL", Register, ORVO_VERSION,
                  "MIT/X11", "Orvo Ridevu", "Orvo Ridevu")
