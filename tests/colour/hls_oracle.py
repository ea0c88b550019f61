#!/usr/bin/env python3
"""Independent computation of the RGB <-> HLS conversion for the tests.

Evaluates every expression in double precision and rounds each named
intermediate to a 4-byte real, the way the conversion is defined, and
prints the checksums that hls_test.cpp stores, plus colours on which a
conversion without the single-precision stores comes out differently
(the cases worth pinning in a table).

Checksum: the sum over all inputs, numbered i from 0, of (i + 1) * packed,
modulo 2**64, where
  RGB -> HLS: i = (r * 256 + g) * 256 + b, packed = hue * 65536 + lightness * 256 + saturation
  HLS -> RGB: i = (h * 101 + l) * 101 + s for h 0..360, l and s 0..100,
              packed = red * 65536 + green * 256 + blue

Usage: hls_oracle.py  (takes a few minutes; uses all processors)
"""
import multiprocessing
import struct

MASK = (1 << 64) - 1


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def rgb_to_hls(red, green, blue, store):
    s4 = f32 if store else (lambda v: v)
    r = s4(red / 255)
    g = s4(green / 255)
    b = s4(blue / 255)
    mx = max(r, g, b)
    mn = min(r, g, b)
    delta = s4(mx - mn)
    l = s4((mx + mn) / 2)
    if abs(delta) < 0.00001:
        s = 0.0
        h = 0.0
    else:
        if l <= 0.5:
            s = s4(delta / (mx + mn))
        else:
            s = s4(delta / (2 - mx - mn))
        rc = s4((mx - r) / delta)
        gc = s4((mx - g) / delta)
        bc = s4((mx - b) / delta)
        if r == mx:
            h = s4(bc - gc)
        elif g == mx:
            h = s4(2 + rc - bc)
        else:
            h = s4(4 + gc - rc)
        h = s4(h * 60)
        if h < 0:
            h = s4(h + 360)
    return round(h), round(100 * l), round(100 * s)


def value(p, q, x, s4):
    if x > 360:
        x = s4(x - 360)
    if x < 0:
        x = s4(x + 360)
    if x < 60:
        return s4(p + (q - p) * x / 60)
    if x < 180:
        return q
    if x < 240:
        return s4(p + (q - p) * (240 - x) / 60)
    return p


def clamp_byte(v):
    n = round(v)
    return 0 if n < 0 else (255 if n > 255 else n)


def hls_to_rgb(hue, lightness, saturation, store):
    s4 = f32 if store else (lambda v: v)
    h = float(hue)
    l = s4(lightness / 100)
    s = s4(saturation / 100)
    if l <= 0.5:
        m2 = s4(l * (1 + s))
    else:
        m2 = s4(l + s - l * s)
    m1 = s4(2 * l - m2)
    if s == 0:
        r = g = b = l
    else:
        r = value(m1, m2, s4(h + 120), s4)
        g = value(m1, m2, h, s4)
        b = value(m1, m2, s4(h - 120), s4)
    return clamp_byte(255 * r), clamp_byte(255 * g), clamp_byte(255 * b)


def rgb_slice(red):
    total = 0
    odd = []
    for green in range(256):
        for blue in range(256):
            i = (red * 256 + green) * 256 + blue
            h, l, s = rgb_to_hls(red, green, blue, True)
            total = (total + (i + 1) * (h * 65536 + l * 256 + s)) & MASK
            if len(odd) < 2 and (h, l, s) != rgb_to_hls(red, green, blue, False):
                odd.append(((red, green, blue), (h, l, s)))
    return total, odd


def hls_slice(hue):
    total = 0
    odd = []
    for lightness in range(101):
        for saturation in range(101):
            i = (hue * 101 + lightness) * 101 + saturation
            r, g, b = hls_to_rgb(hue, lightness, saturation, True)
            total = (total + (i + 1) * (r * 65536 + g * 256 + b)) & MASK
            if len(odd) < 2 and (r, g, b) != hls_to_rgb(hue, lightness, saturation, False):
                odd.append(((hue, lightness, saturation), (r, g, b)))
    return total, odd


def main():
    with multiprocessing.Pool() as pool:
        rgb = pool.map(rgb_slice, range(256))
        hls = pool.map(hls_slice, range(361))
    print("RGB -> HLS checksum 0x%016x" % (sum(t for t, _ in rgb) & MASK))
    print("HLS -> RGB checksum 0x%016x" % (sum(t for t, _ in hls) & MASK))
    print("RGB -> HLS without stores differs, e.g.:")
    for _, odd in rgb[::16]:
        for c in odd[:1]:
            print("  ", c)
    print("HLS -> RGB without stores differs, e.g.:")
    for _, odd in hls[::20]:
        for c in odd[:1]:
            print("  ", c)


if __name__ == "__main__":
    main()
