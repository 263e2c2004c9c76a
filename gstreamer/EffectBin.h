// orvoridevu: the effect for any video pipeline, the element editors list.
// A bin around glorvoridevu that uploads system memory and converts formats
// on the way in and downloads on the way out; on GL memory in RGBA it passes
// the frames straight through, and it hands GL memory on where the next
// element takes it.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

#define GST_TYPE_ORVO_RIDEVU (gst_orvo_ridevu_get_type())
G_DECLARE_FINAL_TYPE(GstOrvoRidevu, gst_orvo_ridevu, GST, ORVO_RIDEVU, GstBin)

G_END_DECLS
