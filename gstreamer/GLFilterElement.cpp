// The GL filter. GStreamer calls gl_start and gl_stop on the context's thread
// whenever the element gets a (new) context, and filter on that thread for
// every buffer; property setters run on whatever thread the caller is on.
#include "GLFilterElement.h"

#include <string>

#include "EffectRenderer.h"
#include "ElementProperties.h"

// Both pointers are owned by the instance: the init function creates them and Finalize deletes
// them. The renderer is built with a reference to *values, so values must exist before it and
// outlive it.
struct GstOrvoRidevuGLCorePrivate {
  orvo::gst::ParameterValues* values;
  orvo::gst::EffectRenderer* renderer;
  double frameSeconds;  // the host time of the frame being filtered
  // Counts just the buffers that had no valid running time, so that they still get a rising clock.
  // A flush sets it back to 0.
  guint64 framesWithoutTime;
};

struct _GstOrvoRidevuGL {
  GstOrvoRidevuGLCore parent;
};

G_DEFINE_TYPE_WITH_PRIVATE(GstOrvoRidevuGLCore, gst_orvo_ridevu_gl_core, GST_TYPE_GL_FILTER)
G_DEFINE_TYPE(GstOrvoRidevuGL, gst_orvo_ridevu_gl, GST_TYPE_ORVO_RIDEVU_GL_CORE)

orvo::gst::ParameterValues& orvo::gst::CoreValues(GstOrvoRidevuGLCore* core) {
  // The reference points into the core's private data and holds no reference on the element, so it
  // is good only until Finalize runs.
  return *static_cast<GstOrvoRidevuGLCorePrivate*>(
              gst_orvo_ridevu_gl_core_get_instance_private(core))
              ->values;
}

namespace {

GST_DEBUG_CATEGORY_STATIC(orvo_ridevu_gl_debug);
#define GST_CAT_DEFAULT orvo_ridevu_gl_debug

// The frame rate may be 0/1, which is how a stream of variable rate is described, so Filter cannot
// count on a usable rate.
constexpr const char* kCaps =
    "video/x-raw(" GST_CAPS_FEATURE_MEMORY_GL_MEMORY "), format=(string)RGBA, "
    "width=(int)[1, max], height=(int)[1, max], framerate=(fraction)[0/1, max], "
    "texture-target=(string)2D";

// Also takes a GstOrvoRidevuGL, which derives from the core and keeps its state in the core's
// private data.
GstOrvoRidevuGLCorePrivate* Private(gpointer object) {
  return static_cast<GstOrvoRidevuGLCorePrivate*>(
      gst_orvo_ridevu_gl_core_get_instance_private(GST_ORVO_RIDEVU_GL_CORE(object)));
}

// Stores the value in the core's ParameterValues without touching GL, so it may run while a frame
// is being drawn on another thread.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (!orvo::gst::SpecFor(id)) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  Private(object)->values->Set(id, value);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (!orvo::gst::SpecFor(id)) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  Private(object)->values->Get(id, value);
}

// The renderer goes first because it refers to the values. The parent's finalize comes last, as
// the private data belongs to the instance it tears down.
void Finalize(GObject* object) {
  GstOrvoRidevuGLCorePrivate* self = Private(object);
  delete self->renderer;
  delete self->values;
  G_OBJECT_CLASS(gst_orvo_ridevu_gl_core_parent_class)->finalize(object);
}

// The size, format and memory stay as they come: the plugin's output is its
// input's size.
GstCaps* TransformCaps(GstBaseTransform*, GstPadDirection, GstCaps* caps, GstCaps* filter) {
  // GST_CAPS_INTERSECT_FIRST keeps the filter's order of preference. Without a filter the caps get
  // a new reference, because the caller owns what this returns.
  return filter ? gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST)
                : gst_caps_ref(caps);
}

gboolean GLStart(GstGLBaseFilter* base) {
  GstOrvoRidevuGLCorePrivate* self = Private(base);
  // The parent goes first so that its own GL set-up is done before the effect starts. If it fails,
  // the renderer is not touched.
  if (!GST_GL_BASE_FILTER_CLASS(gst_orvo_ridevu_gl_core_parent_class)->gl_start(base)) return FALSE;
  gint major = 0, minor = 0;
  gst_gl_context_get_gl_version(base->context, &major, &minor);
  std::string why = orvo::gst::ContextRefusal(gst_gl_context_get_gl_api(base->context), major, minor);
  // An empty text means success from here on. The renderer starts only when the context was not
  // refused, and a failed Start that gave no reason gets a general one, or the test below would
  // take it for a success.
  if (why.empty() && !self->renderer->Start(&why) && why.empty()) why = "the effect cannot start";
  if (!why.empty()) {
    GST_ELEMENT_ERROR(base, LIBRARY, INIT, ("%s", why.c_str()), (nullptr));
    return FALSE;
  }
  return TRUE;
}

void GLStop(GstGLBaseFilter* base) {
  // The reverse of GLStart: the renderer stops before the parent takes down its part.
  Private(base)->renderer->Stop();
  GST_GL_BASE_FILTER_CLASS(gst_orvo_ridevu_gl_core_parent_class)->gl_stop(base);
}

