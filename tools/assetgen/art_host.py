"""The host overlay's pictures and sounds: camera, look-book, close, save, delete, the parental
gate's hold button and dots, the shutter and the gentle 'could not keep it' sound."""
import array
import functools
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

import art_common as ac
from assetlib import Entry

REQUIRED_TOOLS = ("lame",)
OUT = ac.OUTLINE
W = ac.OUTLINE_WIDTH
RATE = 22050


def _round(ctx, w, h, color):
    cx, cy = w / 2.0, h / 2.0
    r = min(w, h) / 2.0 - 7
    ac.soft_shadow(ctx, lambda c: ac.ellipse_path(c, cx, cy, r, r), dy=4, alpha=0.3)
    ac.circle(ctx, cx, cy + 3, r, ac.darker(color, 0.25), OUT, W)
    ac.circle(ctx, cx, cy, r, color, OUT, W)
    ac.circle(ctx, cx, cy, r * 0.84, ac.lighter(color, 0.18), None)
    ac.highlight(ctx, cx - r * 0.38, cy - r * 0.5, r * 0.34, r * 0.16, 0.55)
    return cx, cy + 1, r


def draw_camera(ctx, w, h):
    cx, cy, r = _round(ctx, w, h, ac.RASPBERRY)
    bw, bh = r * 1.2, r * 0.8
    ac.rounded_rect(ctx, cx - bw * 0.22, cy - bh / 2 - r * 0.16, bw * 0.44, r * 0.22, 4, ac.lighter(ac.VIOLET, 0.3))
    ac.rounded_rect(ctx, cx - bw / 2, cy - bh / 2, bw, bh, 10, ac.WHITE)
    ac.circle(ctx, cx, cy + 2, r * 0.32, ac.VIOLET)
    ac.circle(ctx, cx, cy + 2, r * 0.17, ac.SKY, None)
    ac.circle(ctx, cx - r * 0.05, cy - r * 0.04, r * 0.06, ac.WHITE, None)
    ac.circle(ctx, cx + bw * 0.36, cy - bh * 0.3, r * 0.07, ac.SUNNY, None)


def draw_book(ctx, w, h):
    cx, cy, r = _round(ctx, w, h, ac.TEAL)
    bw, bh = r * 1.1, r * 1.2
    ac.rounded_rect(ctx, cx - bw / 2 + 6, cy - bh / 2 + 4, bw, bh, 8, ac.PINK_LIGHT)
    ac.rounded_rect(ctx, cx - bw / 2, cy - bh / 2, bw, bh, 8, ac.ORANGE)
    ac.rounded_rect(ctx, cx - bw * 0.32, cy - bh * 0.3, bw * 0.64, bh * 0.5, 4, ac.WHITE)
    ac.circle(ctx, cx, cy - bh * 0.08, bh * 0.13, ac.CHEEK, None)
    ac.heart_path(ctx, cx, cy + bh * 0.34, r * 0.22)
    ac.fill_outline(ctx, ac.RASPBERRY, None)


def draw_close(ctx, w, h):
    cx, cy, r = _round(ctx, w, h, ac.RASPBERRY)
    d = r * 0.38
    ctx.set_line_cap(1)
    for sx in (-1, 1):
        ctx.move_to(cx - d, cy - sx * d)
        ctx.line_to(cx + d, cy + sx * d)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(r * 0.34)
    ctx.stroke_preserve()
    ac.set_color(ctx, ac.WHITE)
    ctx.set_line_width(r * 0.2)
    ctx.stroke()


def draw_save(ctx, w, h):
    """A folder with an arrow into it: keep the photos on the device."""
    cx, cy, r = _round(ctx, w, h, ac.VIOLET)
    fw, fh = r * 1.2, r * 0.8
    ac.rounded_rect(ctx, cx - fw / 2, cy - fh / 2 + 6, fw * 0.45, fh * 0.3, 4, ac.SUNNY)
    ac.rounded_rect(ctx, cx - fw / 2, cy - fh / 2 + 12, fw, fh, 6, ac.SUNNY)
    ctx.move_to(cx - r * 0.14, cy - r * 0.1)
    for x, y in ((0.14, -0.1), (0.14, 0.12), (0.3, 0.12), (0.0, 0.42), (-0.3, 0.12), (-0.14, 0.12)):
        ctx.line_to(cx + r * x, cy + r * y)
    ctx.close_path()
    ac.fill_outline(ctx, ac.WHITE, OUT, W)


