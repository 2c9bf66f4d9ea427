"""The girl of every activity and everything she wears, each layer cut around its design point."""
import functools
import math
import random

import cairo

import art_common as ac
from assetlib import Entry

# The 320 x 480 activities draw sprites at the mean factor S but place them with the plain
# factors, so one image pixel covers S/POSX design units across and S/POSY up. Drawing each
# close-up layer through that ratio makes the layers meet exactly where the game puts them.
POSX, POSY = 320 / 768.0, 480 / 1024.0
S = (POSX + POSY) / 2.0
KX, KY = S / POSX, S / POSY

# Head frames: centre, half width, half height, tilt (radians, counter-clockwise, y up).
# Every head item is drawn in unit-head coordinates, so the same number looks the same
# in the close-up, on the full figure and in the thumbnails.
HEAD_CLOSE = (384.0, 615.0, 205.0, 228.0, 0.0)
G = ac.GIRL
EYE_U, EYE_V = 0.473, 0.175          # eye centres in unit-head coordinates
# Her round eyes: the opening is G["eye_aspect"] times taller than wide in design units
# (the unit head is 228/205 taller than wide in the close-up).
SOCKET_RX = 0.25
SOCKET_RY = 0.25                     # 57 design units over 51: as tall as the lid layers allow
IRIS_R = SOCKET_RX * G["iris_fill"]
LIPS_V = -0.553
CHEEK_U, CHEEK_V = 0.48, -0.20


class Ear:
    """One ear in unit-head coordinates (the right one; the left is its mirror): the shell's
    centre and half sizes, the foot of the lobe, and the stud where every ear ring hangs."""

    def __init__(self, shell, lobe, stud):
        self.cu, self.cv, self.ru, self.rv = shell
        self.lu, self.lv = lobe
        self.su, self.sv = stud


# The make-up room pops its ear-ring sparkle at these design points (its own code fixes
# them), so the close-up's lobes are drawn there with the studs on them: the shell stands out
# beside the cheek and slants in to a lobe that hangs clear of the jaw, outlined apart from it.
MAKEUP_EAR_SPARKLE = ((216.34, 531.88), (553.71, 532.96))
_STUD = (sum(abs(x - HEAD_CLOSE[0]) for x, _ in MAKEUP_EAR_SPARKLE) / 2.0 / HEAD_CLOSE[2],
         sum(y - HEAD_CLOSE[1] for _, y in MAKEUP_EAR_SPARKLE) / 2.0 / HEAD_CLOSE[3])
CLOSE_EAR = Ear((0.95, -0.10, 0.12, 0.21), (_STUD[0], _STUD[1] + 0.03), _STUD)

HAIR_BROWN = G["brow"]
INK = (0.18, 0.10, 0.16)

# Ten of each family; index 0 is item 1. Same index, same item in every view.
HAIR = [  # (style, colour); her own hair first
    ("long", G["hair"]), ("bob", (0.98, 0.82, 0.45)), ("ponytail", (0.16, 0.11, 0.12)),
    ("curly", (0.78, 0.30, 0.14)), ("twintails", (0.98, 0.55, 0.72)), ("bun", (0.55, 0.42, 0.85)),
    ("wavy", (0.70, 0.50, 0.30)), ("pixie", (0.25, 0.55, 0.85)), ("braids", (0.95, 0.62, 0.25)),
    ("side", (0.93, 0.90, 0.82)),
]
EYE_COLOURS = [G["iris"], (0.20, 0.55, 0.90), (0.20, 0.65, 0.35), (0.55, 0.30, 0.80),
               (0.10, 0.70, 0.70), (0.90, 0.45, 0.60), (0.55, 0.55, 0.60), (0.85, 0.60, 0.15),
               (0.15, 0.25, 0.60), (0.85, 0.25, 0.30)]
LIP_COLOURS = [(0.93, 0.52, 0.58), (0.85, 0.15, 0.30), (0.95, 0.35, 0.55), (0.72, 0.20, 0.50),
               (0.98, 0.45, 0.30), (0.60, 0.20, 0.25), (0.85, 0.45, 0.85), (0.95, 0.60, 0.45),
               (0.45, 0.25, 0.70), (0.98, 0.25, 0.45)]
SHADOW_COLOURS = [ac.VIOLET, ac.TEAL, (0.95, 0.55, 0.70), ac.SUNNY, (0.35, 0.60, 0.95),
                  (0.55, 0.80, 0.40), ac.ORANGE, (0.70, 0.45, 0.35), ac.RASPBERRY,
                  (0.60, 0.75, 0.95)]
SHADOW_STYLE = ["solid", "fade", "glitter", "solid", "two", "fade", "glitter", "two", "solid",
                "stars"]
LASH_COLOURS = [INK, (0.20, 0.30, 0.85), ac.VIOLET, ac.RASPBERRY, ac.TEAL, (0.10, 0.10, 0.10),
                (0.45, 0.20, 0.60), ac.ORANGE, (0.25, 0.60, 0.30), (0.85, 0.20, 0.55)]
LASH_STYLE = [(4, 1.0), (5, 1.2), (6, 1.4), (3, 1.5), (7, 1.1), (5, 1.7), (6, 0.9), (4, 1.3),
              (8, 1.2), (5, 1.5)]
BLUSH_COLOURS = [(1.0, 0.55, 0.62), (1.0, 0.45, 0.50), (0.98, 0.60, 0.45), (0.90, 0.45, 0.75),
                 (1.0, 0.40, 0.55), (0.95, 0.65, 0.70), (0.85, 0.40, 0.45), (1.0, 0.70, 0.55),
                 (0.80, 0.50, 0.85), (1.0, 0.35, 0.40)]
BLUSH_SHAPE = ["oval", "round", "heart", "oval", "dots", "star", "round", "oval", "heart", "lines"]
BAND = [  # (kind, main colour, accent)
    ("tiara", ac.SUNNY, ac.RASPBERRY), ("flowers", ac.RASPBERRY, ac.SUNNY), ("bow", ac.VIOLET, ac.PINK),
    ("band", ac.TEAL, ac.WHITE), ("crown", ac.SUNNY, ac.TEAL), ("hearts", ac.RASPBERRY, ac.PINK),
    ("stars", ac.VIOLET, ac.SUNNY), ("bow", ac.ORANGE, ac.BUTTER), ("flowers", ac.VIOLET, ac.MINT),
    ("tiara", (0.80, 0.85, 0.95), ac.VIOLET),
]
EARRING = [("hoop", ac.SUNNY), ("drop", ac.RASPBERRY), ("star", ac.VIOLET), ("pearl", ac.WHITE),
           ("heart", ac.RASPBERRY), ("hoop", ac.TEAL), ("flower", ac.ORANGE), ("drop", ac.VIOLET),
           ("moon", ac.SUNNY), ("triple", ac.TEAL)]
NECKLACE = [("pearls", ac.WHITE), ("heart", ac.RASPBERRY), ("beads", ac.TEAL), ("star", ac.SUNNY),
            ("choker", ac.VIOLET), ("gem", (0.30, 0.60, 0.95)), ("flowers", ac.ORANGE),
            ("pearls", ac.PINK), ("heart", ac.VIOLET), ("beads", ac.RASPBERRY)]
DRESS = [("aline", ac.RASPBERRY, "dots"), ("tutu", ac.LILAC, "none"), ("long", ac.TEAL, "stars"),
         ("aline", ac.SUNNY, "stripes"), ("tutu", ac.PINK, "hearts"), ("long", ac.VIOLET, "none"),
         ("aline", ac.MINT, "flowers"), ("tutu", ac.ORANGE, "dots"), ("long", ac.SKY, "hearts"),
         ("aline", (0.95, 0.40, 0.55), "stars")]
SHOES = [("flat", ac.RASPBERRY), ("boot", ac.VIOLET), ("heel", ac.SUNNY), ("sneaker", ac.TEAL),
         ("flat", ac.ORANGE), ("heel", ac.RASPBERRY), ("boot", ac.PINK), ("sneaker", ac.VIOLET),
         ("flat", ac.SKY), ("heel", ac.MINT)]
MASK = [("cat", ac.VIOLET), ("plain", ac.RASPBERRY), ("feather", ac.TEAL), ("star", ac.SUNNY),
        ("plain", ac.SKY), ("cat", ac.PINK), ("feather", ac.ORANGE), ("butterfly", ac.VIOLET),
        ("plain", (0.20, 0.20, 0.30)), ("butterfly", ac.RASPBERRY)]


# ---------------------------------------------------------------- canvas and frames

def layer_canvas(w, h, cx, cy, kx=1.0, ky=1.0):
    """Surface of w x h pixels whose centre is design point (cx, cy); the context draws in
    design units, y up, with one pixel covering kx by ky design units."""
    surface, ctx = ac.new_surface(w, h)
    ctx.translate(w / 2.0, h / 2.0)
    ctx.scale(1.0 / kx, -1.0 / ky)
    ctx.translate(-cx, -cy)
    return surface, ctx


class Head:
    """Maps unit-head coordinates (x right, y up, face edge at radius 1) to design units.

    `face` is the frame the eyes, brows, nose, mouth and cheeks are drawn in: the head
    itself in the close-up; on the full figure a smaller frame inside a bigger skull (see
    full_head). `eye` scales the eyes about their centres, `line` the outline weight,
    `fringe` lowers the fringe towards the brows, `cheek` is where the blush sits, `mask`
    widens a mask beyond the eyes, `iris` enlarges the iris within the eye."""

    def __init__(self, frame, eye=1.0, line=1.0, fringe=0.0, cheek=None, face=None, mask=1.0,
                 iris=1.0, ear=None):
        self.cx, self.cy, self.rx, self.ry, self.tilt = frame
        self.ear = ear or CLOSE_EAR
        self.eye, self.line, self.fringe, self.mask, self.iris = eye, line, fringe, mask, iris
        self.cheek = cheek or (CHEEK_U, CHEEK_V)
        self.face = face or self

    def pt(self, u, v):
        c, s = math.cos(self.tilt), math.sin(self.tilt)
        x, y = u * self.rx, v * self.ry
        return self.cx + x * c - y * s, self.cy + x * s + y * c

    def enter(self, ctx):
        ctx.save()
        ctx.translate(self.cx, self.cy)
        ctx.rotate(self.tilt)
        ctx.scale(self.rx, self.ry)

    @property
    def unit(self):
        """Design units per close-up unit, for line widths."""
        return self.rx / HEAD_CLOSE[2]


def lw(head, w):
    return max(0.8, w * head.unit * head.line)


# ---------------------------------------------------------------- the full figure's head

# The wardrobe girl is a young cartoon child with her head tilted about 17 degrees
# clockwise (the game's eye points slope 12 units over 40 and her lips sit on the
# perpendicular below them). The close-up face is scaled onto the game's eye points (the
# `face` frame); the skull frame, which carries the face outline, ears, hair, head band and
# ear rings, is turned by the same tilt about a centre on the face's centre line (the eyes'
# midpoint and the lips), just above the eyes. It is only as big as her eyes allow: a
# skull much wider than the fixed eye gap leaves the face a small patch low in a big head.
# With her hair the head is still well over a quarter of her height.
FULL_EYES = ((332.0, 812.0), (372.0, 800.0))
_TILT = math.atan2(FULL_EYES[1][1] - FULL_EYES[0][1], FULL_EYES[1][0] - FULL_EYES[0][0])
FULL_HALF_GAP = math.hypot(FULL_EYES[1][0] - FULL_EYES[0][0],
                           FULL_EYES[1][1] - FULL_EYES[0][1]) / 2.0
# The close-up is seen at POSY/POSX = 1.125 tall per unit wide; the wardrobe squeezes the
# girl to 0.85 in y, so it is seen at 0.956: her features are drawn taller to match, so
# her eyes are as round as in every other room.
FULL_FACE_STRETCH = (228 / 205.0) * 1.125 / (1.125 * 0.85)
FULL_EYE_SCALE = 1.55
FULL_IRIS = 1.2                       # and big irises, still clear of the lids at a glance
FULL_SKULL = (3.85, 4.4, -0.06)        # skull half width, half height (in half eye gaps),
#                                       and the eye line in the skull's unit height
FULL_LINE = 2.0                       # outlines as heavy as the body's
FULL_FRINGE = 0.30
FULL_CHEEK = (0.70, -0.30)
# Ears beside her eyes and cheeks, the lobes clear of the chubby jaw, the studs on the lobes.
FULL_EAR = Ear((1.015, -0.25, 0.125, 0.25), (0.975, -0.455), (0.975, -0.515))
FULL_MASK = 1.45                      # a mask as wide as her wide face, not just her eyes


def full_head(mid=None, k=1.0, tilt=_TILT):
    """Skull frame of the full-figure girl with her face frame, the eye midpoint at `mid`,
    k times the wardrobe size."""
    if mid is None:
        mid = ((FULL_EYES[0][0] + FULL_EYES[1][0]) / 2.0, (FULL_EYES[0][1] + FULL_EYES[1][1]) / 2.0)
    half = FULL_HALF_GAP * k
    up = (-math.sin(tilt), math.cos(tilt))
    frx = half / EYE_U
    fry = frx * FULL_FACE_STRETCH
    face = Head((mid[0] - up[0] * EYE_V * fry, mid[1] - up[1] * EYE_V * fry, frx, fry, tilt),
                eye=FULL_EYE_SCALE, line=FULL_LINE, cheek=FULL_CHEEK, mask=FULL_MASK,
                iris=FULL_IRIS)
    srx, sry, eye_v = FULL_SKULL[0] * half, FULL_SKULL[1] * half, FULL_SKULL[2]
    return Head((mid[0] - up[0] * eye_v * sry, mid[1] - up[1] * eye_v * sry, srx, sry, tilt),
                line=FULL_LINE, fringe=FULL_FRINGE, face=face, ear=FULL_EAR)


def head_path(ctx, head, fn):
    """Builds a path in unit-head space, leaving the line width in design units."""
    head.enter(ctx)
    fn(ctx)
    ctx.restore()


def outline(ctx, head, fill, width=ac.OUTLINE_WIDTH, colour=ac.OUTLINE, alpha=1.0):
    ac.fill_outline(ctx, fill, colour, lw(head, width), alpha)


# ---------------------------------------------------------------- face parts

