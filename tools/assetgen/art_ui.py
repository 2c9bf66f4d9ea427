"""Pictures of the pack that are not the girl: screens, buttons, panels, tools and languages."""
import functools
import math
import os
import random

import cairo

import art_common as ac
from assetlib import Entry

# Text is drawn from the glyph outlines of one pinned font file, never through a font lookup,
# so the bytes cannot change with whatever fonts a machine happens to have.
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_PACKAGE = "fonts-dejavu-core"
EXTRA_SOURCES = (FONT_PATH,)

# The language pop-up's pictures, by language number (the number the host receives). Every name
# is written in its own language; the list keeps to scripts the pinned font covers and that need
# no glyph shaping (Latin, Cyrillic, Greek), so a plain glyph-by-glyph layout is correct.
LANGUAGES = (
    "English", "Español", "Français", "Deutsch", "Italiano", "Português",
    "Русский", "Türkçe", "Nederlands", "Polski", "Ελληνικά",
)

OUT = ac.OUTLINE
W = ac.OUTLINE_WIDTH
CREAM = ac.hex_rgb("#FFF8EE")
WOOD = ac.hex_rgb("#F2C9A0")
SILVER = ac.hex_rgb("#DCE3EE")
STEEL = ac.hex_rgb("#AEB8C8")
BROWN = ac.hex_rgb("#A8693F")
CUCUMBER = (0.30, 0.62, 0.25)
CUCUMBER_DARK = ac.darker(CUCUMBER, 0.2)
CUCUMBER_FLESH = (0.80, 0.95, 0.62)
WATER = ac.hex_rgb("#6EC6FF")


# --------------------------------------------------------------------------- text

def _require_text():
    try:
        import fontTools.ttLib  # noqa: F401
    except ImportError:
        raise SystemExit("art_ui: fontTools is missing: install the Debian package "
                         "python3-fonttools")
    if not os.path.exists(FONT_PATH):
        raise SystemExit("art_ui: font %s is missing: install the Debian package %s"
                         % (FONT_PATH, FONT_PACKAGE))


@functools.lru_cache(maxsize=None)
def _font():
    from fontTools.ttLib import TTFont
    _require_text()
    font = TTFont(FONT_PATH, lazy=False)
    return font, font.getGlyphSet(), font.getBestCmap(), font["head"].unitsPerEm


def _cairo_pen(ctx, glyph_set):
    from fontTools.pens.basePen import BasePen

    class CairoPen(BasePen):
        def _moveTo(self, p):
            ctx.move_to(*p)

        def _lineTo(self, p):
            ctx.line_to(*p)

        def _curveToOne(self, p1, p2, p3):
            ctx.curve_to(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1])

        def _closePath(self):
            ctx.close_path()

    return CairoPen(glyph_set)


def text_width(text, size):
    font, glyphs, cmap, upem = _font()
    return sum(glyphs[cmap[ord(ch)]].width for ch in text) * size / upem


def text_path(ctx, text, cx, baseline, size, squeeze=1.0):
    """Appends the outlines of text centred on cx with its baseline at y (pixels, y down)."""
    font, glyphs, cmap, upem = _font()
    for ch in text:
        if ord(ch) not in cmap:
            raise SystemExit("art_ui: %s has no glyph for %r" % (FONT_PATH, ch))
    k = size / upem
    x = cx - text_width(text, size) * squeeze / 2.0
    pen = _cairo_pen(ctx, glyphs)
    for ch in text:
        g = glyphs[cmap[ord(ch)]]
        ctx.save()
        ctx.translate(x, baseline)
        ctx.scale(k * squeeze, -k)
        g.draw(pen)
        ctx.restore()
        x += g.width * k * squeeze


def outlined_text(ctx, text, cx, baseline, size, fill, outline=OUT, width=None, squeeze=1.0,
                  shadow=True):
    width = width if width is not None else max(4.0, size * 0.16)
    if shadow:
        ctx.new_path()
        text_path(ctx, text, cx, baseline + size * 0.06, size, squeeze)
        ctx.set_source_rgba(0.2, 0.1, 0.2, 0.25)
        ctx.set_line_width(width * 1.2)
        ctx.stroke_preserve()
        ctx.fill()
    ctx.new_path()
    text_path(ctx, text, cx, baseline, size, squeeze)
    ac.set_color(ctx, outline)
    ctx.set_line_width(width)
    ctx.stroke_preserve()
    ac.set_color(ctx, fill)
    ctx.fill()


def fit_size(text, max_w, size, squeeze=1.0):
    w = text_width(text, size) * squeeze
    return size if w <= max_w else size * max_w / w


# --------------------------------------------------------------------------- small helpers

def _path(ctx, pts, close=True):
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def _line(ctx, x0, y0, x1, y1, color, width, cap=cairo.LINE_CAP_ROUND):
    ctx.new_path()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ac.set_color(ctx, color)
    ctx.set_line_width(width)
    ctx.set_line_cap(cap)
    ctx.stroke()


def _thick_line(ctx, x0, y0, x1, y1, color, width):
    """A stroke with the house outline around it (outline first, colour inside)."""
    _line(ctx, x0, y0, x1, y1, OUT, width + 2 * W)
    _line(ctx, x0, y0, x1, y1, color, width)


def _shine(ctx, x, y, w, h, alpha=0.5):
    ac.rounded_rect_path(ctx, x, y, w, h, min(w, h) / 2.0)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.fill()


def _sparkle(ctx, cx, cy, r, color=ac.WHITE, alpha=1.0):
    ac.star_path(ctx, cx, cy, r, r * 0.28, points=4, rotation=0)
    ac.set_color(ctx, color, alpha)
    ctx.fill()


def _vgrad(ctx, w, h, c0, c1):
    ac.linear_fill(ctx, 0, 0, 0, h, c0, c1)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()


def _rounded_shadow(ctx, x, y, w, h, r, dy=6):
    ac.soft_shadow(ctx, lambda c: ac.rounded_rect_path(c, x, y, w, h, r), dy=dy, alpha=0.25)


def _rotated(ctx, cx, cy, angle):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)


def _bubble(ctx, cx, cy, r, alpha=0.9):
    ac.circle(ctx, cx, cy, r, ac.WHITE, OUT, max(1.5, r * 0.12))
    ac.highlight(ctx, cx - r * 0.35, cy - r * 0.35, r * 0.3, r * 0.18, 0.9)


# --------------------------------------------------------------------------- backgrounds

def _bokeh(ctx, w, h, seed, count, colors, rmin, rmax, alpha=0.35):
    rnd = random.Random(seed)
    for _ in range(count):
        c = colors[rnd.randrange(len(colors))]
        ac.circle(ctx, rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(rmin, rmax),
                  ac.lighter(c, 0.1) + (alpha,), None)


def _stars(ctx, w, h, seed, count, rmin, rmax, color=ac.WHITE, alpha=0.9, top=0, bottom=None):
    rnd = random.Random(seed)
    bottom = h if bottom is None else bottom
    for _ in range(count):
        _sparkle(ctx, rnd.uniform(0, w), rnd.uniform(top, bottom), rnd.uniform(rmin, rmax),
                 color, alpha)


def draw_bg(ctx, w, h):
    """Title and chooser: a pink dream room with floating lights and hearts."""
    _vgrad(ctx, w, h, ac.LILAC, ac.PINK)
    _bokeh(ctx, w, h, 11, 26, [ac.PINK_LIGHT, ac.SKY, ac.BUTTER, ac.MINT], 30, 110, 0.45)
    rnd = random.Random(12)
    for _ in range(14):
        ac.heart_path(ctx, rnd.uniform(20, w - 20), rnd.uniform(20, h - 260), rnd.uniform(24, 54))
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.fill()
    _stars(ctx, w, h, 13, 30, 6, 18, bottom=h - 240)
    # A soft floor so buttons and the girl stand on something.
    ac.linear_fill(ctx, 0, h - 230, 0, h, ac.PINK_LIGHT, ac.lighter(ac.RASPBERRY, 0.6))
    ctx.new_path()
    ctx.move_to(0, h - 200)
    ctx.curve_to(w * 0.3, h - 250, w * 0.7, h - 170, w, h - 220)
    ctx.line_to(w, h)
    ctx.line_to(0, h)
    ctx.close_path()
    ctx.fill()


def _tiles(ctx, w, h, size, c0, c1):
    for row in range(int(h / size) + 1):
        for col in range(int(w / size) + 1):
            ac.set_color(ctx, c0 if (row + col) % 2 == 0 else c1)
            ctx.rectangle(col * size, row * size, size, size)
            ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.set_line_width(3)
    for row in range(int(h / size) + 1):
        ctx.move_to(0, row * size)
        ctx.line_to(w, row * size)
    for col in range(int(w / size) + 1):
        ctx.move_to(col * size, 0)
        ctx.line_to(col * size, h)
    ctx.stroke()


def draw_spa_background(ctx, w, h):
    """Spa and salon wall: mint tiles with a soft light in the middle (the salon shows it
    enlarged, so the centre must hold up on its own)."""
    _tiles(ctx, w, h, 64, ac.darker(ac.MINT, 0.04), ac.lighter(ac.MINT, 0.35))
    ac.radial_fill(ctx, w / 2, h * 0.45, w * 0.75, ac.WHITE, ac.WHITE, 0.55, 0.0)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    # Regular little sparkles on the tile corners hold up when the salon shows the wall enlarged.
    for row in range(0, 17):
        for col in range(0, 13):
            if (row + col) % 3 == 0:
                _sparkle(ctx, col * 64, row * 64, 11, ac.lighter(ac.TEAL, 0.55), 0.9)
            elif (row * 5 + col) % 7 == 0:
                ac.circle(ctx, col * 64 + 32, row * 64 + 32, 7, ac.WHITE, None)
    # Border strip of the wall, in the salon shelf's lilac: the salon shows it under its shelf.
    ac.set_color(ctx, ac.lighter(ac.VIOLET, 0.42))
    ctx.rectangle(0, h * 0.76, w, 26)
    ctx.fill()
    for i in range(13):
        ac.circle(ctx, 30 + i * 60, h * 0.76 + 13, 7, ac.WHITE, None)
    # Below the strip the spa's shelf covers the wall; the salon, which shows this wall
    # enlarged and squeezed, shows it under its own shelf: the shelf's lilac cabinet front.
    top = h * 0.76 + 26
    ac.set_color(ctx, ac.lighter(ac.VIOLET, 0.55))
    ctx.rectangle(0, top, w, h - top)
    ctx.fill()
    _line(ctx, 0, top + 2, w, top + 2, OUT, 5)
    ac.set_color(ctx, ac.lighter(ac.VIOLET, 0.42))
    ctx.rectangle(0, top + 5, w, 16)
    ctx.fill()
    for i in range(12):
        ac.circle(ctx, 32 + i * 64, top + 70, 10, ac.WHITE + (0.35,), None)


def draw_makeup_background(ctx, w, h):
    """Make-up table: lilac wall with a lit vanity mirror frame behind the face."""
    _vgrad(ctx, w, h, ac.lighter(ac.LILAC, 0.2), ac.PINK)
    for row in range(14):
        for col in range(9):
            x = col * 96 + (48 if row % 2 else 0)
            ac.circle(ctx, x, row * 80 + 20, 9, ac.WHITE + (0.35,), None)
    # Mirror frame.
    ac.rounded_rect(ctx, 90, 90, w - 180, h - 330, 180, ac.lighter(ac.SKY, 0.5),
                    ac.lighter(ac.VIOLET, 0.35), 22)
    for i in range(9):
        t = i / 8.0
        ac.circle(ctx, 110 + t * (w - 220), 100, 16, ac.BUTTER, OUT, 3)
    for i in range(1, 7):
        y = 100 + i * (h - 360) / 7.0
        ac.circle(ctx, 100, y, 16, ac.BUTTER, OUT, 3)
        ac.circle(ctx, w - 100, y, 16, ac.BUTTER, OUT, 3)
    # Table top.
    ac.rounded_rect(ctx, -20, h - 250, w + 40, 280, 30, ac.lighter(ac.RASPBERRY, 0.55))
    ac.set_color(ctx, ac.lighter(ac.RASPBERRY, 0.75))
    ctx.rectangle(0, h - 236, w, 30)
    ctx.fill()


