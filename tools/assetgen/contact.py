"""Review sheets of the pack: character layers composed in place, and one grid per group."""
import json
import math
import os

import cairo

import art_common as ac

# Group of a file by its name; the first matching rule wins.
GROUPS = [
    ("title_and_chooser", lambda n: n in ("01.png", "02.png", "English.png", "dress-up.png",
                                          "make-up.png", "spa.png", "tiplow_hairsalon.png")),
    ("strands", lambda n: "_Hair_" in n or n == "HairParticleImage.png"),
    ("moods", lambda n: n.startswith(("Eyebrow_", "Lips_", "Character_"))),
    ("thumbnails", lambda n: "thumb" in n or n.startswith(("eye_shadow_ (", "ear_ring_ (", "none"))),
    ("backgrounds", lambda n: "ackground" in n or n.startswith(("Splash", "bg", "panel", "thumb_panel"))),
    ("closeup_items", lambda n: n.startswith(("2", "hair_ ("))),
    ("fullfigure_items", lambda n: n.startswith("3") and "button" not in n),
    ("buttons", lambda n: "button" in n or "Button" in n or n.startswith(("PopUp", "Language_"))),
    ("spa_face", lambda n: n in FACE_ITEMS),
    ("tools", lambda n: n.startswith(("L_", "R_", "Panel_", "Tool", "Color_Bottle")) or n in TOOLS),
]
FACE_ITEMS = {"character.png", "back-eye.png", "default-eye-less.png", "close-eye.png",
              "hair towel.png", "face_blackag.png", "face-dot-left.png", "face-dot-right.png",
              "left_eye_blackag.png", "right_eye_blackag.png", "pimpleFace.png",
              "face_blackag_mask.png", "cucumber_mask.png", "single-part.png"}
TOOLS = {"Brush.png", "Black_Dot.png", "ShampooHand.png", "ShampooBubble.png", "sprywater.png",
         "Towel_On_Face.png", "HairSalonHand.png", "hair.png", "eye-colour.png", "eye-shadow.png",
         "eye-shadow-brush.png", "eye-lash.png", "eye-lash-brush.png", "blush.png",
         "blush-brush.png", "head-band.png", "ear-ring.png", "neckleas.png", "lips.png"}
CELL = 150
COLUMNS = 10


def group_of(name, particle_textures):
    if name in particle_textures:
        return "particle_textures"
    for group, rule in GROUPS:
        if rule(name):
            return group
    return "other"


