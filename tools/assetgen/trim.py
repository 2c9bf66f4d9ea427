"""Marks in each picture the few rectangles that hold all its visible texels, so the engine
draws (and keeps in memory) only those and not the transparent rest.

The rectangles go into the PNG itself, in a private ancillary chunk "opAq" that decoders which
do not know it skip: a drop-in picture without it is simply drawn whole, and the mark can never
belong to another picture. Layout (big-endian): version (1 byte, 1), count (1 byte), then per
rectangle x, y, w, h (uint16 each) in texels, y down from the top row. A count of 0 marks a
picture with nothing visible. Version 2 marks trapezoids instead, in pictures at most 255 texels
wide: per trapezoid y and h (uint16 each), then the x of its left side at its top and bottom
edges and of its right side at its top and bottom edges (uint8 each), in texels; what is drawn of
it is the trapezoid between those sides, which fits a pointed strand or a rounded shoulder far
closer than a rectangle, in as many bytes. A picture none of whose sides lean keeps version 1.

Each rectangle covers the visible texels plus a one-texel margin, so a linearly filtered edge
fades out inside what is drawn. Small pictures get their bounding box; big ones are cut into
horizontal (or vertical) bands, each as wide as what it holds, which drops the transparent
corners of a figure or a curved strand."""
import struct
import zlib

import cairo
import numpy as np

CHUNK = b"opAq"
VERSION = 2
MAX_BANDS = 8
# Below this many texels in the bounding box, bands are not worth their extra quads.
BAND_MIN_AREA = 64 * 64
# What one more rectangle costs, in texels of overdraw: its vertices, and one more run of the
# software renderer's loops.
RECT_COST = 512
# The same for one more trapezoid: drawn turned, on a rasteriser's slower path, a texel costs
# more against a quad.
LEAN_COST = 128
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

    return _cheapest_cut(n, band)


def _cheapest_cut(n, band):
    """The cut of n slices into at most MAX_BANDS runs of whole slices whose summed cost is least:
    (cost, [shape]). band(i, j) gives slices i..j-1 as one band: (cost, shape or None)."""
    inf = float("inf")
    # best[k][j]: cheapest cover of the first j slices by k bands.
    best = [[inf] * (n + 1) for _ in range(MAX_BANDS + 1)]
    back = [[None] * (n + 1) for _ in range(MAX_BANDS + 1)]
    best[0][0] = 0
    for j in range(1, n + 1):
        for i in range(j):
            cost, shape = band(i, j)
            for k in range(1, MAX_BANDS + 1):
                if best[k - 1][i] + cost < best[k][j]:
                    best[k][j] = best[k - 1][i] + cost
                    back[k][j] = (i, shape)
    k = min(range(1, MAX_BANDS + 1), key=lambda k: best[k][n])
    total, shapes, j = best[k][n], [], n
    while j > 0:
        i, shape = back[k][j]
        if shape:
            shapes.append(shape)
        j, k = i, k - 1
    return total, shapes[::-1]


def _lean(lo, f0, f1, limit):
    """The line x(f) = a·(1 − f) + b·f, f in [0, 1], with the largest a + b (integers in
    0..limit) that stays at or left of lo[k] at both f0[k] and f1[k]: (a, b)."""
    fs = np.concatenate([f0, f1])
    cs = np.concatenate([lo, lo]).astype(np.float64)
    flat = fs == 0
    a_max = int(min(limit, cs[flat].min() if flat.any() else limit))
    a = np.arange(a_max + 1, dtype=np.float64)[:, None]
    steep = ~flat
    if steep.any():
        f = fs[steep][None, :]
        b = np.floor((cs[steep][None, :] - a * (1 - f)) / f + 1e-9).min(axis=1)
    else:
        b = np.full(a_max + 1, float(limit))
    b = np.minimum(b, limit)
    total = np.where(b >= 0, a[:, 0] + b, -1)
    k = int(total.argmax())
    return (k, int(b[k])) if total[k] >= 0 else (0, 0)


def _row_extents(mask):
    """Per row of `mask`: whether it has a True texel, its first one and one past its last."""
    w = mask.shape[1]
    rows = mask.any(axis=1)
    lo = np.where(rows, mask.argmax(axis=1), w)
    hi = np.where(rows, w - mask[:, ::-1].argmax(axis=1), 0)
    return rows, lo, hi