def draw_delete(ctx, w, h):
    """A bin: throw every photo away."""
    cx, cy, r = _round(ctx, w, h, ac.ORANGE)
    bw, bh = r * 0.8, r * 0.9
    ac.rounded_rect(ctx, cx - bw / 2, cy - bh / 2 + r * 0.12, bw, bh, 6, ac.WHITE)
    ac.rounded_rect(ctx, cx - bw * 0.62, cy - bh / 2 - r * 0.06, bw * 1.24, r * 0.16, 4, ac.WHITE)
    for k in (-1, 0, 1):
        x = cx + k * bw * 0.24
        ctx.move_to(x, cy - bh * 0.2 + r * 0.12)
        ctx.line_to(x, cy + bh * 0.35 + r * 0.12)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(3)
    ctx.stroke()


def draw_hold(ctx, w, h):
    """A big hand print on a ring: press and keep pressing."""
    cx, cy, r = _round(ctx, w, h, ac.TEAL)
    ac.circle(ctx, cx, cy + r * 0.18, r * 0.32, ac.SKIN)
    for i, a in enumerate((-2.5, -1.95, -1.55, -1.15, -0.55)):
        fr = r * (0.1 if i in (0, 4) else 0.11)
        dist = r * (0.42 if i in (0, 4) else 0.52)
        ac.circle(ctx, cx + math.cos(a) * dist, cy + r * 0.18 + math.sin(a) * dist, fr, ac.SKIN)


def draw_dot(ctx, w, h):
    cx, cy = w / 2.0, h / 2.0
    r = min(w, h) / 2.0 - 6
    ac.soft_shadow(ctx, lambda c: ac.ellipse_path(c, cx, cy, r, r), dy=3, alpha=0.3)
    ac.circle(ctx, cx, cy, r, ac.WHITE, OUT, W)
    ac.highlight(ctx, cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.14, 0.6)


IMAGES = {
    "host-camera.png": draw_camera,
    "host-book.png": draw_book,
    "host-close.png": draw_close,
    "host-save.png": draw_save,
    "host-delete.png": draw_delete,
    "host-hold.png": draw_hold,
    "host-dot.png": draw_dot,
}
SIZE = 200  # drawn at twice the buttons' design size, so a phone's bigger buttons stay sharp


def render(name, path):
    surface, ctx = ac.new_surface(SIZE, SIZE)
    IMAGES[name](ctx, SIZE, SIZE)
    ac.save_surface(surface, path)


def _shutter(rng):
    """Two clicks of a mechanical shutter: a short noise burst, a gap, a softer one."""
    out = [0.0] * int(RATE * 0.22)
    for start, gain, tau in ((0.0, 1.0, 0.012), (0.09, 0.6, 0.02)):
        s = int(start * RATE)
        for i in range(int(RATE * 0.08)):
            t = i / RATE
            click = rng.uniform(-1, 1) * math.exp(-t / tau)
            body = math.sin(2 * math.pi * 1800 * t) * math.exp(-t / (tau * 0.6)) * 0.5
            out[s + i] += gain * (click + body)
    return out


def _refused(rng):
    """A soft falling two-note hum: gentle, not a buzzer."""
    out = []
    for f, seconds in ((520.0, 0.18), (390.0, 0.3)):
        n = int(RATE * seconds)
        for i in range(n):
            t = i / RATE
            env = min(1.0, t / 0.01) * math.exp(-t / (seconds * 0.45))
            out.append(env * (math.sin(2 * math.pi * f * t) + 0.2 * math.sin(4 * math.pi * f * t)))
    return out


SOUNDS = {"host-shutter.mp3": _shutter, "host-refused.mp3": _refused}


def make_sound(name, path):
    samples = SOUNDS[name](random.Random(name))
    top = max(abs(v) for v in samples) or 1.0
    data = array.array("h", (int(round(v / top * 0.8 * 32767)) for v in samples))
    if sys.byteorder != "little":
        data.byteswap()
    work = tempfile.mkdtemp(prefix="host-sound-")
    try:
        wav = os.path.join(work, "in.wav")
        with wave.open(wav, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(data.tobytes())
        subprocess.run([shutil.which("lame"), "--quiet", "--noreplaygain", "-m", "m", "--abr", "64", wav, path],
                       check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def entries():
    out = [Entry(name, "image", functools.partial(render, name)) for name in sorted(IMAGES)]
    out += [Entry(name, "sound", functools.partial(make_sound, name)) for name in sorted(SOUNDS)]
    return out