def _face_shape(ctx, chubby=False):
    """Round cheeks that narrow to a soft chin, so the ear lobes show below the cheeks;
    `chubby` keeps the cheeks full further down to a wide soft chin, a small child's face."""
    ctx.new_sub_path()
    ctx.move_to(0, 1.0)
    ctx.curve_to(0.60, 1.0, 1.0, 0.62, 1.0, 0.05)
    if chubby:
        ctx.curve_to(1.0, -0.40, 0.80, -0.84, 0.40, -0.97)
        ctx.curve_to(0.20, -1.02, -0.20, -1.02, -0.40, -0.97)
        ctx.curve_to(-0.80, -0.84, -1.0, -0.40, -1.0, 0.05)
        ctx.curve_to(-1.0, 0.62, -0.60, 1.0, 0, 1.0)
        ctx.close_path()
        return
    ctx.curve_to(1.0, -0.08, 0.83, -0.19, 0.73, -0.40)
    ctx.curve_to(0.64, -0.62, 0.36, -1.0, 0, -1.0)
    ctx.curve_to(-0.36, -1.0, -0.64, -0.62, -0.73, -0.40)
    ctx.curve_to(-0.83, -0.19, -1.0, -0.08, -1.0, 0.05)
    ctx.curve_to(-1.0, 0.62, -0.60, 1.0, 0, 1.0)
    ctx.close_path()


def _ear_path(ctx, side, ear):
    """One ear in unit-head space: a round shell slanting in to a soft lobe at its foot."""
    cu, cv, ru, rv, lu, lv = ear.cu, ear.cv, ear.ru, ear.rv, ear.lu, ear.lv
    ctx.new_sub_path()
    ctx.move_to(side * (cu - ru * 0.9), cv + rv * 0.95)
    ctx.curve_to(side * (cu + ru * 0.3), cv + rv * 1.15, side * (cu + ru * 1.15), cv + rv * 0.7,
                 side * (cu + ru), cv)
    ctx.curve_to(side * (cu + ru * 0.9), cv - rv * 0.6, side * (lu + 0.08), lv - 0.075,
                 side * lu, lv - 0.075)
    ctx.curve_to(side * (lu - 0.075), lv - 0.075, side * (lu - 0.10), lv + 0.02,
                 side * (cu - ru * 0.9), cv - rv * 0.2)
    ctx.close_path()


def draw_ears(ctx, head):
    ear = head.ear
    for side in (-1, 1):
        head_path(ctx, head, lambda c, s=side: _ear_path(c, s, ear))
        outline(ctx, head, G["skin"])
        cu, cv, ru, rv = ear.cu, ear.cv, ear.ru, ear.rv

        def inner(c, s=side):
            c.move_to(s * (cu + ru * 0.35), cv + rv * 0.6)
            c.curve_to(s * (cu + ru * 0.75), cv + rv * 0.3, s * (cu + ru * 0.6), cv - rv * 0.3,
                       s * (cu + ru * 0.15), cv - rv * 0.45)
        head_path(ctx, head, inner)
        ac.set_color(ctx, G["skin_shade"])
        ctx.set_line_width(lw(head, 7))
        ctx.stroke()


def clear_ears(ctx, head):
    """Cuts the ears out of a hair layer, so every hair-do is tucked behind them. The cut
    ends a little inside the outer edge of the ear's outline, so the hair's soft edge lies on
    the outline (no light seam between them) and no hair-coloured sliver is left half clear
    across it, which a palette holds badly."""
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for side in (-1, 1):
        head_path(ctx, head, lambda c, s=side: _ear_path(c, s, head.ear))
        ctx.set_line_width(lw(head, ac.OUTLINE_WIDTH) * 0.85)
        ctx.fill_preserve()
        ctx.stroke()
    ctx.restore()


def _sockets(ctx, grow=0.0, eye=1.0):
    for side in (-1, 1):
        ac.ellipse_path(ctx, side * EYE_U, EYE_V, SOCKET_RX * eye + grow, SOCKET_RY * eye + grow)


def draw_eye_whites(ctx, head):
    e = head.eye
    for side in (-1, 1):
        head_path(ctx, head, lambda c, s=side: ac.ellipse_path(
            c, s * EYE_U, EYE_V, SOCKET_RX * e + 0.05, SOCKET_RY * e + 0.05))
        ac.set_color(ctx, ac.WHITE)
        ctx.fill()
        head_path(ctx, head, lambda c, s=side: ac.ellipse_path(
            c, s * EYE_U, EYE_V + SOCKET_RY * e * 0.9, SOCKET_RX * e + 0.04, SOCKET_RY * e * 0.5))
        ac.set_color(ctx, (0.86, 0.84, 0.92))
        ctx.fill()


def draw_iris(ctx, cx, cy, r, colour):
    ac.radial_fill(ctx, cx, cy, r, ac.lighter(colour, 0.25), ac.darker(colour, 0.35), 1.0, 1.0)
    ac.ellipse_path(ctx, cx, cy, r, r)
    ctx.fill_preserve()
    ac.set_color(ctx, ac.darker(colour, 0.55))
    ctx.set_line_width(max(0.8, r * 0.12))
    ctx.stroke()
    ac.circle(ctx, cx, cy, r * 0.5, INK, None)
    ac.circle(ctx, cx - r * 0.30, cy + r * 0.32, r * 0.34, ac.WHITE, None)
    ac.circle(ctx, cx + r * 0.32, cy - r * 0.34, r * 0.14, ac.WHITE, None)


def draw_upper_lid(ctx, head, colour=ac.OUTLINE, lashes=3, length=1.0, width=6.0):
    srx, sry = SOCKET_RX * head.eye, SOCKET_RY * head.eye
    length *= head.eye
    for side in (-1, 1):
        ex = side * EYE_U

        def arc(c):
            c.move_to(ex - side * (srx + 0.02), EYE_V - 0.02)
            c.curve_to(ex - side * srx * 0.7, EYE_V + sry * 1.35,
                       ex + side * srx * 0.7, EYE_V + sry * 1.35,
                       ex + side * (srx + 0.04), EYE_V + 0.03)
        head_path(ctx, head, arc)
        ac.set_color(ctx, colour)
        ctx.set_line_width(lw(head, width))
        ctx.stroke()
        for i in range(lashes):
            t = 0.55 + 0.45 * (i + 1) / float(lashes)
            a = math.pi * (1 - t)
            bx = ex + side * math.cos(a) * (srx + 0.02)
            by = EYE_V + math.sin(a) * sry * 1.05

            def lash(c, bx=bx, by=by, a=a):
                c.move_to(bx, by)
                c.curve_to(bx + side * 0.03 * length, by + 0.07 * length,
                           bx + side * 0.09 * length, by + 0.10 * length,
                           bx + side * 0.11 * length * math.cos(a * 0.5) + side * 0.02,
                           by + 0.09 * length)
            head_path(ctx, head, lash)
            ctx.set_line_width(lw(head, width * 0.6))
            ctx.stroke()


def draw_closed_lids(ctx, head, skin=ac.SKIN):
    # A lid of her own skin, no rim of its own, shaded a little towards the lashes, so only
    # the closed lash line shows: a closed eye rather than a patch over one.
    for side in (-1, 1):
        ex = side * EYE_U
        head_path(ctx, head, lambda c: ac.ellipse_path(c, ex, EYE_V, SOCKET_RX + 0.018,
                                                       SOCKET_RY + 0.018))
        x0, y0 = head.pt(ex, EYE_V)
        x1, y1 = head.pt(ex, EYE_V - SOCKET_RY)
        ac.linear_fill(ctx, x0, y0, x1, y1, skin, ac.mix(skin, G["skin_shade"], 0.5))
        ctx.fill()
    for side in (-1, 1):
        ex = side * EYE_U

        def arc(c):
            c.move_to(ex - SOCKET_RX, EYE_V)
            c.curve_to(ex - SOCKET_RX * 0.6, EYE_V - SOCKET_RY * 0.9,
                       ex + SOCKET_RX * 0.6, EYE_V - SOCKET_RY * 0.9, ex + SOCKET_RX, EYE_V)
        head_path(ctx, head, arc)
        ac.set_color(ctx, ac.OUTLINE)
        ctx.set_line_width(lw(head, 6))
        ctx.stroke()
        for i in range(3):
            t = 0.3 + 0.2 * i
            bx = ex + side * (t * SOCKET_RX * 1.4 - SOCKET_RX * 0.2)
            by = EYE_V - SOCKET_RY * 0.62

            def lash(c, bx=bx, by=by):
                c.move_to(bx, by)
                c.line_to(bx + side * 0.03, by - 0.07)
            head_path(ctx, head, lash)
            ctx.set_line_width(lw(head, 4))
            ctx.stroke()


def draw_brows(ctx, head, mood="normal", colour=HAIR_BROWN, width=11.0):
    for side in (-1, 1):
        ex = side * EYE_U
        inner, outer = ex - side * 0.20, ex + side * 0.22
        base = EYE_V + 0.47
        if mood == "happy":
            pts = ((inner, base + 0.02), (ex, base + 0.16), (outer, base + 0.04))
        elif mood == "angry":
            pts = ((inner, base - 0.06), (ex, base + 0.02), (outer, base + 0.12))
        elif mood == "sad":
            pts = ((inner, base + 0.12), (ex, base + 0.06), (outer, base - 0.06))
        else:
            pts = ((inner, base), (ex, base + 0.09), (outer, base + 0.02))

        def brow(c, pts=pts):
            c.move_to(*pts[0])
            c.curve_to(pts[1][0] - side * 0.05, pts[1][1], pts[1][0] + side * 0.05, pts[1][1],
                       *pts[2])
        head_path(ctx, head, brow)
        ac.set_color(ctx, colour)
        ctx.set_line_width(lw(head, width))
        ctx.stroke()


def _pout_path(ctx, w=0.20, h=0.09):
    """A cross little mouth, unit-head space."""
    ctx.new_sub_path()
    ctx.move_to(-w, LIPS_V - h * 0.5)
    ctx.curve_to(-w * 0.4, LIPS_V + h * 0.7, w * 0.4, LIPS_V + h * 0.7, w, LIPS_V - h * 0.5)
    ctx.curve_to(w * 0.4, LIPS_V + h * 0.05, -w * 0.4, LIPS_V + h * 0.05, -w, LIPS_V - h * 0.5)
    ctx.close_path()


def draw_smile(ctx, head, lips=None, mood="normal", width=3.0, size=None):
    """Her open smile centred on the head's lips point, in the head's tilt; `lips` is a
    lipstick colour (None: bare lips), `size` the half width of the face it belongs to
    (default: the head's own)."""
    r = G["smile_r"] * (size or head.rx) * (1.15 if mood == "happy" else 1.0)
    x, y = head.pt(0, LIPS_V)
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(head.tilt)
    ctx.scale(1.0, head.ry / head.rx)
    if mood == "angry":
        ctx.restore()
        head_path(ctx, head, _pout_path)
        col = lips or G["mouth"]
        outline(ctx, head, col, width, ac.darker(col, 0.45))
        return
    # The box of the smile is centred on the point: the lip line sits a third of r above.
    ac.girl_smile(ctx, 0, r * 0.33, r, True, lips, lw(head, width) * min(1.0, r / 40.0) ** 0.5,
                  0.2 if mood == "happy" else 0.35)
    ctx.restore()


def draw_lips(ctx, head, colour, mood="normal", gloss=True, size=None):
    draw_smile(ctx, head, colour, mood, size=size)


def draw_nose(ctx, head):
    # A button nose: a small warm dot, as on the title picture.
    head_path(ctx, head, lambda c: ac.ellipse_path(c, 0, -0.22, 0.055, 0.035))
    ac.set_color(ctx, G["skin_shade"])
    ctx.fill()


def draw_head_base(ctx, head, with_holes=True, ears=True):
    """Face, ears and features that never change; the eye openings are cut out so the
    eye whites and pupils drawn underneath show through."""
    face = head.face
    if ears:
        draw_ears(ctx, head)
    head_path(ctx, head, lambda c: _face_shape(c, head.face is not head))
    outline(ctx, head, ac.SKIN)
    cu, cv = face.cheek
    crx, cry = G["cheek_size"]
    for side in (-1, 1):
        x, y = face.pt(side * cu, cv)
        ac.girl_cheek(ctx, x, y, crx * head.rx, cry * head.rx * face.ry / face.rx)
    draw_nose(ctx, face)
    if with_holes:
        ctx.save()
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        head_path(ctx, face, lambda c: _sockets(c, 0.0, face.eye))
        ctx.fill()
        ctx.restore()
        head_path(ctx, face, lambda c: _sockets(c, 0.0, face.eye))
        ac.set_color(ctx, ac.OUTLINE)
        ctx.set_line_width(lw(face, 3))
        ctx.stroke()


# ---------------------------------------------------------------- hair

def _hair_cap(ctx, style, drop=0.0):
    """Top of the head and the fringe, unit-head space; `drop` pulls the fringe down the
    forehead, most in the middle, not at all at the temples."""
    def curve(*p):
        q = []
        for i in range(0, 6, 2):
            u, v = p[i], p[i + 1]
            q += [u, v - drop * max(0.0, 1.0 - (abs(u) / 1.12) ** 4)]
        ctx.curve_to(*q)
    ctx.new_sub_path()
    ctx.move_to(-1.12, -0.05)
    ctx.curve_to(-1.22, 0.9, -0.6, 1.28, 0, 1.28)
    ctx.curve_to(0.6, 1.28, 1.22, 0.9, 1.12, -0.05)
    if style == "side":
        curve(1.0, 0.35, 0.9, 0.55, 0.7, 0.72)
        curve(0.2, 0.68, -0.4, 0.60, -1.0, 0.20)
    elif style in ("bob", "pixie"):
        curve(1.02, 0.4, 0.9, 0.62, 0.8, 0.66)
        for i in range(5):
            x0 = 0.8 - 0.32 * (i + 1)
            curve(x0 + 0.22, 0.62, x0 + 0.12, 0.72, x0, 0.66)
        curve(-0.9, 0.62, -1.02, 0.4, -1.12, -0.05)
    else:
        curve(1.02, 0.45, 0.75, 0.75, 0.25, 0.70)
        curve(0.05, 0.78, 0.02, 0.90, 0.0, 0.95)
        curve(-0.02, 0.90, -0.05, 0.78, -0.25, 0.70)
        curve(-0.75, 0.75, -1.02, 0.45, -1.12, -0.05)
    ctx.close_path()


def _side_lock(ctx, side, bottom, width=0.30, wave=0.0):
    """A lock falling from the crown past the cheek; bottom is the tip height, unit-head."""
    outer = 1.08 + width * 0.5
    inner_y = max(bottom + 0.25, -0.75)
    ctx.new_sub_path()
    ctx.move_to(side * 0.80, 0.80)
    ctx.curve_to(side * 1.10, 0.72, side * (outer + 0.02), 0.45, side * outer, 0.15)
    steps = 8
    for i in range(1, steps + 1):
        t = i / float(steps)
        y = 0.15 + (bottom + 0.12 - 0.15) * t
        ctx.line_to(side * (outer + 0.06 * t + wave * math.sin(t * 9.0)), y)
    tip_in = 0.92 if bottom > -0.9 else 0.62
    ctx.curve_to(side * (outer + 0.04), bottom - 0.05, side * (tip_in + 0.15), bottom - 0.08,
                 side * tip_in, bottom + 0.02)
    if bottom <= -0.9:
        ctx.curve_to(side * 0.66, -0.95, side * 0.92, -0.78, side * 0.96, inner_y)
    ctx.curve_to(side * 1.0, 0.0, side * 0.99, 0.35, side * 0.90, 0.55)
    ctx.close_path()


