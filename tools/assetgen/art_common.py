"""Drawing helpers and the palette shared by every picture module of the asset pack."""
import math

import cairo


def hex_rgb(code):
    """'#RRGGBB' -> (r, g, b) floats in 0..1 as cairo wants them."""
    code = code.lstrip("#")
    return tuple(int(code[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# Soft pastel backgrounds.
PINK = hex_rgb("#FFD6E8")
PINK_LIGHT = hex_rgb("#FFE9F3")
LILAC = hex_rgb("#E5D4FF")
MINT = hex_rgb("#CFF5E7")
SKY = hex_rgb("#D4ECFF")
BUTTER = hex_rgb("#FFF3C4")
# Strong accents for tools and buttons.
RASPBERRY = hex_rgb("#E6397A")
VIOLET = hex_rgb("#7B4FE0")
TEAL = hex_rgb("#12A39A")
ORANGE = hex_rgb("#FF8A1F")
SUNNY = hex_rgb("#FFC83D")
# Lines and the girl.
OUTLINE = hex_rgb("#5A3D5C")
OUTLINE_WIDTH = 3.5
SKIN = hex_rgb("#FFDCC8")
CHEEK = hex_rgb("#FF9FB2")
WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)

PALETTE = {
    "pink": PINK, "pink_light": PINK_LIGHT, "lilac": LILAC, "mint": MINT, "sky": SKY,
    "butter": BUTTER, "raspberry": RASPBERRY, "violet": VIOLET, "teal": TEAL,
    "orange": ORANGE, "sunny": SUNNY, "outline": OUTLINE, "skin": SKIN, "cheek": CHEEK,
}


# ---------------------------------------------------------------- the girl's style sheet
# One girl in every room: the title picture, the spa and make-up close-up, the salon head
# and the wardrobe figure all take her colours and the shapes of her face from here, so a
# change to her face is one change. Proportions are fractions of the face's half width.
GIRL = {
    "skin": SKIN,
    "skin_shade": (0.97, 0.76, 0.70),      # inside the ears, under the chin, the nose
    "outline": OUTLINE,
    "cheek": CHEEK, "cheek_alpha": 0.7,    # rosy cheeks, never pale
    "cheek_size": (0.17, 0.105),
    "iris": (0.42, 0.26, 0.15),            # her own brown eyes
    "eye_aspect": 1.3,                     # round eyes: the opening taller than wide
    "iris_fill": 0.76,                     # iris radius to the opening's half width
    "mouth": (0.91, 0.33, 0.50),           # the open smile
    "mouth_inside": (0.72, 0.16, 0.30),
    "tongue": (0.96, 0.60, 0.58),
    "smile_r": 0.25,                       # radius of the open smile
    "hair": (0.72, 0.45, 0.25),
    "brow": (0.45, 0.27, 0.15),
}


def mix(a, b, t):
    """Linear blend of two colours, t=0 gives a, t=1 gives b."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.25):
    return mix(c, BLACK, t)


def new_surface(width, height):
    """Transparent ARGB canvas plus a context with round joins ready for outlines."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(width), int(height))
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(OUTLINE_WIDTH)
    return surface, ctx


def save_surface(surface, path):
    """Writes a PNG; cairo's writer stores no time stamp, so equal pixels give equal bytes."""
    surface.flush()
    surface.write_to_png(path)


def set_color(ctx, color, alpha=1.0):
    if len(color) == 4:
        ctx.set_source_rgba(*color)
    else:
        ctx.set_source_rgba(color[0], color[1], color[2], alpha)


def rounded_rect_path(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse_path(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(max(rx, 1e-3), max(ry, 1e-3))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def fill_outline(ctx, fill, outline=OUTLINE, width=OUTLINE_WIDTH, alpha=1.0):
    """Fills the current path and strokes it with the house outline (round joins)."""
    if fill is not None:
        set_color(ctx, fill, alpha)
        if outline is None:
            ctx.fill()
            return
        ctx.fill_preserve()
    if outline is not None:
        set_color(ctx, outline, alpha)
        ctx.set_line_width(width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    else:
        ctx.new_path()


def rounded_rect(ctx, x, y, w, h, r, fill, outline=OUTLINE, width=OUTLINE_WIDTH):
    rounded_rect_path(ctx, x, y, w, h, r)
    fill_outline(ctx, fill, outline, width)


def ellipse(ctx, cx, cy, rx, ry, fill, outline=OUTLINE, width=OUTLINE_WIDTH, angle=0.0):
    ellipse_path(ctx, cx, cy, rx, ry, angle)
    fill_outline(ctx, fill, outline, width)


def circle(ctx, cx, cy, r, fill, outline=OUTLINE, width=OUTLINE_WIDTH):
    ellipse(ctx, cx, cy, r, r, fill, outline, width)


def soft_shadow(ctx, path_fn, dx=0.0, dy=4.0, alpha=0.18, steps=6, spread=6.0):
    """Cheap blurred drop shadow: the path filled several times, growing and fading.

    path_fn(ctx) must append the shape's path; it is called once per step.
    """
    for i in range(steps):
        grow = spread * (1.0 - i / float(steps))
        ctx.save()
        ctx.translate(dx, dy)
        path_fn(ctx)
        ctx.set_source_rgba(0, 0, 0, alpha / steps)
        ctx.set_line_width(grow * 2)
        ctx.stroke_preserve()
        ctx.fill()
        ctx.restore()


def highlight(ctx, cx, cy, rx, ry, alpha=0.55, angle=-0.5):
    """Glossy white spot that makes flat shapes look rounded."""
    ellipse_path(ctx, cx, cy, rx, ry, angle)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.fill()


def linear_fill(ctx, x0, y0, x1, y1, c0, c1, a0=1.0, a1=1.0):
    grad = cairo.LinearGradient(x0, y0, x1, y1)
    grad.add_color_stop_rgba(0, c0[0], c0[1], c0[2], a0)
    grad.add_color_stop_rgba(1, c1[0], c1[1], c1[2], a1)
    ctx.set_source(grad)


def radial_fill(ctx, cx, cy, r, c0, c1, a0=1.0, a1=0.0):
    grad = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    grad.add_color_stop_rgba(0, c0[0], c0[1], c0[2], a0)
    grad.add_color_stop_rgba(1, c1[0], c1[1], c1[2], a1)
    ctx.set_source(grad)


def star_path(ctx, cx, cy, r_out, r_in, points=5, rotation=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rotation + i * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def heart_path(ctx, cx, cy, size):
    s = size / 2.0
    ctx.new_sub_path()
    ctx.move_to(cx, cy + s * 0.9)
    ctx.curve_to(cx - s * 1.6, cy - s * 0.2, cx - s * 0.6, cy - s * 1.3, cx, cy - s * 0.45)
    ctx.curve_to(cx + s * 0.6, cy - s * 1.3, cx + s * 1.6, cy - s * 0.2, cx, cy + s * 0.9)
    ctx.close_path()


def flower_path(ctx, cx, cy, r, petals=5, petal_r=None):
    petal_r = petal_r or r * 0.55
    for i in range(petals):
        a = -math.pi / 2 + i * 2 * math.pi / petals
        ellipse_path(ctx, cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55,
                     petal_r, petal_r)


def design_to_box(x, y, box_cx, box_cy, w, h):
    """Design point (y up) -> pixel in a w x h image whose centre sits at design (box_cx, box_cy)."""
    return (x - box_cx + w / 2.0, (box_cy - y) + h / 2.0)


def tinted_white(level=1.0):
    """Grey shade for images the game tints: only shading, colour comes from the tint."""
    return (level, level, level)


def girl_smile_path(ctx, cx, cy, r, y_up=True, open_by=0.35):
    """Her open smile: the lower part of a disc cut by a straight upper lip. (cx, cy) is the
    middle of the upper lip; `open_by` (radians) how far the corners sit above the centre."""
    ctx.new_sub_path()
    if y_up:
        ctx.arc(cx, cy + r * math.sin(open_by), r, math.pi + open_by, 2 * math.pi - open_by)
    else:
        ctx.arc(cx, cy - r * math.sin(open_by), r, open_by, math.pi - open_by)
    ctx.close_path()


def girl_smile(ctx, cx, cy, r, y_up=True, lips=None, width=OUTLINE_WIDTH, open_by=0.35):
    """The open smile with its tongue; `lips` colours a lipstick rim around it."""
    g = GIRL
    girl_smile_path(ctx, cx, cy, r, y_up, open_by)
    set_color(ctx, g["mouth"] if lips is None else mix(lips, BLACK, 0.35))
    ctx.fill()
    down = -1 if y_up else 1
    ctx.save()
    girl_smile_path(ctx, cx, cy, r, y_up, open_by)
    ctx.clip()
    ellipse_path(ctx, cx, cy + down * r * 0.62, r * 0.5, r * 0.26)
    set_color(ctx, g["tongue"])
    ctx.fill()
    ctx.restore()
    girl_smile_path(ctx, cx, cy, r, y_up, open_by)
    if lips is not None:
        set_color(ctx, lips)
        ctx.set_line_width(width * 2.6)
        ctx.stroke_preserve()
    set_color(ctx, OUTLINE if lips is None else mix(lips, BLACK, 0.45))
    ctx.set_line_width(width)
    ctx.stroke()
    if lips is not None:
        ellipse_path(ctx, cx + r * 0.35, cy + down * r * 0.72, r * 0.17, r * 0.06)
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.fill()


def girl_cheek(ctx, cx, cy, rx, ry):
    """A rosy cheek: solid in the middle, soft at the rim."""
    g = GIRL
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(1.0, ry / float(rx))
    grad = cairo.RadialGradient(0, 0, 0, 0, 0, rx)
    c = g["cheek"]
    grad.add_color_stop_rgba(0.0, c[0], c[1], c[2], g["cheek_alpha"])
    grad.add_color_stop_rgba(0.6, c[0], c[1], c[2], g["cheek_alpha"] * 0.8)
    grad.add_color_stop_rgba(1.0, c[0], c[1], c[2], 0.0)
    ctx.set_source(grad)
    ctx.arc(0, 0, rx, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()
