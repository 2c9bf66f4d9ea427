"""Lays out the served folder of the browser build. Every file but the entry points is named for
its content (name.<16 hex of its SHA-256>.ext), so a kept copy is always right and an update
only downloads what changed:

  index.html, sw.js, build.json     entry points: the current page, its worker, the build's list
  version.json                      the current build's version, which a kept game asks for
  page.<h>.html                     the same page under its content name (what the worker keeps)
  page.<h>.js                       the page's script past its first paint (index.html loads it)
  build.<version>.json              the build's list under its version (what the page reads)
  tiplow.<h>.js / .wasm             the program
  p.<h>.data                        the pack in small parts (chunks), grouped by screen
  manifest.<h>.webmanifest, icon-*.<h>.png   installing: manifest, icons, favicon

The pack's groups (parts.txt: title, chooser, each activity) come in the order the page needs
them; each group's files are cut into chunks at boundaries set by the file names, so a changed
image changes one chunk and the chunks around it stay byte for byte the same."""
import argparse
import hashlib
import json
import math
import os
import re
import sys
import zlib

# Content names of this build and of every earlier layout; anything else is left alone.
HASHED = re.compile(r"^((tiplow|first|rest|p|page|build|manifest|icon-[a-z0-9-]+)\.[0-9a-f]{16}"
                    r"\.(js|wasm|data|html|json|webmanifest|png))$|^(tiplow\.(js|wasm|data))$")
# A chunk closes after a file once it holds CUT bytes and the file's name says so (about one
# name in four), and always at CAP: boundaries depend on names, rarely on sizes.
CUT = 48 * 1024
CAP = 160 * 1024
# Files of the pack the browser build leaves out: none now that the browser draws the host's
# camera and look-book too (their "host-" files go with the activities, see parts.txt).
NOT_IN_BROWSER = re.compile(r"(?!)")
THEME = "#2b1736"
BACKGROUND = "#2b1736"


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def without_comments(text):
    """The page's and worker's source without comments and indentation: every
    first visit fetches the page twice (its address and its content name) and the worker once,
    and the comments are a third of them. Lines inside a template literal stay as they are."""
    out, in_template = [], False
    for line in text.split("\n"):
        bare = line.strip()
        if not in_template:
            if bare.startswith("//") or (bare.startswith("<!--") and bare.endswith("-->")) or not bare:
                continue
            line = bare
            # A comment after code ("x = 1;  // why"), where no quote is left open before it.
            at = line.find("  // ")
            if at > 0 and all(line[:at].count(q) % 2 == 0 for q in "'\"`"):
                line = line[:at]
        out.append(line)
        if line.count("`") % 2:
            in_template = not in_template
    return "\n".join(out) + "\n"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_if_changed(path, data):
    if os.path.exists(path) and read(path) == data:
        return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def read_groups(path, names):
    """[(group, [file, ...])] from parts.txt, in order, then "rest": every file no group names."""
    groups, current = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = (line[1:-1], [])
                groups.append(current)
            elif current is None:
                raise ValueError("parts: a file before the first [group]: " + line)
            elif line in names:
                current[1].append(line)
            else:
                # A file the pack no longer has is the tracer's to drop; the build goes on.
                print("stage: %s (%s) is not in the pack" % (line, current[0]), file=sys.stderr)
    listed = {n for _, files in groups for n in files}
    groups.append(("rest", sorted(n for n in names if n not in listed)))
    return groups


def pack_chunk(pack, names):
    """One data file: a 4-byte little-endian length, that many bytes of JSON index
    [[name, offset, size], ...] (offsets from the end of the index), then the files' bytes,
    each distinct content once."""
    blob = bytearray()
    at = {}
    index = []
    for name in names:
        data = read(os.path.join(pack, name))
        key = hashlib.sha256(data).digest()
        if key not in at:
            at[key] = len(blob)
            blob += data
        index.append([name, at[key], len(data)])
    head = json.dumps(index, separators=(",", ":"), ensure_ascii=False).encode("utf-8")
    return len(head).to_bytes(4, "little") + head + bytes(blob)


def cut(pack, files):
    """The files (in name order) in chunks; see CUT and CAP."""
    chunks, current, size = [], [], 0
    for name in sorted(files):
        current.append(name)
        size += os.path.getsize(os.path.join(pack, name))
        if size >= CAP or (size >= CUT and zlib.crc32(name.encode()) % 4 == 0):
            chunks.append(current)
            current, size = [], 0
    if current:
        chunks.append(current)
    return chunks