def draw_hair(ctx, head, idx, ears=True):
    style, colour = HAIR[idx]
    dark = ac.darker(colour, 0.35)
    parts = []
    if style == "long":
        parts = [lambda c: _side_lock(c, -1, -2.3, 0.36), lambda c: _side_lock(c, 1, -2.3, 0.36)]
    elif style == "bob":
        parts = [lambda c: _side_lock(c, -1, -0.75, 0.26), lambda c: _side_lock(c, 1, -0.75, 0.26)]
    elif style == "ponytail":
        parts = [lambda c: _side_lock(c, -1, -0.30, 0.18), lambda c: _side_lock(c, 1, -0.30, 0.18),
                 lambda c: _ponytail(c, 1)]
    elif style == "curly":
        parts = [("lobes", _curl_lobes(-1, -1.9)), ("lobes", _curl_lobes(1, -1.9))]
    elif style == "twintails":
        parts = [lambda c: _ponytail(c, -1), lambda c: _ponytail(c, 1)]
    elif style == "bun":
        parts = [lambda c: _side_lock(c, -1, -0.45, 0.2), lambda c: _side_lock(c, 1, -0.45, 0.2),
                 lambda c: ac.ellipse_path(c, 0, 1.42, 0.42, 0.32)]
    elif style == "wavy":
        parts = [lambda c: _side_lock(c, -1, -2.0, 0.34, 0.06), lambda c: _side_lock(c, 1, -2.0, 0.34, 0.06)]
    elif style == "pixie":
        parts = [lambda c: _side_lock(c, -1, 0.05, 0.14), lambda c: _side_lock(c, 1, 0.05, 0.14)]
    elif style == "braids":
        parts = [("lobes", _braid_lobes(-1)), ("lobes", _braid_lobes(1))]
    elif style == "side":
        parts = [lambda c: _side_lock(c, -1, -1.2, 0.30), lambda c: _side_lock(c, 1, -2.1, 0.40, 0.03)]
    # Long locks hang with gravity even when the head is tilted; the cap, drawn last,
    # hides where they meet it.
    hanging = Head((head.cx, head.cy, head.rx, head.ry, head.tilt * 0.6))
    for fn in parts:
        if isinstance(fn, tuple):
            # Lobes drawn one over the next, top down, each filled before it is outlined,
            # so a plait or a row of curls overlaps like real locks instead of chain links.
            for u, v, ru, rv, angle, shade in fn[1]:
                head_path(ctx, hanging, lambda c: ac.ellipse_path(c, u, v, ru, rv, angle))
                outline(ctx, head, ac.mix(colour, dark, shade))
                head_path(ctx, hanging, lambda c: ac.ellipse_path(
                    c, u - 0.03, v + rv * 0.3, ru * 0.45, rv * 0.25, angle))
                ctx.set_source_rgba(1, 1, 1, 0.25)
                ctx.fill()
            continue
        head_path(ctx, hanging, fn)
        outline(ctx, head, colour)
    head_path(ctx, head, lambda c: _hair_cap(c, style, head.fringe))
    outline(ctx, head, colour)
    # Shine and strand lines give the flat mass some volume.
    head_path(ctx, head, lambda c: ac.ellipse_path(c, -0.35, 1.05, 0.30, 0.08, 0.35))
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    for x in (-0.6, -0.2, 0.3, 0.65):
        def strand(c, x=x):
            c.move_to(x * 0.5, 1.2)
            c.curve_to(x * 0.9, 1.1, x * 1.1, 0.95, x * 1.15, 0.78)
        head_path(ctx, head, strand)
        ac.set_color(ctx, dark, 0.6)
        ctx.set_line_width(lw(head, 3))
        ctx.stroke()
    if style == "bun":
        head_path(ctx, head, lambda c: ac.ellipse_path(c, 0, 1.42, 0.42, 0.32))
        outline(ctx, head, colour)
        head_path(ctx, head, lambda c: ac.ellipse_path(c, 0, 1.20, 0.28, 0.06))
        outline(ctx, head, ac.RASPBERRY, 2.5)
    if ears:
        clear_ears(ctx, head)


def _ponytail(ctx, side):
    ctx.new_sub_path()
    ctx.move_to(side * 0.95, 0.75)
    ctx.curve_to(side * 1.7, 0.9, side * 1.75, -0.3, side * 1.35, -1.2)
    ctx.curve_to(side * 1.30, -0.6, side * 1.15, 0.1, side * 0.95, 0.35)
    ctx.close_path()


def _curl_lobes(side, bottom):
    out, y, i = [], 0.6, 0
    while y > bottom:
        out.append((side * (1.08 + 0.07 * (i % 2)), y, 0.21, 0.17, 0.0, 0.1 * (i % 2)))
        y -= 0.2
        i += 1
    return out


def _braid_lobes(side):
    """A plait: slanted lobes that alternate left and right and thin towards the tie."""
    out, y, i = [], 0.30, 0
    x = side * 1.12
    while y > -1.75:
        t = (0.30 - y) / 2.05
        r = 0.15 * (1.0 - 0.35 * t)
        lean = 1 if i % 2 else -1
        out.append((x + lean * r * 0.35, y, r, r * 1.25, lean * 0.6, 0.15 * (i % 2)))
        y -= r * 1.35
        i += 1
    return out


# ---------------------------------------------------------------- make-up and jewellery

def draw_eye_shadow(ctx, head, idx):
    colour, style = SHADOW_COLOURS[idx], SHADOW_STYLE[idx]
    e = head.eye
    for side in (-1, 1):
        ex = side * EYE_U
        ctx.save()
        # Only the lid above the eye opening: never over the eye, never below it.
        head_path(ctx, head, lambda c: c.rectangle(ex - 0.6 * e, EYE_V, 1.2 * e, 0.6 * e))
        ctx.clip()
        head_path(ctx, head, lambda c: ac.ellipse_path(c, ex, EYE_V - 0.01, SOCKET_RX * e + 0.05,
                                                       SOCKET_RY * e + 0.19 * e))
        head_path(ctx, head, lambda c: ac.ellipse_path(c, ex, EYE_V - 0.01, SOCKET_RX * e + 0.03,
                                                       SOCKET_RY * e + 0.03))
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.clip()
        x0, y0 = head.pt(ex, EYE_V)
        x1, y1 = head.pt(ex, EYE_V + 0.42 * e)
        if style == "fade":
            ac.linear_fill(ctx, x0, y0, x1, y1, colour, colour, 0.95, 0.15)
        elif style == "two":
            ac.linear_fill(ctx, x0, y0, x1, y1, colour, ac.SUNNY, 0.9, 0.7)
        else:
            ac.set_color(ctx, colour, 0.8)
        ctx.paint()
        if style in ("glitter", "stars"):
            rnd = random.Random(idx * 7 + (side > 0))
            for _ in range(14):
                u = ex + rnd.uniform(-0.3, 0.3) * e
                v = EYE_V + rnd.uniform(0.18, 0.36) * e
                px, py = head.pt(u, v)
                if style == "stars":
                    ac.star_path(ctx, px, py, 9 * head.unit, 4 * head.unit)
                else:
                    ac.ellipse_path(ctx, px, py, 3 * head.unit, 3 * head.unit)
                ctx.set_source_rgba(1, 1, 1, 0.9)
                ctx.fill()
        ctx.restore()


def draw_lashes(ctx, head, idx):
    count, length = LASH_STYLE[idx]
    draw_upper_lid(ctx, head, LASH_COLOURS[idx], count, length, 7.0)


def draw_blush(ctx, head, idx):
    colour, shape = BLUSH_COLOURS[idx], BLUSH_SHAPE[idx]
    for side in (-1, 1):
        cx, cy = head.pt(side * head.cheek[0], head.cheek[1])
        u = head.unit
        if shape in ("oval", "round"):
            ry = 34 if shape == "oval" else 46
            ctx.save()
            ctx.translate(cx, cy)
            ctx.scale(1.0, ry / 60.0)
            ac.radial_fill(ctx, 0, 0, 60 * u, colour, colour, 0.85, 0.0)
            ac.ellipse_path(ctx, 0, 0, 60 * u, 60 * u)
            ctx.fill()
            ctx.restore()
        elif shape == "heart":
            ac.heart_path(ctx, cx, cy, 60 * u)
            ac.set_color(ctx, colour, 0.7)
            ctx.fill()
        elif shape == "star":
            ac.star_path(ctx, cx, cy, 38 * u, 17 * u)
            ac.set_color(ctx, colour, 0.7)
            ctx.fill()
        elif shape == "dots":
            for dx, dy in ((-22, 8), (0, -6), (22, 8), (-10, 18), (12, 18)):
                ac.ellipse_path(ctx, cx + dx * u, cy + dy * u, 8 * u, 8 * u)
            ac.set_color(ctx, colour, 0.8)
            ctx.fill()
        else:
            for dx in (-20, 0, 20):
                ctx.move_to(cx + (dx - 8) * u, cy - 14 * u)
                ctx.line_to(cx + (dx + 8) * u, cy + 14 * u)
            ac.set_color(ctx, colour, 0.85)
            ctx.set_line_width(7 * u)
            ctx.stroke()


def draw_headband(ctx, head, idx):
    kind, main, accent = BAND[idx]
    u = head.unit

    def band(c):
        c.new_sub_path()
        c.arc(0, 0.05, 1.19, math.radians(25), math.radians(155))
        c.arc_negative(0, 0.05, 1.01, math.radians(155), math.radians(25))
        c.close_path()
    head_path(ctx, head, band)
    outline(ctx, head, main)
    if kind == "crown":
        # A little crown sitting on the crown of her head, narrower than the head.
        def crown(c):
            c.move_to(-0.40, 1.10)
            c.line_to(-0.46, 1.42)
            c.line_to(-0.24, 1.28)
            c.line_to(0.0, 1.50)
            c.line_to(0.24, 1.28)
            c.line_to(0.46, 1.42)
            c.line_to(0.40, 1.10)
            c.curve_to(0.2, 1.16, -0.2, 1.16, -0.40, 1.10)
            c.close_path()
        head_path(ctx, head, crown)
        outline(ctx, head, main, 4.0)
        head_path(ctx, head, lambda c: (c.move_to(-0.41, 1.17), c.curve_to(-0.2, 1.23, 0.2, 1.23,
                                                                              0.41, 1.17)))
        ac.set_color(ctx, ac.darker(main, 0.2))
        ctx.set_line_width(lw(head, 6))
        ctx.stroke()
        for x, y in ((-0.46, 1.42), (0.0, 1.50), (0.46, 1.42)):
            px, py = head.pt(x, y)
            ac.circle(ctx, px, py, 13 * u, accent, ac.OUTLINE, lw(head, 3))
        px, py = head.pt(0, 1.26)
        ac.circle(ctx, px, py, 15 * u, ac.RASPBERRY, ac.OUTLINE, lw(head, 3))
        ac.highlight(ctx, px - 5 * u, py + 5 * u, 5 * u, 3 * u)
    elif kind == "tiara":
        # A tiara on the band: one tall jewelled peak and two small ones, within the head.
        def tiara(c):
            c.move_to(-0.52, 1.04)
            c.curve_to(-0.38, 1.20, -0.26, 1.22, -0.18, 1.20)
            c.curve_to(-0.10, 1.30, -0.06, 1.42, 0.0, 1.50)
            c.curve_to(0.06, 1.42, 0.10, 1.30, 0.18, 1.20)
            c.curve_to(0.26, 1.22, 0.38, 1.20, 0.52, 1.04)
            c.close_path()
        head_path(ctx, head, tiara)
        outline(ctx, head, main, 4.0)
        for x, y, r in ((0.0, 1.30, 15), (-0.30, 1.16, 10), (0.30, 1.16, 10)):
            px, py = head.pt(x, y)
            ac.circle(ctx, px, py, r * u, accent, ac.OUTLINE, lw(head, 3))
            ac.highlight(ctx, px - r * 0.3 * u, py + r * 0.3 * u, r * 0.35 * u, r * 0.2 * u)
    elif kind == "bow":
        bx, by = head.pt(0.55, 1.0)
        for side in (-1, 1):
            ac.ellipse(ctx, bx + side * 38 * u, by + 8 * u, 40 * u, 26 * u, main, ac.OUTLINE,
                       lw(head, 3), side * 0.4)
        ac.circle(ctx, bx, by + 6 * u, 14 * u, accent, ac.OUTLINE, lw(head, 3))
    elif kind in ("flowers", "hearts", "stars"):
        for i in range(5):
            a = math.radians(40 + i * 25)
            px, py = head.pt(1.1 * math.cos(a), 0.05 + 1.1 * math.sin(a))
            if kind == "flowers":
                ac.flower_path(ctx, px, py, 34 * u)
                outline(ctx, head, main if i % 2 else accent, 2.5)
                ac.circle(ctx, px, py, 8 * u, ac.SUNNY, None)
            elif kind == "hearts":
                ac.heart_path(ctx, px, py, 40 * u)
                outline(ctx, head, main if i % 2 else accent, 2.5)
            else:
                ac.star_path(ctx, px, py, 24 * u, 11 * u)
                outline(ctx, head, accent if i % 2 else main, 2.5)
    else:
        for i in range(7):
            a = math.radians(35 + i * 18.3)
            px, py = head.pt(1.095 * math.cos(a), 0.05 + 1.095 * math.sin(a))
            ac.circle(ctx, px, py, 6 * u, accent, None)


