#!/usr/bin/env python3
"""Writes the seed corpus: call sequences a host really makes, in the byte
layout CallSequence.cpp reads (front to back, little-endian)."""
import os
import struct
import sys

NAN, INF = 0, 2  # indices into AnyFloat's table of odd values
FRAME_OK = "ok"


class Seq:
    def __init__(self):
        self.b = bytearray()
        self.live = 0       # instances the decoder will know as live
        self.destroyed = 0

    def u8(self, v): self.b += struct.pack("<B", v & 0xFF)
    def u16(self, v): self.b += struct.pack("<H", v & 0xFFFF)
    def u32(self, v): self.b += struct.pack("<I", v & 0xFFFFFFFF)
    def u64(self, v): self.b += struct.pack("<Q", v)

    def code(self, c):
        if c <= 51:
            self.u8(2); self.u8(c)
        else:
            self.u8(0); self.u32(c)

    def handle(self, kind="live", index=0):
        if kind == "null":
            self.u8(0)
        elif kind == "destroyed":
            self.u8(1); self.u8(index)
        elif kind == "bogus":
            self.u8(2); self.u64(0x1234560)
        else:
            self.u8(3); self.u8(index)

    def present(self, null=False): self.u8(0 if null else 1)

    def index(self, i):
        if i < 22:
            self.u8(3); self.u8(i)
        else:
            self.u8(2); self.u32(i)

    def float_odd(self, k): self.u8(2); self.u8(k)
    def float_bits(self, f): self.u8(0); self.b += struct.pack("<f", f)

    def extent(self, n):
        special = {0: 0, 1: 1, 0xFFFFFFFF: 2}
        if n in special:
            self.u8(special[n])
        elif n >= 4096:
            self.u8(3); self.u8(n.bit_length() - 1 - 12)
        else:
            self.u8(4); self.u8(n - 2)

    def viewport(self, w, h):
        self.u8(0); self.extent(w); self.extent(h)

    # Whole calls.
    def plugin_call(self, c, value=0):
        self.code(c); self.handle("null"); self.present(); self.u8(0); self.u32(value)

    def instantiate(self, w=32, h=18):
        self.code(18); self.handle("null"); self.present(); self.viewport(w, h)
        self.live += 1

    def set_param(self, i, f=None, odd=None, handle="live"):
        self.code(8); self.handle(handle); self.present(); self.index(i); self.u8(1)
        if odd is not None: self.float_odd(odd)
        else: self.float_bits(f)

    def time(self, seconds):
        self.code(20); self.handle("live"); self.present(); self.u8(0); self.u16(round((seconds + 10.0) / 110.0 * 65535))

    def frame(self, texture=FRAME_OK, hw=None, handle="live", vp=(32, 18)):
        self.code(17); self.handle(handle); self.present()
        self.u8(1)  # the host's framebuffer
        if texture == "no array":
            self.u8(1); self.u8(0)
        else:
            self.u8(2); self.u8(1)
            kinds = {"missing": 0, "zero": 1, "bogus": 2, FRAME_OK: 3}
            self.u8(kinds[texture])
            if texture == "bogus": self.u32(4242)
            if texture != "missing":
                if hw is None:
                    self.u8(1)
                else:
                    self.u8(0)
                    for n in (32, 18, hw[0], hw[1]): self.extent(n)
        self.viewport(*vp)

    def resize(self, w, h):
        self.code(23); self.handle("live"); self.present(); self.viewport(w, h)

    def deinstantiate(self):
        self.code(19); self.handle("live"); self.present(); self.u8(0); self.u32(0)
        self.live -= 1; self.destroyed += 1

    def display_name(self, i, size):
        self.code(51); self.handle("live"); self.present(); self.index(i)
        self.u8({0: 1, 40: 2, 4096: 3}.get(size, 1))
        if size == 0: self.u8(0)
        elif size == 40: self.u8(35)


def lifecycle():
    s = Seq()
    s.plugin_call(34); s.plugin_call(0); s.plugin_call(13)
    s.instantiate(); s.time(0.5); s.frame(); s.set_param(0, 0.9); s.time(0.6); s.frame()
    s.deinstantiate(); s.frame(handle="destroyed"); s.plugin_call(2)
    return s


def catalogue():
    s = Seq()
    s.plugin_call(34); s.plugin_call(4)
    for i in range(24):
        for c in (5, 15, 6, 32, 45, 31):
            s.code(c); s.handle("null"); s.present(); s.u8(1); s.index(i)
    s.instantiate()
    for i in (0, 7, 15, 21, 22):
        s.display_name(i, 0); s.display_name(i, 40); s.display_name(i, 4096)
    s.deinstantiate()
    return s


def non_finite():
    s = Seq()
    s.instantiate()
    for n, odd in enumerate((NAN, INF, 3, 4, 6)):
        for i in range(22): s.set_param(i, odd=odd)
        s.time(0.1 * n); s.frame()
    s.deinstantiate()
    return s


def sizes():
    s = Seq()
    s.instantiate(1, 1); s.frame(vp=(1, 1))
    for w, h in ((1, 0xFFFFFFFF), (0, 0), (1, 1), (64, 2), (1 << 16, 1 << 16), (0xFFFFFFFF, 18)):
        s.resize(w, h); s.frame(vp=(w, h))
    s.deinstantiate(); s.instantiate(0, 0); s.instantiate(0xFFFFFFFF, 0xFFFFFFFF)
    return s


def bad_frames():
    s = Seq()
    s.instantiate()
    for texture in ("no array", "missing", "zero", "bogus"):
        s.frame(texture=texture)
    s.frame(hw=(0, 0)); s.frame(hw=(1, 1)); s.frame(hw=(0xFFFFFFFF, 0xFFFFFFFF))
    s.frame(handle="bogus"); s.frame(handle="null")
    s.set_param(21, 3.0); s.set_param(12, 1.0); s.set_param(15, 5.0); s.frame()
    s.deinstantiate()
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(out, exist_ok=True)
    for make in (lifecycle, catalogue, non_finite, sizes, bad_frames):
        with open(os.path.join(out, make.__name__), "wb") as f:
            f.write(make().b)


if __name__ == "__main__":
    main()
