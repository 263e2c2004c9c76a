#!/usr/bin/python3
"""Frames a second and CPU per frame of the GStreamer paths to the effect.

usage: gst_pipelines.py [ROUNDS]   (GST_PLUGIN_PATH and FREI0R_PATH set by the caller)

At 1280 x 720 and 3840 x 2160, in one process and one run, alternating:
  gl       videotestsrc ! glupload ! glorvoridevu ! fakesink
  gl+down  videotestsrc ! glupload ! glorvoridevu ! gldownload ! fakesink
  frei0r   videotestsrc ! frei0r-filter-orvo-ridevu ! fakesink
  source   videotestsrc ! fakesink (what the source itself costs)
Each run times the frames after the first WARM ones (set-up, compiles and the
first frames' warm-ups left out) to the end of the stream, by wall clock and
by the process's CPU time (every thread: GStreamer's, the GL thread's and
llvmpipe's). The median of the rounds is printed. Reports only.
"""
import resource
import statistics
import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402

WARM = 5
SIZES = [(1280, 720, 60), (3840, 2160, 16)]  # width, height, frames timed
CHAINS = {
    "gl": "glupload ! glorvoridevu",
    "gl+down": "glupload ! glorvoridevu ! gldownload",
    "frei0r": "frei0r-filter-orvo-ridevu",
    "source": "identity",
}


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def run(chain, width, height, frames):
    pipeline = Gst.parse_launch(
        "videotestsrc num-buffers=%d pattern=ball ! "
        "video/x-raw,format=RGBA,width=%d,height=%d,framerate=30/1 ! %s ! "
        "fakesink name=sink sync=false signal-handoffs=true"
        % (WARM + frames, width, height, CHAINS[chain]))
    marks = {}
    seen = [0]

    def on_handoff(*_):
        seen[0] += 1
        if seen[0] == WARM:
            marks["start"] = (time.perf_counter(), cpu_seconds())

    pipeline.get_by_name("sink").connect("handoff", on_handoff)
    loop = GLib.MainLoop()
    bus = pipeline.get_bus()
    bus.add_signal_watch()
    errors = []

    def on_message(_bus, message):
        if message.type == Gst.MessageType.EOS:
            marks["end"] = (time.perf_counter(), cpu_seconds())
            loop.quit()
        elif message.type == Gst.MessageType.ERROR:
            errors.append(message.parse_error()[0].message)
            loop.quit()

    bus.connect("message", on_message)
    pipeline.set_state(Gst.State.PLAYING)
    loop.run()
    pipeline.set_state(Gst.State.NULL)
    bus.remove_signal_watch()
    if errors or "start" not in marks or "end" not in marks:
        raise RuntimeError("%s at %dx%d: %s" % (chain, width, height, errors or "no end"))
    wall = marks["end"][0] - marks["start"][0]
    cpu = marks["end"][1] - marks["start"][1]
    timed = seen[0] - WARM
    return timed / wall, 1000.0 * cpu / timed


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    Gst.init(None)
    for width, height, frames in SIZES:
        results = {name: [] for name in CHAINS}
        for _ in range(rounds):
            for name in CHAINS:  # A/B alternating: the machine's load falls on all alike
                results[name].append(run(name, width, height, frames))
        print("%dx%d, %d frames timed, median of %d rounds" % (width, height, frames, rounds))
        gl_fps = statistics.median(r[0] for r in results["gl"])
        for name in CHAINS:
            fps = statistics.median(r[0] for r in results[name])
            cpu = statistics.median(r[1] for r in results[name])
            print("  %-8s %7.2f frames/s  %8.1f ms CPU/frame  %5.2f x gl's frame rate"
                  % (name, fps, cpu, fps / gl_fps))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