def draw_icon(side, maskable):
    """The game's icon: a hand mirror with a heart in it and two sparkles, pink on plum. A
    maskable icon keeps its drawing inside the middle 80% circle that launchers may crop to."""
    import cairo

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, side, side)
    c = cairo.Context(surface)
    c.scale(side / 100.0, side / 100.0)
    if maskable:
        c.rectangle(0, 0, 100, 100)
    else:
        r = 22
        c.new_sub_path()
        for cx, cy, a in ((100 - r, r, -90), (100 - r, 100 - r, 0), (r, 100 - r, 90), (r, r, 180)):
            c.arc(cx, cy, r, math.radians(a), math.radians(a + 90))
        c.close_path()
    grad = cairo.LinearGradient(0, 0, 0, 100)
    grad.add_color_stop_rgb(0, 0.33, 0.17, 0.42)
    grad.add_color_stop_rgb(1, 0.17, 0.09, 0.21)
    c.set_source(grad)
    c.fill()
    if maskable:  # into the safe circle
        c.translate(50, 50)
        c.scale(0.78, 0.78)
        c.translate(-50, -50)
    # Handle.
    c.save()
    c.translate(50, 50)
    c.rotate(math.radians(35))
    c.rectangle(-6, 18, 12, 34)
    c.set_source_rgb(0.98, 0.55, 0.78)
    c.fill()
    c.restore()
    # Frame and glass.
    c.arc(46, 40, 28, 0, 2 * math.pi)
    c.set_source_rgb(1.0, 0.48, 0.75)
    c.fill()
    c.arc(46, 40, 21, 0, 2 * math.pi)
    glass = cairo.RadialGradient(40, 33, 2, 46, 40, 22)
    glass.add_color_stop_rgb(0, 1.0, 0.97, 1.0)
    glass.add_color_stop_rgb(1, 0.80, 0.90, 1.0)
    c.set_source(glass)
    c.fill()
    # Heart.
    c.move_to(46, 52)
    c.curve_to(30, 42, 34, 28, 46, 35)
    c.curve_to(58, 28, 62, 42, 46, 52)
    c.set_source_rgb(1.0, 0.36, 0.62)
    c.fill()

    def sparkle(x, y, r):
        c.move_to(x, y - r)
        for k in range(4):
            a = math.radians(90 * k)
            c.curve_to(x, y, x, y, x + r * math.sin(a + math.pi / 2), y - r * math.cos(a + math.pi / 2))
        c.close_path()
        c.set_source_rgb(1.0, 0.93, 0.55)
        c.fill()

    sparkle(80, 18, 9)
    sparkle(78, 70, 6)
    sparkle(17, 76, 5)
    import io
    out = io.BytesIO()
    surface.write_to_png(out)
    return shrink_png(out.getvalue())


def shrink_png(data):
    """A palette copy when pngquant keeps the picture (the browser fetches these icons on a first
    visit, so their bytes count); the picture as drawn where it would not, or is not installed."""
    import shutil
    import subprocess
    if shutil.which("pngquant") is None:
        return data
    run = subprocess.run(["pngquant", "--quality=90-100", "--speed", "1", "--strip", "-"],
                         input=data, capture_output=True, check=False)
    return run.stdout if run.returncode == 0 and run.stdout else data


