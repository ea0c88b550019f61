#!/usr/bin/env python3
"""Builds LUSTR's four proportional bitmap fonts and writes gui/font_data.cpp
and the specimen docs/fonts.png.

The glyphs are derived from the public-domain misc-fixed fonts of Debian's
xfonts-base package (/usr/share/fonts/X11/misc). Only this tool needs that
package; the build uses the generated source.

Each source glyph is cut to its ink, moved to column 0 and fitted into the
cell rows of the target font; its advance is the ink width plus the font's
gap. A few glyphs are adjusted so that the fonts read well as proportional
text: "i" and "l" become a bare stem, digits share one advance so that
numbers line up, narrow punctuation may get side bearings, and some glyphs
are drawn here outright (arrows, the wide "M" and "W" of the 640 x 480 font).

Usage: tools/make_fonts.py [--fonts DIR] [--out REPO_ROOT]
"""
import argparse
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pcf import cell, read_pcf  # noqa: E402

# CP437 codes above 126 that the small fonts design, with their Unicode.
CP437_EXTRA = {
    129: 0x00FC,  # u umlaut
    132: 0x00E4,  # a umlaut
    142: 0x00C4,  # A umlaut
    148: 0x00F6,  # o umlaut
    153: 0x00D6,  # O umlaut
    154: 0x00DC,  # U umlaut
    155: 0x00A2,  # cent sign
    171: 0x00BD,  # one half
    172: 0x00BC,  # one quarter
    225: 0x00DF,  # sharp s
    248: 0x00B0,  # degree sign
}
SMALL_EXTRA = [129, 132, 142, 148, 153, 154, 225, 248]

# Arrows of characters 1 to 8: (code, advance, rows top to bottom). The
# vertical arrows are 5 wide and 6 high, the horizontal ones 6 wide and 5
# high, the diagonal ones 5 by 5.
ARROWS = [
    (1, 6, ["..#..", ".###.", "#####", "..#..", "..#..", "..#.."]),
    (2, 7, ["...#..", "...##.", "######", "...##.", "...#.."]),
    (3, 6, ["..#..", "..#..", "..#..", "#####", ".###.", "..#.."]),
    (4, 7, ["..#...", ".##...", "######", ".##...", "..#..."]),
    (5, 6, [".####", "...##", "..#.#", ".#..#", "#...."]),
    (6, 6, ["#....", ".#..#", "..#.#", "...##", ".####"]),
    (7, 6, ["....#", "#..#.", "#.#..", "##...", "####."]),
    (8, 6, ["####.", "##...", "#.#..", "#..#.", "....#"]),
]

# Glyphs of the 640 x 480 font drawn here: rows from the top of the cap
# height (row 2 of the 15-row cell) down to the baseline.
WIDE_640 = {
    "M": [
        "#.........#",
        "##.......##",
        "#.#.....#.#",
        "#..#...#..#",
        "#...#.#...#",
        "#....#....#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
    ],
    "W": [
        "#.........#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#....#....#",
        "#....#....#",
        "#...#.#...#",
        "#..#...#..#",
        "#.#.....#.#",
        ".#.......#.",
    ],
    "i": [
        ".#.",
        "...",
        "...",
        "##.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        "###",
    ],
}

