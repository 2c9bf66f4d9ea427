"""The wardrobe girl's tilted head: the face sits on the game's fixed points and nothing she
wears on her head is cut off at the edge of its layer."""
import math
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TIPLOW_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
sys.path.insert(0, os.path.join(SOURCE, "tools", "assetgen"))

try:
    import cairo  # noqa: F401
    import numpy
    import art_characters as ch
except ImportError:  # the generator's own guard names the package to install
    ch = None


def border_alpha(path):
    s = cairo.ImageSurface.create_from_png(path)
    a = numpy.frombuffer(s.get_data(), numpy.uint8).reshape(s.get_height(), s.get_stride())
    a = a[:, :s.get_width() * 4].reshape(s.get_height(), s.get_width(), 4)[:, :, 3]
    return int(max(a[0].max(), a[-1].max(), a[:, 0].max(), a[:, -1].max()))


@unittest.skipIf(ch is None, "python3-cairo and python3-numpy are needed")
class WardrobeHeadTest(unittest.TestCase):
    def test_face_and_skull_sit_on_the_fixed_points_in_one_tilt(self):
        head = ch.full_head()
        face = head.face
        (lx, ly), (rx, ry) = ch.FULL_EYES
        for side, (x, y) in ((-1, (lx, ly)), (1, (rx, ry))):
            px, py = face.pt(side * ch.EYE_U, ch.EYE_V)
            self.assertAlmostEqual(px, x, places=6)
            self.assertAlmostEqual(py, y, places=6)
        tilt = math.atan2(ry - ly, rx - lx)
        self.assertAlmostEqual(math.degrees(tilt), -16.7, delta=0.1)
        self.assertAlmostEqual(head.tilt, tilt)
        self.assertAlmostEqual(face.tilt, tilt)
        # The skull's centre, its chin and the lips all lie on the face's centre line.
        mid = ((lx + rx) / 2.0, (ly + ry) / 2.0)
        lips = face.pt(0, ch.LIPS_V)
        dx, dy = lips[0] - mid[0], lips[1] - mid[1]
        norm = math.hypot(dx, dy)
        for name, (x, y) in (("centre", (head.cx, head.cy)), ("chin", head.pt(0, -1)),
                             ("crown", head.pt(0, 1))):
            off = ((x - mid[0]) * dy - (y - mid[1]) * dx) / norm
            self.assertLess(abs(off), 0.01, name)
        # A face, not a patch in a big skull: her eyes span a good part of the head's width.
        eye_span = 2 * (ch.FULL_HALF_GAP + ch.SOCKET_RX * face.eye * face.rx)
        self.assertGreater(eye_span / (2 * head.rx), 0.45)

    def test_head_items_stay_inside_their_layers(self):
        kinds = {"hair", "headband", "earrings", "mask", "lashes", "shadow", "lips", "blush"}
        families = [f for f in ch.FAMILIES if f[1] == "full" and f[2] in kinds]
        self.assertEqual({f[2] for f in families}, kinds)
        with tempfile.TemporaryDirectory() as tmp:
            for fmt, view, what, (cx, cy), (w, h), scale in families:
                for i in range(10):
                    path = os.path.join(tmp, "layer.png")
                    ch.make_layer(view, what, i, cx, cy, w, h, scale, path)
                    self.assertLessEqual(border_alpha(path), 8, fmt % (i + 1))


if __name__ == "__main__":
    unittest.main()