def draw_earrings(ctx, head, idx):
    kind, colour = EARRING[idx]
    u = head.unit
    for side in (-1, 1):
        x, y = head.pt(side * head.ear.su, head.ear.sv)
        w = lw(head, 4)
        if kind == "hoop":
            ac.circle(ctx, x, y - 32 * u, 30 * u, None, ac.OUTLINE, 16 * u)
            ac.circle(ctx, x, y - 32 * u, 30 * u, None, colour, 10 * u)
        elif kind == "drop":
            ctx.move_to(x, y)
            ctx.curve_to(x + 24 * u, y - 40 * u, x + 20 * u, y - 70 * u, x, y - 72 * u)
            ctx.curve_to(x - 20 * u, y - 70 * u, x - 24 * u, y - 40 * u, x, y)
            ctx.close_path()
            ac.fill_outline(ctx, colour, ac.OUTLINE, w)
        elif kind == "star":
            ac.star_path(ctx, x, y - 34 * u, 28 * u, 12 * u)
            ac.fill_outline(ctx, colour, ac.OUTLINE, w)
        elif kind == "pearl":
            ac.circle(ctx, x, y - 16 * u, 15 * u, colour, ac.OUTLINE, w)
            ac.highlight(ctx, x - 5 * u, y - 12 * u, 5 * u, 3 * u)
        elif kind == "heart":
            ac.heart_path(ctx, x, y - 34 * u, 44 * u)
            ac.fill_outline(ctx, colour, ac.OUTLINE, w)
        elif kind == "flower":
            ac.flower_path(ctx, x, y - 28 * u, 30 * u)
            ac.fill_outline(ctx, colour, ac.OUTLINE, w)
            ac.circle(ctx, x, y - 28 * u, 7 * u, ac.SUNNY, None)
        elif kind == "moon":
            ctx.arc(x, y - 32 * u, 26 * u, 0, 2 * math.pi)
            ctx.new_sub_path()
            ctx.arc_negative(x + side * 14 * u, y - 26 * u, 22 * u, 2 * math.pi, 0)
            ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
            ac.fill_outline(ctx, colour, ac.OUTLINE, w)
            ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
        else:
            for k in range(3):
                ac.circle(ctx, x, y - (14 + 24 * k) * u, (8 + 3 * k) * u, colour, ac.OUTLINE, w)
        ac.circle(ctx, x, y, 9 * u, ac.SUNNY, ac.OUTLINE, lw(head, 3))


def draw_necklace(ctx, neck, idx, u=1.0):
    """neck = (x centre, y of the neck base, half width); the chain hangs below it."""
    kind, colour = NECKLACE[idx]
    nx, ny, half = neck
    depth = 70 * u if kind != "choker" else 12 * u
    if kind == "choker":
        ny += 30 * u

    def chain_point(t):
        x = nx - half + 2 * half * t
        y = ny - depth * math.sin(math.pi * t)
        return x, y
    if kind in ("pearls", "beads"):
        for i in range(17):
            x, y = chain_point(i / 16.0)
            r = (12 if kind == "pearls" else 14) * u
            col = colour if kind == "pearls" or i % 2 else ac.SUNNY
            ac.circle(ctx, x, y, r, col, ac.OUTLINE, 3 * u)
            ac.highlight(ctx, x - r * 0.3, y + r * 0.3, r * 0.3, r * 0.2)
    else:
        ctx.move_to(*chain_point(0))
        for i in range(1, 33):
            ctx.line_to(*chain_point(i / 32.0))
        path = ctx.copy_path()
        ac.set_color(ctx, ac.OUTLINE)
        ctx.set_line_width((14 if kind != "choker" else 22) * u)
        ctx.stroke()
        ctx.append_path(path)
        ac.set_color(ctx, ac.darker(ac.SUNNY, 0.05) if kind != "choker" else colour)
        ctx.set_line_width((9 if kind != "choker" else 16) * u)
        ctx.stroke()
    px, py = nx, ny - depth - (26 if kind != "choker" else 14) * u
    w = 4 * u
    ctx.save()
    ctx.translate(px, py)
    ctx.scale(1.35, 1.35)      # pendants big enough to read at arm's length
    ctx.translate(-px, -py)
    if kind == "heart":
        ac.heart_path(ctx, px, py, 50 * u)
        ac.fill_outline(ctx, colour, ac.OUTLINE, w)
    elif kind == "star":
        ac.star_path(ctx, px, py, 30 * u, 13 * u)
        ac.fill_outline(ctx, colour, ac.OUTLINE, w)
    elif kind == "gem":
        ctx.move_to(px, py + 24 * u)
        ctx.line_to(px + 20 * u, py + 4 * u)
        ctx.line_to(px, py - 26 * u)
        ctx.line_to(px - 20 * u, py + 4 * u)
        ctx.close_path()
        ac.fill_outline(ctx, colour, ac.OUTLINE, w)
        ac.highlight(ctx, px - 6 * u, py + 6 * u, 5 * u, 8 * u)
    elif kind == "flowers":
        ac.flower_path(ctx, px, py, 36 * u)
        ac.fill_outline(ctx, colour, ac.OUTLINE, w)
        ac.circle(ctx, px, py, 8 * u, ac.SUNNY, None)
    elif kind == "choker":
        ac.circle(ctx, px, py + 4 * u, 10 * u, ac.SUNNY, ac.OUTLINE, w)
    elif kind == "pearls":
        ac.circle(ctx, px, py + 8 * u, 13 * u, colour, ac.OUTLINE, w)
    ctx.restore()


def draw_mask(ctx, head, idx):
    kind, colour = MASK[idx]
    u = head.unit

    def shape(c):
        c.save()
        c.scale(head.mask, 1.0)
        c.new_sub_path()
        c.move_to(-0.95, EYE_V + 0.18)
        if kind == "cat":
            c.line_to(-0.85, EYE_V + 0.62)
            c.line_to(-0.55, EYE_V + 0.32)
            c.curve_to(-0.2, EYE_V + 0.36, 0.2, EYE_V + 0.36, 0.55, EYE_V + 0.32)
            c.line_to(0.85, EYE_V + 0.62)
            c.line_to(0.95, EYE_V + 0.18)
        elif kind == "butterfly":
            c.curve_to(-1.2, EYE_V + 0.8, -0.3, EYE_V + 0.7, 0, EYE_V + 0.25)
            c.curve_to(0.3, EYE_V + 0.7, 1.2, EYE_V + 0.8, 0.95, EYE_V + 0.18)
        else:
            c.curve_to(-0.8, EYE_V + 0.42, -0.3, EYE_V + 0.36, 0, EYE_V + 0.28)
            c.curve_to(0.3, EYE_V + 0.36, 0.8, EYE_V + 0.42, 0.95, EYE_V + 0.18)
        c.curve_to(0.9, EYE_V - 0.28, 0.3, EYE_V - 0.30, 0.0, EYE_V - 0.12)
        c.curve_to(-0.3, EYE_V - 0.30, -0.9, EYE_V - 0.28, -0.95, EYE_V + 0.18)
        c.close_path()
        c.restore()
        for side in (-1, 1):
            ac.ellipse_path(c, side * EYE_U, EYE_V, SOCKET_RX * 0.85 * head.eye,
                            SOCKET_RY * 0.8 * head.eye)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    head_path(ctx, head, shape)
    outline(ctx, head, colour)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    if kind == "feather":
        for i, a in enumerate((0.5, 0.8, 1.1)):
            x0, y0 = head.pt(0.7 * head.mask, EYE_V + 0.3)
            x1, y1 = head.pt(0.7 * head.mask + 0.9 * math.cos(a), EYE_V + 0.3 + 0.9 * math.sin(a))
            ac.ellipse(ctx, (x0 + x1) / 2, (y0 + y1) / 2, 70 * u, 18 * u,
                       [ac.SUNNY, ac.RASPBERRY, ac.VIOLET][i], ac.OUTLINE, lw(head, 2.5),
                       math.atan2(y1 - y0, x1 - x0))
    elif kind == "star":
        for side in (-1, 1):
            px, py = head.pt(side * 0.85 * head.mask, EYE_V + 0.35)
            ac.star_path(ctx, px, py, 34 * u, 15 * u)
            outline(ctx, head, ac.RASPBERRY, 2.5)
    for side in (-1, 1):
        for k in range(3):
            px, py = head.pt(side * (0.18 + 0.09 * k), EYE_V - 0.12 + 0.05 * k)
            ac.circle(ctx, px, py, 5 * u, ac.WHITE, None)


# ---------------------------------------------------------------- full figure

# A chubby little girl about four heads tall standing on the shoes' point, her arms held a
# little out so even the tutu leaves her hands free. Design units, y up.
FIG_X = 348.0                                  # body axis; the dresses are centred on it
FIG_NECK = (343.0, 700.0, 23.0)                # neck base centre x, y and half width
# Her feet stand high in the shoes' frame (about the point (353, 229)), so her short legs
# keep her a little child; the stage floor rises to meet them.
FIG_FEET = ((329.0, 262.0), (377.0, 262.0))
FIG_LINE = 2.6                                 # outline width, as heavy as the face's


def _tubes(ctx, segments, fill):
    """Round limbs: each segment (points of one cubic, width) is stroked in the outline
    colour, then all are filled, so joints between segments show no seam."""
    for pts, width in segments:
        ctx.move_to(*pts[0])
        ctx.curve_to(*(pts[1] + pts[2] + pts[3]))
        ac.set_color(ctx, ac.OUTLINE)
        ctx.set_line_width(width + 2 * FIG_LINE)
        ctx.stroke()
    for pts, width in segments:
        ctx.move_to(*pts[0])
        ctx.curve_to(*(pts[1] + pts[2] + pts[3]))
        ac.set_color(ctx, fill)
        ctx.set_line_width(width)
        ctx.stroke()


def _mirrored(ctx, right, x0=FIG_X):
    """Closed outline from a list of cubics for the right half (offsets from the axis,
    each (c1, c2, end)) that starts on the axis side at right[0] and is mirrored back."""
    start = right[0]
    ctx.move_to(x0 + start[0], start[1])
    for c1, c2, end in right[1:]:
        ctx.curve_to(x0 + c1[0], c1[1], x0 + c2[0], c2[1], x0 + end[0], end[1])
    back = [start] + [seg[2] for seg in right[1:]]
    for i in range(len(right) - 1, 0, -1):
        c1, c2, _ = right[i]
        end = back[i - 1]
        ctx.curve_to(x0 - c2[0], c2[1], x0 - c1[0], c1[1], x0 - end[0], end[1])
    ctx.close_path()


# Right half of her torso from the armpit down; the shoulders and neckline are added by
# whoever wears it (the vest and the dresses share the sides so every dress fits).
_FIG_SIDE = [((58, 660), (52, 630), (50, 600)), ((48, 582), (47, 572), (48, 560)),
             ((50, 535), (53, 505), (53, 470))]


def _torso_path(ctx, neck_y=690.0, bottom=470.0):
    _mirrored(ctx, [(0, neck_y), ((12, neck_y), (18, 700), (22, 702)),
                    ((36, 705), (50, 700), (55, 680))] + _FIG_SIDE[:-1] +
              [((50, 535), (53, 505), (53, bottom)), ((30, bottom), (10, bottom), (0, bottom))])


def draw_full_body(ctx):
    head = full_head()
    skin = ac.SKIN
    # Short soft legs, chubby at the knee, feet turned a little out.
    for side, (fx, fy) in zip((-1, 1), FIG_FEET):
        tx = FIG_X + side * 24
        _tubes(ctx, [(((tx, 500), (tx, 450), (tx - side * 1, 400), (fx + side * 1, 368)), 52),
                     (((fx + side * 1, 368), (fx, 330), (fx, 305), (fx, 278)), 45)], skin)
        ac.ellipse(ctx, fx + side * 4, fy, 25, 14, skin, ac.OUTLINE, FIG_LINE)
        ac.ellipse(ctx, fx + side * 1, 370, 8, 3, ac.darker(skin, 0.1), None)
    # Short soft arms from the shoulders, held a little out; mitten hands.
    for side in (-1, 1):
        x = FIG_X + side * 44
        _tubes(ctx, [(((x, 672), (x + side * 12, 650), (x + side * 22, 628), (x + side * 27, 606)), 38),
                     (((x + side * 27, 606), (x + side * 32, 590), (x + side * 36, 574),
                       (x + side * 38, 562)), 34)], skin)
        hx, hy = x + side * 40, 548
        ac.ellipse(ctx, hx, hy, 19, 21, skin, ac.OUTLINE, FIG_LINE)
        ac.ellipse(ctx, hx - side * 13, hy + 6, 8, 9, skin, ac.OUTLINE, FIG_LINE, side * 0.5)
        ac.ellipse(ctx, hx - side * 7, hy + 2, 10, 12, skin, None)
    # Neck, under the chin of the tilted head.
    nx, ny, half = FIG_NECK
    tx, ty = head.pt(0.0, -0.80)
    _tubes(ctx, [(((tx, ty), (tx + (nx - tx) * 0.4, ty - (ty - ny) * 0.5), (nx, ny + 10),
                   (nx, ny - 4)), half * 2)], skin)
    # The chin's soft shadow on the neck, so the tilted head sits on it rather than beside it.
    cx, cy = head.pt(0.0, -1.0)
    ac.ellipse(ctx, cx + 2, cy - 3, half * 0.75, 8, G["skin_shade"], None, 0, head.tilt)
    # Torso in a T-shirt and shorts, for when she wears no dress.
    _torso_path(ctx, bottom=495)
    ac.fill_outline(ctx, ac.PINK_LIGHT, ac.OUTLINE, FIG_LINE)
    for side in (-1, 1):
        ctx.move_to(FIG_X + side * 40, 668)
        ctx.curve_to(FIG_X + side * 48, 660, FIG_X + side * 56, 660, FIG_X + side * 62, 666)
        ac.set_color(ctx, ac.OUTLINE)
        ctx.set_line_width(FIG_LINE * 0.8)
        ctx.stroke()
    ac.heart_path(ctx, FIG_X, 610, 26)
    ac.set_color(ctx, ac.PINK)
    ctx.fill()
    _mirrored(ctx, [(0, 532), ((20, 532), (40, 532), (52, 532)), ((54, 512), (56, 496), (57, 476)),
                    ((40, 474), (20, 474), (6, 476)), ((4, 484), (2, 488), (0, 490))])
    ac.fill_outline(ctx, ac.LILAC, ac.OUTLINE, FIG_LINE)
    draw_head_base(ctx, head)
    draw_brows(ctx, head.face, "normal", HAIR_BROWN, 13)
    # The wardrobe has no plain lid layer: the body carries one; lashes draw over it.
    draw_upper_lid(ctx, head.face, ac.OUTLINE, 2, 0.8, 6.0)
    _small_mouth(ctx, head.face, _full_smile_size(head))
    return head


DRESS_HEM = {"aline": 405, "tutu": 440, "long": 300}
DRESS_FLARE = {"aline": 96, "tutu": 116, "long": 104}


def _dress_path(ctx, kind, drop=0.0):
    """Bodice on her torso and the skirt from the waist; `drop` lengthens the hem (the
    tutu's under layer)."""
    hem, flare = DRESS_HEM[kind] - drop, DRESS_FLARE[kind] + drop * 0.3
    right = [(0, 689), ((12, 689), (18, 699), (22, 701)), ((36, 706), (51, 701), (56, 681)),
             ((60, 661), (53, 630), (51, 600)), ((49, 582), (48, 572), (49, 560))]
    if kind == "tutu":
        right.append(((72, 542), (flare - 14, 492), (flare, hem)))
    else:
        right.append(((56, 520), (flare * 0.78, hem + 90), (flare, hem)))
    n = 6 if kind == "tutu" else 2
    for i in range(n):
        x0 = flare * (1 - (i + 1) / float(n))
        x1 = flare * (1 - i / float(n))
        dip = 14 if kind == "tutu" else 10
        right.append(((x1 - (x1 - x0) * 0.2, hem - dip), (x0 + (x1 - x0) * 0.2, hem - dip), (x0, hem)))
    _mirrored(ctx, right)


