// The bin: glupload ! glcolorconvert ! glorvoridevucore ! glcolorconvert !
// gldownload. Each of GStreamer's GL elements passes through what it need not
// change. The bin holds the properties (the core has none) and runs its own
// control bindings (GES keyframes sit on the bin) at each buffer's stream
// time, before the buffer reaches the core.
#include "EffectBin.h"

#include "ElementProperties.h"
#include "GLFilterElement.h"

// `effect` is the core element, which the bin owns as a child, so this pointer holds no reference
// of its own. `segment` is written and read by OnInput.
struct _GstOrvoRidevu {
  GstBin parent;
  GstElement* effect;
  GstSegment segment;  // the input's, for the bin's own control bindings
};

G_DEFINE_TYPE(GstOrvoRidevu, gst_orvo_ridevu, GST_TYPE_BIN)

namespace {

// The value goes directly to the core's values, not through a property of the core. SpecFor
// returns null for an id outside the property table, and such an id gets GObject's usual warning
// instead of a write.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = GST_ORVO_RIDEVU(object);
  if (!orvo::gst::SpecFor(id)) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  orvo::gst::CoreValues(GST_ORVO_RIDEVU_GL_CORE(self->effect)).Set(id, value);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = GST_ORVO_RIDEVU(object);
  if (!orvo::gst::SpecFor(id)) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  orvo::gst::CoreValues(GST_ORVO_RIDEVU_GL_CORE(self->effect)).Get(id, value);
}

// Pad probe that sees events and buffers in stream order, before the first child element handles
// them. It returns OK on every path, so it never drops or holds anything.
GstPadProbeReturn OnInput(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* self = GST_ORVO_RIDEVU(data);
  // An event leaves early because the probe info then carries no buffer. Of the events only a
  // segment matters here: the timestamps of the buffers after it can be turned into stream time
  // only with its start and offset.
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) gst_event_copy_segment(event, &self->segment);
    return GST_PAD_PROBE_OK;
  }
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  // Until the first segment arrives the format is the undefined one set in init, and timestamps
  // cannot be converted; such buffers pass with the properties unchanged.
  if (buffer && self->segment.format == GST_FORMAT_TIME) {
    // For example, a segment that starts at 10 s with a stream time of 0, at normal rate, maps a
    // buffer stamped 12 s to 2 s.
    const GstClockTime at =
        gst_segment_to_stream_time(&self->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    // A buffer without a timestamp, or with one outside the segment, yields an invalid time, and
    // the properties keep their last values. Otherwise the sync runs the control bindings, which
    // write through SetProperty.
    if (GST_CLOCK_TIME_IS_VALID(at)) gst_object_sync_values(GST_OBJECT(self), at);
  }
  return GST_PAD_PROBE_OK;
}

// Returns null after the warning, so the caller has to check the result before using it.
GstElement* Make(const char* factory, const char* name) {
  GstElement* element = gst_element_factory_make(factory, name);
  if (!element) g_warning("orvoridevu: GStreamer's %s element is missing (gst-plugins-base's GL plugin)", factory);
  return element;
}

}  // namespace

static void gst_orvo_ridevu_class_init(GstOrvoRidevuClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  // Both accessors have to be in place before InstallProperties, because GLib refuses to install a
  // readable and writable property on a class that lacks them.
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  orvo::gst::InstallProperties(object);

  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(
      element, "Orvo Ridevu", orvo::gst::kClassification,
      "Streaks, 3D light and debris on moving figures: the Orvo Ridevu effect for any video, "
      "on OpenGL 4.1 core (uploads and downloads only where the pipeline needs it)",
      orvo::gst::kAuthor);
  // The ANY feature admits raw video in GL memory as well as in system memory. Each pad template
  // takes its own reference to these caps, so the local one is dropped at the end.
  GstCaps* caps = gst_caps_from_string("video/x-raw(ANY)");
  gst_element_class_add_pad_template(element,
                                     gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element,
                                     gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  gst_caps_unref(caps);
}

static void gst_orvo_ridevu_init(GstOrvoRidevu* self) {
  gst_segment_init(&self->segment, GST_FORMAT_UNDEFINED);
  GstBin* bin = GST_BIN(self);
  GstElement* upload = Make("glupload", "upload");
  GstElement* into = Make("glcolorconvert", "convert-in");
  self->effect = GST_ELEMENT(gst_element_factory_make("glorvoridevucore", "effect"));
  GstElement* out = Make("glcolorconvert", "convert-out");
  GstElement* download = Make("gldownload", "download");
  GstElement* first = self->effect;
  GstElement* last = self->effect;
  if (upload && into && out && download) {
    // Adding comes before linking, since elements can be linked only under a common parent. The
    // bin also takes over the floating references here.
    gst_bin_add_many(bin, upload, into, self->effect, out, download, nullptr);
    gst_element_link_many(upload, into, self->effect, out, download, nullptr);
    first = upload;
    last = download;
  } else {
    // Without GStreamer's GL elements: the GL filter alone, for GL memory.
    for (GstElement* e : {upload, into, out, download})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    gst_bin_add(bin, self->effect);
  }
  // These are the two ends of the full chain, or both pads of the core when it stands alone.
  GstPad* sink = gst_element_get_static_pad(first, "sink");
  GstPad* src = gst_element_get_static_pad(last, "src");
  gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("sink", sink));
  gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("src", src));
  // The probe sits on the child's own pad behind the ghost pad. `self` is passed without a
  // reference: the pad belongs to a child of this bin, so a reference would form a cycle and keep
  // the bin alive.
  gst_pad_add_probe(sink,
                    static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                 GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    OnInput, self, nullptr);
  // gst_element_get_static_pad returned references of our own; the ghost pads do not take them
  // over.
  gst_object_unref(sink);
  gst_object_unref(src);
}