def draw_dressup_background(ctx, w, h):
    """Dress-up stage: curtains at the sides, a spotlight and a round stage floor."""
    _vgrad(ctx, w, h, ac.lighter(ac.VIOLET, 0.55), ac.PINK)
    ac.radial_fill(ctx, w / 2, h * 0.45, w * 0.6, ac.BUTTER, ac.BUTTER, 0.85, 0.0)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    _stars(ctx, w, h, 41, 26, 5, 14, top=60, bottom=h * 0.65)
    # Stage floor, high enough that the girl's feet (about row 680 once the game has
    # scaled the backdrop and squeezed her) stand on it; its front runs to the bottom.
    ctx.rectangle(w * 0.5 - w * 0.62, h * 0.70, w * 1.24, h * 0.30)
    ac.set_color(ctx, ac.lighter(ac.RASPBERRY, 0.35))
    ctx.fill()
    for k in range(1, 6):
        _line(ctx, 0, h * (0.70 + 0.06 * k), w, h * (0.70 + 0.06 * k), ac.lighter(ac.RASPBERRY, 0.5), 4)
    ac.ellipse(ctx, w / 2, h * 0.70, w * 0.62, h * 0.10, ac.lighter(ac.RASPBERRY, 0.45))
    ac.ellipse(ctx, w / 2, h * 0.69, w * 0.5, h * 0.065, ac.lighter(ac.RASPBERRY, 0.7), None)
    # Curtains.
    for side in (-1, 1):
        x0 = 0 if side < 0 else w
        ctx.new_path()
        ctx.move_to(x0, 0)
        ctx.line_to(x0 - side * 170, 0)
        ctx.curve_to(x0 - side * 120, h * 0.35, x0 - side * 60, h * 0.6, x0 - side * 110, h)
        ctx.line_to(x0, h)
        ctx.close_path()
        ac.fill_outline(ctx, ac.RASPBERRY, OUT, 5)
        for k in range(1, 4):
            xs = x0 - side * 40 * k
            _line(ctx, xs, 10, xs + side * 10 * k, h, ac.darker(ac.RASPBERRY, 0.15), 5)
    # Valance on top.
    ctx.new_path()
    ctx.move_to(0, 0)
    ctx.line_to(w, 0)
    ctx.line_to(w, 60)
    for i in range(8, -1, -1):
        x = i * w / 8.0
        ctx.curve_to(x + w / 16.0, 110, x + w / 16.0, 110, x, 60)
    ctx.close_path()
    ac.fill_outline(ctx, ac.darker(ac.RASPBERRY, 0.1), OUT, 5)


def draw_popup_bg(ctx, w, h):
    ctx.set_source_rgba(0.2, 0.1, 0.22, 0.6)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()


def draw_popup_box(ctx, w, h):
    _rounded_shadow(ctx, 14, 14, w - 28, h - 28, 60, 8)
    ac.rounded_rect(ctx, 14, 14, w - 28, h - 28, 60, ac.PINK_LIGHT, OUT, 6)
    ac.rounded_rect(ctx, 34, 34, w - 68, h - 68, 46, None, ac.lighter(ac.RASPBERRY, 0.4), 4)
    ctx.set_dash([14, 12])
    ac.rounded_rect(ctx, 48, 48, w - 96, h - 96, 38, None, ac.lighter(ac.VIOLET, 0.5), 3)
    ctx.set_dash([])
    # A little globe badge on top: the box chooses a language.
    _globe(ctx, w / 2, 44, 30)


def _globe(ctx, cx, cy, r, fill=ac.SKY, land=ac.TEAL):
    ac.circle(ctx, cx, cy, r, fill, OUT, W)
    ctx.save()
    ac.ellipse_path(ctx, cx, cy, r - 1, r - 1)
    ctx.clip()
    lands = ((-0.4, -0.3, 0.45, 0.3), (0.35, 0.25, 0.4, 0.35), (0.5, -0.55, 0.2, 0.15))
    for dx, dy, rx, ry in lands:
        ac.ellipse(ctx, cx + dx * r, cy + dy * r, rx * r, ry * r, land, None)
    ctx.restore()
    ac.set_color(ctx, OUT)
    ctx.set_line_width(2)
    ac.ellipse_path(ctx, cx, cy, r * 0.45, r)
    ctx.stroke()
    ctx.move_to(cx - r, cy)
    ctx.line_to(cx + r, cy)
    ctx.stroke()
    ac.highlight(ctx, cx - r * 0.4, cy - r * 0.45, r * 0.25, r * 0.14, 0.7)


# --------------------------------------------------------------------------- logo and splash

