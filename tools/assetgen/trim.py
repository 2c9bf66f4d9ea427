"""Marks in each picture the few rectangles that hold all its visible texels, so the engine
draws (and keeps in memory) only those and not the transparent rest.

The rectangles go into the PNG itself, in a private ancillary chunk "opAq" that decoders which
do not know it skip: a drop-in picture without it is simply drawn whole, and the mark can never
belong to another picture. Layout (big-endian): version (1 byte, 1), count (1 byte), then per
rectangle x, y, w, h (uint16 each) in texels, y down from the top row. A count of 0 marks a
picture with nothing visible.

Each rectangle covers the visible texels plus a one-texel margin, so a linearly filtered edge
fades out inside what is drawn. Small pictures get their bounding box; big ones are cut into
horizontal (or vertical) bands, each as wide as what it holds, which drops the transparent
corners of a figure or a curved strand."""
import struct
import zlib

import cairo
import numpy as np

CHUNK = b"opAq"
VERSION = 1
MAX_BANDS = 8
# Below this many texels in the bounding box, bands are not worth their extra quads.
BAND_MIN_AREA = 64 * 64
# What one more rectangle costs, in texels of overdraw: its vertices, and one more run of the
# software renderer's loops.
RECT_COST = 512
# Rows (or columns) are grouped into at most this many slices before choosing bands.
MAX_SLICES = 96


def visible_mask(path):
    """h x w booleans: texels with any alpha, grown by one texel in every direction."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    rows = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)
    if surface.get_format() == cairo.FORMAT_ARGB32:
        alpha = rows[:, :w * 4].reshape(h, w, 4)[..., 3] > 0
    else:  # no alpha channel: every texel shows
        alpha = np.ones((h, w), bool)
    grown = alpha.copy()
    grown[1:, :] |= alpha[:-1, :]
    grown[:-1, :] |= alpha[1:, :]
    rows_grown = grown.copy()
    grown[:, 1:] |= rows_grown[:, :-1]
    grown[:, :-1] |= rows_grown[:, 1:]
    return grown


def _bands(mask):
    """Best cut of the rows of `mask` into at most MAX_BANDS bands: (cost, [(y0, y1, x0, x1)])."""
    h = mask.shape[0]
    any_row = mask.any(axis=1)
    lo = np.where(any_row, mask.argmax(axis=1), mask.shape[1])
    hi = np.where(any_row, mask.shape[1] - mask[:, ::-1].argmax(axis=1), 0)
    step = max(1, -(-h // MAX_SLICES))
    edges = list(range(0, h, step)) + [h]
    n = len(edges) - 1
    s_lo = [int(lo[edges[i]:edges[i + 1]].min()) for i in range(n)]
    s_hi = [int(hi[edges[i]:edges[i + 1]].max()) for i in range(n)]

    def band(i, j):  # slices i..j-1 as one band: (area + its rectangle's cost, rectangle)
        x0, x1 = min(s_lo[i:j]), max(s_hi[i:j])
        if x1 <= x0:
            return 0, None
        ys = [k for k in range(i, j) if s_hi[k] > s_lo[k]]
        y0, y1 = edges[ys[0]], edges[ys[-1] + 1]
        return (y1 - y0) * (x1 - x0) + RECT_COST, (y0, y1, x0, x1)

    inf = float("inf")
    # best[k][j]: cheapest cover of the first j slices by k bands.
    best = [[inf] * (n + 1) for _ in range(MAX_BANDS + 1)]
    back = [[None] * (n + 1) for _ in range(MAX_BANDS + 1)]
    best[0][0] = 0
    for j in range(1, n + 1):
        for i in range(j):
            cost, rect = band(i, j)
            for k in range(1, MAX_BANDS + 1):
                if best[k - 1][i] + cost < best[k][j]:
                    best[k][j] = best[k - 1][i] + cost
                    back[k][j] = (i, rect)
    k = min(range(1, MAX_BANDS + 1), key=lambda k: best[k][n])
    total, rects, j = best[k][n], [], n
    while j > 0:
        i, rect = back[k][j]
        if rect:
            rects.append(rect)
        j, k = i, k - 1
    return total, rects[::-1]


def opaque_rects(mask):
    """[(x, y, w, h)] covering every True texel of `mask`."""
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return []
    x0, x1, y0, y1 = int(xs.min()), int(xs.max()) + 1, int(ys.min()), int(ys.max()) + 1
    box = [(x0, y0, x1 - x0, y1 - y0)]
    if (x1 - x0) * (y1 - y0) < BAND_MIN_AREA:
        return box
    inner = mask[y0:y1, x0:x1]
    best_cost, best = (x1 - x0) * (y1 - y0) + RECT_COST, box
    cost, rows = _bands(inner)
    if cost < best_cost:
        best_cost, best = cost, [(x0 + a, y0 + b0, a1 - a, b1 - b0) for b0, b1, a, a1 in rows]
    cost, cols = _bands(inner.T)
    if cost < best_cost:
        best = [(x0 + b0, y0 + a, b1 - b0, a1 - a) for b0, b1, a, a1 in cols]
    return best


def chunk_bytes(rects):
    body = struct.pack(">BB", VERSION, len(rects))
    for r in rects:
        body += struct.pack(">4H", *r)
    return struct.pack(">I", len(body)) + CHUNK + body + struct.pack(">I", zlib.crc32(CHUNK + body))


def annotate(path):
    """Writes the rectangles into the PNG at `path` (replacing an older mark); returns them."""
    rects = opaque_rects(visible_mask(path))
    with open(path, "rb") as f:
        data = f.read()
    at, chunks = 8, []
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind != CHUNK:
            chunks.append(data[at:at + 12 + length])
        at += 12 + length
    # Straight after the header, where a reader finds it before the image data.
    out = data[:8] + chunks[0] + chunk_bytes(rects) + b"".join(chunks[1:])
    with open(path + ".trim", "wb") as f:
        f.write(out)
    import os
    os.replace(path + ".trim", path)
    return rects


def _main():
    import sys
    for p in sys.argv[1:]:
        m = visible_mask(p)
        rects = opaque_rects(m)
        area = sum(w * h for _, _, w, h in rects)
        print("%s %dx%d: %d rects, %.0f %% of the picture" % (
            p, m.shape[1], m.shape[0], len(rects), 100.0 * area / (m.shape[0] * m.shape[1])))


if __name__ == "__main__":
    _main()