# The 5 x 7 source draws M and W four pixels wide, too close to H and U.
NARROW_320 = {
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#"],
    "W": ["#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
}

NARROW_PUNCTUATION = "!.,:;'`|"


class FontLayout:
    def __init__(self, name, source, first, last, cell_width, height, crop_top, gap,
                 extras, arrows, narrow_min, overrides, cap_top):
        self.name = name
        self.source = source
        self.first = first
        self.last = last
        self.cell_width = cell_width
        self.height = height
        self.crop_top = crop_top  # source rows dropped above the cell
        self.gap = gap  # pixels between the ink of neighbours
        self.extras = extras  # designed codes above 126
        self.arrows = arrows  # characters 1..8 are arrows, 9..32 blank
        self.narrow_min = narrow_min  # least advance of narrow punctuation
        self.overrides = overrides  # glyphs drawn here, placed at cap_top
        self.cap_top = cap_top  # cell row of the top of the capitals


LAYOUTS = [
    FontLayout("font320x200", "5x7", 33, 248, 6, 7, 0, 1, SMALL_EXTRA, False, 0, NARROW_320, 0),
    FontLayout("font320x400", "6x9", 1, 248, 6, 8, 1, 1, SMALL_EXTRA + [155, 171, 172], True, 0, {}, 0),
    FontLayout("font640x480", "9x15", 33, 126, 11, 15, 0, 1, [], False, 6, WIDE_640, 2),
    FontLayout("font800x600", "9x15", 1, 126, 9, 13, 2, 2, [], True, 0, {}, 0),
]


def ink_columns(rows):
    cols = [j for j in range(len(rows[0])) if any(r[j] for r in rows)] if rows else []
    return (min(cols), max(cols)) if cols else None


def parse_picture(lines):
    return [[1 if c == "#" else 0 for c in line] for line in lines]


def placed(blank, bitmap, top):
    """A copy of blank with bitmap drawn from row top, column 0."""
    out = [row[:] for row in blank]
    for i, row in enumerate(bitmap):
        for j, p in enumerate(row):
            out[top + i][j] = p
    return out


def fit_rows(rows, layout):
    """Source cell rows -> exactly layout.height rows: drop crop_top rows
    above, moving a glyph down (or cutting its top) when its ink would be
    lost."""
    top = layout.crop_top
    window_end = top + layout.height
    ink = [i for i, r in enumerate(rows) if any(r)]
    if ink:
        first, last = ink[0], ink[-1]
        if first < top:
            shift = min(top - first, max(0, window_end - 1 - last))
            rows = [[0] * len(rows[0])] * shift + rows[:len(rows) - shift]
    out = rows[top:window_end]
    while len(out) < layout.height:
        out.append([0] * len(rows[0]))
    return out


def make_glyph(layout, font, code):
    """(rows top to bottom, each cell_width wide; advance)."""
    width = layout.cell_width
    blank = [[0] * width for _ in range(layout.height)]

    if layout.arrows and 1 <= code <= 8:
        _, advance, picture = ARROWS[code - 1]
        bitmap = parse_picture(picture)
        # Arrows stand on the baseline, the shorter ones centred on the
        # box of the tall ones.
        baseline = font.ascent - layout.crop_top  # first row below the baseline
        top = baseline - 6 + (6 - len(bitmap)) // 2
        return placed(blank, bitmap, top), advance
    if layout.arrows and 9 <= code <= 32:
        return blank, 6
    if code > 126 and code not in layout.extras:
        return blank, 0
    if layout.name == "font320x200" and code == ord("@"):
        return blank, 0

    ch = chr(code) if code < 127 else None
    if ch is not None and ch in layout.overrides:
        bitmap = parse_picture(layout.overrides[ch])
        return placed(blank, bitmap, layout.cap_top), len(bitmap[0]) + layout.gap

    unicode = code if code < 127 else CP437_EXTRA[code]
    glyph = font.glyph(unicode)
    if glyph is None:
        raise SystemExit(f"{layout.source} has no glyph for U+{unicode:04X}")
    rows = fit_rows(cell(font, glyph), layout)

    if ch in ("i", "l"):
        # A bare stem: keep only the column with the most ink.
        counts = [sum(r[j] for r in rows) for j in range(len(rows[0]))]
        stem = counts.index(max(counts))
        rows = [[r[j] if j == stem else 0 for j in range(len(r))] for r in rows]

    span = ink_columns(rows)
    if span is None:
        return blank, layout.gap
    left, right = span
    ink = right - left + 1
    advance = ink + layout.gap
    bearing = 0
    if ch is not None and ch.isdigit():
        # Digits share the widest digit's advance and sit centred in it.
        widest = digit_width(layout, font)
        bearing = (widest - ink) // 2
        advance = widest + layout.gap
    elif ch is not None and ch in NARROW_PUNCTUATION and advance < layout.narrow_min:
        bearing = (layout.narrow_min - ink) // 2
        advance = layout.narrow_min
    if bearing + ink > width:
        raise SystemExit(f"{layout.name}: glyph {code} is {ink} pixels wide")
    out = [row[:] for row in blank]
    for i, r in enumerate(rows):
        for j in range(left, right + 1):
            out[i][bearing + j - left] = r[j]
    return out, advance


_digit_widths = {}


def digit_width(layout, font):
    key = layout.name
    if key not in _digit_widths:
        widest = 0
        for d in "0123456789":
            rows = fit_rows(cell(font, font.glyph(ord(d))), layout)
            left, right = ink_columns(rows)
            widest = max(widest, right - left + 1)
        _digit_widths[key] = widest
    return _digit_widths[key]


def build_font(layout, fonts_dir):
    font = read_pcf(os.path.join(fonts_dir, layout.source + ".pcf.gz"))
    row_bytes = (layout.cell_width + 7) // 8
    glyph_size = layout.height * row_bytes + 2
    data = bytearray(struct.pack("<HHHHH", layout.last, layout.first, layout.cell_width, layout.height, glyph_size))
    glyphs = {}
    for code in range(layout.first, layout.last + 1):
        rows, advance = make_glyph(layout, font, code)
        glyphs[code] = (rows, advance)
        record = bytearray()
        for row in reversed(rows):  # the bottom row is stored first
            bits = 0
            for j, p in enumerate(row):
                if p:
                    bits |= 1 << (row_bytes * 8 - 1 - j)
            record += bits.to_bytes(row_bytes, "big")
        record += struct.pack("<h", advance)
        assert len(record) == glyph_size
        data += record
    return bytes(data), glyphs


def cpp_array(name, data):
    lines = [f"const std::uint8_t k{name[0].upper()}{name[1:]}[{len(data)}] = {{"]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def write_cpp(path, blocks):
    parts = [
        "// generated by tools/make_fonts.py; do not edit",
        "// Glyphs derived from the public-domain misc-fixed fonts (xfonts-base).",
        "// clang-format off",
        '#include "gui/font.h"',
        "",
        "#include <cstdint>",
        "",
        "namespace gui {",
        "namespace {",
        "",
    ]
    for name, data in blocks:
        parts.append(cpp_array(name, data))
        parts.append("")
    parts.append("}  // namespace")
    parts.append("")
    for name, _ in blocks:
        fn = "F" + name[1:]
        parts.append(f"const std::uint8_t* {fn}() {{ return k{name[0].upper()}{name[1:]}; }}")
    parts.append("")
    parts.append("}  // namespace gui")
    parts.append("")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(parts))


