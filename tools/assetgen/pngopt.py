"""Shrinks each generated PNG: a 256-colour palette (pngquant) where the picture stays the same
to the eye, lossless recompression (optipng) where it would not."""
import os
import shutil
import subprocess

import cairo
import numpy as np

# The largest change allowed on any pixel, on 0..255 alpha-weighted (premultiplied) RGB and on
# alpha: about 6 %, below what shows on these flat cartoon colours and soft gradients.
MAX_CHANNEL_DIFF = 16
TOOLS = {"pngquant": "pngquant", "optipng": "optipng"}   # command -> Debian package
# Fixed settings, one thread: the same input gives the same bytes on every run and machine.
PNGQUANT = ["pngquant", "--speed", "4", "--nofs", "--strip", "--force"]
OPTIPNG = ["optipng", "-quiet", "-o2", "-strip", "all", "-clobber"]
_ENV = dict(os.environ, OMP_NUM_THREADS="1")


def premultiplied(path):
    """The picture as the engine blends it: h x w x 4 (B, G, R, A premultiplied), int16."""
    surface = cairo.ImageSurface.create_from_png(path)
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    rows = np.frombuffer(surface.get_data(), np.uint8).reshape(h, stride)
    return rows[:, :w * 4].reshape(h, w, 4).astype(np.int16)


def largest_difference(a_path, b_path):
    """(largest change of alpha-weighted R, G or B, largest change of alpha) between two PNGs."""
    a, b = premultiplied(a_path), premultiplied(b_path)
    if a.shape != b.shape:
        return 255, 255
    d = np.abs(a - b)
    return int(d[..., :3].max()), int(d[..., 3].max())


def optimise(path):
    """Rewrites the PNG at `path` in place; returns (method, rgb diff, alpha diff, bytes before)."""
    before = os.path.getsize(path)
    quantized = path + ".q.png"
    lossless = path + ".o.png"
    try:
        done = subprocess.run(PNGQUANT + ["--output", quantized, "--", path], env=_ENV,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if done:
            rgb, alpha = largest_difference(path, quantized)
            if (rgb <= MAX_CHANNEL_DIFF and alpha <= MAX_CHANNEL_DIFF
                    and os.path.getsize(quantized) < before):
                os.replace(quantized, path)
                return "palette", rgb, alpha, before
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