def icons():
    """{purpose key: png bytes}; keys name the files (icon-<key>.<h>.png)."""
    return {"192": draw_icon(192, False), "512": draw_icon(512, False),
            "maskable-512": draw_icon(512, True), "apple-180": draw_icon(180, True),
            "favicon-32": draw_icon(32, False)}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--program", required=True, help="folder with tiplow.js and tiplow.wasm")
    ap.add_argument("--pack", required=True, help="the generated pack (with manifest.json)")
    ap.add_argument("--page", required=True, help="folder of the page's sources")
    ap.add_argument("--parts", required=True, help="parts.txt: the files each group needs")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)

    with open(os.path.join(args.pack, "manifest.json"), encoding="utf-8") as f:
        names = sorted(r["name"] for r in json.load(f) if not NOT_IN_BROWSER.match(r["name"]))
    try:
        groups = read_groups(args.parts, set(names))
    except ValueError as e:
        print("stage: %s" % e, file=sys.stderr)
        return 1

    served = {}  # file name -> bytes

    def serve(stem, ext, data):
        name = "%s.%s.%s" % (stem, digest(data), ext)
        served[name] = data
        return name

    js = serve("tiplow", "js", read(os.path.join(args.program, "tiplow.js")))
    wasm_data = read(os.path.join(args.program, "tiplow.wasm"))
    wasm = serve("tiplow", "wasm", wasm_data)

    # Each file goes into the chunks of the first group that names it; a group needs every
    # chunk that holds one of its files.
    chunks, chunk_of, group_rows = [], {}, []
    for group, files in groups:
        fresh = [n for n in files if n not in chunk_of]
        for members in cut(args.pack, fresh):
            data = pack_chunk(args.pack, members)
            chunks.append({"file": serve("p", "data", data), "bytes": len(data)})
            for n in members:
                chunk_of[n] = len(chunks) - 1
        group_rows.append({"name": group, "chunks": sorted({chunk_of[n] for n in files})})

    icon_names = {key: serve("icon-" + key, "png", data) for key, data in icons().items()}
    manifest = {
        "id": "./",
        "name": "Tiplow Spa Salon",
        "short_name": "Spa Salon",
        "description": "A make-over game for young children: face spa, make-up, hair salon and dress-up.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": BACKGROUND,
        "theme_color": THEME,
        "icons": [
            {"src": icon_names["192"], "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": icon_names["512"], "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": icon_names["maskable-512"], "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    manifest_name = serve("manifest", "webmanifest", (json.dumps(manifest, indent=1) + "\n").encode())

    worker = without_comments(read(os.path.join(args.page, "sw.js")).decode("utf-8")).encode("utf-8")
    script = serve("page", "js", without_comments(read(os.path.join(args.page, "page.js")).decode("utf-8")).encode("utf-8"))
    template = without_comments(read(os.path.join(args.page, "index.html")).decode("utf-8"))
    version = hashlib.sha256()
    version.update(template.encode() + b"\0" + worker + b"\0")
    for name in sorted(served):
        version.update(name.encode() + b"\0")
    version = version.hexdigest()[:16]
    page = (template.replace("@BUILD@", version).replace("@MANIFEST@", manifest_name)
            .replace("@FAVICON@", icon_names["favicon-32"]).replace("@APPLE_ICON@", icon_names["apple-180"])
            .replace("@THEME@", THEME).replace("@SCRIPT@", script).encode("utf-8"))
    page_name = serve("page", "html", page)

    build = {"version": version, "page": page_name, "js": js, "wasm": wasm,
             "wasm_bytes": len(wasm_data), "manifest": manifest_name,
             "chunks": chunks, "groups": group_rows,
             # Everything the worker keeps for this build, with sizes (checked on arrival).
             "files": {n: len(d) for n, d in sorted(served.items())}}
    listing = (json.dumps(build, separators=(",", ":")) + "\n").encode()
    # Not in its own list: the worker keeps it as the record of the build.
    served["build.%s.json" % version] = listing

    os.makedirs(args.out, exist_ok=True)
    for name, data in served.items():
        write_if_changed(os.path.join(args.out, name), data)
    for old in os.listdir(args.out):
        if HASHED.match(old) and old not in served:
            os.remove(os.path.join(args.out, old))
    for old in ("manifest.webmanifest",):  # an earlier layout's fixed-name manifest
        if os.path.exists(os.path.join(args.out, old)):
            os.remove(os.path.join(args.out, old))
    write_if_changed(os.path.join(args.out, "sw.js"), worker)
    write_if_changed(os.path.join(args.out, "index.html"), page)
    # Written last: a server never names files that are not there yet. version.json is what a
    # kept game asks at every start (a few bytes); build.json the same build's whole list.
    write_if_changed(os.path.join(args.out, "build.json"), listing)
    write_if_changed(os.path.join(args.out, "version.json"),
                     (json.dumps({"version": version}) + "\n").encode())
    total = sum(len(d) for d in served.values())
    print("stage: version %s; js %d, wasm %d, pack %d bytes in %d chunks (%s); %d bytes served"
          % (version, len(served[js]), len(wasm_data), sum(c["bytes"] for c in chunks), len(chunks),
             ", ".join("%s %d" % (g["name"], len(g["chunks"])) for g in group_rows), total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
