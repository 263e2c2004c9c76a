#!/usr/bin/python3
"""The GStreamer elements against GStreamer's frei0r element, frame by frame.

usage: gst_live_properties.py FRAMES.rgba WIDTH HEIGHT

The application feeds the clip (straight RGBA, top row first) through appsrc
one frame at a time and takes each result from appsink before the next frame
goes in, so that a property the application sets between two frames must
reach the next frame. The same run goes through three chains: the GL filter
between glupload and gldownload, the bin on system memory, and the frei0r
element with the same settings in frei0r's units (0..1 over a range, option
labels as text). On top of that, the GL chain runs a second time after the
pipeline went to NULL (a new GL context: a fresh instance must give the same
frames), and once without the changes, so that each change is seen to land
on the frame after it was made. Exit status 0 when all holds; each failure
one line.
"""
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402

FPS = 30
# Set before the first frame: (property, native value, frei0r value).
SETTINGS = [("scope", "person", "Person"), ("debris", 0.8, 0.8), ("material", "sparks", "Sparks")]
# Set by the application right before frame N goes in.
CHANGES = {
    3: [("motion-mode", "motion", "Motion")],  # an option
    5: [("direction", 90.0, 0.25)],            # a ranged value: degrees against 0..1
    7: [("material", "leaf-paper", "Leaf Paper"), ("motion-mode", "no-motion", "No Motion")],
}
CHAINS = {
    "glorvoridevu": "glupload ! glorvoridevu name=effect ! gldownload",
    "orvoridevu": "orvoridevu name=effect",
    "frei0r": "frei0r-filter-orvo-ridevu name=effect",
}


def set_value(element, name, value):
    """A native enum takes its nick through GStreamer's own parsing."""
    if isinstance(value, str):
        Gst.util_set_object_arg(element, name, value)
    else:
        element.set_property(name, value)


def run(chain, frames, width, height, changes, passes=1):
    frei0r = chain == "frei0r"
    pipeline = Gst.parse_launch(
        "appsrc name=src format=time caps=video/x-raw,format=RGBA,width=%d,height=%d,"
        "framerate=%d/1 ! %s ! video/x-raw,format=RGBA ! appsink name=sink sync=false"
        % (width, height, FPS, CHAINS[chain]))
    effect = pipeline.get_by_name("effect")
    src = pipeline.get_by_name("src")
    sink = pipeline.get_by_name("sink")
    outputs = []
    for _ in range(passes):
        for name, native, f0r in SETTINGS:
            set_value(effect, name, f0r if frei0r else native)
        pipeline.set_state(Gst.State.PLAYING)
        got = []
        for i, frame in enumerate(frames):
            for name, native, f0r in changes.get(i, []):
                set_value(effect, name, f0r if frei0r else native)
            buffer = Gst.Buffer.new_wrapped(frame)
            buffer.pts = i * Gst.SECOND // FPS
            buffer.duration = Gst.SECOND // FPS
            src.emit("push-buffer", buffer)
            sample = sink.emit("try-pull-sample", 60 * Gst.SECOND)
            if sample is None:
                message = pipeline.get_bus().pop_filtered(Gst.MessageType.ERROR)
                detail = message.parse_error()[0].message if message else "no frame came out"
                pipeline.set_state(Gst.State.NULL)
                raise RuntimeError("%s, frame %d: %s" % (chain, i, detail))
            data = sample.get_buffer().extract_dup(0, width * height * 4)
            got.append(data)
        # Back to the defaults for the next pass, as a new element has them.
        for name, native, f0r in SETTINGS + [c for cs in changes.values() for c in cs]:
            spec = effect.find_property(name)
            effect.set_property(name, spec.default_value)
        pipeline.set_state(Gst.State.NULL)
        outputs.append(got)
    return outputs


def premultiplied(frame):
    out = bytearray(frame)
    for i in range(0, len(out), 4):
        a = out[i + 3]
        for c in range(3):
            out[i + c] = (out[i + c] * a + 127) // 255
    return out


def max_difference(a, b):
    return max(abs(x - y) for x, y in zip(premultiplied(a), premultiplied(b)))


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    Gst.init(None)
    data = open(path, "rb").read()
    size = width * height * 4
    frames = [data[i:i + size] for i in range(0, len(data) - size + 1, size)]
    failures = []
    reference = run("frei0r", frames, width, height, CHANGES)[0]
    gl_first, gl_again = run("glorvoridevu", frames, width, height, CHANGES, passes=2)
    system = run("orvoridevu", frames, width, height, CHANGES)[0]
    for i in range(len(frames)):
        for name, got in (("glorvoridevu", gl_first[i]), ("orvoridevu", system[i]),
                          ("glorvoridevu after NULL", gl_again[i])):
            d = max_difference(got, reference[i])
            if d > 1:
                failures.append("%s frame %d differs from the frei0r element's by %d" % (name, i, d))
    # Each change against a run without it (and without the later ones): the
    # same frames up to it, another frame from the one it was made ahead of.
    for at in sorted(CHANGES):
        earlier = {k: v for k, v in CHANGES.items() if k < at}
        without = run("glorvoridevu", frames[:at + 1], width, height, earlier)[0]
        what = ", ".join("%s=%s" % (name, value) for name, value, _ in CHANGES[at])
        if max_difference(gl_first[at - 1], without[at - 1]) > 1:
            failures.append("frame %d changed before %s was set" % (at - 1, what))
        if max_difference(gl_first[at], without[at]) <= 1:
            failures.append("%s, set ahead of frame %d, did not reach it" % (what, at))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