def _checker(ctx, w, h):
    ac.set_color(ctx, (0.93, 0.93, 0.95))
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    ac.set_color(ctx, (0.86, 0.86, 0.90))
    for y in range(0, int(h), 20):
        for x in range((y // 20) % 2 * 20, int(w), 40):
            ctx.rectangle(x, y, 20, 20)
    ctx.fill()


def _grid(out, names, path, dark=False):
    rows = int(math.ceil(len(names) / float(COLUMNS)))
    w, h = CELL * min(COLUMNS, len(names)), CELL * rows
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    _checker(ctx, w, h)
    if dark:
        ctx.set_source_rgba(0.25, 0.2, 0.3, 0.85)
        ctx.paint()
    for i, name in enumerate(names):
        img = cairo.ImageSurface.create_from_png(os.path.join(out, name))
        iw, ih = img.get_width(), img.get_height()
        sc = min(1.0, (CELL - 10.0) / max(iw, ih))
        ctx.save()
        ctx.translate(CELL * (i % COLUMNS) + (CELL - iw * sc) / 2,
                      CELL * (i // COLUMNS) + (CELL - ih * sc) / 2)
        ctx.scale(sc, sc)
        ctx.set_source_surface(img, 0, 0)
        ctx.paint()
        ctx.restore()
    surface.write_to_png(path)


def _tinted(img, tint):
    """The image multiplied by an RGB tint, as the engine's sprite colour does."""
    w, h = img.get_width(), img.get_height()
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(out)
    ctx.set_source_surface(img, 0, 0)
    ctx.paint()
    ctx.set_operator(cairo.OPERATOR_MULTIPLY)
    ctx.set_source_rgb(*(c / 255.0 for c in tint))
    ctx.paint()
    ctx.set_operator(cairo.OPERATOR_DEST_IN)
    ctx.set_source_surface(img, 0, 0)
    ctx.paint()
    return out


def _compose(out, layers, path):
    """Places each image as the game does: anchor on its design point, y up.

    A layer is (file, x, y, kx, ky) with the anchor at the centre, or
    (file, x, y, kx, ky, rotation clockwise in degrees, tint, anchor y from the bottom).
    """
    w, h = 768, 1024
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w // 2, h // 2)
    ctx = cairo.Context(surface)
    ctx.scale(0.5, 0.5)
    _checker(ctx, w, h)
    for layer in layers:
        _place(ctx, out, layer, h)
    surface.write_to_png(path)


def _place(ctx, out, layer, h):
    """Paints one (file, x, y, kx, ky[, rotation, tint, anchor y]) layer in a y-up space of
    height h already set up on ctx."""
    name, x, y, kx, ky = layer[:5]
    rot, tint, anchor_y = layer[5:8] if len(layer) > 5 else (0.0, None, 0.5)
    file = os.path.join(out, name)
    if not os.path.exists(file):
        return
    img = cairo.ImageSurface.create_from_png(file)
    if tint is not None:
        img = _tinted(img, tint)
    ctx.save()
    ctx.translate(x, h - y)
    ctx.rotate(math.radians(rot))
    ctx.scale(kx, ky)
    ctx.translate(-img.get_width() / 2.0, -img.get_height() * (1.0 - anchor_y))
    ctx.set_source_surface(img, 0, 0)
    ctx.paint()
    ctx.restore()


def _compose_window(out, figures, window, path):
    """Several figures side by side, each in the game's own window: design points placed
    with the x and y factors, the girl's layer squeezed in y about the window centre, the
    backdrop scaled on its own. `window` = {"size", "factors", "squeeze", "background"
    (file, x scale, y scale, window x, y), "columns", "zoom"}."""
    ww, wh = window["size"]
    fx, fy = window["factors"]
    squeeze = window["squeeze"]
    cols = window["columns"]
    zoom = window.get("zoom", 1.0)
    rows = int(math.ceil(len(figures) / float(cols)))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(ww * zoom * cols), int(wh * zoom * rows))
    ctx = cairo.Context(surface)
    _checker(ctx, surface.get_width(), surface.get_height())
    for i, layers in enumerate(figures):
        ctx.save()
        ctx.translate(ww * zoom * (i % cols), wh * zoom * (i // cols))
        ctx.scale(zoom, zoom)
        ctx.rectangle(0, 0, ww, wh)
        ctx.clip()
        if window.get("background"):
            bg, sx, sy, bx, by = window["background"]
            _place(ctx, out, (bg, bx, by, sx, sy), wh)
        # The girl's layer: design units to window points, then the squeeze about the centre.
        ctx.translate(0, wh / 2.0 * (1 - squeeze))
        ctx.scale(fx, fy * squeeze)
        for layer in layers:
            _place(ctx, out, layer, wh / fy)
        ctx.restore()
    surface.write_to_png(path)


def write_sheets(out, records, folder):
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    images = [r["name"] for r in records if r["kind"] == "image"]
    textures = set()
    for r in records:
        if r["kind"] == "particle":
            try:
                import plistlib
                with open(os.path.join(out, r["name"]), "rb") as f:
                    tex = plistlib.load(f).get("textureFileName")
                if tex:
                    textures.add(tex)
            except Exception:
                pass
    groups = {}
    for name in images:
        groups.setdefault(group_of(name, textures), []).append(name)
    for group, names in sorted(groups.items()):
        for part in range(0, len(names), 100):
            suffix = "" if len(names) <= 100 else "_%d" % (part // 100 + 1)
            _grid(out, names[part:part + 100], os.path.join(folder, group + suffix + ".png"),
                  dark=group in ("strands", "particle_textures"))
    try:
        import art_characters
        views = art_characters.compositions()
    except ImportError:
        views = []
    for view in views:
        if len(view) == 2:
            _compose(out, view[1], os.path.join(folder, view[0] + ".png"))
        else:
            _compose_window(out, view[1], view[2], os.path.join(folder, view[0] + ".png"))
    with open(os.path.join(folder, "groups.json"), "w", encoding="utf-8") as f:
        json.dump(groups, f, indent=1, sort_keys=True)