def _logo(ctx, cx, cy, scale):
    """Title lettering: "Tiplow" big on a ribbon-like cloud, "Spa Salon" under it."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    # Cloud plate behind the words.
    def cloud(c):
        for (x, y, r) in ((-150, -20, 70), (-60, -60, 85), (50, -62, 85), (150, -25, 70),
                          (-170, 50, 55), (0, 20, 110), (170, 50, 55), (-80, 80, 70),
                          (80, 80, 70)):
            ac.ellipse_path(c, x, y, r * 1.1, r)
    ac.soft_shadow(ctx, cloud, dy=8, alpha=0.3)
    cloud(ctx)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(12)
    ctx.stroke_preserve()
    ac.set_color(ctx, ac.WHITE)
    ctx.fill()
    cloud(ctx)
    ac.set_color(ctx, ac.PINK_LIGHT)
    ctx.fill()
    outlined_text(ctx, "Tiplow", 0, 22, 118, ac.RASPBERRY, OUT, 14)
    ctx.new_path()
    text_path(ctx, "Tiplow", 0, 22, 118)
    ctx.save()
    ctx.clip()
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.rectangle(-220, -80, 440, 50)
    ctx.fill()
    ctx.restore()
    # Ribbon for the second line.
    ac.rounded_rect(ctx, -175, 52, 350, 72, 36, ac.VIOLET, OUT, 6)
    outlined_text(ctx, "Spa Salon", 0, 108, 54, ac.WHITE, OUT, 7, shadow=False)
    for (x, y, r) in ((-205, -85, 20), (205, -70, 16), (190, 115, 12), (-195, 110, 14)):
        _sparkle(ctx, x, y, r, ac.SUNNY)
    ac.heart_path(ctx, 0, -118, 40)
    ac.fill_outline(ctx, ac.RASPBERRY, OUT, 4)
    ctx.restore()


def draw_logo(ctx, w, h):
    _logo(ctx, w / 2, h * 0.5 + 8, min(w / 510.0, h / 340.0))


def draw_splash(ctx, w, h):
    _vgrad(ctx, w, h, ac.PINK_LIGHT, ac.LILAC)
    ctx.save()
    ctx.translate(w / 2, h / 2)
    for i in range(16):
        ctx.rotate(math.pi / 8)
        ctx.move_to(0, 0)
        ctx.line_to(-60, -900)
        ctx.line_to(60, -900)
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.35 if i % 2 == 0 else 0.12)
        ctx.fill()
    ctx.restore()
    _bokeh(ctx, w, h, 51, 18, [ac.SKY, ac.BUTTER, ac.MINT, ac.PINK], 20, 80, 0.5)
    _stars(ctx, w, h, 52, 24, 6, 20)
    _logo(ctx, w / 2, h * 0.42, 1.35)
    # Three friendly tool icons under the logo: comb, lipstick, dress.
    _icon_scissors(ctx, w * 0.25, h * 0.74, 0.9)
    _icon_lipstick(ctx, w * 0.5, h * 0.75, 1.0)
    _icon_dress(ctx, w * 0.75, h * 0.74, 0.9)


# --------------------------------------------------------------------------- small icons

def _icon_scissors(ctx, cx, cy, s, color=ac.RASPBERRY):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    for sign in (-1, 1):
        _rotated(ctx, 0, 0, sign * 0.35)
        ac.rounded_rect(ctx, -8, -85, 16, 90, 8, SILVER, OUT, W)
        ctx.restore()
    for sign in (-1, 1):
        _thick_line(ctx, 0, 0, sign * 26, 26, color, 10)
    for sign in (-1, 1):
        ac.circle(ctx, sign * 30, 38, 22, color, OUT, W)
        ac.circle(ctx, sign * 30, 38, 10, ac.WHITE, OUT, 2.5)
    ac.circle(ctx, 0, 0, 6, ac.SUNNY, OUT, 2.5)
    ctx.restore()


def _icon_lipstick(ctx, cx, cy, s, color=ac.RASPBERRY):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    _path(ctx, [(-16, -20), (-16, -62), (16, -82), (16, -20)])
    ac.fill_outline(ctx, color)
    ac.rounded_rect(ctx, -22, -22, 44, 22, 4, ac.SUNNY)
    ac.rounded_rect(ctx, -28, 0, 56, 70, 10, ac.VIOLET)
    _shine(ctx, -20, 6, 8, 55, 0.45)
    ctx.restore()


def _icon_dress(ctx, cx, cy, s, color=ac.VIOLET):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ctx.new_path()
    ctx.move_to(-22, -70)
    ctx.curve_to(-10, -58, 10, -58, 22, -70)
    ctx.line_to(30, -30)
    ctx.line_to(26, -12)
    ctx.curve_to(50, 20, 60, 50, 66, 70)
    ctx.curve_to(20, 82, -20, 82, -66, 70)
    ctx.curve_to(-60, 50, -50, 20, -26, -12)
    ctx.line_to(-30, -30)
    ctx.close_path()
    ac.fill_outline(ctx, color)
    ac.rounded_rect(ctx, -28, -18, 56, 12, 6, ac.SUNNY)
    for x in (-34, 0, 34):
        ac.circle(ctx, x, 50, 6, ac.WHITE, None)
    ctx.restore()


def _icon_speaker(ctx, cx, cy, r, on):
    _path(ctx, [(cx - r * 0.55, cy - r * 0.22), (cx - r * 0.3, cy - r * 0.22),
                (cx + r * 0.05, cy - r * 0.55), (cx + r * 0.05, cy + r * 0.55),
                (cx - r * 0.3, cy + r * 0.22), (cx - r * 0.55, cy + r * 0.22)])
    ac.fill_outline(ctx, ac.WHITE, OUT, W)
    if on:
        for k in (0.32, 0.58):
            ctx.new_path()
            ctx.arc(cx + r * 0.05, cy, r * k, -0.8, 0.8)
            ac.set_color(ctx, OUT)
            ctx.set_line_width(r * 0.16 + 2 * W)
            ctx.stroke_preserve()
            ac.set_color(ctx, ac.WHITE)
            ctx.set_line_width(r * 0.16)
            ctx.stroke()
    else:
        a, b = cx + r * 0.25, cx + r * 0.62
        _thick_line(ctx, a, cy - r * 0.2, b, cy + r * 0.2, ac.WHITE, r * 0.14)
        _thick_line(ctx, a, cy + r * 0.2, b, cy - r * 0.2, ac.WHITE, r * 0.14)


def _icon_house(ctx, cx, cy, r):
    _path(ctx, [(cx, cy - r * 0.62), (cx + r * 0.62, cy - r * 0.02), (cx + r * 0.44, cy - r * 0.02),
                (cx + r * 0.44, cy + r * 0.52), (cx - r * 0.44, cy + r * 0.52),
                (cx - r * 0.44, cy - r * 0.02), (cx - r * 0.62, cy - r * 0.02)])
    ac.fill_outline(ctx, ac.WHITE, OUT, W)
    ac.rounded_rect(ctx, cx - r * 0.14, cy + r * 0.14, r * 0.28, r * 0.38, 4, ac.SUNNY, OUT, 2.5)
    ac.heart_path(ctx, cx, cy - r * 0.12, r * 0.3)
    ac.fill_outline(ctx, ac.RASPBERRY, None)


def _icon_gear(ctx, cx, cy, r):
    teeth = 8
    ctx.new_path()
    for i in range(teeth * 4):
        a = i * 2 * math.pi / (teeth * 4)
        rr = r * (0.62 if (i // 2) % 2 == 0 else 0.46)
        x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
        ctx.line_to(x, y) if i else ctx.move_to(x, y)
    ctx.close_path()
    ac.fill_outline(ctx, ac.WHITE, OUT, W)
    ac.circle(ctx, cx, cy, r * 0.2, ac.VIOLET, OUT, 2.5)


def _icon_arrow(ctx, cx, cy, r, direction):
    d = direction
    pts = [(-0.5, -0.18), (0.05, -0.18), (0.05, -0.5), (0.58, 0.0), (0.05, 0.5), (0.05, 0.18),
           (-0.5, 0.18)]
    _path(ctx, [(cx + d * x * r, cy + y * r) for x, y in pts])
    ac.fill_outline(ctx, ac.WHITE, OUT, W)


def _icon_play(ctx, cx, cy, r):
    ctx.new_path()
    ctx.move_to(cx - r * 0.32, cy - r * 0.5)
    ctx.line_to(cx + r * 0.55, cy)
    ctx.line_to(cx - r * 0.32, cy + r * 0.5)
    ctx.close_path()
    ac.fill_outline(ctx, ac.WHITE, OUT, W + 1)


def _icon_cross(ctx, cx, cy, r):
    for s in (-1, 1):
        _thick_line(ctx, cx - r * 0.4, cy - s * r * 0.4, cx + r * 0.4, cy + s * r * 0.4,
                    ac.WHITE, r * 0.22)


# --------------------------------------------------------------------------- buttons

def _round_button(ctx, w, h, color, icon, *args):
    cx, cy = w / 2.0, h / 2.0
    r = min(w, h) / 2.0 - 7
    ac.soft_shadow(ctx, lambda c: ac.ellipse_path(c, cx, cy, r, r), dy=4, alpha=0.3)
    ac.circle(ctx, cx, cy + 3, r, ac.darker(color, 0.25), OUT, W)
    ac.circle(ctx, cx, cy, r, color, OUT, W)
    ac.circle(ctx, cx, cy, r * 0.84, ac.lighter(color, 0.18), None)
    ac.highlight(ctx, cx - r * 0.38, cy - r * 0.5, r * 0.34, r * 0.16, 0.55)
    icon(ctx, cx, cy + 1, r * 0.95, *args)


def draw_play_button(ctx, w, h):
    _round_button(ctx, w, h, ac.RASPBERRY, _icon_play)
    _sparkle(ctx, w * 0.8, h * 0.2, 12, ac.SUNNY)


def draw_sound_button(ctx, w, h, on):
    _round_button(ctx, w, h, ac.TEAL if on else ac.darker(ac.lighter(ac.VIOLET, 0.35), 0.15),
                  _icon_speaker, on)


def draw_home_button(ctx, w, h):
    _round_button(ctx, w, h, ac.ORANGE, _icon_house)


def draw_gear_button(ctx, w, h):
    _round_button(ctx, w, h, ac.VIOLET, _icon_gear)


def draw_arrow_button(ctx, w, h, direction, color):
    _round_button(ctx, w, h, color, _icon_arrow, direction)


def draw_globe_button(ctx, w, h):
    _round_button(ctx, w, h, ac.TEAL, lambda c, x, y, r: _globe(c, x, y, r * 0.6))


def draw_close_button(ctx, w, h):
    _round_button(ctx, w, h, ac.RASPBERRY, _icon_cross)


def draw_salon_arrow(ctx, w, h, direction):
    """Salon page buttons: a tall sunny arrow tab at the screen edge."""
    cx, cy = w / 2.0, h / 2.0
    d = direction
    pts = [(-0.42, -0.16), (0.0, -0.16), (0.0, -0.42), (0.44, 0.0), (0.0, 0.42), (0.0, 0.16),
           (-0.42, 0.16)]
    sx, sy = w * 0.95, h * 0.95
    ac.soft_shadow(ctx, lambda c: _path(c, [(cx + d * x * sx, cy + y * sy) for x, y in pts]),
                   dy=4, alpha=0.3)
    _path(ctx, [(cx + d * x * sx, cy + y * sy) for x, y in pts])
    ac.fill_outline(ctx, ac.SUNNY, OUT, W + 0.5)
    _path(ctx, [(cx + d * x * sx * 0.7, cy + y * sy * 0.7 - 4) for x, y in pts[1:5]])
    ctx.set_source_rgba(1, 1, 1, 0.4)
    ctx.fill()


def draw_language(ctx, w, h, index):
    """One language choice: its own name on a coloured pill. The pop-up shows these pictures
    1.2 times wider than tall, so the lettering is drawn narrowed by that much."""
    colors = (ac.RASPBERRY, ac.ORANGE, ac.VIOLET, ac.TEAL, ac.hex_rgb("#3D8BE0"),
              ac.hex_rgb("#E0559B"), ac.hex_rgb("#2FA85A"), ac.hex_rgb("#E0523D"),
              ac.hex_rgb("#F07F2B"), ac.hex_rgb("#C94080"), ac.hex_rgb("#2C7FD0"))
    color = colors[index % len(colors)]
    squeeze = 1 / 1.2
    m = 10
    _rounded_shadow(ctx, m, m, w - 2 * m, h - 2 * m, (h - 2 * m) / 2.0, 6)
    ac.rounded_rect(ctx, m, m + 5, w - 2 * m, h - 2 * m - 5, (h - 2 * m) / 2.0,
                    ac.darker(color, 0.25), OUT, 5)
    ac.rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 5, (h - 2 * m) / 2.0, color, OUT, 5)
    _shine(ctx, m + 40, m + 14, w - 2 * m - 80, 22, 0.35)
    name = LANGUAGES[index]
    size = fit_size(name, w - 60, 84, squeeze)
    outlined_text(ctx, name, w / 2.0, h / 2.0 + size * 0.36, size, ac.WHITE, OUT,
                  max(5, size * 0.14), squeeze)


# --------------------------------------------------------------------------- the title girl

def draw_title_girl(ctx, w, h, blink):
    """The girl who slides in on the title screen, full figure; frame 2 has her eyes shut."""
    cx = w / 2.0
    girl = ac.GIRL
    hair = girl["hair"]
    hair_dark = ac.darker(hair, 0.2)
    skin = girl["skin"]
    # Back hair.
    ctx.new_path()
    ctx.move_to(cx - 95, 130)
    ctx.curve_to(cx - 140, 240, cx - 120, 330, cx - 80, 360)
    ctx.line_to(cx + 80, 360)
    ctx.curve_to(cx + 120, 330, cx + 140, 240, cx + 95, 130)
    ctx.close_path()
    ac.fill_outline(ctx, hair_dark)
    # Legs and shoes.
    for s in (-1, 1):
        ac.rounded_rect(ctx, cx + s * 30 - 13, 520, 26, 140, 12, skin)
        ac.ellipse(ctx, cx + s * 34, 668, 30, 16, ac.RASPBERRY)
        ac.highlight(ctx, cx + s * 34 - 8, 662, 10, 4, 0.6, 0)
    # Arms.
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(cx + s * 52, 300)
        ctx.curve_to(cx + s * 90, 360, cx + s * 98, 420, cx + s * 92, 460)
        ac.set_color(ctx, OUT)
        ctx.set_line_width(26 + 2 * W)
        ctx.stroke_preserve()
        ac.set_color(ctx, skin)
        ctx.set_line_width(26)
        ctx.stroke()
        ac.circle(ctx, cx + s * 92, 466, 15, skin)
    # Dress.
    ctx.new_path()
    ctx.move_to(cx - 50, 285)
    ctx.curve_to(cx - 20, 278, cx + 20, 278, cx + 50, 285)
    ctx.line_to(cx + 58, 380)
    ctx.curve_to(cx + 95, 440, cx + 115, 500, cx + 122, 540)
    ctx.curve_to(cx + 40, 560, cx - 40, 560, cx - 122, 540)
    ctx.curve_to(cx - 115, 500, cx - 95, 440, cx - 58, 380)
    ctx.close_path()
    ac.fill_outline(ctx, ac.VIOLET)
    ac.rounded_rect(ctx, cx - 60, 372, 120, 20, 10, ac.SUNNY)
    for x, y in ((-60, 470), (0, 500), (60, 470), (-30, 430), (30, 430)):
        _sparkle(ctx, cx + x, y, 9, ac.WHITE)
    # Neck and head.
    ac.rounded_rect(ctx, cx - 16, 240, 32, 50, 10, skin)
    ac.ellipse(ctx, cx, 175, 92, 100, skin)
    # Front hair: fringe and bunches.
    ctx.new_path()
    ctx.move_to(cx - 96, 190)
    ctx.curve_to(cx - 110, 80, cx - 40, 55, cx, 62)
    ctx.curve_to(cx + 50, 55, cx + 112, 85, cx + 96, 190)
    ctx.curve_to(cx + 80, 140, cx + 40, 120, cx + 10, 118)
    ctx.curve_to(cx - 20, 135, cx - 60, 135, cx - 96, 190)
    ctx.close_path()
    ac.fill_outline(ctx, hair)
    for s in (-1, 1):
        ac.ellipse(ctx, cx + s * 110, 150, 30, 42, hair, angle=s * 0.4)
        ac.circle(ctx, cx + s * 92, 118, 14, ac.RASPBERRY)
    ac.highlight(ctx, cx - 40, 82, 26, 8, 0.4, -0.2)
    # Face.
    for s in (-1, 1):
        ex = cx + s * 36
        if blink:
            ctx.new_path()
            ctx.arc(ex, 182, 15, 0.25, math.pi - 0.25)
            ac.set_color(ctx, OUT)
            ctx.set_line_width(5)
            ctx.stroke()
        else:
            ac.ellipse(ctx, ex, 180, 15, 15 * girl["eye_aspect"], ac.WHITE, OUT, 3)
            ac.ellipse(ctx, ex, 184, 15 * girl["iris_fill"], 15, girl["iris"], None)
            ac.circle(ctx, ex, 186, 6, OUT, None)
            ac.circle(ctx, ex - 4, 178, 4, ac.WHITE, None)
        ctx.new_path()
        ctx.arc(ex + s * 2, 168, 18, math.pi * 1.25, math.pi * 1.75)
        ac.set_color(ctx, girl["brow"])
        ctx.set_line_width(4)
        ctx.stroke()
        rx, ry = girl["cheek_size"]
        ac.girl_cheek(ctx, cx + s * 58, 212, rx * 92 * 1.1, ry * 92 * 1.1)
    ac.girl_smile(ctx, cx, 220, girl["smile_r"] * 92, y_up=False)
    ac.ellipse(ctx, cx, 203, 5, 3, girl["skin_shade"], None)


# --------------------------------------------------------------------------- chooser cards

def _card(ctx, w, h, color):
    m = 12
    _rounded_shadow(ctx, m, m, w - 2 * m, h - 2 * m, 50, 8)
    ac.rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m, 50, ac.WHITE, OUT, 6)
    ac.rounded_rect(ctx, m + 14, m + 14, w - 2 * m - 28, h - 2 * m - 28, 38, color, None)
    _stars(ctx, w, h, int(color[0] * 1000), 6, 6, 12, ac.WHITE, 0.9, m + 20, h - m - 20)


def draw_card_spa(ctx, w, h):
    _card(ctx, w, h, ac.MINT)
    cx, cy = w / 2.0, h / 2.0 + 14
    ac.ellipse(ctx, cx, cy, 105, 115, ac.SKIN)
    ac.ellipse(ctx, cx, cy + 5, 88, 95, CUCUMBER_CREAM, None)
    # Towel turban.
    ctx.new_path()
    ctx.move_to(cx - 112, cy - 40)
    ctx.curve_to(cx - 130, cy - 170, cx + 130, cy - 170, cx + 112, cy - 40)
    ctx.curve_to(cx + 40, cy - 80, cx - 40, cy - 80, cx - 112, cy - 40)
    ctx.close_path()
    ac.fill_outline(ctx, ac.PINK)
    for k in (-50, 0, 50):
        _line(ctx, cx + k - 20, cy - 120, cx + k + 20, cy - 70, ac.lighter(ac.RASPBERRY, 0.5), 4)
    for s in (-1, 1):
        ac.circle(ctx, cx + s * 40, cy - 5, 30, CUCUMBER, CUCUMBER_DARK, 4)
        ac.circle(ctx, cx + s * 40, cy - 5, 22, CUCUMBER_FLESH, None)
        for i in range(6):
            a = i * math.pi / 3
            ac.circle(ctx, cx + s * 40 + 10 * math.cos(a), cy - 5 + 10 * math.sin(a), 2.5,
                      ac.WHITE, None)
    ctx.new_path()
    ctx.arc(cx, cy + 48, 24, 0.3, math.pi - 0.3)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(5)
    ctx.stroke()
    for (x, y) in ((-70, 70), (75, 60)):
        _bubble(ctx, cx + x * 1.9, cy + y, 16)


def draw_card_makeup(ctx, w, h):
    _card(ctx, w, h, ac.PINK)
    cx, cy = w / 2.0, h / 2.0
    # Compact mirror.
    ac.circle(ctx, cx - 60, cy + 10, 85, ac.VIOLET)
    ac.circle(ctx, cx - 60, cy + 10, 66, ac.lighter(ac.SKY, 0.3), OUT, 3)
    ac.highlight(ctx, cx - 85, cy - 20, 28, 12, 0.8)
    _icon_lipstick(ctx, cx + 70, cy + 20, 1.35)
    # Brush.
    _rotated(ctx, cx + 120, cy - 30, 0.6)
    ac.rounded_rect(ctx, -9, -10, 18, 110, 9, ac.SUNNY)
    ac.ellipse(ctx, 0, -30, 22, 34, ac.lighter(ac.RASPBERRY, 0.4))
    ctx.restore()


def draw_card_salon(ctx, w, h):
    _card(ctx, w, h, ac.SKY)
    cx, cy = w / 2.0, h / 2.0
    _hairdryer(ctx, cx + 40, cy - 10, 1.05, ac.RASPBERRY)
    _icon_scissors(ctx, cx - 95, cy + 10, 1.05, ac.VIOLET)
    _rotated(ctx, cx + 20, cy + 90, -0.15)
    _comb(ctx, 0, 0, 180, 40, ac.TEAL)
    ctx.restore()


def draw_card_dressup(ctx, w, h):
    _card(ctx, w, h, ac.BUTTER)
    cx, cy = w / 2.0, h / 2.0
    # Hanger.
    ctx.new_path()
    ctx.arc(cx, cy - 108, 14, math.pi, 2.2 * math.pi)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(6)
    ctx.stroke()
    _path(ctx, [(cx, cy - 96), (cx - 80, cy - 62), (cx + 80, cy - 62)], close=True)
    ctx.set_line_width(7)
    ac.set_color(ctx, OUT)
    ctx.stroke()
    _icon_dress(ctx, cx, cy + 20, 1.35, ac.RASPBERRY)
    _sparkle(ctx, cx + 120, cy - 60, 20, ac.VIOLET)
    _sparkle(ctx, cx - 120, cy + 60, 16, ac.TEAL)


# --------------------------------------------------------------------------- panels

def draw_shelf_panel(ctx, w, h):
    """Spa and make-up shelf: a pastel counter; its top edge lies under the tools' feet."""
    ac.rounded_rect(ctx, 4, 14, w - 8, h, 34, ac.lighter(ac.RASPBERRY, 0.45), OUT, 5)
    ac.rounded_rect(ctx, 4, 14, w - 8, 46, 22, ac.lighter(ac.RASPBERRY, 0.72), OUT, 5)
    _shine(ctx, 40, 22, w - 80, 10, 0.6)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    for i in range(9):
        ac.heart_path(ctx, 50 + i * (w - 100) / 8.0, 110, 26)
        ctx.fill()
    for i in range(8):
        x = (i + 0.5) * w / 8.0
        ac.circle(ctx, x, 170, 8, ac.WHITE + (0.4,), None)