def write_png(path, width, height, pixels, palette):
    """8-bit indexed PNG, standard library only."""
    raw = b"".join(b"\x00" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def specimen(path, built):
    """The four fonts, each with a sample line and its whole repertoire,
    drawn with the same rules as the program's text output."""
    background, ink, caption = 0, 1, 2
    palette = [(118, 118, 118), (255, 255, 255), (48, 48, 48)]
    width = 720
    lines = []
    for layout, data, glyphs in built:
        sample = "The quick brown fox jumps over the lazy dog! 0123456789 MWi"
        codes = [c for c in range(layout.first, layout.last + 1) if glyphs[c][1] != 0 and not 9 <= c <= 32]
        lines.append((layout, glyphs, caption, [ord(c) for c in f"{layout.name}:"]))
        lines.append((layout, glyphs, ink, [ord(c) for c in sample]))
        row = []
        for c in codes:
            row.append(c)
            if len(row) == 48:
                lines.append((layout, glyphs, ink, row))
                row = []
        if row:
            lines.append((layout, glyphs, ink, row))
    height = sum(layout.height + 3 for layout, _, _, _ in lines) + 8 * len(built) + 8
    pixels = bytearray([background]) * (width * height)
    y = 4
    previous = None
    for layout, glyphs, colour, codes in lines:
        if previous is not None and previous is not layout:
            y += 8
        previous = layout
        x = 4
        for c in codes:
            if layout.first <= c <= layout.last:
                rows, advance = glyphs[c]
                for i, r in enumerate(rows):
                    for j, p in enumerate(r):
                        if p and x + j < width:
                            pixels[(y + 1 + i) * width + x + j] = colour
                x += advance
            else:
                x += layout.cell_width
        y += layout.height + 3
    write_png(path, width, height, pixels, palette)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/fonts/X11/misc")
    parser.add_argument("--out", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    if not os.path.isdir(args.fonts):
        raise SystemExit(f"{args.fonts}: no such directory (install xfonts-base)")
    built = []
    blocks = []
    for layout in LAYOUTS:
        data, glyphs = build_font(layout, args.fonts)
        built.append((layout, data, glyphs))
        blocks.append((layout.name, data))
    write_cpp(os.path.join(args.out, "gui", "font_data.cpp"), blocks)
    os.makedirs(os.path.join(args.out, "docs"), exist_ok=True)
    specimen(os.path.join(args.out, "docs", "fonts.png"), built)
    for layout, data, glyphs in built:
        print(f"{layout.name}: {len(data)} bytes; A {glyphs[65][1]}, i {glyphs[105][1]}, 0 {glyphs[48][1]}")


if __name__ == "__main__":
    main()
