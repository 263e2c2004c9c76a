// glorvoridevu: the effect as a GL filter in the pipeline's own GL context,
// RGBA GL_TEXTURE_2D memory in and out, the frame's size kept.
#pragma once

#include <gst/gl/gl.h>

G_BEGIN_DECLS

#define GST_TYPE_ORVO_RIDEVU_GL (gst_orvo_ridevu_gl_get_type())
G_DECLARE_FINAL_TYPE(GstOrvoRidevuGL, gst_orvo_ridevu_gl, GST, ORVO_RIDEVU_GL, GstGLFilter)

G_END_DECLS

namespace orvo::gst {
// The metadata both elements show.
inline constexpr const char* kClassification = "Filter/Effect/Video";
inline constexpr const char* kAuthor = "Orvo Ridevu developers";
}  // namespace orvo::gst