def draw_tool_panel(ctx, w, h):
    """Salon shelf along the bottom edge."""
    ac.rounded_rect(ctx, -10, 18, w + 20, h, 30, ac.lighter(ac.VIOLET, 0.55), OUT, 5)
    ac.rounded_rect(ctx, -10, 18, w + 20, 44, 22, ac.lighter(ac.VIOLET, 0.75), OUT, 5)
    _shine(ctx, 30, 26, w - 60, 10, 0.6)
    for i in range(12):
        ac.circle(ctx, 32 + i * 64, 120, 10, ac.WHITE + (0.35,), None)
    for i in range(6):
        _sparkle(ctx, 64 + i * 128, 170, 10, ac.WHITE, 0.5)


def draw_thumb_panel(ctx, w, h):
    """Backdrop of the item columns: a tall strip along the right edge."""
    _rounded_shadow(ctx, 6, 6, w + 40, h - 12, 44, 0)
    ac.rounded_rect(ctx, 6, 6, w + 40, h - 12, 44, ac.PINK_LIGHT, OUT, 5)
    ac.rounded_rect(ctx, 20, 22, w + 40, h - 44, 34, None, ac.lighter(ac.RASPBERRY, 0.45), 4)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    for i in range(12):
        ac.heart_path(ctx, w / 2.0 + 10, 60 + i * (h - 120) / 11.0, 14)
        ctx.fill()
    # Light hearts stay behind the thumbnails; a dotted seam keeps the column readable.
    ctx.set_dash([2, 12])
    _line(ctx, 30, 50, 30, h - 50, ac.lighter(ac.VIOLET, 0.4), 5)
    ctx.set_dash([])


def draw_tool_shadow(ctx, w, h):
    ctx.save()
    ctx.translate(w / 2.0, h / 2.0)
    ctx.scale(w / 2.0, h / 2.0)
    ac.radial_fill(ctx, 0, 0, 1, OUT, OUT, 0.45, 0.0)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


# --------------------------------------------------------------------------- tool pieces

def _bottle(ctx, cx, top, bw, bh, body, cap, label=None, pump=False, round_body=False):
    """A cosmetic bottle standing with its cap at y=top; body bw x bh below the cap."""
    cap_h = bh * 0.22
    neck_w = bw * 0.5
    if pump:
        ac.rounded_rect(ctx, cx - 4, top - 16, 26, 10, 4, cap, OUT, 3)
        ac.rounded_rect(ctx, cx - 5, top - 8, 10, 12, 3, cap, OUT, 3)
    ac.rounded_rect(ctx, cx - neck_w / 2, top, neck_w, cap_h, 6, cap)
    _shine(ctx, cx - neck_w / 2 + 5, top + 4, 6, cap_h - 8, 0.5)
    y0 = top + cap_h - 4
    if round_body:
        ac.ellipse(ctx, cx, y0 + bh * 0.42, bw / 2, bh * 0.42, body)
    else:
        ac.rounded_rect(ctx, cx - bw / 2, y0, bw, bh * 0.78, bw * 0.25, body)
    if label is not None:
        ac.rounded_rect(ctx, cx - bw * 0.32, y0 + bh * 0.2, bw * 0.64, bh * 0.32, 8, ac.WHITE,
                        OUT, 2.5)
        label(ctx, cx, y0 + bh * 0.36)
    _shine(ctx, cx - bw / 2 + 7, y0 + 10, 8, bh * 0.5, 0.45)


def _label_drop(color):
    def draw(ctx, x, y):
        ctx.new_path()
        ctx.move_to(x, y - 13)
        ctx.curve_to(x + 12, y + 2, x + 10, y + 12, x, y + 12)
        ctx.curve_to(x - 10, y + 12, x - 12, y + 2, x, y - 13)
        ac.fill_outline(ctx, color, OUT, 2.5)
    return draw


def _label_cucumber(ctx, x, y):
    ac.circle(ctx, x, y, 12, CUCUMBER, CUCUMBER_DARK, 2.5)
    ac.circle(ctx, x, y, 7, CUCUMBER_FLESH, None)


def _label_dots(ctx, x, y):
    for dx, dy in ((-9, -4), (6, -6), (0, 6), (10, 6)):
        ac.circle(ctx, x + dx, y + dy, 4, ac.hex_rgb("#C58B6A"), None)


def _label_star(ctx, x, y):
    ac.star_path(ctx, x, y, 12, 5)
    ac.fill_outline(ctx, ac.SUNNY, OUT, 2)


def _brush(ctx, w, h, tip, anchor, bristle, handle, fluffy=False):
    """A slanted applicator brush from the handle end near the anchor to the bristle tip."""
    tx, ty = tip
    ax, ay = anchor
    ex, ey = ax + (ax - tx) * 0.18, ay + (ay - ty) * 0.18
    _thick_line(ctx, ex, ey, tx + (ax - tx) * 0.35, ty + (ay - ty) * 0.35, handle, 16)
    _line(ctx, ex - 3, ey - 5, tx + (ax - tx) * 0.5 - 3, ty + (ay - ty) * 0.5 - 5,
          ac.lighter(handle, 0.5), 4)
    fx, fy = tx + (ax - tx) * 0.35, ty + (ay - ty) * 0.35
    gx, gy = tx + (ax - tx) * 0.25, ty + (ay - ty) * 0.25
    _thick_line(ctx, fx, fy, gx, gy, SILVER, 20)
    ang = math.atan2(ty - gy, tx - gx)
    length = math.hypot(tx - gx, ty - gy)
    _rotated(ctx, gx, gy, ang)
    width = 22 if not fluffy else 34
    ctx.new_path()
    ctx.move_to(0, -width / 2)
    ctx.curve_to(length * 0.6, -width / 2 - 4, length, -width * 0.2, length, 0)
    ctx.curve_to(length, width * 0.2, length * 0.6, width / 2 + 4, 0, width / 2)
    ctx.close_path()
    ac.fill_outline(ctx, bristle)
    _shine(ctx, 4, -width / 2 + 4, length * 0.6, 4, 0.5)
    ctx.restore()


def _plate(ctx, cx, cy, w, h, color):
    ac.ellipse(ctx, cx, cy + 6, w / 2, h / 2, ac.darker(color, 0.15))
    ac.ellipse(ctx, cx, cy, w / 2, h / 2, color)
    ac.ellipse(ctx, cx, cy - 2, w * 0.36, h * 0.3, ac.lighter(color, 0.5), OUT, 2.5)
    ac.highlight(ctx, cx - w * 0.25, cy - h * 0.22, w * 0.1, h * 0.06, 0.7, 0)


def _cucumber_slice(ctx, cx, cy, r):
    ac.circle(ctx, cx, cy, r, CUCUMBER, CUCUMBER_DARK, 4)
    ac.circle(ctx, cx, cy, r * 0.84, CUCUMBER_FLESH, None)
    ac.circle(ctx, cx, cy, r * 0.55, (0.70, 0.90, 0.50), None)
    for i in range(7):
        a = i * 2 * math.pi / 7
        ac.ellipse(ctx, cx + r * 0.42 * math.cos(a), cy + r * 0.42 * math.sin(a), r * 0.08,
                   r * 0.13, ac.WHITE, None, angle=a)
    ac.circle(ctx, cx, cy, r * 0.12, ac.lighter(CUCUMBER, 0.2), None)
    ac.circle(ctx, cx, cy, r, None, OUT, 2.5)