def draw_dress(ctx, idx):
    kind, colour, pattern = DRESS[idx]
    hem = DRESS_HEM[kind]
    if kind == "tutu":
        _dress_path(ctx, kind, 16)
        ac.fill_outline(ctx, ac.lighter(colour, 0.45), ac.OUTLINE, FIG_LINE)
    _dress_path(ctx, kind)
    ac.fill_outline(ctx, colour, ac.OUTLINE, FIG_LINE)
    ctx.save()
    _dress_path(ctx, kind)
    ctx.clip()
    rnd = random.Random(100 + idx)
    if pattern == "stripes":
        for y in range(hem, 700, 26):
            ctx.rectangle(200, y, 300, 10)
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.fill()
    elif pattern != "none":
        for _ in range(40):
            x, y = FIG_X + rnd.uniform(-110, 110), rnd.uniform(hem, 690)
            if pattern == "dots":
                ac.ellipse_path(ctx, x, y, 6, 6)
            elif pattern == "stars":
                ac.star_path(ctx, x, y, 9, 4)
            elif pattern == "hearts":
                ac.heart_path(ctx, x, y, 14)
            else:
                ac.flower_path(ctx, x, y, 12)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.fill()
    # A soft shine down the skirt gives the flat cloth some roundness.
    ac.highlight(ctx, FIG_X - 30, (560 + hem) / 2.0, 10, (560 - hem) * 0.3, 0.25, 0.25)
    ctx.restore()
    # Puffed sleeves sitting on her shoulders, round over the tops of the arms.
    for side in (-1, 1):
        ac.ellipse(ctx, FIG_X + side * 56, 670, 25, 21, ac.lighter(colour, 0.15), ac.OUTLINE,
                   FIG_LINE, side * 0.6)
        ctx.move_to(FIG_X + side * 42, 656)
        ctx.curve_to(FIG_X + side * 54, 648, FIG_X + side * 66, 652, FIG_X + side * 74, 662)
        ac.set_color(ctx, ac.darker(colour, 0.25))
        ctx.set_line_width(2.5)
        ctx.stroke()
    # Waist ribbon with a little bow.
    ctx.move_to(FIG_X - 48, 564)
    ctx.curve_to(FIG_X - 20, 556, FIG_X + 20, 556, FIG_X + 48, 564)
    ac.set_color(ctx, ac.darker(colour, 0.25))
    ctx.set_line_width(9)
    ctx.stroke()
    for side in (-1, 1):
        ac.ellipse(ctx, FIG_X + side * 11, 560, 11, 7, ac.darker(colour, 0.15), ac.OUTLINE, 2.0,
                   side * 0.3)
    ac.circle(ctx, FIG_X, 560, 5, ac.SUNNY, ac.OUTLINE, 2)


def draw_shoes(ctx, idx):
    kind, colour = SHOES[idx]
    dark = ac.darker(colour, 0.3)
    for side, (fx, fy) in zip((-1, 1), FIG_FEET):
        x = fx + side * 4
        if kind == "boot":
            ac.rounded_rect(ctx, fx - 23, fy, 46, 44, 14, colour, ac.OUTLINE, FIG_LINE)
            ac.rounded_rect(ctx, fx - 25, fy + 34, 50, 14, 7, ac.WHITE, ac.OUTLINE, 2)
        sole = 9 if kind == "heel" else 5

        def shoe(c):
            c.move_to(x - 25, fy - 8)
            c.curve_to(x - 27, fy + 12, x - 12, fy + 19, x, fy + 19)
            c.curve_to(x + 12, fy + 19, x + 27, fy + 12, x + 25, fy - 8)
            c.curve_to(x + 22, fy - 14 - sole, x - 22, fy - 14 - sole, x - 25, fy - 8)
            c.close_path()
        shoe(ctx)
        ac.fill_outline(ctx, colour, ac.OUTLINE, FIG_LINE)
        ctx.save()
        shoe(ctx)
        ctx.clip()
        ctx.rectangle(x - 30, fy - 30, 60, 20 - sole + 12)
        ac.set_color(ctx, ac.WHITE if kind == "sneaker" else dark)
        ctx.fill()
        ctx.restore()
        shoe(ctx)
        ac.fill_outline(ctx, None, ac.OUTLINE, FIG_LINE)
        ac.highlight(ctx, x - 9, fy + 10, 7, 3.5, 0.5, 0.2)
        if kind == "heel":
            ctx.move_to(x - 20, fy + 8)
            ctx.curve_to(x - 8, fy + 2, x + 8, fy + 2, x + 20, fy + 8)
            ac.set_color(ctx, dark)
            ctx.set_line_width(4)
            ctx.stroke()
            ac.circle(ctx, x, fy + 4, 5, ac.SUNNY, ac.OUTLINE, 1.5)
        elif kind == "sneaker":
            for k in range(3):
                ctx.move_to(x - 7, fy + 2 + k * 5)
                ctx.line_to(x + 7, fy + 2 + k * 5)
            ac.set_color(ctx, ac.WHITE)
            ctx.set_line_width(2.5)
            ctx.stroke()
        elif kind == "flat":
            ac.flower_path(ctx, x, fy + 8, 10)
            ac.set_color(ctx, ac.WHITE)
            ctx.fill()
            ac.circle(ctx, x, fy + 8, 3, ac.SUNNY, None)


# ---------------------------------------------------------------- close-up body

NECK_CLOSE = (384.0, 330.0, 66.0)


def draw_close_body(ctx):
    head = Head(HEAD_CLOSE)
    # Shoulders and a soft spa top; the shelf hides the lowest part.
    ctx.move_to(40, -20)
    ctx.curve_to(40, 200, 120, 300, 300, 320)
    ctx.line_to(468, 320)
    ctx.curve_to(648, 300, 728, 200, 728, -20)
    ctx.close_path()
    ac.fill_outline(ctx, ac.SKIN, ac.OUTLINE)
    ctx.move_to(60, -20)
    ctx.curve_to(70, 120, 120, 170, 200, 190)
    ctx.curve_to(300, 150, 468, 150, 568, 190)
    ctx.curve_to(648, 170, 698, 120, 708, -20)
    ctx.close_path()
    ac.fill_outline(ctx, ac.PINK, ac.OUTLINE)
    nx, ny, half = NECK_CLOSE
    ctx.move_to(nx - half, 470)
    ctx.line_to(nx - half - 6, ny)
    ctx.curve_to(nx - half - 20, ny - 20, nx + half + 20, ny - 20, nx + half + 6, ny)
    ctx.line_to(nx + half, 470)
    ctx.close_path()
    ac.fill_outline(ctx, ac.SKIN, ac.OUTLINE)
    ac.ellipse(ctx, nx, 400, half, 18, ac.darker(ac.SKIN, 0.06), None)
    draw_head_base(ctx, head)
    draw_brows(ctx, head, "normal", HAIR_BROWN, 13)
    _small_mouth(ctx, head)
    return head


def _small_mouth(ctx, head, size=None):
    """Her open smile for when no lips are worn; the lips layers cover it."""
    draw_smile(ctx, head, size=size)


# On the full figure the features are drawn on the small face frame, but her smile and
# cheeks are as big for her round head as on every other room's girl.
FULL_SMILE = 1.0    # of the skull's half width, times the style sheet's smile


def _full_smile_size(head):
    return head.rx * FULL_SMILE if head.face is not head else None


def draw_salon_body(ctx):
    # Salon cape over the shoulders.
    ctx.move_to(30, -60)
    ctx.curve_to(40, 150, 140, 250, 300, 270)
    ctx.line_to(460, 270)
    ctx.curve_to(620, 250, 720, 150, 730, -60)
    ctx.close_path()
    ac.fill_outline(ctx, ac.LILAC, ac.OUTLINE)
    rnd = random.Random(5)
    for _ in range(30):
        x, y = rnd.uniform(80, 690), rnd.uniform(-40, 200)
        ac.star_path(ctx, x, y, 10, 4.5)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.fill()
    ctx.move_to(330, 360)
    ctx.line_to(324, 262)
    ctx.curve_to(350, 240, 410, 240, 436, 262)
    ctx.line_to(430, 360)
    ctx.close_path()
    ac.fill_outline(ctx, ac.SKIN, ac.OUTLINE)
    ac.ellipse(ctx, 380, 268, 62, 14, ac.WHITE, ac.OUTLINE)
    head = Head(SALON_HEAD, cheek=(0.52, -0.40))
    draw_head_base(ctx, head, with_holes=False)
    # The salon's eyes are fixed points of their own, not the unit-head ones.
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for x, y in SALON_EYES:
        _salon_eye_path(ctx, x, y)
    ctx.fill()
    ctx.restore()
    for x, y in SALON_EYES:
        _salon_eye_path(ctx, x, y)
        ac.fill_outline(ctx, None, ac.OUTLINE, 3)
    # A cap of hair under the strands, a little proud of the skull, so however the strands
    # turn no scalp and no ring of roots shows: a darker neutral brown that reads as the
    # shadow between locks on any colour the bottles give them.
    def cap(c):
        c.new_sub_path()
        c.move_to(-1.07, -0.12)
        c.curve_to(-1.14, 0.70, -0.62, 1.05, 0, 1.05)
        c.curve_to(0.62, 1.05, 1.14, 0.70, 1.07, -0.12)
        c.curve_to(0.96, 0.20, 0.85, 0.42, 0.62, 0.52)
        c.curve_to(0.35, 0.60, 0.12, 0.56, 0, 0.50)
        c.curve_to(-0.12, 0.56, -0.35, 0.60, -0.62, 0.52)
        c.curve_to(-0.85, 0.42, -0.96, 0.20, -1.07, -0.12)
        c.close_path()
    head_path(ctx, head, cap)
    top = head.pt(0, 1.05)
    ac.linear_fill(ctx, 0, top[1], 0, head.pt(0, 0.45)[1], SALON_CAP_DARK, SALON_CAP)
    ctx.fill_preserve()
    ac.set_color(ctx, ac.darker(SALON_CAP_DARK, 0.15))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.save()
    head_path(ctx, head, cap)
    ctx.clip()
    for i in range(23):
        u = -1.0 + i / 11.0
        x0, y0 = head.pt(u * 0.25, 1.05)
        x1, y1 = head.pt(u * 1.02, 0.35 - 0.4 * abs(u) ** 2)
        ctx.move_to(x0, y0)
        ctx.curve_to(x0 + (x1 - x0) * 0.6, y0, x1, y1 + (y0 - y1) * 0.4, x1, y1)
        ctx.set_source_rgba(1, 0.95, 0.9, 0.16 if i % 2 else 0.08)
        ctx.set_line_width(7)
        ctx.stroke()
    ctx.restore()


SALON_HEAD = (380.0, 560.0, 172.0, 240.0, 0.0)
SALON_EYES = ((296.0, 534.0), (461.0, 533.0))
SALON_BROWS_Y = 598.0                 # drawn high in their layer, clear of the round eyes
SALON_CAP = (0.70, 0.53, 0.41)
SALON_CAP_DARK = (0.56, 0.41, 0.31)
# Her round eyes in the salon: the lids' layers end 42 units under the pupils, so the
# opening reaches further up than down.
SALON_EYE = (0.0, 7.0, 49.0, 46.0)    # centre offset x, y from the pupil, half width, height


def _salon_eye_path(ctx, x, y, grow=0.0):
    dx, dy, rx, ry = SALON_EYE
    ac.ellipse_path(ctx, x + dx, y + dy, rx + grow, ry + grow)


# ---------------------------------------------------------------- makers (picklable)

def _save(surface, path):
    ac.save_surface(surface, path)


def _close(w_design, h_design, cx, cy, scale=1.0):
    kx, ky = KX * scale, KY * scale
    w, h = int(round(w_design / kx)), int(round(h_design / ky))
    return layer_canvas(w, h, cx, cy, kx, ky)


def make_layer(view, what, idx, cx, cy, w_design, h_design, scale, path):
    """One character layer: `what` names the drawing, idx the family member (0-based)."""
    if view == "salon":
        surface, ctx = layer_canvas(int(w_design), int(h_design), cx, cy)
    else:
        surface, ctx = _close(w_design, h_design, cx, cy, scale)
    head = Head(HEAD_CLOSE) if view == "close" else full_head()
    LAYERS[what](ctx, head, idx)
    _save(surface, path)


def _l_body(ctx, head, idx):
    draw_close_body(ctx)


def _l_body_full(ctx, head, idx):
    draw_full_body(ctx)


def _l_eye_back(ctx, head, idx):
    draw_eye_whites(ctx, head.face)


def _l_iris(ctx, head, idx):
    # Drawn on the layer's own centre: the game places each pupil at its eye point.
    r = IRIS_R * head.face.eye * head.face.iris * head.face.rx
    x, y = _LAYER_CENTRE[0]
    draw_iris(ctx, x, y, r, EYE_COLOURS[idx])


_LAYER_CENTRE = [(0.0, 0.0)]


def _l_open_lid(ctx, head, idx):
    draw_upper_lid(ctx, head.face, ac.OUTLINE, 3, 1.0, 6.0)


def _l_closed(ctx, head, idx):
    draw_closed_lids(ctx, head.face)


def _l_hair(ctx, head, idx):
    draw_hair(ctx, head, idx)


def _l_headband(ctx, head, idx):
    draw_headband(ctx, head, idx)


def _l_earrings(ctx, head, idx):
    draw_earrings(ctx, head, idx)


def _l_lips(ctx, head, idx):
    draw_lips(ctx, head.face, LIP_COLOURS[idx], size=_full_smile_size(head))


def _l_blush(ctx, head, idx):
    draw_blush(ctx, head.face, idx)


def _l_shadow(ctx, head, idx):
    draw_eye_shadow(ctx, head.face, idx)


def _l_lashes(ctx, head, idx):
    draw_lashes(ctx, head.face, idx)


def _l_necklace(ctx, head, idx):
    if head.tilt == 0.0:
        draw_necklace(ctx, NECK_CLOSE, idx, 1.0)
    else:
        draw_necklace(ctx, (FIG_NECK[0], FIG_NECK[1] - 9, 24.0), idx, 0.38)


def _l_dress(ctx, head, idx):
    draw_dress(ctx, idx)


