#!/usr/bin/python3
"""The bin as GES and Pitivi see it, and a GES timeline rendering with it.

Pitivi lists as video effects the element factories whose class names
"Effect" and "Video" and asks GES for each as an effect asset; its effect
panel builds one widget per child property (a list for an enum). A timeline
with a test clip and the effect, an option set and a ranged value keyframed,
must then play to its end with every frame through the effect. Exit status
0 when all holds; each failure one line.
"""
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GES", "1.0")
gi.require_version("GstController", "1.0")
from gi.repository import GES, GLib, GObject, Gst, GstController  # noqa: E402

FRAMES = 8
FPS = 25


def main():
    Gst.init(None)
    GES.init()
    failures = []

    registry = Gst.Registry.get()
    effects = []
    for factory in registry.get_feature_list(Gst.ElementFactory):
        klass = factory.get_metadata(Gst.ELEMENT_METADATA_KLASS) or ""
        if "Effect" in klass and "Video" in klass:
            effects.append(factory.get_name())
    for name in ("orvoridevu", "glorvoridevu"):
        if name not in effects:
            failures.append("%s is not among the video effects" % name)
    if "glorvoridevucore" in effects:
        failures.append("the bin's core is listed as an effect of its own")
    asset = GES.Asset.request(GES.Effect, "orvoridevu")
    if asset is None:
        failures.append("GES gives no effect asset for orvoridevu")
    # GES names an effect asset by its track type and bin description.
    elif "video orvoridevu" not in [a.get_id() for a in GES.list_assets(GES.Effect)]:
        failures.append("GES's list of effect assets leaves out orvoridevu")

    timeline = GES.Timeline.new_audio_video()
    for track in timeline.get_tracks():
        if track.type == GES.TrackType.AUDIO:
            timeline.remove_track(track)
    layer = timeline.append_layer()
    duration = FRAMES * Gst.SECOND // FPS
    clip = layer.add_asset(GES.Asset.request(GES.TestClip, None), 0, 0, duration,
                           GES.TrackType.VIDEO)
    clip.set_vpattern(GES.VideoTestPattern.SMPTE)
    effect = GES.Effect.new("orvoridevu")
    clip.add(effect)

    names = {}
    for spec in GES.TimelineElement.list_children_properties(effect):
        names.setdefault(spec.name, []).append(spec)
    for name in ("material", "direction", "motion-mode"):
        if len(names.get(name, [])) != 1:
            failures.append("%s is listed %d times" % (name, len(names.get(name, []))))
    material = names.get("material", [None])[0]
    if material is None or not GObject.type_is_a(material.value_type, GObject.TYPE_ENUM):
        failures.append("material is no list of options")
    else:
        nicks = [v.value_nick for v in material.enum_class.__enum_values__.values()]
        if "sparks" not in nicks:
            failures.append("material's options are %s" % nicks)
    direction = names.get("direction", [None])[0]
    if direction is None or direction.maximum != 360.0:
        failures.append("direction is not in degrees up to 360")

    ok, value = effect.get_child_property("material")
    enum_type = value.__gtype__ if ok else None
    effect.set_child_property("material", 9)
    ok, value = effect.get_child_property("material")
    if not ok or int(value) != 9:
        failures.append("material reads back %r after setting option 9 (%s)" % (value, enum_type))
    # Keyframes: direction from 0 to 180 over the clip.
    source = GstController.InterpolationControlSource()
    source.set_property("mode", GstController.InterpolationMode.LINEAR)
    if not effect.set_control_source(source, "direction", "direct-absolute"):
        failures.append("direction takes no keyframes")
    source.set(0, 0.0)
    source.set(duration, 180.0)

    pipeline = GES.Pipeline()
    pipeline.set_timeline(timeline)
    sink = Gst.ElementFactory.make("fakesink")
    sink.set_property("signal-handoffs", True)
    sink.set_property("sync", False)
    seen = [0]
    sink.connect("handoff", lambda *_: seen.__setitem__(0, seen[0] + 1))
    pipeline.preview_set_video_sink(sink)
    audio = Gst.ElementFactory.make("fakesink")
    pipeline.preview_set_audio_sink(audio)

    loop = GLib.MainLoop()
    bus = pipeline.get_bus()
    bus.add_signal_watch()

    def on_message(_bus, message):
        if message.type == Gst.MessageType.ERROR:
            error, debug = message.parse_error()
            failures.append("error: %s (%s)" % (error.message, debug))
            loop.quit()
        elif message.type == Gst.MessageType.EOS:
            loop.quit()

    bus.connect("message", on_message)
    pipeline.set_state(Gst.State.PLAYING)
    GLib.timeout_add_seconds(120, loop.quit)
    loop.run()
    ok, last = effect.get_child_property("direction")
    pipeline.set_state(Gst.State.NULL)
    if seen[0] < FRAMES - 1:
        failures.append("%d of %d frames came out" % (seen[0], FRAMES))
    if not ok or last < 90.0:
        failures.append("direction's keyframes left it at %r by the clip's end" % last)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
