#!/usr/bin/python3
"""A GStreamer application that changes the filter's options while it plays.

videotestsrc ! frei0r-filter-orvo-ridevu ! fakesink; from the sink's hand-off
the material changes by label, Debris by number and the material again by
index, each on a playing element; then the material is typed letter by
letter, as an editor that sends every keystroke (Pitivi) sets it. Every frame
must arrive and each option must read back as set. Exit status 0 when all
holds; each failure one line.
"""
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

FRAMES = 12
# Frame number -> (property, value set, value read back)
CHANGES = {
    4: ("material", "Sparks", "Sparks"),
    6: ("debris", 0.75, 0.75),
    8: ("material", "leaf paper", "Leaf Paper"),
    10: ("material", "3", None),  # an index: reads back as that option's label
}
# Frame number -> the texts an editor sends while the word is typed.
TYPED = {11: ["s", "sp", "spa", "spar", "spark", "sparks"]}


def main():
    Gst.init(None)
    pipeline = Gst.parse_launch(
        "videotestsrc num-buffers=%d pattern=ball ! "
        "video/x-raw,format=RGBA,width=64,height=48,framerate=30/1 ! "
        "frei0r-filter-orvo-ridevu name=effect ! fakesink name=sink signal-handoffs=true" % FRAMES)
    effect = pipeline.get_by_name("effect")
    sink = pipeline.get_by_name("sink")
    seen = [0]
    failures = []

    def on_handoff(_sink, _buffer, _pad):
        seen[0] += 1
        for text in TYPED.get(seen[0], []):
            effect.set_property("material", text)
        if seen[0] in TYPED and effect.get_property("material") != "Sparks":
            failures.append("typing sparks read back %r" % effect.get_property("material"))
        change = CHANGES.get(seen[0])
        if not change:
            return
        name, value, expected = change
        effect.set_property(name, value)
        got = effect.get_property(name)
        if expected is None:
            if not isinstance(got, str) or not got or got == "leaf paper":
                failures.append("%s=%r read back %r" % (name, value, got))
        elif isinstance(expected, float):
            if abs(got - expected) > 1e-6:
                failures.append("%s=%r read back %r" % (name, value, got))
        elif got != expected:
            failures.append("%s=%r read back %r" % (name, value, got))

    sink.connect("handoff", on_handoff)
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
    pipeline.set_state(Gst.State.NULL)
    if seen[0] != FRAMES:
        failures.append("%d of %d frames arrived" % (seen[0], FRAMES))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