def _eye_mask_piece(ctx, cx, cy, w, h, color, mirror):
    """Under-eye gel patch: a crescent."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(-1 if mirror else 1, 1)
    ctx.new_path()
    ctx.move_to(-w / 2, -h * 0.2)
    ctx.curve_to(-w * 0.3, h * 0.65, w * 0.35, h * 0.7, w / 2, -h * 0.35)
    ctx.curve_to(w * 0.2, h * 0.05, -w * 0.2, h * 0.1, -w / 2, -h * 0.2)
    ctx.close_path()
    ac.fill_outline(ctx, color)
    _shine(ctx, -w * 0.25, h * 0.12, w * 0.35, 6, 0.6)
    ctx.restore()


def _sponge(ctx, cx, cy, w, h, color, puff=False):
    if puff:
        ac.ellipse(ctx, cx, cy + 4, w / 2, h / 2, ac.darker(color, 0.1))
        ac.ellipse(ctx, cx, cy, w / 2, h / 2, color)
        ac.rounded_rect(ctx, cx - w * 0.28, cy - h * 0.62, w * 0.56, h * 0.3, h * 0.15,
                        ac.RASPBERRY)
        ac.circle(ctx, cx, cy, h * 0.12, ac.WHITE, OUT, 2.5)
    else:
        ac.rounded_rect(ctx, cx - w / 2, cy - h / 2, w, h, h * 0.35, color)
        rnd = random.Random(int(w * 7 + h))
        for _ in range(12):
            x = cx + rnd.uniform(-w * 0.38, w * 0.38)
            y = cy + rnd.uniform(-h * 0.3, h * 0.3)
            ac.circle(ctx, x, y, rnd.uniform(2.5, 5), ac.darker(color, 0.12), None)
    ac.highlight(ctx, cx - w * 0.25, cy - h * 0.22, w * 0.14, h * 0.08, 0.6, -0.2)


def _shower_head(ctx, cx, cy, r, angle=0.0):
    """A round shower rose seen from the side, its face turned towards the angle (0 = up)."""
    _rotated(ctx, cx, cy, angle)
    ac.ellipse(ctx, 0, 0, r, r * 0.55, SILVER)
    ac.ellipse(ctx, 0, -r * 0.2, r * 0.82, r * 0.3, ac.lighter(ac.SKY, 0.2), OUT, 2.5)
    for i in range(5):
        ac.circle(ctx, -r * 0.5 + i * r * 0.25, -r * 0.2, 2.5, ac.darker(ac.SKY, 0.35), None)
    ctx.restore()


def _hairdryer(ctx, cx, cy, s, color):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(s, s)
    ac.rounded_rect(ctx, 10, 10, 34, 90, 14, ac.darker(color, 0.1))
    ac.rounded_rect(ctx, -80, -40, 130, 70, 35, color)
    ac.rounded_rect(ctx, -104, -30, 30, 50, 10, STEEL)
    ac.circle(ctx, 28, -5, 22, ac.lighter(color, 0.45), OUT, 3)
    ac.circle(ctx, 28, -5, 8, ac.WHITE, OUT, 2.5)
    _shine(ctx, -60, -32, 70, 8, 0.5)
    ac.rounded_rect(ctx, 18, 40, 18, 14, 5, ac.SUNNY, OUT, 2.5)
    ctx.restore()


def _comb(ctx, cx, cy, w, h, color):
    ac.rounded_rect(ctx, cx - w / 2, cy - h / 2, w, h * 0.42, h * 0.2, color)
    teeth = int(w / 11)
    for i in range(teeth):
        x = cx - w / 2 + 8 + i * (w - 16) / (teeth - 1)
        ac.rounded_rect(ctx, x - 3, cy - h * 0.1, 6, h * 0.58, 3, color, OUT, 2.5)
    ac.rounded_rect(ctx, cx - w / 2, cy - h / 2, w, h * 0.42, h * 0.2, color)
    _shine(ctx, cx - w / 2 + 10, cy - h / 2 + 4, w - 20, 5, 0.5)


def _hand(ctx, cx, cy, s, point=False, angle=0.0):
    """A cartoon hand; pointing shows the index finger up (tip at cy - 95·s)."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(s, s)
    skin = ac.SKIN
    if point:
        # Index finger up on the thumb side, the other three curled into the palm, so the
        # gesture reads as "look here".
        ac.rounded_rect(ctx, -38, -102, 28, 100, 14, skin)
        for i, x in enumerate((-6, 14, 34)):
            ac.rounded_rect(ctx, x - 12, -30 + i * 5, 24, 34, 12, skin)
        ac.rounded_rect(ctx, -44, -18, 92, 88, 34, skin)
        for i, x in enumerate((-6, 14, 34)):
            ctx.new_path()
            ctx.arc(x, -14 + i * 5, 10, math.pi * 0.15, math.pi * 0.85)
            ac.set_color(ctx, OUT)
            ctx.set_line_width(2.5)
            ctx.stroke()
        ac.rounded_rect(ctx, -38, -102, 28, 100, 14, skin)
        ac.ellipse(ctx, -24, -90, 8, 6, ac.lighter(ac.CHEEK, 0.5), None)
        ac.ellipse(ctx, -44, 14, 14, 30, skin, angle=-0.6)
        ac.rounded_rect(ctx, -34, 62, 76, 34, 10, ac.TEAL)
    else:
        for i, x in enumerate((-33, -11, 11, 33)):
            ac.rounded_rect(ctx, x - 11, -70 + abs(i - 1.5) * 8, 22, 70, 11, skin)
        ac.rounded_rect(ctx, -45, -25, 90, 85, 36, skin)
        ac.ellipse(ctx, -52, 5, 14, 30, skin, angle=0.5)
        ac.rounded_rect(ctx, -36, 56, 72, 34, 10, ac.TEAL)
    ctx.restore()


# --------------------------------------------------------------------------- spa tools

# Cream and gel colours match the layers they leave on the face.
BLACKHEAD_CREAM = (0.62, 0.58, 0.66)
CUCUMBER_CREAM = (0.62, 0.88, 0.55)
MASK_GEL = (0.80, 0.93, 1.0)
TALC = ac.hex_rgb("#FFF6FA")
DOT_CREAM = ac.hex_rgb("#FFD08A")


def draw_spa_bottle(ctx, w, h, body, cap, label):
    labels = {"drop_blue": _label_drop(BLACKHEAD_CREAM), "cucumber": _label_cucumber,
              "dots": _label_dots, "star": _label_star}
    _bottle(ctx, w / 2, 22, w - 24, h - 30, body, cap, labels[label], pump=(label != "star"))


def draw_talc_bottle(ctx, w, h):
    cx = w / 2.0
    ac.rounded_rect(ctx, cx - 22, 8, 44, 30, 12, ac.SUNNY)
    for i in range(3):
        ac.circle(ctx, cx - 10 + i * 10, 18, 2.5, OUT, None)
    ac.ellipse(ctx, cx, h * 0.6, w / 2 - 10, h * 0.38, ac.lighter(ac.SKY, 0.2))
    ac.rounded_rect(ctx, cx - 26, h * 0.45, 52, 44, 10, ac.WHITE, OUT, 2.5)
    ac.heart_path(ctx, cx, h * 0.45 + 22, 24)
    ac.fill_outline(ctx, ac.CHEEK, OUT, 2)
    ac.highlight(ctx, cx - 22, h * 0.4, 8, 20, 0.5, 0.3)


def draw_face_brush(ctx, w, h, bristle, handle):
    # Held at (0.6, 0.25), the bristle tip lands on the game's working spot, about 55 units
    # left of and 140 above the finger.
    _brush(ctx, w, h, (14, 12), (0.6 * w, 0.75 * h), bristle, handle, fluffy=True)


def draw_shower_on_face(ctx, w, h):
    """Hand shower held over the face: the rose at the finger (the image's anchor, a fifth
    from the top) faces down, so the water falls from it onto her; the handle leans away
    to the right, out of the stream."""
    cx = w / 2.0
    _thick_line(ctx, cx + 14, 56, cx + 46, h - 18, SILVER, 26)
    _line(ctx, cx + 12, 74, cx + 38, h - 28, ac.WHITE, 5)
    _rotated(ctx, cx + 12, 62, -0.3)
    ac.rounded_rect(ctx, -16, -10, 32, 20, 6, ac.TEAL, OUT, 2.5)
    ctx.restore()
    _shower_head(ctx, cx, 40, 50, math.pi)


def draw_shower_on_panel(ctx, w, h):
    """The same shower lying on the shelf with a coiled hose."""
    cx = w / 2.0
    ctx.new_path()
    ctx.move_to(cx - 10, h - 40)
    ctx.curve_to(cx - 10, h + 10, cx + 66, h - 10, cx + 56, h - 90)
    ctx.curve_to(cx + 50, h - 130, cx + 20, h - 150, cx + 40, 30)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(12 + 2 * W)
    ctx.stroke_preserve()
    ac.set_color(ctx, STEEL)
    ctx.set_line_width(12)
    ctx.stroke()
    _thick_line(ctx, cx - 20, 50, cx - 10, h - 40, SILVER, 24)
    ac.rounded_rect(ctx, cx - 34, 70, 30, 20, 6, ac.TEAL, OUT, 2.5)
    _shower_head(ctx, cx - 22, 38, 46)


def draw_pimple_remover(ctx, w, h, held):
    if held:
        # Held at (0.6, 0.25): the loop sits where the game puts the working spot, 35 units
        # left of and 140 above the finger.
        tip = (22, 13)
        end = (w * 0.78, h - 14)
    else:
        tip = (14, h / 2.0 - 6)
        end = (w - 14, h / 2.0 + 6)
    _thick_line(ctx, end[0], end[1], tip[0] + (end[0] - tip[0]) * 0.12,
                tip[1] + (end[1] - tip[1]) * 0.12, SILVER, 10)
    mx = tip[0] + (end[0] - tip[0]) * 0.45
    my = tip[1] + (end[1] - tip[1]) * 0.45
    nx = tip[0] + (end[0] - tip[0]) * 0.85
    ny = tip[1] + (end[1] - tip[1]) * 0.85
    _thick_line(ctx, mx, my, nx, ny, ac.TEAL, 18)
    ac.circle(ctx, tip[0], tip[1], 10, None, OUT, 9)
    ac.circle(ctx, tip[0], tip[1], 10, None, SILVER, 4)


def draw_steamer(ctx, w, h):
    cx = w / 2.0
    ac.rounded_rect(ctx, cx - 60, h - 58, 120, 46, 20, ac.TEAL)
    ac.circle(ctx, cx + 30, h - 35, 9, ac.SUNNY, OUT, 2.5)
    ac.circle(ctx, cx - 30, h - 35, 9, ac.RASPBERRY, OUT, 2.5)
    ac.ellipse(ctx, cx, h - 80, 56, 40, ac.lighter(ac.SKY, 0.3))
    ac.ellipse(ctx, cx, h - 86, 38, 18, ac.lighter(WATER, 0.5), OUT, 2.5)
    _thick_line(ctx, cx, h - 110, cx, 44, ac.WHITE, 22)
    ac.rounded_rect(ctx, cx - 26, 18, 52, 34, 14, ac.WHITE)
    ac.ellipse(ctx, cx, 20, 22, 8, ac.lighter(ac.SKY, 0.2), OUT, 2.5)
    _shine(ctx, cx - 48, h - 100, 20, 8, 0.5)


def draw_cucumber_plate(ctx, w, h):
    _plate(ctx, w / 2, h / 2 - 4, w - 16, h - 24, ac.WHITE)
    rnd = random.Random(7)
    for _ in range(5):
        ac.circle(ctx, rnd.uniform(30, w - 30), rnd.uniform(h * 0.35, h * 0.6), 3,
                  CUCUMBER_DARK + (0.4,), None)


def draw_mask_plate(ctx, w, h):
    _plate(ctx, w / 2, h / 2 - 4, w - 16, h - 24, ac.lighter(ac.VIOLET, 0.6))


def draw_cucumber_slice(ctx, w, h):
    _cucumber_slice(ctx, w / 2, h / 2, min(w, h) / 2 - 5)


def draw_eye_mask_piece(ctx, w, h, mirror):
    _eye_mask_piece(ctx, w / 2, h / 2, w - 14, h - 10, MASK_GEL, mirror)


def draw_tweezer(ctx, w, h, held, closed):
    if held:
        tip = (24, 22)
        end = (w - 16, h - 16)
    else:
        tip = (14, h / 2.0)
        end = (w - 14, h / 2.0)
    ang = math.atan2(tip[1] - end[1], tip[0] - end[0])
    length = math.hypot(tip[0] - end[0], tip[1] - end[1])
    spread = 2 if closed else 12
    _rotated(ctx, end[0], end[1], ang)
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(0, 0)
        ctx.curve_to(length * 0.4, s * (spread + 10), length * 0.8, s * spread * 1.1,
                     length, s * spread * 0.6)
        ac.set_color(ctx, OUT)
        ctx.set_line_width(10 + 2 * W)
        ctx.stroke_preserve()
        ac.set_color(ctx, SILVER)
        ctx.set_line_width(10)
        ctx.stroke()
    ac.rounded_rect(ctx, length * 0.25, -9 - spread * 0.4, length * 0.3, 6, 3, ac.RASPBERRY, None)
    ac.rounded_rect(ctx, length * 0.25, 3 + spread * 0.4, length * 0.3, 6, 3, ac.RASPBERRY, None)
    ac.circle(ctx, 0, 0, 8, STEEL, OUT, 2.5)
    ctx.restore()


def draw_dot_sponge(ctx, w, h):
    _sponge(ctx, w / 2, h / 2, w - 16, h - 16, DOT_CREAM)
    ac.ellipse(ctx, w / 2 + 8, h / 2 - 10, 20, 9, ac.WHITE, OUT, 2)


def draw_talc_puff(ctx, w, h):
    _sponge(ctx, w / 2, h / 2 + 8, w - 14, h - 30, ac.PINK, puff=True)


# --------------------------------------------------------------------------- make-up tools

def draw_mu_hair(ctx, w, h):
    """Hair category: a glossy lock of hair with a bow."""
    hair = ac.hex_rgb("#B8743F")
    cx = w / 2.0
    ctx.new_path()
    ctx.move_to(cx - 10, 16)
    ctx.curve_to(cx - 70, 30, cx - 60, 80, cx - 20, 90)
    ctx.curve_to(cx + 20, 100, cx + 10, h - 20, cx - 30, h - 12)
    ctx.curve_to(cx + 40, h - 10, cx + 60, h - 50, cx + 30, 80)
    ctx.curve_to(cx + 10, 60, cx + 40, 30, cx + 10, 16)
    ctx.close_path()
    ac.fill_outline(ctx, hair)
    _line(ctx, cx - 25, 40, cx - 5, 75, ac.lighter(hair, 0.4), 5)
    _line(ctx, cx + 15, 95, cx + 5, h - 40, ac.lighter(hair, 0.4), 5)
    for s in (-1, 1):
        _path(ctx, [(cx, 24), (cx + s * 34, 6), (cx + s * 34, 44)])
        ac.fill_outline(ctx, ac.RASPBERRY)
    ac.circle(ctx, cx, 24, 9, ac.lighter(ac.RASPBERRY, 0.3))


