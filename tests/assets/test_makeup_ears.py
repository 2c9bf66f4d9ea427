"""The girl's ears: in the make-up room the ear-ring sparkle the game pops lands on her lobes,
every ear ring hangs its stud there, and no hair style covers them; in the wardrobe every ear
ring hangs on her lobes and no hair style covers them either."""
import os
import re
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TIPLOW_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
sys.path.insert(0, os.path.join(SOURCE, "tools", "assetgen"))

try:
    import cairo
    import numpy
    import art_characters as ch
except ImportError:  # the generator's own guard names the package to install
    ch = None

CATALOGUE = os.path.join(SOURCE, "Classes", "activities", "makeup", "MakeUpCatalogue.h")


def sparkle_points():
    """The ear-ring row's sparkle points, read from the make-up room's own table."""
    with open(CATALOGUE, encoding="utf-8") as f:
        text = f.read()
    row = text[text.index('"2ear_ring_ (%d).png"'):]
    m = re.search(r"\.sparkleAt\s*=\s*\{(.*?)\}\s*,\s*\n", row, re.S)
    pairs = re.findall(r"\{\s*([-0-9.]+)f?\s*,\s*([-0-9.]+)f?\s*\}", m.group(1))
    return [(float(x), float(y)) for x, y in pairs]


def rgba(path):
    s = cairo.ImageSurface.create_from_png(path)
    a = numpy.frombuffer(s.get_data(), numpy.uint8).reshape(s.get_height(), s.get_stride())
    return a[:, :s.get_width() * 4].reshape(s.get_height(), s.get_width(), 4)


def layer(tmp, fmt_or_name, idx=0, view="close"):
    """Draws one layer of a view as the generator does; returns its pixels and where its
    centre sits in design units."""
    rows = [(f[0], f[2], f[3], f[4], f[5]) for f in ch.FAMILIES if f[1] == view]
    rows += [(s[0], s[2], s[4], s[5], s[6]) for s in ch.SINGLES if s[1] == view]
    name, what, (cx, cy), (w, h), scale = next(r for r in rows if r[0] == fmt_or_name)
    path = os.path.join(tmp, "layer.png")
    ch.make_layer(view, what, idx, cx, cy, w, h, scale, path)
    return rgba(path), (cx, cy)


def pixel(px, centre, x, y):
    """Pixel (row, column) of design point (x, y) in a layer centred on `centre`."""
    h, w = px.shape[:2]
    return (int(round((centre[1] - y) / ch.KY + h / 2.0 - 0.5)),
            int(round((x - centre[0]) / ch.KX + w / 2.0 - 0.5)))


@unittest.skipIf(ch is None, "python3-cairo and python3-numpy are needed")
class MakeUpEarsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.points = sparkle_points()

    def tearDown(self):
        self.tmp.cleanup()

    def test_the_table_gives_one_sparkle_per_ear(self):
        self.assertEqual(len(self.points), 2)
        self.assertEqual(sorted(self.points), sorted(ch.MAKEUP_EAR_SPARKLE))

    def test_sparkle_lands_on_a_lobe_outlined_apart_from_the_cheek(self):
        body, centre = layer(self.tmp.name, "character.png")
        skin = numpy.array([round(c * 255) for c in ch.G["skin"]])
        for x, y in self.points:
            # An opaque skin-coloured patch around the point (its lobe), ...
            for dx in (-4, 0, 4):
                for dy in (-4, 0, 4):
                    r, c = pixel(body, centre, x + dx, y + dy)
                    b, g, red, a = (int(v) for v in body[r, c])
                    self.assertEqual(a, 255, (x + dx, y + dy))
                    self.assertLess(numpy.abs(numpy.array([red, g, b]) - skin).max(), 12,
                                    (x + dx, y + dy))
            # ... and between it and the middle of the face the jaw's outline, then cheek.
            r, c = pixel(body, centre, x, y)
            step = 1 if x < centre[0] else -1
            row = body[r, c::step, :3].astype(int).sum(axis=1)
            dark = numpy.nonzero(row < 400)[0]
            self.assertTrue(len(dark) and dark[0] * ch.KX < 30, "no jaw line beside the lobe")
            after = row[dark[0]:]
            light = numpy.nonzero(after > 600)[0]
            self.assertTrue(len(light) and light[0] * ch.KX < 10, "no cheek past the jaw line")

    def test_every_ear_ring_hangs_its_stud_on_the_sparkle(self):
        for i in range(10):
            rings, centre = layer(self.tmp.name, "2ear_ring_ (%d).png", i)
            for x, y in self.points:
                r, c = pixel(rings, centre, x, y)
                self.assertEqual(int(rings[r, c, 3]), 255, "ear ring %d at %s" % (i + 1, (x, y)))

    def test_every_hair_style_leaves_the_lobes_showing(self):
        for i in range(10):
            hair, centre = layer(self.tmp.name, "hair_ (%d).png", i)
            for x, y in self.points:
                for dx in (-6, 0, 6):
                    for dy in (-6, 0, 6):
                        r, c = pixel(hair, centre, x + dx, y + dy)
                        self.assertLess(int(hair[r, c, 3]), 8, "hair %d over %s" % (
                            i + 1, (x + dx, y + dy)))



@unittest.skipIf(ch is None, "python3-cairo and python3-numpy are needed")
class WardrobeEarsTest(unittest.TestCase):
    """The wardrobe's own sparkle points lie at the corners of her eyes, where no ear can be;
    her ears keep their place beside the cheeks, and what hangs on them must still hang
    there under every hair style."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        head, ear = ch.full_head(), ch.FULL_EAR
        self.lobes = [head.pt(side * ear.lu, ear.lv - 0.035) for side in (-1, 1)]
        self.studs = [head.pt(side * ear.su, ear.sv) for side in (-1, 1)]

    def tearDown(self):
        self.tmp.cleanup()

    def test_lobes_show_under_every_hair_style_and_carry_every_stud(self):
        body, centre = layer(self.tmp.name, "3character.png", 0, "full")
        for x, y in self.lobes:
            r, c = pixel(body, centre, x, y)
            self.assertEqual(int(body[r, c, 3]), 255, "no lobe at %s" % ((x, y),))
        for i in range(10):
            hair, centre = layer(self.tmp.name, "3hair_ (%d).png", i, "full")
            for x, y in self.lobes:
                r, c = pixel(hair, centre, x, y)
                self.assertLess(int(hair[r, c, 3]), 8, "hair %d over %s" % (i + 1, (x, y)))
            rings, centre = layer(self.tmp.name, "3ear_ring_ (%d).png", i, "full")
            for (x, y), lobe in zip(self.studs, self.lobes):
                self.assertLess(((x - lobe[0]) ** 2 + (y - lobe[1]) ** 2) ** 0.5, 6.0)
                r, c = pixel(rings, centre, x, y)
                self.assertEqual(int(rings[r, c, 3]), 255, "ear ring %d at %s" % (i + 1, (x, y)))

if __name__ == "__main__":
    unittest.main()