def _l_shoes(ctx, head, idx):
    draw_shoes(ctx, idx)


def _l_mask(ctx, head, idx):
    draw_mask(ctx, head.face, idx)


def _l_blackheads(ctx, head, idx):
    rnd = random.Random(11)
    for _ in range(60):
        u, v = rnd.gauss(0, 0.16), rnd.uniform(-0.32, 0.02)
        x, y = head.pt(u, v)
        ac.circle(ctx, x, y, rnd.uniform(1.8, 3.2), (0.30, 0.22, 0.20), None)


def _l_dots(ctx, head, idx):
    rnd = random.Random(20 + idx)
    cx, cy = _LAYER_CENTRE[0]
    for _ in range(14):
        x, y = cx + rnd.uniform(-44, 44), cy + rnd.uniform(-30, 30)
        ac.circle(ctx, x, y, rnd.uniform(4, 7), (0.90, 0.35, 0.40), None)
        ac.circle(ctx, x - 1.5, y + 1.5, 1.6, (1, 0.8, 0.8), None)


def _l_dark_circle(ctx, head, idx):
    cx, cy = _LAYER_CENTRE[0]
    side = -1 if idx == 0 else 1
    ex = cx + side * 9
    ctx.save()
    ac.ellipse_path(ctx, ex, cy - 8, 66, 50)
    ac.ellipse_path(ctx, ex, cy + 8, 64, 48)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ac.radial_fill(ctx, ex, cy - 30, 70, (0.45, 0.30, 0.50), (0.45, 0.30, 0.50), 0.75, 0.0)
    ctx.paint()
    ctx.restore()


def _l_eye_patch(ctx, head, idx):
    cx, cy = _LAYER_CENTRE[0]
    side = -1 if idx == 0 else 1
    ctx.move_to(cx - 70, cy + 22)
    ctx.curve_to(cx - 40, cy - 10, cx + 40, cy - 10, cx + 70, cy + 22)
    ctx.curve_to(cx + 72 - side * 10, cy - 40, cx - 72 - side * 10, cy - 48, cx - 70, cy + 22)
    ctx.close_path()
    ac.fill_outline(ctx, (0.80, 0.93, 1.0), ac.OUTLINE, 3)
    ac.highlight(ctx, cx - 20, cy - 6, 22, 6, 0.7, 0.1)


def _l_pimple(ctx, head, idx):
    cx, cy = _LAYER_CENTRE[0]
    ac.radial_fill(ctx, cx, cy, 18, (0.95, 0.45, 0.45), (0.95, 0.45, 0.45), 0.9, 0.0)
    ctx.paint()
    ac.circle(ctx, cx, cy, 8, (0.92, 0.30, 0.32), (0.75, 0.2, 0.25), 1.5)
    ac.circle(ctx, cx - 2, cy + 2, 2.5, (1, 0.95, 0.85), None)


def _cream_face(ctx, head, colour, seed):
    def mask_shape(c):
        # Her own face outline a little inside itself, so the cream never spills past the jaw.
        c.save()
        c.translate(0, 0.01)
        c.scale(0.94, 0.92)
        _face_shape(c)
        c.restore()
        for side in (-1, 1):
            ac.ellipse_path(c, side * EYE_U, EYE_V, SOCKET_RX + 0.07, SOCKET_RY + 0.08)
        ac.ellipse_path(c, 0, LIPS_V, 0.32, 0.15)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    head_path(ctx, head, mask_shape)
    ac.fill_outline(ctx, colour, ac.darker(colour, 0.2), 2.0)
    rnd = random.Random(seed)
    for _ in range(25):
        x, y = head.pt(rnd.uniform(-0.7, 0.7), rnd.uniform(-0.6, 0.75))
        ac.circle(ctx, x, y, rnd.uniform(4, 10), ac.lighter(colour, 0.45), None)


def _l_black_cream(ctx, head, idx):
    _cream_face(ctx, head, (0.62, 0.58, 0.66), 31)


def _l_cucumber_cream(ctx, head, idx):
    _cream_face(ctx, head, (0.62, 0.88, 0.55), 32)


def _cucumber_slice(ctx, cx, cy, r):
    ac.circle(ctx, cx, cy, r, (0.30, 0.62, 0.25), ac.OUTLINE, 3.5)
    ac.circle(ctx, cx, cy, r * 0.86, (0.80, 0.95, 0.62), None)
    ac.circle(ctx, cx, cy, r * 0.55, (0.70, 0.90, 0.50), None)
    for k in range(8):
        a = k * math.pi / 4
        ac.ellipse(ctx, cx + math.cos(a) * r * 0.35, cy + math.sin(a) * r * 0.35, r * 0.09,
                   r * 0.05, (0.95, 1.0, 0.85), None, angle=a)


def _l_cucumber(ctx, head, idx):
    cx, cy = _LAYER_CENTRE[0]
    _cucumber_slice(ctx, cx, cy, 62)


def _l_towel(ctx, head, idx):
    towel = (0.99, 0.97, 0.99)
    stripe = ac.PINK

    def wrap(c):
        c.new_sub_path()
        c.move_to(-1.18, 0.05)
        c.curve_to(-1.35, 1.2, -0.7, 1.62, 0.05, 1.64)
        c.curve_to(0.8, 1.62, 1.35, 1.2, 1.18, 0.05)
        c.curve_to(1.12, 0.35, 1.0, 0.6, 0.85, 0.72)
        c.curve_to(0.4, 0.86, -0.4, 0.86, -0.85, 0.72)
        c.curve_to(-1.0, 0.6, -1.12, 0.35, -1.18, 0.05)
        c.close_path()
    for side in (-1, 1):
        def tail(c, s=side):
            c.new_sub_path()
            c.move_to(s * 1.0, 0.5)
            c.curve_to(s * 1.3, 0.3, s * 1.32, -0.3, s * 1.22, -0.5)
            c.curve_to(s * 1.10, -0.45, s * 1.02, -0.1, s * 1.0, 0.1)
            c.close_path()
        head_path(ctx, head, tail)
        outline(ctx, head, towel)
    head_path(ctx, head, wrap)
    outline(ctx, head, towel)
    for k in range(3):
        def fold(c, k=k):
            c.move_to(-0.9 + 0.1 * k, 0.95 + 0.22 * k)
            c.curve_to(-0.3, 1.25 + 0.18 * k, 0.4, 1.25 + 0.18 * k, 0.95 - 0.1 * k, 0.95 + 0.22 * k)
        head_path(ctx, head, fold)
        ac.set_color(ctx, stripe)
        ctx.set_line_width(10)
        ctx.stroke()
    head_path(ctx, head, lambda c: ac.ellipse_path(c, 0.35, 1.45, 0.32, 0.17, 0.3))
    outline(ctx, head, towel)


def _l_single_hair(ctx, head, idx):
    cx, cy = _LAYER_CENTRE[0]
    ctx.move_to(cx - 3, cy - 14)
    ctx.curve_to(cx + 6, cy - 4, cx - 6, cy + 4, cx + 3, cy + 14)
    ac.set_color(ctx, HAIR_BROWN)
    ctx.set_line_width(3.5)
    ctx.stroke()


LAYERS = {
    "body": _l_body, "body_full": _l_body_full, "eye_back": _l_eye_back, "iris": _l_iris,
    "open_lid": _l_open_lid, "closed": _l_closed, "hair": _l_hair, "headband": _l_headband,
    "earrings": _l_earrings, "lips": _l_lips, "blush": _l_blush, "shadow": _l_shadow,
    "lashes": _l_lashes, "necklace": _l_necklace, "dress": _l_dress, "shoes": _l_shoes,
    "mask": _l_mask, "blackheads": _l_blackheads, "dots": _l_dots,
    "dark_circle": _l_dark_circle, "eye_patch": _l_eye_patch, "pimple": _l_pimple,
    "black_cream": _l_black_cream, "cucumber_cream": _l_cucumber_cream,
    "cucumber": _l_cucumber, "towel": _l_towel, "single_hair": _l_single_hair,
}


def make_centred(view, what, idx, cx, cy, w_design, h_design, scale, path):
    """A layer whose drawing is built around the layer's own centre point."""
    _LAYER_CENTRE[0] = (cx, cy)
    make_layer(view, what, idx, cx, cy, w_design, h_design, scale, path)


# ---------------------------------------------------------------- salon layers

def make_salon(what, arg, path):
    box = SALON_LAYERS[what]
    cx, cy, w, h = box
    surface, ctx = layer_canvas(w, h, cx, cy)
    if what == "body":
        draw_salon_body(ctx)
    elif what == "eye_white":
        for x, y in SALON_EYES:
            _salon_eye_path(ctx, x, y, 3)
            ac.set_color(ctx, ac.WHITE)
            ctx.fill()
            ctx.save()
            _salon_eye_path(ctx, x, y, 3)
            ctx.clip()
            ac.ellipse(ctx, x, y + SALON_EYE[1] + 42, 62, 18, (0.86, 0.84, 0.92), None)
            ctx.restore()
    elif what == "brows":
        for side, (x, y) in zip((-1, 1), SALON_EYES):
            _salon_brow(ctx, side, x, arg)
    elif what == "lips":
        _salon_lips(ctx, arg)
    elif what == "eyelash":
        for side, (x, y) in zip((-1, 1), SALON_EYES):
            _salon_lid(ctx, side, x, y)
    elif what == "lids_open":
        # At rest the lids are a faint crease above each eye: the eye stays open.
        top = SALON_EYE[1] + SALON_EYE[3]
        for x, y in SALON_EYES:
            ctx.move_to(x - 40, y + top + 4)
            ctx.curve_to(x - 16, y + top + 13, x + 16, y + top + 13, x + 40, y + top + 4)
            ac.set_color(ctx, ac.darker(ac.SKIN, 0.18))
            ctx.set_line_width(3)
            ctx.stroke()
    elif what == "lids_closed":
        for side, (x, y) in zip((-1, 1), SALON_EYES):
            _salon_eye_path(ctx, x, y, 2.5)
            ey = y + SALON_EYE[1]
            ac.linear_fill(ctx, 0, ey, 0, ey - 49, ac.SKIN, ac.mix(ac.SKIN, G["skin_shade"], 0.5))
            ctx.fill()
            ac.set_color(ctx, ac.OUTLINE)
            ctx.move_to(x - 46, ey - 6)
            ctx.curve_to(x - 24, ey - 30, x + 24, ey - 30, x + 46, ey - 6)
            ctx.set_line_width(6)
            ctx.stroke()
            for k in range(3):
                bx = x + side * (8 + 15 * k)
                ctx.move_to(bx, ey - 24 + 4 * k)
                ctx.line_to(bx + side * 6, ey - 35 + 4 * k)
            ctx.set_line_width(4)
            ctx.stroke()
    _save(surface, path)


def _salon_brow(ctx, side, ex, mood):
    inner, outer = ex - side * 40, ex + side * 46
    b = SALON_BROWS_Y
    pts = {"normal": (b - 2, b + 12, b + 2), "happy": (b + 2, b + 20, b + 6),
           "angry": (b - 12, b + 2, b + 16), "sad": (b + 14, b + 8, b - 10)}[mood]
    ctx.move_to(inner, pts[0])
    ctx.curve_to(ex - side * 10, pts[1], ex + side * 10, pts[1], outer, pts[2])
    ac.set_color(ctx, HAIR_BROWN)
    ctx.set_line_width(10)
    ctx.stroke()


def _salon_lips(ctx, mood):
    # The same open smile as in every room, on a head frame whose lips point is the salon's.
    draw_smile(ctx, Head((381.0, 395.0 - LIPS_V * 190.0, 172.0, 190.0, 0.0)), None, mood)


def _salon_lid(ctx, side, x, y):
    dx, dy, rx, ry = SALON_EYE
    y += dy
    ctx.move_to(x - side * (rx + 2), y - 4)
    ctx.curve_to(x - side * rx * 0.8, y + ry * 1.3, x + side * rx * 0.8, y + ry * 1.3,
                 x + side * (rx + 4), y + 2)
    ac.set_color(ctx, ac.OUTLINE)
    ctx.set_line_width(7)
    ctx.stroke()
    for k in range(3):
        bx = x + side * (26 + 10 * k)
        by = y + ry - 2 - 12 * k
        ctx.move_to(bx, by)
        ctx.curve_to(bx + side * 8, by + 8, bx + side * 14, by + 10, bx + side * 20, by + 8)
        ctx.set_line_width(4.5)
        ctx.stroke()


SALON_LAYERS = {  # design centre and pixel size (the salon draws at scale 1)
    "body": (384.0, 380.0, 720, 900),
    "eye_white": (379.0, 537.0, 300, 120),
    "brows": (384.0, 576.0, 320, 100),
    "lips": (381.0, 395.0, 130, 90),
    "eyelash": (380.0, 552.0, 320, 110),
    "lids_open": (384.0, 547.0, 320, 110),
    "lids_closed": (384.0, 547.0, 320, 110),
}


def make_lens(path):
    surface, ctx = layer_canvas(72, 72, 0.0, 0.0)
    draw_iris(ctx, 0.0, 0.0, 31, G["iris"])
    _save(surface, path)


# ---------------------------------------------------------------- hair strands