def draw_mu_lens(ctx, w, h):
    cx, cy = w / 2.0, h / 2.0
    ac.rounded_rect(ctx, 10, cy - 8, w - 20, 20, 10, ac.WHITE)
    for s, color in ((-1, ac.hex_rgb("#3D8BE0")), (1, ac.hex_rgb("#2FA85A"))):
        x = cx + s * (w / 4.0)
        ac.circle(ctx, x, cy, w / 4.0 - 6, ac.lighter(ac.SKY, 0.4))
        ac.circle(ctx, x, cy, w / 4.0 - 18, color, OUT, 3)
        ac.circle(ctx, x, cy, 7, OUT, None)
        ac.highlight(ctx, x - 8, cy - 8, 6, 4, 0.8)


def draw_mu_palette(ctx, w, h):
    ac.rounded_rect(ctx, 8, 10, w - 16, h - 20, 22, ac.VIOLET)
    colors = (ac.hex_rgb("#F49AC1"), ac.hex_rgb("#B98CF0"), ac.hex_rgb("#7DC8F0"),
              ac.hex_rgb("#8EDFB0"), ac.hex_rgb("#FFD36B"), ac.hex_rgb("#FF9E7A"))
    for i, c in enumerate(colors):
        x = 30 + (i % 3) * (w - 60) / 2.0
        y = 38 + (i // 3) * (h - 76)
        ac.ellipse(ctx, x, y, 18, 16, c, OUT, 3)
        ac.highlight(ctx, x - 6, y - 5, 5, 3, 0.7)


def draw_mu_thin_brush(ctx, w, h, bristle, handle, fluffy):
    _brush(ctx, w, h, (w * 0.3, 10), (w * 0.6, h * 0.7), bristle, handle, fluffy=fluffy)


def draw_mu_mascara(ctx, w, h):
    cx = w / 2.0
    ac.rounded_rect(ctx, cx - 16, 10, 32, 56, 10, ac.lighter(ac.VIOLET, 0.2))
    ac.rounded_rect(ctx, cx - 18, 62, 36, h - 74, 14, ac.RASPBERRY)
    _shine(ctx, cx - 12, 70, 6, h - 96, 0.45)
    ac.star_path(ctx, cx, h * 0.62, 10, 4)
    ac.fill_outline(ctx, ac.SUNNY, OUT, 2)


def draw_mu_wand(ctx, w, h):
    cx = w / 2.0
    _thick_line(ctx, cx, h - 20, cx, 50, ac.lighter(ac.VIOLET, 0.2), 12)
    for i in range(9):
        y = 14 + i * 5
        _line(ctx, cx - 10, y, cx + 10, y, OUT, 4)
    ac.rounded_rect(ctx, cx - 7, 10, 14, 48, 6, OUT, None)


def draw_mu_blush(ctx, w, h):
    cx = w / 2.0
    ac.ellipse(ctx, cx, h * 0.32, w / 2 - 10, h * 0.26, ac.lighter(ac.SKY, 0.4))
    ac.ellipse(ctx, cx, h * 0.32, w / 2 - 22, h * 0.18, ac.lighter(ac.SKY, 0.7), OUT, 2.5)
    ac.highlight(ctx, cx - 16, h * 0.28, 14, 5, 0.8)
    ac.ellipse(ctx, cx, h * 0.7, w / 2 - 10, h * 0.24, ac.lighter(ac.VIOLET, 0.2))
    ac.ellipse(ctx, cx, h * 0.69, w / 2 - 24, h * 0.15, ac.hex_rgb("#F78FB0"), OUT, 2.5)
    ac.heart_path(ctx, cx, h * 0.69, 18)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.fill()


def draw_mu_headband(ctx, w, h):
    cx = w / 2.0
    ctx.new_path()
    ctx.arc(cx, h - 10, w / 2 - 16, math.pi * 1.05, math.pi * 1.95)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(18 + 2 * W)
    ctx.stroke_preserve()
    ac.set_color(ctx, ac.RASPBERRY)
    ctx.set_line_width(18)
    ctx.stroke()
    ac.flower_path(ctx, cx + 24, h * 0.34, 30, 5, 14)
    ac.fill_outline(ctx, ac.SUNNY)
    ac.circle(ctx, cx + 24, h * 0.34, 8, ac.ORANGE)


def draw_mu_earrings(ctx, w, h):
    for s in (-1, 1):
        x = w / 2.0 + s * 28
        ctx.new_path()
        ctx.arc(x, 24, 10, math.pi, 2 * math.pi)
        ac.set_color(ctx, OUT)
        ctx.set_line_width(4)
        ctx.stroke()
        _line(ctx, x + 10, 24, x + 2, 48, OUT, 3)
        ac.heart_path(ctx, x + 2, 70, 34) if s < 0 else ac.star_path(ctx, x + 2, 70, 22, 10)
        ac.fill_outline(ctx, ac.SUNNY if s > 0 else ac.RASPBERRY)
        ac.highlight(ctx, x - 4, 64, 4, 3, 0.8)


def draw_mu_necklace(ctx, w, h):
    cx = w / 2.0
    for i in range(15):
        a = math.pi * (0.08 + 0.84 * i / 14.0)
        x = cx + (w / 2 - 18) * math.cos(a)
        y = 12 + (h - 50) * math.sin(a)
        ac.circle(ctx, x, y, 7, ac.WHITE, OUT, 2.5)
    ac.heart_path(ctx, cx, h - 24, 34)
    ac.fill_outline(ctx, ac.RASPBERRY)
    ac.highlight(ctx, cx - 6, h - 30, 4, 3, 0.8)


def draw_mu_lipstick(ctx, w, h):
    _icon_lipstick(ctx, w / 2.0, h / 2.0 + 4, min(w / 64.0, h / 158.0))


# --------------------------------------------------------------------------- dress-up buttons

def draw_dress_button(ctx, w, h, kind):
    cx, cy = w / 2.0, h / 2.0
    r = min(w, h) / 2.0 - 12
    colors = {"hair": ac.ORANGE, "head": ac.VIOLET, "ear": ac.TEAL, "neck": ac.RASPBERRY,
              "dress": ac.hex_rgb("#E0559B"), "shoes": ac.hex_rgb("#3D8BE0"),
              "mask": ac.hex_rgb("#2FA85A")}
    color = colors[kind]
    ac.soft_shadow(ctx, lambda c: ac.ellipse_path(c, cx, cy, r, r), dy=4, alpha=0.3)
    ac.circle(ctx, cx, cy + 3, r, ac.darker(color, 0.25))
    ac.circle(ctx, cx, cy, r, ac.WHITE)
    ac.circle(ctx, cx, cy, r - 8, ac.lighter(color, 0.7), color, 4)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(r / 60.0, r / 60.0)
    if kind == "hair":
        hair = ac.GIRL["hair"]
        ac.ellipse(ctx, 0, 6, 34, 38, ac.SKIN)
        ctx.new_path()
        ctx.move_to(-36, 4)
        ctx.curve_to(-44, -50, 44, -50, 36, 4)
        ctx.curve_to(24, -22, -10, -26, -36, 4)
        ac.fill_outline(ctx, hair)
        # Her own face in small: round brown eyes, rosy cheeks, the open smile.
        for sx in (-1, 1):
            ac.ellipse(ctx, sx * 13, 8, 6, 7.5, ac.WHITE, OUT, 1.5)
            ac.circle(ctx, sx * 13, 9, 4.5, ac.GIRL["iris"], None)
            ac.circle(ctx, sx * 13 - 1.5, 7, 1.6, ac.WHITE, None)
            ac.girl_cheek(ctx, sx * 22, 21, 7, 4.5)
        ac.girl_smile(ctx, 0, 22, 8, y_up=False, width=2)
        ac.ellipse(ctx, 42, 0, 12, 26, hair, angle=0.4)
        ac.ellipse(ctx, -42, 0, 12, 26, hair, angle=-0.4)
    elif kind == "head":
        _path(ctx, [(-36, 20), (-40, -22), (-18, 0), (0, -32), (18, 0), (40, -22), (36, 20)])
        ac.fill_outline(ctx, ac.SUNNY)
        for x in (-20, 0, 20):
            ac.circle(ctx, x, 10, 5, ac.RASPBERRY, None)
    elif kind == "ear":
        ctx.new_path()
        ctx.arc(0, -26, 10, math.pi, 2 * math.pi)
        ac.set_color(ctx, OUT)
        ctx.set_line_width(5)
        ctx.stroke()
        _line(ctx, 10, -26, 0, -4, OUT, 4)
        ac.circle(ctx, 0, 16, 20, ac.lighter(ac.SKY, 0.1))
        ac.highlight(ctx, -6, 10, 6, 4, 0.8)
    elif kind == "neck":
        for i in range(11):
            a = math.pi * (0.1 + 0.8 * i / 10.0)
            ac.circle(ctx, 38 * math.cos(a), -30 + 40 * math.sin(a), 6, ac.WHITE, OUT, 2.5)
        ac.heart_path(ctx, 0, 22, 28)
        ac.fill_outline(ctx, ac.RASPBERRY)
    elif kind == "dress":
        _icon_dress(ctx, 0, 2, 0.62, ac.RASPBERRY)
    elif kind == "shoes":
        ctx.new_path()
        ctx.move_to(-38, 6)
        ctx.curve_to(-38, -20, -20, -24, -14, -10)
        ctx.curve_to(-4, 8, 24, 2, 40, 10)
        ctx.curve_to(44, 20, 40, 24, 30, 24)
        ctx.line_to(-30, 24)
        ctx.close_path()
        ac.fill_outline(ctx, ac.RASPBERRY)
        _thick_line(ctx, -34, 24, -36, 40, ac.RASPBERRY, 6)
        ac.flower_path(ctx, 10, 6, 14, 5, 6)
        ac.fill_outline(ctx, ac.WHITE, OUT, 2)
    elif kind == "mask":
        ctx.new_path()
        ctx.move_to(-44, -14)
        ctx.curve_to(-20, -24, 20, -24, 44, -14)
        ctx.curve_to(46, 10, 20, 20, 8, 6)
        ctx.curve_to(4, 0, -4, 0, -8, 6)
        ctx.curve_to(-20, 20, -46, 10, -44, -14)
        ctx.close_path()
        ac.fill_outline(ctx, ac.VIOLET)
        for s in (-1, 1):
            ac.ellipse(ctx, s * 22, -4, 10, 7, ac.WHITE, OUT, 2.5)
        _sparkle(ctx, 40, -28, 10, ac.SUNNY)
    ctx.restore()
    ac.highlight(ctx, cx - r * 0.45, cy - r * 0.55, r * 0.28, r * 0.12, 0.7)


# --------------------------------------------------------------------------- salon tools

def draw_shampoo_bottle(ctx, w, h):
    _bottle(ctx, w / 2, 24, w - 30, h - 32, ac.lighter(ac.VIOLET, 0.25), ac.RASPBERRY,
            _label_drop(ac.lighter(ac.SKY, 0.1)), pump=True)
    for x, y, r in ((w - 20, 30, 10), (w - 34, 14, 7), (18, 40, 8)):
        _bubble(ctx, x, y, r)


def draw_towel(ctx, w, h, in_use=False):
    if in_use:
        cx = w / 2.0
        ctx.new_path()
        ctx.move_to(14, 30)
        ctx.curve_to(w * 0.3, 6, w * 0.6, 26, w - 12, 16)
        ctx.curve_to(w - 20, h * 0.4, w - 4, h * 0.7, w - 18, h - 14)
        ctx.curve_to(w * 0.6, h - 4, w * 0.3, h - 24, 10, h - 16)
        ctx.curve_to(20, h * 0.6, 4, h * 0.4, 14, 30)
        ctx.close_path()
        ac.fill_outline(ctx, ac.PINK)
        for k in range(3):
            y = 40 + k * (h - 80) / 2.0
            _line(ctx, 26, y, w - 30, y + 8, ac.lighter(ac.RASPBERRY, 0.5), 5)
        ac.highlight(ctx, cx - 30, 36, 26, 8, 0.5, -0.1)
        return
    # Folded towel: two stacked rounded layers with stripes.
    ac.rounded_rect(ctx, 10, h * 0.45, w - 20, h * 0.45, 20, ac.lighter(ac.SKY, 0.1))
    ac.rounded_rect(ctx, 18, h * 0.12, w - 36, h * 0.45, 20, ac.PINK)
    for k in (0.22, 0.44):
        _line(ctx, 30, h * k + 8, w - 30, h * k + 8, ac.lighter(ac.RASPBERRY, 0.45), 5)
    _line(ctx, 24, h * 0.75, w - 24, h * 0.75, ac.WHITE, 5)


def draw_salon_shower(ctx, w, h):
    """Held at (0.7, 0.85) from the bottom left: rose at the top left facing up, handle to the
    right, hose hanging down."""
    ax, ay = 0.7 * w, 0.15 * h
    ctx.new_path()
    ctx.move_to(w - 16, ay + 4)
    ctx.curve_to(w + 10, h * 0.6, w * 0.5, h * 0.6, w * 0.55, h - 14)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(12 + 2 * W)
    ctx.stroke_preserve()
    ac.set_color(ctx, STEEL)
    ctx.set_line_width(12)
    ctx.stroke()
    _thick_line(ctx, 50, ay + 10, w - 18, ay + 4, SILVER, 22)
    ac.rounded_rect(ctx, ax - 18, ay - 6, 36, 22, 6, ac.TEAL, OUT, 2.5)
    _shower_head(ctx, 44, ay + 2, 38, -0.35)


def draw_hair_oil(ctx, w, h):
    cx = w / 2.0
    ac.rounded_rect(ctx, cx - 10, 8, 20, 34, 9, ac.lighter(ac.RASPBERRY, 0.2))
    ac.rounded_rect(ctx, cx - 18, 38, 36, 18, 5, ac.SUNNY)
    ac.ellipse(ctx, cx, h * 0.66, w / 2 - 8, h * 0.3, ac.lighter(ac.ORANGE, 0.35))
    ac.ellipse(ctx, cx, h * 0.7, w / 2 - 20, h * 0.2, ac.lighter(ac.SUNNY, 0.3), None)
    _label_drop(ac.SUNNY)(ctx, cx, h * 0.7)
    ac.highlight(ctx, cx - 22, h * 0.58, 7, 16, 0.6, 0.2)


def draw_salon_comb(ctx, w, h):
    _comb(ctx, w / 2, h / 2, w - 16, h - 20, ac.TEAL)


def draw_dryer(ctx, w, h):
    _hairdryer(ctx, w / 2 + 14, h / 2 - 24, min(w / 200.0, h / 170.0), ac.RASPBERRY)


def draw_scissors(ctx, w, h):
    _rotated(ctx, w / 2, h / 2, -math.pi / 2)
    _icon_scissors(ctx, 0, 10, min(w / 140.0, h / 120.0), ac.VIOLET)
    ctx.restore()


def draw_trimmer(ctx, w, h):
    ac.rounded_rect(ctx, 40, 14, w - 54, h - 28, (h - 28) / 2, ac.lighter(ac.VIOLET, 0.2))
    ac.rounded_rect(ctx, 10, 16, 40, h - 32, 8, SILVER)
    for i in range(6):
        y = 20 + i * (h - 40) / 5.0
        _line(ctx, 6, y, 14, y, OUT, 3)
    ac.rounded_rect(ctx, w * 0.55, h / 2 - 10, 34, 20, 10, ac.SUNNY, OUT, 2.5)
    _shine(ctx, 60, 20, w - 100, 6, 0.5)


def draw_razor(ctx, w, h):
    _thick_line(ctx, 60, h / 2, w - 16, h / 2 + 6, ac.ORANGE, 16)
    ac.rounded_rect(ctx, 14, 10, 48, h - 20, 10, ac.lighter(ac.SKY, 0.2))
    for i in range(3):
        _line(ctx, 24 + i * 12, 18, 24 + i * 12, h - 18, STEEL, 4)
    ac.circle(ctx, w - 26, h / 2 + 5, 5, ac.WHITE, OUT, 2)


def draw_straightener(ctx, w, h):
    for dy, c in ((-10, ac.RASPBERRY), (10, ac.lighter(ac.RASPBERRY, 0.2))):
        ac.rounded_rect(ctx, 12, h / 2 + dy - 12, w - 24, 24, 12, c)
    ac.rounded_rect(ctx, 20, h / 2 - 20, w * 0.45, 40, 12, SILVER)
    for i in range(4):
        x = 34 + i * (w * 0.45 - 30) / 3.0
        _line(ctx, x, h / 2 - 12, x, h / 2 + 12, STEEL, 4)
    ac.circle(ctx, w - 30, h / 2, 7, ac.SUNNY, OUT, 2.5)


def draw_curler(ctx, w, h):
    _thick_line(ctx, w * 0.55, h / 2, w - 16, h / 2, ac.VIOLET, 22)
    ac.rounded_rect(ctx, 14, h / 2 - 16, w * 0.5, 32, 16, SILVER)
    for i in range(5):
        x = 28 + i * (w * 0.5 - 30) / 4.0
        _line(ctx, x - 6, h / 2 - 14, x + 6, h / 2 + 14, STEEL, 4)
    _thick_line(ctx, 30, h / 2 - 22, w * 0.52, h / 2 - 22, ac.lighter(ac.VIOLET, 0.3), 6)
    ac.circle(ctx, w - 30, h / 2, 6, ac.SUNNY, OUT, 2.5)


def draw_soft_curler(ctx, w, h):
    """Soft rollers: three fluffy tubes in a little heap."""
    for (x, y, c) in ((0.3, 0.62, ac.hex_rgb("#F49AC1")), (0.7, 0.62, ac.hex_rgb("#7DC8F0")),
                      (0.5, 0.36, ac.hex_rgb("#FFD36B"))):
        cx, cy = w * x, h * y
        ac.rounded_rect(ctx, cx - w * 0.22, cy - h * 0.2, w * 0.44, h * 0.4, h * 0.2, c)
        for k in (-1, 0, 1):
            _line(ctx, cx + k * w * 0.1, cy - h * 0.17, cx + k * w * 0.1, cy + h * 0.17,
                  ac.darker(c, 0.15), 3)
        ac.ellipse(ctx, cx - w * 0.2, cy, h * 0.08, h * 0.18, ac.lighter(c, 0.4), OUT, 2.5)


def draw_colour_bottle(ctx, w, h, part):
    """Colour bottle in two layers: part 2 is the white liquid the game tints, part 1 the
    glass and cap drawn over it with a clear window where the liquid shows."""
    cx = w / 2.0
    body_top, body_bot = h * 0.34, h - 8
    bw = w - 16

    def body(c):
        ac.rounded_rect_path(c, cx - bw / 2, body_top, bw, body_bot - body_top, bw * 0.3)

    if part == 2:
        ctx.save()
        body(ctx)
        ctx.clip()
        ac.set_color(ctx, ac.WHITE)
        ctx.new_path()
        ctx.move_to(0, body_top + 34)
        ctx.curve_to(w * 0.3, body_top + 24, w * 0.7, body_top + 44, w, body_top + 30)
        ctx.line_to(w, h)
        ctx.line_to(0, h)
        ctx.close_path()
        ctx.fill()
        ac.set_color(ctx, tuple([0.86] * 3))
        ctx.rectangle(cx + bw * 0.2, body_top + 40, bw * 0.3, body_bot - body_top - 40)
        ctx.fill()
        ctx.restore()
        return
    # Neck and cap.
    ac.rounded_rect(ctx, cx - bw * 0.22, h * 0.24, bw * 0.44, h * 0.14, 6, ac.lighter(ac.SKY, 0.5))
    ac.rounded_rect(ctx, cx - bw * 0.32, 10, bw * 0.64, h * 0.17, 12, ac.VIOLET)
    ac.rounded_rect(ctx, cx - bw * 0.38, h * 0.17, bw * 0.76, h * 0.08, 8,
                    ac.lighter(ac.VIOLET, 0.3))
    _shine(ctx, cx - bw * 0.24, 16, 8, h * 0.1, 0.5)
    # Glass: a thin tinted rim only, the window stays clear.
    ctx.save()
    body(ctx)
    ac.set_color(ctx, ac.lighter(ac.SKY, 0.3), 0.35)
    ctx.set_line_width(16)
    ctx.stroke()
    ctx.restore()
    body(ctx)
    ac.set_color(ctx, OUT)
    ctx.set_line_width(W + 0.5)
    ctx.stroke()
    _shine(ctx, cx - bw / 2 + 9, body_top + 16, 8, (body_bot - body_top) * 0.55, 0.7)
    _shine(ctx, cx - bw / 2 + 22, body_top + 16, 4, 20, 0.6)
    ac.heart_path(ctx, cx + bw * 0.12, body_bot - 36, 22)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


def draw_hint_hand(ctx, w, h):
    _hand(ctx, w / 2 + 4, h / 2 + 8, min(w / 130.0, h / 215.0), point=True)
    for (x, y, r) in ((w * 0.2, 22, 10), (w * 0.82, 36, 8)):
        _sparkle(ctx, x, y, r, ac.SUNNY)


def draw_shampoo_hand(ctx, w, h):
    _hand(ctx, w / 2, h / 2 + 10, min(w / 130.0, h / 170.0), angle=-0.25)
    rnd = random.Random(3)
    for _ in range(9):
        _bubble(ctx, rnd.uniform(20, w - 20), rnd.uniform(14, h * 0.45), rnd.uniform(8, 16))


def draw_bubble(ctx, w, h):
    """Shampoo lather: a soft tuft of small bubbles, not one ball, so the foam rubbed along
    the hair piles up into lather instead of a string of pearls."""
    cx, cy = w / 2.0, h / 2.0
    ac.radial_fill(ctx, cx, cy + 1, w * 0.42, ac.WHITE, (0.93, 0.92, 1.0), 0.95, 0.0)
    ctx.arc(cx, cy + 1, w * 0.42, 0, 2 * math.pi)
    ctx.fill()
    rim = ac.lighter(ac.VIOLET, 0.55)
    rnd = random.Random(11)
    tuft = [(rnd.uniform(-1.5, 1.5), rnd.uniform(-1.5, 1.5), 7.5)]
    for ring, count, d, r in ((0, 6, 8.5, 6.0), (1, 7, 13.5, 3.6)):
        for k in range(count):
            a = 2 * math.pi * (k + 0.5 * ring) / count + rnd.uniform(-0.25, 0.25)
            dd = d * rnd.uniform(0.85, 1.1)
            tuft.append((math.cos(a) * dd, math.sin(a) * dd * 0.9, r * rnd.uniform(0.8, 1.15)))
    tuft.sort(key=lambda b: -b[1])  # the lower bubbles behind, the top ones in front
    for dx, dy, r in tuft:
        x, y = cx + dx, cy + dy
        ac.radial_fill(ctx, x - r * 0.3, y - r * 0.3, r * 1.3, ac.WHITE, (0.90, 0.90, 0.98), 1.0, 1.0)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.fill_preserve()
        ac.set_color(ctx, rim, 0.6)
        ctx.set_line_width(1.0)
        ctx.stroke()
        ac.highlight(ctx, x - r * 0.38, y - r * 0.38, r * 0.30, r * 0.18, 0.95)


def draw_water_drop(ctx, w, h):
    """Water the shower leaves on a soaked lock (the salon drops them along the hanging
    strand and the towel wipes them off): a darker, glossy clump of wet hair narrowing to a
    clear bead at its tip, so showered hair reads as wet on any colour it is tinted. Most
    settle well below full size, so the clump fills the picture to show at any of them."""
    cx = w / 2.0
    bx, by, r = cx + 0.3, h - 8.0, 6.6

    def clump(grow):
        ctx.new_path()
        ctx.move_to(cx - w * 0.20 - grow, 1.0)
        ctx.curve_to(cx - w * 0.25 - grow, h * 0.45, cx - r - grow * 0.5, by - r * 1.6, bx, by)
        ctx.curve_to(cx + r + grow * 0.5, by - r * 1.6, cx + w * 0.25 + grow, h * 0.45,
                     cx + w * 0.20 + grow, 1.0)
        ctx.close_path()
    # Soaked hair is darker: a soft-edged clump, grown in steps so neighbours run together.
    for grow, alpha in ((2.0, 0.12), (1.0, 0.16), (0.0, 0.26)):
        clump(grow)
        ctx.set_source_rgba(0.20, 0.12, 0.10, alpha)
        ctx.fill()
    grad = cairo.LinearGradient(0, 0, 0, h * 0.25)
    grad.add_color_stop_rgba(0.0, 0, 0, 0, 1.0)
    grad.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_DEST_OUT)
    ctx.rectangle(0, 0, w, h * 0.25)
    ctx.set_source(grad)
    ctx.fill()
    ctx.restore()
    # Its gloss: a bright streak down the clump to the bead, through the picture's middle,
    # so a drop shrunk to a few pixels still shows as a glint, not a dark speck.
    ctx.move_to(cx - 2.0, h * 0.12)
    ctx.curve_to(cx - 2.5, h * 0.30, cx, h * 0.40, cx, h * 0.5)
    ctx.curve_to(cx, h * 0.58, cx + 0.3, by - r * 1.6, cx + 0.3, by - r * 1.3)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.set_line_width(2.2)
    ctx.stroke()
    # The bead: clear, darker on its rim where it bends the light, a bright glint.
    ctx.new_path()
    ctx.move_to(bx, by - r * 1.7)
    ctx.curve_to(bx + r * 0.5, by - r * 1.0, bx + r, by - r * 0.6, bx + r, by)
    ctx.arc(bx, by, r, 0, math.pi)
    ctx.curve_to(bx - r, by - r * 0.6, bx - r * 0.5, by - r * 1.0, bx, by - r * 1.7)
    ctx.close_path()
    ac.radial_fill(ctx, bx - r * 0.3, by - r * 0.4, r * 1.6, ac.lighter(WATER, 0.85),
                   ac.lighter(WATER, 0.3), 0.6, 0.85)
    ctx.fill_preserve()
    ac.set_color(ctx, ac.darker(WATER, 0.1), 0.7)
    ctx.set_line_width(1.1)
    ctx.stroke()
    ac.highlight(ctx, bx - r * 0.38, by - r * 0.35, r * 0.28, r * 0.38, 0.95, 0.3)