def _trapezoid(rows, lo, hi, y0, y1, w):
    """The trapezoid over rows y0..y1 − 1 (extents from _row_extents of a picture w texels
    wide) with the least area that holds their texels, its sides anywhere inside the picture:
    (area, (y, h, left top, left bottom, right top, right bottom)); None when the rows are empty."""
    used = np.nonzero(rows[y0:y1])[0]
    if len(used) == 0:
        return None
    y0, y1 = y0 + int(used[0]), y0 + int(used[-1]) + 1
    k = np.nonzero(rows[y0:y1])[0]
    l, r = lo[y0:y1][k], hi[y0:y1][k]
    n = y1 - y0
    f0, f1 = k / n, (k + 1) / n
    # Each texel counts as its whole square: a side checked at both edges of each row holds it.
    lt, lb = _lean(l, f0, f1, w)
    rt, rb = _lean(w - r, f0, f1, w)
    rt, rb = w - rt, w - rb
    return n * (rt + rb - lt - lb) / 2, (y0, n, lt, lb, rt, rb)


# Pictures from BAND_MIN_AREA up to this many texels may get trapezoids (the strands, the small
# props) where they hold the picture for less than its rectangles; larger ones keep rectangles.
LEAN_MAX_AREA = 200 * 200
LEAN_SLICES = 32
# The widest picture version 2 can mark (its x are single bytes).
LEAN_MAX_WIDTH = 255


def _lean_bands(mask):
    """Best cut of the rows of `mask` into at most MAX_BANDS trapezoids: (cost, shapes)."""
    h = mask.shape[0]
    rows, lo, hi = _row_extents(mask)
    step = max(1, -(-h // LEAN_SLICES))
    edges = list(range(0, h, step)) + [h]
    n = len(edges) - 1

    def band(i, j):
        t = _trapezoid(rows, lo, hi, edges[i], edges[j], mask.shape[1])
        return (0, None) if t is None else (t[0] + LEAN_COST, t[1])

    return _cheapest_cut(n, band)


def bounds(shape):
    """The rectangle (x, y, w, h) a trapezoid (y, h, left top, left bottom, right top, right
    bottom) lies in."""
    y, h, lt, lb, rt, rb = shape
    return min(lt, lb), y, max(rt, rb) - min(lt, lb), h


def area(shape):
    y, h, lt, lb, rt, rb = shape
    return h * (rt + rb - lt - lb) / 2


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


def shapes(mask):
    """[(y, h, left top, left bottom, right top, right bottom)]: trapezoids that do not overlap
    and hold every True texel of `mask` (the rectangles of opaque_rects(), sides upright, where
    trapezoids do not pay)."""
    rects = opaque_rects(mask)
    rows, lo, hi = _row_extents(mask)
    ys = np.nonzero(rows)[0]
    if len(ys) == 0:
        return []
    y0, y1 = int(ys[0]), int(ys[-1]) + 1
    w = int(hi.max() - lo[rows].min())
    if BAND_MIN_AREA <= w * (y1 - y0) <= LEAN_MAX_AREA and mask.shape[1] <= LEAN_MAX_WIDTH:
        cost, leaned = _lean_bands(mask)
        if cost < sum(rw * rh for _, _, rw, rh in rects) + LEAN_COST * len(rects):
            return leaned
    return [(y, rh, x, x, x + rw, x + rw) for x, y, rw, rh in rects]


def chunk_bytes(shapes):
    # Version 1 where no side leans: a third smaller, and the browser's first visit counts bytes.
    if all(lt == lb and rt == rb for _, _, lt, lb, rt, rb in shapes):
        body = struct.pack(">BB", 1, len(shapes))
        for shape in shapes:
            body += struct.pack(">4H", *bounds(shape))
    else:
        body = struct.pack(">BB", VERSION, len(shapes))
        for shape in shapes:
            body += struct.pack(">2H4B", *shape)
    return struct.pack(">I", len(body)) + CHUNK + body + struct.pack(">I", zlib.crc32(CHUNK + body))


def annotate(path):
    """Writes the trapezoids into the PNG at `path` (replacing an older mark); returns them."""
    marks = shapes(visible_mask(path))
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
    out = data[:8] + chunks[0] + chunk_bytes(marks) + b"".join(chunks[1:])
    with open(path + ".trim", "wb") as f:
        f.write(out)
    import os
    os.replace(path + ".trim", path)
    return marks


def _main():
    import sys
    for p in sys.argv[1:]:
        m = visible_mask(p)
        rects = opaque_rects(m)
        marks = shapes(m)
        print("%s %dx%d: %d rectangles, %.0f %% of the picture; %d trapezoids, %.0f %%" % (
            p, m.shape[1], m.shape[0], len(rects), 100.0 * sum(w * h for _, _, w, h in rects) / m.size,
            len(marks), 100.0 * sum(area(t) for t in marks) / m.size))


if __name__ == "__main__":
    _main()