// GL thread: the buffer's running time is the effect's clock, so a flushing
// seek (running time from 0 again, and a fresh instance) starts the effect
// afresh.
gboolean Filter(GstGLFilter* filter, GstBuffer* in, GstBuffer* out) {
  GstOrvoRidevuGLCorePrivate* self = Private(filter);
  GstBaseTransform* trans = GST_BASE_TRANSFORM(filter);
  // The result is GST_CLOCK_TIME_NONE when the buffer has no timestamp or lies outside the
  // segment, and the frame counter then takes over.
  const GstClockTime running =
      gst_segment_to_running_time(&trans->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(in));
  if (GST_CLOCK_TIME_IS_VALID(running)) {
    // The cast comes before the division to keep the fraction: 1500000000 ns gives 1.5 s, not 1.
    self->frameSeconds = static_cast<double>(running) / GST_SECOND;
  } else {
    const GstVideoInfo& info = filter->in_info;
    // A rate of 0/1 would make the division below useless, so 30 stands in for it. The cast keeps
    // 30000/1001 at about 29.97 instead of 29.
    const double fps = info.fps_n > 0 && info.fps_d > 0
                           ? static_cast<double>(info.fps_n) / info.fps_d
                           : 30.0;
    // The counter is read before it grows, so the first such frame is at 0 s and the fourth, at 25
    // frames a second, at 3 / 25 = 0.12 s.
    self->frameSeconds = static_cast<double>(self->framesWithoutTime++) / fps;
  }
  // This maps both buffers as textures and calls FilterTexture. That callback has no argument for
  // the time, so frameSeconds must be set before this call.
  return gst_gl_filter_filter_texture(filter, in, out);
}

gboolean FilterTexture(GstGLFilter* filter, GstGLMemory* in, GstGLMemory* out) {
  GstOrvoRidevuGLCorePrivate* self = Private(filter);
  std::string why;
  // The input's size serves for both textures, since TransformCaps lets no size change through.
  // The time is the one Filter stored for this same buffer.
  if (!self->renderer->Render(gst_gl_memory_get_texture_id(in), gst_gl_memory_get_texture_id(out),
                              GST_VIDEO_INFO_WIDTH(&filter->in_info),
                              GST_VIDEO_INFO_HEIGHT(&filter->in_info), self->frameSeconds,
                              &why)) {
    GST_ELEMENT_ERROR(filter, STREAM, FAILED, ("%s", why.c_str()), (nullptr));
    return FALSE;
  }
  return TRUE;
}

// The end of a flush resets the untimed frame count and restarts the effect, so that nothing from
// before a seek carries over. Each event, this one included, still goes to the parent, which takes
// over the event's reference and does its own flush handling.
gboolean SinkEvent(GstBaseTransform* trans, GstEvent* event) {
  if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
    GstOrvoRidevuGLCorePrivate* self = Private(trans);
    self->framesWithoutTime = 0;
    self->renderer->Restart();
  }
  return GST_BASE_TRANSFORM_CLASS(gst_orvo_ridevu_gl_core_parent_class)->sink_event(trans, event);
}

}  // namespace

static void gst_orvo_ridevu_gl_core_class_init(GstOrvoRidevuGLCoreClass* klass) {
  GST_DEBUG_CATEGORY_INIT(orvo_ridevu_gl_debug, "glorvoridevu", 0, "Orvo Ridevu GL filter");
  G_OBJECT_CLASS(klass)->finalize = Finalize;

  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(
      element, "Orvo Ridevu (OpenGL, inside orvoridevu)", "Filter/Video",
      "The GL filter of orvoridevu, which holds its properties", orvo::gst::kAuthor);
  GstCaps* caps = gst_caps_from_string(kCaps);
  gst_element_class_add_pad_template(element,
                                     gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element,
                                     gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  // Each pad template holds its own reference to the caps, so the one from gst_caps_from_string is
  // given back here.
  gst_caps_unref(caps);

  GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
  trans->transform_caps = TransformCaps;
  trans->sink_event = SinkEvent;
  // Input and output caps are normally equal here. With TRUE the base class would then pass
  // buffers through and the effect would not be drawn.
  trans->passthrough_on_same_caps = FALSE;

  GstGLBaseFilterClass* base = GST_GL_BASE_FILTER_CLASS(klass);
  // Every API is taken so that GLES or a compatibility context gets this
  // element's own explanation rather than a failed negotiation.
  base->supported_gl_api = static_cast<GstGLAPI>(GST_GL_API_OPENGL | GST_GL_API_OPENGL3 |
                                                 GST_GL_API_GLES2);
  base->gl_start = GLStart;
  base->gl_stop = GLStop;

  GstGLFilterClass* gl = GST_GL_FILTER_CLASS(klass);
  // The base class calls Filter for a buffer, and Filter leads to FilterTexture through
  // gst_gl_filter_filter_texture. Both have to be set.
  gl->filter = Filter;
  gl->filter_texture = FilterTexture;
}

// Runs for the derived element too, before its own init, so the values exist by the time a
// property is first set.
static void gst_orvo_ridevu_gl_core_init(GstOrvoRidevuGLCore* core) {
  GstOrvoRidevuGLCorePrivate* self = Private(core);
  self->values = new orvo::gst::ParameterValues();
  self->renderer = new orvo::gst::EffectRenderer(*self->values);
  self->frameSeconds = 0.0;
  self->framesWithoutTime = 0;
  // A late frame still feeds the effect's memory of motion: none is dropped.
  gst_base_transform_set_qos_enabled(GST_BASE_TRANSFORM(core), FALSE);
}

// Properties and their accessors are installed on this type alone, while the GL callbacks are
// inherited from the core. The metadata set here replaces the core's.
static void gst_orvo_ridevu_gl_class_init(GstOrvoRidevuGLClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  orvo::gst::InstallProperties(object);
  gst_element_class_set_static_metadata(
      GST_ELEMENT_CLASS(klass), "Orvo Ridevu (OpenGL)", orvo::gst::kClassification,
      "Streaks, 3D light and debris on moving figures, drawn on GL memory in the pipeline's "
      "OpenGL 4.1 core context",
      orvo::gst::kAuthor);
}

static void gst_orvo_ridevu_gl_init(GstOrvoRidevuGL*) {}