def draw_hair_puff(ctx, w, h):
    """White spray puff the game tints with the new hair colour."""
    cx, cy = w / 2.0, h / 2.0
    ac.radial_fill(ctx, cx, cy, w / 2.0, ac.WHITE, ac.WHITE, 1.0, 0.0)
    ctx.arc(cx, cy, w / 2.0, 0, 2 * math.pi)
    ctx.fill()
    rnd = random.Random(5)
    for _ in range(6):
        ac.circle(ctx, cx + rnd.uniform(-w * 0.3, w * 0.3), cy + rnd.uniform(-h * 0.3, h * 0.3),
                  rnd.uniform(2, 4), ac.WHITE, None)


def draw_dot(ctx, w, h, color):
    ac.circle(ctx, w / 2, h / 2, min(w, h) / 2 - 1, color, None)


def draw_brow_hair(ctx, w, h, index):
    """One stray eyebrow hair: a fine wisp in her brow colour, lighter than her lashes,
    slanting and curling off to one side, so it reads as a stray hair among the brows
    rather than a lash or a scratch."""
    lean = (-1, -1, 1, -1, 1, 1)[index % 6] * (0.8 + 0.1 * (index % 3))
    pts = []
    for i in range(21):
        t = i / 20.0
        x = w / 2 - lean * 3 + lean * 8 * math.sin(t * 1.4)
        y = h - 6 - t * (h - 12)
        pts.append((x, y, 1.8 * (1 - t) + 0.4))
    ctx.new_path()
    for x, y, r in pts:
        ctx.line_to(x - r, y)
    for x, y, r in reversed(pts):
        ctx.line_to(x + r, y)
    ctx.close_path()
    ac.set_color(ctx, ac.mix(ac.GIRL["brow"], ac.GIRL["hair"], 0.5))
    ctx.fill()