def make_strand(kind, frame, path):
    """A lock of hair for the game to tint: white with grey shading, root at the bottom.

    A plump lock that keeps its body most of its length and ends in a pointed clump, soft
    at its edges so locks lying side by side run together into one mass of hair instead of
    a row of lines, lit down the middle with a glossy band a third of the way down (a row of
    them is the ring of shine on a head of hair, dry or wet); no outline, and the root fades
    out so the cap under the strands carries on where the lock begins."""
    w, h = 40, 300
    surface, ctx = ac.new_surface(w, h)
    root_y = h * 0.97
    flutter = 1.0 if frame == 2 else 0.0
    n = 80
    centre = []
    for i in range(n + 1):
        t = i / float(n)
        y = root_y - t * (h * 0.95)
        if kind == "straight":
            x = w / 2 + math.sin(t * 2.0 + flutter) * (1.5 + 3 * flutter) * t
        elif kind == "curl":
            x = w / 2 + math.sin(t * math.pi * 6 + flutter * 0.8) * (3 + 6 * t)
        else:
            x = w / 2 + math.sin(t * math.pi * 3 + flutter * 0.6) * (2.5 + 5.5 * t)
        centre.append((x, y, t))

    def half_width(t):
        return 12.5 * max(0.0, 1.0 - t ** 1.7) ** 0.8 + 0.4

    def normals():
        out = []
        for i, (x, y, t) in enumerate(centre):
            x0, y0, _ = centre[max(0, i - 1)]
            x1, y1, _ = centre[min(n, i + 1)]
            dx, dy = x1 - x0, y1 - y0
            length = math.hypot(dx, dy) or 1.0
            out.append((-dy / length, dx / length))
        return out
    norm = normals()

    def lock(scale, shift=0.0, upto=n):
        ctx.new_path()
        for i, (x, y, t) in enumerate(centre[:upto + 1]):
            nx, ny = norm[i]
            hw = half_width(t) * scale
            px, py = x + nx * (hw + shift), y + ny * (hw + shift)
            if i == 0:
                ctx.move_to(px, py)
            else:
                ctx.line_to(px, py)
        for i in range(upto, -1, -1):
            x, y, t = centre[i]
            nx, ny = norm[i]
            hw = half_width(t) * scale
            ctx.line_to(x - nx * (hw - shift), y - ny * (hw - shift))
        ctx.close_path()
    # Body in bands that follow the lock: a soft, half-clear rim, then lighter towards the
    # middle, so the edge shades the lock without drawing a line.
    for scale, shade, alpha in ((1.0, 0.74, 0.45), (0.84, 0.80, 0.85), (0.62, 0.86, 1.0),
                                (0.36, 0.91, 1.0)):
        lock(scale)
        ac.set_color(ctx, ac.tinted_white(shade), alpha)
        ctx.fill()
    lock(0.22, -2.5, int(n * 0.8))
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.fill()
    # The glossy band: a bright stripe across the lock a third of the way down, with the
    # shade the curve of the hair throws just below it to make it stand out.
    y0, y1 = root_y - h * 0.95 * 0.20, root_y - h * 0.95 * 0.44
    grad = cairo.LinearGradient(0, y0, 0, y1)
    grad.add_color_stop_rgba(0.0, 1, 1, 1, 0.0)
    grad.add_color_stop_rgba(0.33, 1, 1, 1, 1.0)
    grad.add_color_stop_rgba(0.52, 1, 1, 1, 0.0)
    grad.add_color_stop_rgba(0.56, 0.6, 0.6, 0.6, 0.0)
    grad.add_color_stop_rgba(0.72, 0.6, 0.6, 0.6, 0.35)
    grad.add_color_stop_rgba(1.0, 0.6, 0.6, 0.6, 0.0)
    lock(0.8)
    ctx.set_source(grad)
    ctx.fill()
    # Two faint finer hairs, so the lock reads as many hairs rather than one tube.
    for k, (off, shade) in enumerate(((-0.5, 0.74), (0.45, 0.78))):
        ctx.new_path()
        for i, (x, y, t) in enumerate(centre[:int(n * (0.85 - 0.1 * k))]):
            nx, ny = norm[i]
            hw = half_width(t) * off
            if i == 0:
                ctx.move_to(x + nx * hw, y + ny * hw)
            else:
                ctx.line_to(x + nx * hw, y + ny * hw)
        ac.set_color(ctx, ac.tinted_white(shade), 0.35)
        ctx.set_line_width(1.0)
        ctx.stroke()
    # Soft root and tip: no ring of root ends where locks start, no blunt cut ends.
    ctx.set_operator(cairo.OPERATOR_DEST_OUT)
    for y0, y1 in ((h, root_y - 16), (0, 18)):
        grad = cairo.LinearGradient(0, y0, 0, y1)
        grad.add_color_stop_rgba(0, 0, 0, 0, 1 if y0 == 0 else 0.85)
        grad.add_color_stop_rgba(1, 0, 0, 0, 0)
        ctx.set_source(grad)
        ctx.rectangle(0, min(y0, y1), w, abs(y1 - y0))
        ctx.fill()
    _save(surface, path)


# ---------------------------------------------------------------- thumbnails

def _thumb_card(w, h):
    surface, ctx = ac.new_surface(w, h)
    ac.rounded_rect(ctx, 4, 4, w - 8, h - 8, 18, ac.WHITE, ac.OUTLINE, 3)
    ac.rounded_rect(ctx, 10, 10, w - 20, h - 20, 13, ac.PINK_LIGHT, None)
    return surface, ctx


def _thumb_head(ctx, w, h, size, cy_frac=0.55):
    """A small head centred in the card, in y-up design units of its own."""
    rx = size
    frame = (0.0, 0.0, rx, rx * 228 / 205.0, 0.0)
    ctx.translate(w / 2.0, h * cy_frac)
    ctx.scale(1, -1)
    return Head(frame)


def make_thumb(what, idx, w, h, path):
    surface, ctx = _thumb_card(w, h)
    ctx.save()
    ac.rounded_rect_path(ctx, 10, 10, w - 20, h - 20, 13)
    ctx.clip()
    if what == "hair":
        head = _thumb_head(ctx, w, h, w * 0.34, 0.36 if h > w * 1.5 else 0.5)
        draw_head_base(ctx, head, with_holes=False, ears=False)
        _thumb_eyes(ctx, head)
        _small_mouth(ctx, head)
        draw_hair(ctx, head, idx, ears=False)
        draw_ears(ctx, head)
    elif what in FULL_THUMB_HEADS:
        # The wardrobe's cards show her as she stands there: the little girl's big head.
        k, cy = FULL_THUMB_HEADS[what]
        ctx.translate(w / 2.0, h * cy)
        ctx.scale(1, -1)
        head = full_head((0.0, 0.0), k, 0.0)
        draw_head_base(ctx, head, with_holes=False, ears=what != "hair_full")
        _thumb_eyes(ctx, head.face)
        draw_upper_lid(ctx, head.face, ac.OUTLINE, 2, 0.8, 6.0)
        draw_brows(ctx, head.face, "normal", HAIR_BROWN, 13)
        _small_mouth(ctx, head.face, _full_smile_size(head))
        if what == "hair_full":
            # Cutting the ears out of the hair here would cut through the card as well:
            # the ears go on top instead, as on the close-up hair cards.
            draw_hair(ctx, head, idx, ears=False)
            draw_ears(ctx, head)
        else:
            {"headband_full": draw_headband,
             "mask_full": draw_mask}[what](ctx, head if what != "mask_full" else head.face, idx)
    elif what == "iris":
        ctx.translate(w / 2.0, h / 2.0)
        draw_iris(ctx, 0, 0, min(w, h) * 0.34, EYE_COLOURS[idx])
    elif what == "lips":
        head = _focus_head(ctx, w, h, w * 1.35, 0.0, LIPS_V)
        draw_lips(ctx, head, LIP_COLOURS[idx])
    elif what == "shadow":
        ctx.translate(w / 2.0, h / 2.0)
        colour = SHADOW_COLOURS[idx]
        ac.circle(ctx, 0, 0, min(w, h) * 0.36, (0.85, 0.85, 0.9), ac.OUTLINE, 3)
        ac.circle(ctx, 0, 0, min(w, h) * 0.29, colour, None)
        ac.highlight(ctx, -8, -8, 10, 5, 0.5)
        if SHADOW_STYLE[idx] in ("glitter", "stars"):
            rnd = random.Random(idx)
            for _ in range(8):
                ac.circle(ctx, rnd.uniform(-18, 18), rnd.uniform(-18, 18), 2, ac.WHITE, None)
        elif SHADOW_STYLE[idx] == "two":
            ctx.arc(0, 0, min(w, h) * 0.29, 0, math.pi)
            ac.set_color(ctx, ac.SUNNY)
            ctx.fill()
    elif what == "lashes":
        head = _focus_head(ctx, w, h, w * 1.15, -EYE_U, EYE_V - 0.05)
        x, y = head.pt(-EYE_U, EYE_V)
        ac.ellipse(ctx, x, y, SOCKET_RX * head.rx, SOCKET_RY * head.ry, ac.WHITE, ac.OUTLINE, 2)
        draw_iris(ctx, x, y, IRIS_R * head.rx, EYE_COLOURS[1])
        count, length = LASH_STYLE[idx]
        draw_upper_lid(ctx, head, LASH_COLOURS[idx], count, length, 7.0)
    elif what == "blush":
        ctx.translate(w / 2.0, h / 2.0)
        r = min(w, h) * 0.38
        ac.circle(ctx, 0, 0, r, (0.95, 0.85, 0.9), ac.OUTLINE, 3)
        head = Head((-CHEEK_U * 90, -CHEEK_V * 100, 90, 100, 0.0))
        ctx.save()
        ctx.scale(1, -1)
        draw_blush(ctx, head, idx)
        ctx.restore()
    elif what == "earrings_full":
        # One whole ear ring, hung from the card's upper third (both activities' cards).
        head = _focus_head(ctx, w, h, w * 2.0, -CLOSE_EAR.su, CLOSE_EAR.sv - 0.10)
        draw_earrings(ctx, head, idx)
    elif what in ("headband", "mask"):
        head = _thumb_head(ctx, w, h, w * 0.32, {"headband": 0.68, "mask": 0.5}[what])
        draw_head_base(ctx, head, with_holes=False, ears=False)
        _thumb_eyes(ctx, head)
        _small_mouth(ctx, head)
        {"headband": draw_headband, "mask": draw_mask}[what](ctx, head, idx)
    elif what == "necklace":
        ctx.translate(w / 2.0, h * 0.35)
        ctx.scale(1, -1)
        draw_necklace(ctx, (0.0, 0.0, w * 0.36), idx, w / 190.0)
    elif what == "dress":
        kind = DRESS[idx][0]
        hem, top = DRESS_HEM[kind] - (16 if kind == "tutu" else 0), 712.0
        ctx.translate(w / 2.0, h / 2.0)
        sc = min((w - 16) / (2.0 * DRESS_FLARE[kind] + 30), (h - 20) / (top - hem))
        ctx.scale(sc, -sc)
        ctx.translate(-FIG_X, -(top + hem) / 2.0)
        draw_dress(ctx, idx)
    elif what == "shoes":
        ctx.translate(w / 2.0, h / 2.0)
        sc = min((w - 16) / 106.0, h / 130.0)
        ctx.scale(sc, -sc)
        ctx.translate(-(FIG_FEET[0][0] + FIG_FEET[1][0]) / 2.0, -(FIG_FEET[0][1] + 23))
        draw_shoes(ctx, idx)
    ctx.restore()
    _save(surface, path)


def _focus_head(ctx, w, h, rx, u0, v0):
    """Head of half width rx whose unit point (u0, v0) sits at the card centre, y up."""
    ry = rx * 228 / 205.0
    ctx.translate(w / 2.0, h / 2.0)
    ctx.scale(1, -1)
    return Head((-u0 * rx, -v0 * ry, rx, ry, 0.0))


def _thumb_eyes(ctx, head):
    for side in (-1, 1):
        x, y = head.pt(side * EYE_U, EYE_V)
        e = head.eye
        ac.ellipse(ctx, x, y, SOCKET_RX * e * head.rx, SOCKET_RY * e * head.ry, ac.WHITE,
                   ac.OUTLINE, 1.5)
        draw_iris(ctx, x, y, IRIS_R * e * head.iris * head.rx, EYE_COLOURS[0])


def make_none(path):
    w = h = 140
    surface, ctx = ac.new_surface(w, h)
    ac.circle(ctx, w / 2, h / 2, 58, ac.WHITE, ac.OUTLINE, 6)
    ctx.move_to(w / 2 - 34, h / 2 - 34)
    ctx.line_to(w / 2 + 34, h / 2 + 34)
    ctx.move_to(w / 2 + 34, h / 2 - 34)
    ctx.line_to(w / 2 - 34, h / 2 + 34)
    ac.set_color(ctx, ac.RASPBERRY)
    ctx.set_line_width(14)
    ctx.stroke()
    _save(surface, path)


# ---------------------------------------------------------------- the entry table

def _p(fn, *args):
    return functools.partial(fn, *args)


# Close-up layers: file, drawing, member, design point, design box (w, h), scale.

# Full-figure cards drawn on her own head: size (k of full_head) and where the eyes sit.
FULL_THUMB_HEADS = {"hair_full": (0.33, 0.47), "headband_full": (0.34, 0.66),
                    "mask_full": (0.46, 0.52)}

# Thumbnail card sizes, chosen so each panel's column of items fills its scroll content.
THUMBS = {
    "hair_thumb_ (%d).png": ("hair", 92, 196), "eye_colour_thumb_ (%d).png": ("iris", 92, 100),
    "eye_shadow_ (%d).png": ("shadow", 92, 90), "eye_lash_thumb_ (%d).png": ("lashes", 92, 186),
    "blush_thumb_ (%d).png": ("blush", 92, 135), "head_thumb_ (%d).png": ("headband", 92, 114),
    "ear_ring_ (%d).png": ("earrings_full", 92, 154), "neckleas_thumb_ (%d).png": ("necklace", 92, 122),
    "lips_thumb_ (%d).png": ("lips", 92, 65),
    "3hair_thumb_ (%d).png": ("hair_full", 92, 146),
    "3head_object_thumb_ (%d).png": ("headband_full", 92, 82),
    "3ear_ring_thumb_ (%d).png": ("earrings_full", 92, 156),
    "3neckleas_thumb_ (%d).png": ("necklace", 92, 124), "3dress_thumb_ (%d).png": ("dress", 92, 125),
    "3shoes_thumb_ (%d).png": ("shoes", 92, 157), "3mask_thumb_ (%d).png": ("mask_full", 92, 124),
}

FAMILIES = [  # format, view, drawing, design point, design box, scale
    ("hair_ (%d).png", "close", "hair", (399.0, 542.0), (720, 1000), 1.0),
    ("2eye_colour_ (%d).png", "close", "iris", (286.0, 651.0), (84, 84), 1.0),
    ("2eye_shadow_ (%d).png", "close", "shadow", (384.0, 690.74), (460, 150), 1.0),
    ("2eye_lash_ (%d).png", "close", "lashes", (382.0, 690.0), (470, 170), 1.0),
    ("2blush_ (%d).png", "close", "blush", (381.03, 540.96), (460, 160), 1.0),
    ("2neckleas_ (%d).png", "close", "necklace", (374.0, 197.54), (340, 360), 1.0),
    ("2head_object_ (%d).png", "close", "headband", (395.0, 913.34), (480, 260), 1.0),
    ("2ear_ring_ (%d).png", "close", "earrings", (381.03, 524.97), (480, 200), 1.0),
    ("2lips_ (%d).png", "close", "lips", (385.0, 489.09), (150, 90), 1.0),
    # The full figure's boxes reach as far as her big head, long hair and long dresses
    # need on either side of the game's points.
    ("3eye_colour_ (%d).png", "full", "iris", FULL_EYES[0], (30, 30), 1.1),
    ("3blush_ (%d).png", "full", "blush", (352.12, 792.52), (140, 80), 1.0),
    ("3eye_shadow_ (%d).png", "full", "shadow", (354.17, 812.41), (130, 80), 1.0),
    ("3eye_lash_ (%d).png", "full", "lashes", (355.15, 813.49), (130, 80), 1.0),
    ("3hair_ (%d).png", "full", "hair", (347.0, 781.0), (350, 440), 1.0),
    ("3head_object_ (%d).png", "full", "headband", (374.06, 851.39), (240, 240), 1.0),
    ("3ear_ring_ (%d).png", "full", "earrings", (343.0, 780.42), (240, 170), 1.0),
    ("3lips_ (%d).png", "full", "lips", (340.13, 773.42), (60, 72), 1.0),
    ("3dress_(%d).png", "full", "dress", (348.12, 679.65), (320, 900), 1.0),
    ("3neckleas_ (%d).png", "full", "necklace", (328.18, 730.63), (160, 190), 1.0),
    ("3shoes_ (%d).png", "full", "shoes", (353.09, 229.45), (140, 170), 1.0),
    ("3mask_ (%d).png", "full", "mask", (350.18, 835.48), (190, 180), 1.0),
]

