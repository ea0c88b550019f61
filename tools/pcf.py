"""Minimal reader for X11 PCF bitmap fonts (the misc-fixed fonts of
xfonts-base). Python 3 standard library only.

read_pcf(path) -> PcfFont with .ascent, .descent and .glyph(codepoint),
which returns a Glyph (left bearing, ascent, rows of 0/1 lists) or None.
"""
import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MASK = 1 << 2
PCF_BIT_MASK = 1 << 3


class Glyph:
    """One glyph: rows top to bottom, each a list of 0/1 pixels.

    x0 is the column of rows[*][0] relative to the origin; top is the
    number of rows above the baseline (ascent of the bitmap)."""

    def __init__(self, x0, top, rows, advance):
        self.x0 = x0
        self.top = top
        self.rows = rows
        self.advance = advance


class PcfFont:
    def __init__(self, ascent, descent, glyphs, encoding):
        self.ascent = ascent
        self.descent = descent
        self._glyphs = glyphs
        self._encoding = encoding

    def glyph(self, codepoint):
        index = self._encoding.get(codepoint)
        if index is None:
            return None
        return self._glyphs[index]


def _table_reader(data, offset):
    fmt = struct.unpack_from("<i", data, offset)[0]
    big = bool(fmt & PCF_BYTE_MASK)
    order = ">" if big else "<"
    return fmt, order, offset + 4


def read_pcf(path):
    with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x01fcp":
        raise ValueError(f"{path}: not a PCF font")
    count = struct.unpack_from("<i", data, 4)[0]
    tables = {}
    for i in range(count):
        ttype, tfmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[ttype] = (tfmt, size, offset)

    # Font ascent and descent from the accelerators.
    acc = tables.get(PCF_BDF_ACCELERATORS) or tables.get(PCF_ACCELERATORS)
    if acc is None:
        raise ValueError(f"{path}: no accelerator table")
    fmt, order, pos = _table_reader(data, acc[2])
    pos += 8  # eight flag bytes
    ascent, descent = struct.unpack_from(order + "ii", data, pos)

    # Metrics.
    fmt, order, pos = _table_reader(data, tables[PCF_METRICS][2])
    metrics = []
    if fmt & PCF_COMPRESSED_METRICS:
        n = struct.unpack_from(order + "h", data, pos)[0]
        pos += 2
        for _ in range(n):
            lsb, rsb, width, asc, desc = (b - 0x80 for b in data[pos:pos + 5])
            metrics.append((lsb, rsb, width, asc, desc))
            pos += 5
    else:
        n = struct.unpack_from(order + "i", data, pos)[0]
        pos += 4
        for _ in range(n):
            lsb, rsb, width, asc, desc, _attr = struct.unpack_from(order + "hhhhhH", data, pos)
            metrics.append((lsb, rsb, width, asc, desc))
            pos += 12

    # Bitmaps.
    fmt, order, pos = _table_reader(data, tables[PCF_BITMAPS][2])
    msb_bits = bool(fmt & PCF_BIT_MASK)
    pad = 1 << (fmt & 3)
    unit = 1 << ((fmt >> 4) & 3)
    n = struct.unpack_from(order + "i", data, pos)[0]
    pos += 4
    offsets = struct.unpack_from(order + f"{n}i", data, pos)
    pos += 4 * n
    pos += 16  # the four bitmap sizes
    base = pos
    glyphs = []
    for i, (lsb, rsb, width, asc, desc) in enumerate(metrics):
        w = rsb - lsb
        h = asc + desc
        stride = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for r in range(h):
            row_bytes = bytearray(data[base + offsets[i] + r * stride: base + offsets[i] + (r + 1) * stride])
            if not (fmt & PCF_BYTE_MASK) and unit > 1:
                # Bytes within a scan unit come least significant first.
                for u in range(0, len(row_bytes), unit):
                    row_bytes[u:u + unit] = row_bytes[u:u + unit][::-1]
            pixels = []
            for c in range(w):
                byte = row_bytes[c // 8]
                bit = (byte >> (7 - c % 8)) & 1 if msb_bits else (byte >> (c % 8)) & 1
                pixels.append(bit)
            rows.append(pixels)
        glyphs.append(Glyph(lsb, asc, rows, width))

    # Encodings.
    fmt, order, pos = _table_reader(data, tables[PCF_BDF_ENCODINGS][2])
    min2, max2, min1, max1, _default = struct.unpack_from(order + "hhhhh", data, pos)
    pos += 10
    encoding = {}
    cols = max2 - min2 + 1
    total = cols * (max1 - min1 + 1)
    indices = struct.unpack_from(order + f"{total}H", data, pos)
    for k, idx in enumerate(indices):
        if idx == 0xFFFF:
            continue
        b1 = min1 + k // cols
        b2 = min2 + k % cols
        encoding[(b1 << 8) | b2] = idx
    return PcfFont(ascent, descent, glyphs, encoding)


def cell(font, glyph):
    """The glyph placed in its full character cell: rows ascent + descent
    high, columns from the origin to the advance (ink outside is kept by
    widening)."""
    width = max(glyph.advance, glyph.x0 + (len(glyph.rows[0]) if glyph.rows else 0))
    height = font.ascent + font.descent
    out = [[0] * width for _ in range(height)]
    for r, row in enumerate(glyph.rows):
        y = font.ascent - glyph.top + r
        if 0 <= y < height:
            for c, p in enumerate(row):
                x = glyph.x0 + c
                if p and 0 <= x < width:
                    out[y][x] = 1
    return out


if __name__ == "__main__":
    import sys
    f = read_pcf(sys.argv[1])
    print("ascent", f.ascent, "descent", f.descent)
    for ch in sys.argv[2]:
        g = f.glyph(ord(ch))
        print(repr(ch))
        if g is None:
            print("  (none)")
            continue
        for row in cell(f, g):
            print("  " + "".join("#" if p else "." for p in row))