# --------------------------------------------------------------------------- the table

# name -> (width, height, draw function, extra arguments). Sizes are design units at scale 1
# where the game draws the picture at its own size; pictures the game draws at the mean factor
# S are cut at about the size they cover in design units (S is 1.06 design units a pixel
# across and 0.94 up).
def _table():
    t = {}

    def add(name, w, h, fn, *args):
        t[name] = (w, h, fn, args)

    # Screens.
    add("Splash_ipad_portrait@Normal.png", 768, 1024, draw_splash)
    add("bg.png", 768, 1024, draw_bg)
    add("Background.png", 768, 1024, draw_spa_background)
    add("2Background.png", 768, 1024, draw_makeup_background)
    add("3Background.png", 768, 1024, draw_dressup_background)
    add("PopUp_Bg.png", 768, 1024, draw_popup_bg)
    add("PopUp_Box.png", 590, 830, draw_popup_box)
    add("PopUp_Close.png", 84, 84, draw_close_button)
    for i in range(len(LANGUAGES)):
        add("Language_%d.png" % i, 300, 230, draw_language, i)
    add("English.png", 480, 320, draw_logo)
    add("01.png", 260, 700, draw_title_girl, False)
    add("02.png", 260, 700, draw_title_girl, True)
    # Buttons.
    add("play-button.png", 180, 180, draw_play_button)
    add("sound-on-button.png", 100, 100, draw_sound_button, True)
    add("sound-off-button.png", 100, 100, draw_sound_button, False)
    add("menu-button.png", 100, 100, draw_home_button)
    add("setting-button.png", 100, 100, draw_gear_button)
    add("back-button.png", 100, 100, draw_arrow_button, -1, ac.ORANGE)
    add("next-button.png", 100, 100, draw_arrow_button, 1, ac.TEAL)
    add("multi-button.png", 100, 100, draw_globe_button)
    add("Next_Button.png", 64, 96, draw_salon_arrow, 1)
    add("Prev_Button.png", 64, 96, draw_salon_arrow, -1)
    # Chooser.
    add("spa.png", 400, 340, draw_card_spa)
    add("make-up.png", 400, 340, draw_card_makeup)
    add("tiplow_hairsalon.png", 400, 340, draw_card_salon)
    add("dress-up.png", 400, 340, draw_card_dressup)
    # Panels.
    add("panel.png", 730, 340, draw_shelf_panel)
    add("Tool_Panel.png", 768, 240, draw_tool_panel)
    add("thumb_panel.png", 140, 778, draw_thumb_panel)
    add("Panel_Tool_Shadow.png", 150, 34, draw_tool_shadow)
    # Spa shelf, page by page.
    add("L_1_face_blackag_cream_bottle.png", 100, 150, draw_spa_bottle,
        ac.lighter(BLACKHEAD_CREAM, 0.2), ac.hex_rgb("#3D8BE0"), "drop_blue")
    add("L_1_face_blackag_brush.png", 100, 180, draw_face_brush, BLACKHEAD_CREAM, ac.ORANGE)
    add("L_1_2_shower_on_panel.png", 150, 200, draw_shower_on_panel)
    add("L_1_2_shower_on_face.png", 140, 220, draw_shower_on_face)
    add("L_2_cucumber_cream_bottle.png", 100, 140, draw_spa_bottle,
        ac.lighter(CUCUMBER_CREAM, 0.2), CUCUMBER_DARK, "cucumber")
    add("L_2_cucumber_cream_brush.png", 100, 180, draw_face_brush, CUCUMBER_CREAM, ac.VIOLET)
    add("L_2_cucumber_pleat.png", 230, 96, draw_cucumber_plate)
    add("L_2_cucumber_left_on_pleat.png", 84, 84, draw_cucumber_slice)
    add("L_2_cucumber_right_on_pleat.png", 84, 84, draw_cucumber_slice)
    add("L_3_pimple_remover_on_panel.png", 190, 64, draw_pimple_remover, False)
    add("L_3_pimple_remover_on_face.png", 90, 214, draw_pimple_remover, True)
    add("L_3_steamer.png", 150, 190, draw_steamer)
    add("L_4_eye_blackag_cream_pleat.png", 230, 96, draw_mask_plate)
    add("L_4_eye_blackag_left_mask.png", 96, 56, draw_eye_mask_piece, False)
    add("L_4_eye_blackag_right_mask.png", 96, 56, draw_eye_mask_piece, True)
    add("L_4_tweezer_on_panel.png", 190, 56, draw_tweezer, False, False)
    # The held tweezer rests open (frame 2) and pinches on frame 1.
    add("L_4_tweezer_on_face_animation1.png", 160, 160, draw_tweezer, True, True)
    add("L_4_tweezer_on_face_animation2.png", 160, 160, draw_tweezer, True, False)
    add("L_5_face_dot_cream_bottle.png", 100, 150, draw_spa_bottle,
        ac.lighter(DOT_CREAM, 0.3), ac.ORANGE, "dots")
    add("L_5_face_dot_cream_sponge.png", 110, 80, draw_dot_sponge)
    add("L_5_face_talkem_bottle.png", 100, 150, draw_talc_bottle)
    add("L_5_face_talkem_sponge.png", 110, 96, draw_talc_puff)
    # Working areas, never seen.
    add("Brush.png", 24, 24, draw_dot, ac.RASPBERRY)
    add("Black_Dot.png", 24, 24, draw_dot, ac.BLACK)
    for i in range(1, 7):
        add("L_%d.png" % i, 16, 32, draw_brow_hair, i - 1)
        add("R_%d.png" % i, 16, 32, draw_brow_hair, 6 - i)
    # Make-up shelf.
    add("hair.png", 130, 150, draw_mu_hair)
    add("eye-colour.png", 150, 90, draw_mu_lens)
    add("eye-shadow.png", 140, 110, draw_mu_palette)
    add("eye-shadow-brush.png", 70, 160, draw_mu_thin_brush, ac.lighter(ac.VIOLET, 0.3),
        ac.RASPBERRY, False)
    add("eye-lash.png", 56, 150, draw_mu_mascara)
    add("eye-lash-brush.png", 40, 150, draw_mu_wand)
    add("blush.png", 130, 130, draw_mu_blush)
    add("blush-brush.png", 80, 170, draw_mu_thin_brush, ac.hex_rgb("#F78FB0"), ac.TEAL, True)
    add("head-band.png", 160, 110, draw_mu_headband)
    add("ear-ring.png", 120, 110, draw_mu_earrings)
    add("neckleas.png", 150, 120, draw_mu_necklace)
    add("lips.png", 70, 160, draw_mu_lipstick)
    # Dress-up category column.
    for kind, name in (("hair", "3hair_button.png"), ("head", "3head_object_button.png"),
                       ("ear", "3ear_ring_button.png"), ("neck", "3neckleas_button.png"),
                       ("dress", "3dress_button.png"), ("shoes", "3shoes_button.png"),
                       ("mask", "3mask_button.png")):
        add(name, 130, 140, draw_dress_button, kind)
    # Salon shelf and the tools in use.
    add("Panel_ShampooBottle.png", 110, 170, draw_shampoo_bottle)
    add("Panel_Towel.png", 200, 110, draw_towel)
    add("Towel_On_Face.png", 180, 140, draw_towel, True)
    add("Panel_Shower.png", 200, 180, draw_salon_shower)
    add("Panel_Hairoil.png", 100, 160, draw_hair_oil)
    add("Panel_Comb.png", 220, 80, draw_salon_comb)
    add("Panel_Dryer.png", 200, 170, draw_dryer)
    add("Panel_Scissor.png", 180, 110, draw_scissors)
    add("Panel_Trimmer.png", 190, 80, draw_trimmer)
    add("ToolRazor.png", 180, 80, draw_razor)
    add("Panel_Straightner.png", 220, 70, draw_straightener)
    add("Panel_Curlytool.png", 200, 80, draw_curler)
    add("Panel_SoftCurly.png", 180, 110, draw_soft_curler)
    add("Color_Bottle_Part1.png", 120, 200, draw_colour_bottle, 1)
    add("Color_Bottle_Part2.png", 120, 200, draw_colour_bottle, 2)
    add("HairSalonHand.png", 150, 200, draw_hint_hand)
    add("ShampooHand.png", 150, 160, draw_shampoo_hand)
    add("ShampooBubble.png", 40, 40, draw_bubble)
    add("sprywater.png", 22, 30, draw_water_drop)
    add("HairParticleImage.png", 40, 40, draw_hair_puff)
    return t


TABLE = _table()


def render(name, path):
    w, h, fn, args = TABLE[name]
    surface, ctx = ac.new_surface(w, h)
    fn(ctx, w, h, *args)
    ac.save_surface(surface, path)


def entries():
    _require_text()
    return [Entry(name, "image", functools.partial(render, name)) for name in sorted(TABLE)]
