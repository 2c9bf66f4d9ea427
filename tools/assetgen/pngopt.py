"""Shrinks each generated PNG: a 256-colour palette (pngquant) where the picture stays the same
to the eye, lossless recompression (optipng) where it would not.

A plain palette is tried first. Where it moves some pixel too far (a wide gradient under thin
outlines and stars has more shades than a palette holds), a dithered palette is tried: its
error is a fine grain the eye reads as the gradient itself, where a plain palette would cut
the gradient into rings. The grain may move the odd edge pixel a little further, so it is held
to a looser but still tight rule."""
import os
import shutil
import subprocess

import cairo
import numpy as np

# The largest change allowed on any pixel, on 0..255 alpha-weighted (premultiplied) RGB and on
# alpha: about 6 %, below what shows on these flat cartoon colours and soft gradients.
MAX_CHANNEL_DIFF = 16
# The dithered palette: no pixel beyond 48 (about 19 %), and at most one pixel in 10,000
# beyond MAX_CHANNEL_DIFF. At 32 the splash, a full screen of soft gradients, was kept whole
# (109 KB, 59 KB more of every first visit) for a few dozen rim pixels of one small star.
MAX_DITHERED_DIFF = 48
MAX_DITHERED_SHARE = 1e-4
TOOLS = {"pngquant": "pngquant", "optipng": "optipng"}   # command -> Debian package
# Fixed settings, one thread: the same input gives the same bytes on every run and machine.
PNGQUANT = ["pngquant", "--speed", "4", "--nofs", "--strip", "--force"]
PNGQUANT_DITHERED = ["pngquant", "--speed", "4", "--floyd=0.5", "--strip", "--force"]
OPTIPNG = ["optipng", "-quiet", "-o2", "-strip", "all", "-clobber"]
_ENV = dict(os.environ, OMP_NUM_THREADS="1")


def premultiplied(path):
    """The picture as the engine blends it: h x w x 4 (B, G, R, A premultiplied), int16."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    rows = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)
    return rows[:, :w * 4].reshape(h, w, 4).astype(np.int16)


def differences(a_path, b_path):
    """(largest change of alpha-weighted R, G or B, largest change of alpha, share of pixels
    with some channel changed by more than MAX_CHANNEL_DIFF) between two PNGs."""
    a, b = premultiplied(a_path), premultiplied(b_path)
    if a.shape != b.shape:
        return 255, 255, 1.0
    d = np.abs(a - b)
    beyond = int((d.max(axis=2) > MAX_CHANNEL_DIFF).sum())
    return int(d[..., :3].max()), int(d[..., 3].max()), beyond / float(d.shape[0] * d.shape[1])


def _quantized(command, path, out):
    """Runs pngquant; returns (rgb, alpha, share) of its picture against the original, or None."""
    done = subprocess.run(command + ["--output", out, "--", path], env=_ENV,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return differences(path, out) if done else None


def optimise(path):
    """Rewrites the PNG at `path` in place; returns (method, rgb diff, alpha diff, bytes before),
    method being "palette", "dithered", "lossless" or "kept"."""
    before = os.path.getsize(path)
    quantized = path + ".q.png"
    lossless = path + ".o.png"
    try:
        for method, command, limit, share in (
                ("palette", PNGQUANT, MAX_CHANNEL_DIFF, 0.0),
                ("dithered", PNGQUANT_DITHERED, MAX_DITHERED_DIFF, MAX_DITHERED_SHARE)):
            moved = _quantized(command, path, quantized)
            if moved is None:
                continue
            rgb, alpha, beyond = moved
            if (rgb <= limit and alpha <= limit and beyond <= share
                    and os.path.getsize(quantized) < before):
                os.replace(quantized, path)
                return method, rgb, alpha, before
        subprocess.run(OPTIPNG + ["-out", lossless, path], env=_ENV, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.getsize(lossless) < before:
            os.replace(lossless, path)
            return "lossless", 0, 0, before
        return "kept", 0, 0, before
    finally:
        for tmp in (quantized, lossless):
            if os.path.exists(tmp):
                os.remove(tmp)


def missing_tools():
    return [(t, pkg) for t, pkg in TOOLS.items() if shutil.which(t) is None]
