// glorvoridevu: the effect as a GL filter in the pipeline's own GL context,
// RGBA GL_TEXTURE_2D memory in and out, the frame's size kept. Its work is
// done by glorvoridevucore, the same filter without properties of its own:
// inside orvoridevu the bin holds the properties, and editors that list the
// properties of every element in an effect (GES) see each one once.
#pragma once

#include <gst/gl/gl.h>

G_BEGIN_DECLS

#define GST_TYPE_ORVO_RIDEVU_GL_CORE (gst_orvo_ridevu_gl_core_get_type())
G_DECLARE_DERIVABLE_TYPE(GstOrvoRidevuGLCore, gst_orvo_ridevu_gl_core, GST, ORVO_RIDEVU_GL_CORE,
                         GstGLFilter)
struct _GstOrvoRidevuGLCoreClass {
  GstGLFilterClass parent_class;
};

#define GST_TYPE_ORVO_RIDEVU_GL (gst_orvo_ridevu_gl_get_type())
G_DECLARE_FINAL_TYPE(GstOrvoRidevuGL, gst_orvo_ridevu_gl, GST, ORVO_RIDEVU_GL, GstOrvoRidevuGLCore)

G_END_DECLS

namespace orvo::gst {
class ParameterValues;
// The values a core element hands to the plugin before each frame.
ParameterValues& CoreValues(GstOrvoRidevuGLCore* core);

// The metadata both elements show.
inline constexpr const char* kClassification = "Filter/Effect/Video";
inline constexpr const char* kAuthor = "Orvo Ridevu developers";
}  // namespace orvo::gst
