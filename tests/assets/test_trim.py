"""The generator's visible marks: their trapezoids hold every visible texel (with its margin),
never overlap, drop most of a mostly transparent picture (a pointed strand's tip too), and leave
the picture itself alone."""
import os
import struct
import sys
import tempfile
import unittest

import cairo
import numpy as np

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TIPLOW_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
sys.path.insert(0, os.path.join(SOURCE, "tools", "assetgen"))
import trim  # noqa: E402


def picture(path, w, h, shapes):
    """A transparent w x h PNG with filled ellipses (cx, cy, rx, ry) and a 1-pixel line."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_source_rgba(0.8, 0.3, 0.5, 0.9)
    for cx, cy, rx, ry in shapes:
        c.save()
        c.translate(cx, cy)
        c.scale(rx, ry)
        c.arc(0, 0, 1, 0, 6.2832)
        c.restore()
        c.fill()
    s.write_to_png(path)


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    at, out = 8, []
    while at + 12 <= len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        out.append((data[at + 4:at + 8], data[at + 8:at + 8 + n]))
        at += 12 + n
    return out


def marked(path):
    body = [b for kind, b in chunks(path) if kind == b"opAq"]
    assert len(body) == 1, "one mark expected"
    body = body[0]
    if body[0] == 1:  # rectangles: trapezoids whose sides do not lean
        assert len(body) == 2 + 8 * body[1]
        rects = [struct.unpack(">4H", body[2 + 8 * i:10 + 8 * i]) for i in range(body[1])]
        return [(y, h, x, x, x + w, x + w) for x, y, w, h in rects]
    assert body[0] == 2
    assert len(body) == 2 + 8 * body[1]
    return [struct.unpack(">2H4B", body[2 + 8 * i:10 + 8 * i]) for i in range(body[1])]


def held(shape, w, h):
    """h x w booleans: texels whose whole square lies in the trapezoid."""
    y, th, lt, lb, rt, rb = shape
    out = np.zeros((h, w), bool)
    xs = np.arange(w)
    for row in range(y, y + th):
        f0, f1 = (row - y) / th, (row + 1 - y) / th
        left = max(lt + (lb - lt) * f0, lt + (lb - lt) * f1)
        right = min(rt + (rb - rt) * f0, rt + (rb - rt) * f1)
        out[row] = (xs >= left - 1e-9) & (xs + 1 <= right + 1e-9)
    return out


def pixels(path):
    s = cairo.ImageSurface.create_from_png(path)
    w, h, stride = s.get_width(), s.get_height(), s.get_stride()
    return np.frombuffer(s.get_data(), np.uint8).reshape(h, stride)[:, :w * 4].copy()


class TrimTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def check(self, w, h, shapes, max_share, draw=picture):
        path = os.path.join(self.dir.name, "p.png")
        draw(path, w, h, shapes)
        before = pixels(path)
        marks = trim.annotate(path)
        trim.annotate(path)  # a second run replaces its mark
        self.assertEqual(marked(path), [tuple(m) for m in marks])
        np.testing.assert_array_equal(pixels(path), before)
        alpha = before.reshape(h, w, 4)[..., 3] > 0
        boxes = np.zeros((h, w), np.int32)
        cover = np.zeros((h, w), bool)
        for shape in marks:
            x, y, rw, rh = trim.bounds(shape)
            self.assertTrue(rw > 0 and rh > 0 and x >= 0 and x + rw <= w and y + rh <= h)
            _, _, lt, lb, rt, rb = shape
            self.assertTrue(lt <= rt and lb <= rb)
            boxes[y:y + rh, x:x + rw] += 1
            cover |= held(shape, w, h)
        # The engine refuses overlapping rectangles, so the trapezoids' boxes never overlap.
        self.assertLessEqual(int(boxes.max(initial=0)), 1, "rectangles overlap")
        # Every visible texel and its neighbours (what linear filtering reads) are held.
        grown = trim.visible_mask(path)
        self.assertFalse(np.any(grown & ~cover))
        self.assertTrue(np.all(grown[alpha]))
        self.assertLessEqual(sum(trim.area(m) for m in marks), max_share * w * h)
        return marks

    def test_a_small_dot_gets_its_box_with_a_texel_of_margin(self):
        rects = self.check(40, 30, [(20.5, 15.5, 3, 3)], 0.2)
        self.assertEqual(len(rects), 1)

    def test_a_figure_is_cut_into_bands_that_drop_its_transparent_corners(self):
        # A head on a body: its box is two thirds empty.
        rects = self.check(300, 500, [(150, 100, 50, 60), (150, 350, 140, 140)], 0.62)
        self.assertGreater(len(rects), 1)
        self.assertLessEqual(len(rects), trim.MAX_BANDS)

    def test_a_pointed_strand_is_held_by_fewer_trapezoids_than_rectangles_in_less_area(self):
        def strand(path, w, h, _):
            s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
            c = cairo.Context(s)
            c.set_source_rgba(0.6, 0.4, 0.2, 1)
            c.move_to(w / 2, 8)
            c.line_to(w - 6, h - 10)
            c.line_to(6, h - 10)
            c.close_path()
            c.fill()
            s.write_to_png(path)
        marks = self.check(40, 300, None, 0.6, draw=strand)
        rects = trim.opaque_rects(trim.visible_mask(os.path.join(self.dir.name, "p.png")))
        self.assertLess(len(marks), len(rects))
        self.assertLess(sum(trim.area(m) for m in marks), sum(w * h for _, _, w, h in rects))

    def test_nothing_visible_is_marked_empty(self):
        self.assertEqual(self.check(16, 16, [], 0.0), [])


if __name__ == "__main__":
    unittest.main()