SINGLES = [  # file, view, drawing, member, design point, design box, scale, centred
    ("character.png", "close", "body", 0, (384.0, 512.0), (768, 1024), 1.0, False),
    ("back-eye.png", "close", "eye_back", 0, (384.0, 655.0), (440, 150), 1.0, False),
    ("default-eye-less.png", "close", "open_lid", 0, (383.08, 661.64), (470, 160), 1.0, False),
    ("close-eye.png", "close", "closed", 0, (383.08, 670.64), (470, 170), 1.0, False),
    ("hair towel.png", "close", "towel", 0, (390.0, 548.0), (720, 920), 1.0, False),
    ("face_blackag.png", "close", "blackheads", 0, (384.05, 599.75), (300, 200), 1.0, False),
    ("face-dot-left.png", "close", "dots", 0, (285.0, 570.0), (110, 80), 1.0, True),
    ("face-dot-right.png", "close", "dots", 1, (482.0, 570.0), (110, 80), 1.0, True),
    ("left_eye_blackag.png", "close", "dark_circle", 0, (277.29, 659.83), (160, 150), 1.0, True),
    ("right_eye_blackag.png", "close", "dark_circle", 1, (487.9, 659.83), (160, 150), 1.0, True),
    ("L_4_eye_blackag_mask_on_face_left.png", "close", "eye_patch", 0, (282.26, 615.74),
     (160, 100), 1.0, True),
    ("L_4_eye_blackag_mask_on_face_right.png", "close", "eye_patch", 1, (482.93, 617.9),
     (160, 100), 1.0, True),
    ("pimpleFace.png", "close", "pimple", 0, (0.0, 0.0), (40, 40), 1.0, True),
    ("face_blackag_mask.png", "close", "black_cream", 0, (384.05, 612.93), (420, 460), 1.0, False),
    ("cucumber_mask.png", "close", "cucumber_cream", 0, (384.05, 612.93), (420, 460), 1.0, False),
    ("L_2_cucumber_on_face_left.png", "close", "cucumber", 0, (287.23, 658.75), (136, 136), 1.0, True),
    ("L_2_cucumber_on_face_right.png", "close", "cucumber", 1, (480.88, 658.75), (136, 136), 1.0, True),
    # The plucked hair falls at scale 1 in the 320 x 480 window, not at S.
    ("single-part.png", "close", "single_hair", 0, (0.0, 0.0), (14, 34), 1.0 / S, True),
    ("3character.png", "full", "body_full", 0, (384.0, 512.0), (768, 1024), 1.0, False),
    ("3eye-back.png", "full", "eye_back", 0, (352.0, 805.0), (110, 84), 1.0, False),
]

SALON = [
    ("Character_Body.png", "body", None), ("Character_EyeWhitePart.png", "eye_white", None),
    ("Eyebrow_Normal.png", "brows", "normal"), ("Eyebrow_Happy.png", "brows", "happy"),
    ("Eyebrow_Angry.png", "brows", "angry"), ("Eyebrow_Sad.png", "brows", "sad"),
    ("Lips_Normal.png", "lips", "normal"), ("Lips_Happy.png", "lips", "happy"),
    ("Lips_Angry.png", "lips", "angry"), ("Character_eyelash.png", "eyelash", None),
    ("Character_EyeAnimation2.png", "lids_open", None),
    ("Character_EyeAnimation1.png", "lids_closed", None),
]

STRANDS = [("Straight_Hair_%d.png", "straight"), ("Curl_Hair_%d.png", "curl"),
           ("Soft_Curl_Hair_%d.png", "soft")]


def entries():
    out = []
    for fmt, view, what, (cx, cy), (w, h), scale in FAMILIES:
        maker = make_centred if what == "iris" else make_layer
        for i in range(10):
            out.append(Entry(fmt % (i + 1), "image",
                             _p(maker, view, what, i, cx, cy, w, h, scale)))
    for name, view, what, idx, (cx, cy), (w, h), scale, centred in SINGLES:
        maker = make_centred if centred else make_layer
        out.append(Entry(name, "image", _p(maker, view, what, idx, cx, cy, w, h, scale)))
    for fmt, (what, w, h) in THUMBS.items():
        first = 2 if fmt.startswith("lips_thumb") else 1
        for i in range(first, 11):
            out.append(Entry(fmt % i, "image", _p(make_thumb, what, i - 1, w, h)))
    for name, what, arg in SALON:
        out.append(Entry(name, "image", _p(make_salon, what, arg)))
    out.append(Entry("Character_EyeLance.png", "image", _p(make_lens)))
    for fmt, kind in STRANDS:
        for frame in (1, 2):
            out.append(Entry(fmt % frame, "image", _p(make_strand, kind, frame)))
    out.append(Entry("none.png", "image", _p(make_none)))
    return out


# Composed views for the contact sheets: (sheet, canvas, [(file, design x, y, px->design kx, ky)]).
def compositions():
    close = [("back-eye.png", 384, 655, KX, KY), ("2eye_colour_ (1).png", 286, 651, KX, KY),
             ("2eye_colour_ (1).png", 479, 651, -KX, KY), ("character.png", 384, 512, KX, KY)]
    spa = close + [("face_blackag.png", 384.05, 599.75), ("face-dot-left.png", 285, 570),
                   ("face-dot-right.png", 482, 570), ("left_eye_blackag.png", 277.29, 659.83),
                   ("right_eye_blackag.png", 487.9, 659.83), ("default-eye-less.png", 383.08, 661.64),
                   ("hair towel.png", 390, 548)]
    spa = [c if len(c) == 5 else c + (KX, KY) for c in spa]
    brow_hairs = (((275.24, 738.66), (298.25, 738.66), (336.18, 717.69), (254.27, 719.64),
                   (286.26, 712.72), (316.19, 696.73)),
                  ((489.85, 738.66), (465.97, 733.69), (433.01, 718.56), (519.78, 714.67),
                   (488.87, 715.53), (459.91, 699.75)))
    for prefix, points in zip(("L_", "R_"), brow_hairs):
        for i, (x, y) in enumerate(points):
            spa.append(("%s%d.png" % (prefix, i + 1), x, y, KX, KY))
    for x, y in ((314.25, 782.59), (405.99, 728.56), (459.91, 592.83), (509.84, 535.99),
                 (239.36, 587.86), (296.2, 484.98), (374.11, 425.12)):
        spa.append(("pimpleFace.png", x, y, KX, KY))
    spa_done = close + [(n, x, y, KX, KY) for n, x, y in (
        ("face_blackag_mask.png", 384.05, 612.93), ("L_2_cucumber_on_face_left.png", 287.23, 658.75),
        ("L_2_cucumber_on_face_right.png", 480.88, 658.75),
        ("L_4_eye_blackag_mask_on_face_left.png", 282.26, 615.74),
        ("L_4_eye_blackag_mask_on_face_right.png", 482.93, 617.9), ("hair towel.png", 390, 548))]
    views = [("view_spa", spa), ("view_spa_items", spa_done)]
    for n in (1, 4, 7):
        m = [("back-eye.png", 384, 664, KX * 1.1, KY * 1.1),
             ("2eye_colour_ (%d).png" % n, 290, 660, KX, KY),
             ("2eye_colour_ (%d).png" % n, 475, 660, -KX, KY), ("character.png", 384, 512, KX, KY)]
        for fmt, x, y in (("2blush_ (%d).png", 381.03, 540.96), ("2eye_shadow_ (%d).png", 384, 690.74),
                          ("2eye_lash_ (%d).png", 382, 690), ("2neckleas_ (%d).png", 374, 197.54),
                          ("hair_ (%d).png", 399, 542), ("2head_object_ (%d).png", 395, 913.34),
                          ("2ear_ring_ (%d).png", 381.03, 524.97), ("2lips_ (%d).png", 385, 489.09)):
            m.append((fmt % n, x, y, KX, KY))
        views.append(("view_makeup_%d" % n, m))
    full_items = (("3blush_ (%d).png", 352.12, 792.52), ("3eye_shadow_ (%d).png", 354.17, 812.41),
                  ("3eye_lash_ (%d).png", 355.15, 813.49), ("3hair_ (%d).png", 347, 781),
                  ("3head_object_ (%d).png", 374.06, 851.39), ("3ear_ring_ (%d).png", 343, 780.42),
                  ("3lips_ (%d).png", 340.13, 773.42), ("3dress_(%d).png", 348.12, 679.65),
                  ("3neckleas_ (%d).png", 328.18, 730.63), ("3shoes_ (%d).png", 353.09, 229.45),
                  ("3mask_ (%d).png", 350.18, 835.48))

    def dressed(n, wear):
        (lx, ly), (rx, ry) = FULL_EYES
        d = [("3eye-back.png", 352, 805, KX, KY), ("3eye_colour_ (%d).png" % n, lx, ly, KX * 1.1, KY * 1.1),
             ("3eye_colour_ (%d).png" % n, rx, ry, -KX * 1.1, KY * 1.1),
             ("3character.png", 384, 512, KX, KY)]
        return d + [(fmt % n, x, y, KX, KY) for fmt, x, y in full_items if fmt.split("_")[0] in wear]
    everything = {fmt.split("_")[0] for fmt, _, _ in full_items}
    for n in (1, 5, 8):
        views.append(("view_dressup_%d" % n, dressed(n, everything)))
    # The wardrobe as the game shows it: the 320 x 480 window, the girl squeezed to 0.85
    # in y about its centre, the backdrop scaled on its own, 20 points above the centre.
    window = {"size": (320, 480), "factors": (POSX, POSY), "squeeze": 0.85, "columns": 5,
              "background": ("3Background.png", 0.4167, 0.71875, 160, 260)}
    views.append(("view_wardrobe_hair_dress_shoes",
                  [dressed(n, {"3hair", "3dress", "3shoes"}) for n in range(1, 11)], window))
    views.append(("view_wardrobe_everything", [dressed(n, everything) for n in range(1, 11)], window))
    views.append(("view_wardrobe_bare", [dressed(1, set())], dict(window, columns=1, zoom=2.0)))
    views.append(("view_wardrobe_hair_dress_shoes_band",
                  [dressed(n, {"3hair", "3dress", "3shoes", "3head"}) for n in range(1, 11)], window))
    # The make-up girl in the game's window, squeezed to 0.9: every hair style with every
    # ear ring (a row a style), and at full size each style with two of them.
    makeup_window = {"size": (320, 480), "factors": (POSX, POSY), "squeeze": 0.9, "columns": 10,
                     "background": ("2Background.png", POSX, POSY, 160, 284)}

    def made_up(hair, ring):
        return [("back-eye.png", 384, 664, KX * 1.1, KY * 1.1),
                ("2eye_colour_ (1).png", 290, 660, KX, KY), ("2eye_colour_ (1).png", 475, 660, -KX, KY),
                ("character.png", 384, 512, KX, KY), ("hair_ (%d).png" % hair, 399, 542, KX, KY),
                ("2ear_ring_ (%d).png" % ring, 381.03, 524.97, KX, KY)]
    views.append(("view_makeup_hair_earrings",
                  [made_up(n, n) for n in range(1, 11)] + [made_up(n, (n + 4) % 10 + 1)
                                                          for n in range(1, 11)], makeup_window))
    views.append(("view_makeup_hair_x_earrings",
                  [made_up(n, e) for n in range(1, 11) for e in range(1, 11)],
                  dict(makeup_window, zoom=0.5)))
    salon = [("Character_EyeWhitePart.png", 379, 537, 1, 1), ("Character_EyeLance.png", 296, 534, 1, 1),
             ("Character_EyeLance.png", 461, 533, 1, 1), ("Character_Body.png", 384, 380, 1, 1),
             ("Eyebrow_Normal.png", 384, 576, 1, 1), ("Lips_Normal.png", 381, 395, 1, 1),
             ("Character_eyelash.png", 380, 552, 1, 1), ("Character_EyeAnimation2.png", 384, 547, 1, 1)]
    views.append(("view_salon", salon))
    # Strands along the hairline, hanging away from the crown as the default hair-do does,
    # to judge that roots sit on the scalp; the game's own root table is finer.
    strands = []
    for i in range(41):
        a = math.pi * (0.06 + 0.88 * i / 40.0)
        x = 380 - 162 * math.cos(a)
        y = 560 + 236 * math.sin(a)
        rot = 180 + (1 if x < 380 else -1) * (8 + 22 * abs(x - 380) / 162.0)
        kind = "Straight_Hair_1.png" if i % 9 else "Soft_Curl_Hair_1.png"
        strands.append((kind, x, y, 1, 1, rot, (236, 188, 147), 0.05))
    views.append(("view_salon_hair", salon +
                  strands))
    # The same strands as a towel, a dryer and a comb leave them (towel: tossed every way,
    # dryer: blown out from the crown, comb: hanging straight), to judge that the cap under
    # them hides the scalp however they turn.
    rnd = random.Random(18)
    turned = {
        "towel": lambda x, y, rot: rot + rnd.uniform(-70, 70),
        "dryer": lambda x, y, rot: math.degrees(math.atan2(x - 380, y - 560)) * 0.9,
        "comb": lambda x, y, rot: 180.0,
    }
    for stroke, turn in sorted(turned.items()):
        views.append(("view_salon_after_" + stroke, salon + [
            (name, x, y, kx, ky, turn(x, y, rot), tint, anchor)
            for name, x, y, kx, ky, rot, tint, anchor in strands]))
    # Washed: the shower leaves a strand hanging straight down and now and then a drop on
    # it, somewhere along its full length, settling at any size up to full.
    wet = [(name, x, y, kx, ky, 180.0, tint, anchor) for name, x, y, kx, ky, rot, tint, anchor in strands]
    for name, x, y, *_ in strands:
        if rnd.random() < 0.6:
            w = rnd.random()
            wet.append(("sprywater.png", x, y - rnd.random() * 300, w, w))
    views.append(("view_salon_after_shower", salon + wet))
    return views
