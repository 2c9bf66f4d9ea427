"""Checks a generated asset pack: files decode, names the game uses exist, generation repeats."""
import argparse
import glob
import json
import os
import plistlib
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

PACK_BUDGET = 20 * 1024 * 1024
VOICE_LIMIT = 3.0
MUSIC = "MAIN SCREEN.mp3"
MUSIC_RANGE = (20.0, 40.0)
# What the engine's particle reader needs from every definition.
PARTICLE_KEYS = ("maxParticles", "duration", "emitterType", "particleLifespan", "angle",
                 "startParticleSize", "finishParticleSize", "startColorRed", "startColorGreen",
                 "startColorBlue", "startColorAlpha", "finishColorRed", "finishColorGreen",
                 "finishColorBlue", "finishColorAlpha", "blendFuncSource", "blendFuncDestination")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ASSET_SUFFIXES = (".png", ".plist", ".mp3")
BARE_SUFFIX = re.compile(r"^[^A-Za-z0-9]*\.(png|plist|mp3)$")  # the tail of a built name
LOG_CALL = re.compile(r"\blogf?\s*\(\s*$")


def generator_dir(source):
    return os.path.join(source, "tools", "assetgen")


def import_generator(source):
    path = generator_dir(source)
    if path not in sys.path:
        sys.path.insert(0, path)
    import assetlib
    return assetlib


def load_manifest(pack):
    with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


def voice_names(source):
    import_generator(source)
    try:
        from voice_lines import VOICE_LINES
        return set(VOICE_LINES)
    except ImportError:
        return set()


def check_files(pack, source, manifest=None, voices=None):
    """Every manifest entry exists and decodes as what the manifest says it is."""
    assetlib = import_generator(source)
    import cairo
    manifest = load_manifest(pack) if manifest is None else manifest
    problems = []
    names = [r["name"] for r in manifest]
    if names != sorted(names) or len(set(names)) != len(names):
        problems.append("manifest is not sorted by name or repeats a name")
    known = set(names)
    voices = voice_names(source) if voices is None else voices
    total = os.path.getsize(os.path.join(pack, "manifest.json"))
    for rec in manifest:
        name, kind = rec["name"], rec.get("kind")
        path = os.path.join(pack, name)
        if not os.path.isfile(path):
            problems.append("%s: listed in the manifest but missing" % name)
            continue
        total += os.path.getsize(path)
        try:
            if kind == "image":
                w, h = assetlib.png_size(path)
                img = cairo.ImageSurface.create_from_png(path)  # inflates every row
                if (w, h) != (rec["width"], rec["height"]) or (img.get_width(), img.get_height()) != (w, h):
                    problems.append("%s: %dx%d, manifest says %sx%s" % (
                        name, w, h, rec["width"], rec["height"]))
            elif kind == "sound":
                info = assetlib.mp3_info(path)
                d = info["duration"]
                if d < 0.02 or abs(d - rec["duration"]) > 0.05:
                    problems.append("%s: %.3f s, manifest says %s s" % (name, d, rec["duration"]))
                if name in voices and d >= VOICE_LIMIT:
                    problems.append("%s: voice line of %.2f s, limit %.1f s" % (name, d, VOICE_LIMIT))
                if name == MUSIC and not MUSIC_RANGE[0] <= d <= MUSIC_RANGE[1]:
                    problems.append("%s: %.1f s, wanted %g to %g s" % ((name, d) + MUSIC_RANGE))
            elif kind == "particle":
                with open(path, "rb") as f:
                    plist = plistlib.load(f)
                missing = [k for k in PARTICLE_KEYS if k not in plist]
                if missing:
                    problems.append("%s: particle keys missing: %s" % (name, ", ".join(missing)))
                tex = plist.get("textureFileName")
                if not plist.get("textureImageData") and tex not in known:
                    problems.append("%s: texture %r is not in the pack" % (name, tex))
            else:
                problems.append("%s: unknown kind %r" % (name, kind))
        except Exception as exc:  # any decode failure is a finding, not a crash of the check
            problems.append("%s: %s" % (name, exc))
    if total > PACK_BUDGET:
        problems.append("pack is %d bytes, budget %d" % (total, PACK_BUDGET))
    return problems


def code_names(classes_dir):
    """Asset names in the game's string literals; format families give their members 0..10.

    A name built by concatenation ("Language_" + std::to_string(i) + ".png") counts as the
    family "Language_%d.png"; the text of a log call is a message, not a name.
    """
    found = {}
    for path in sorted(glob.glob(os.path.join(classes_dir, "**", "*.cpp"), recursive=True) +
                       glob.glob(os.path.join(classes_dir, "**", "*.h"), recursive=True)):
        where = os.path.relpath(path, classes_dir)
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                previous = None
                for m in LITERAL.finditer(line):
                    lit = m.group(1)
                    if LOG_CALL.search(line[:m.start()]):
                        previous = None
                        continue
                    if BARE_SUFFIX.match(lit) and previous is not None:
                        found.setdefault(previous + "%d" + lit, where)
                    elif lit.endswith(ASSET_SUFFIXES) and not BARE_SUFFIX.match(lit):
                        found.setdefault(lit, where)
                    previous = lit
    return found


def check_names(pack, source, manifest=None):
    """The registry and every name the game's code loads are in the manifest."""
    manifest = load_manifest(pack) if manifest is None else manifest
    have = {r["name"] for r in manifest}
    problems = []
    with open(os.path.join(generator_dir(source), "names.txt"), encoding="utf-8") as f:
        registry = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
    problems += ["registry name %r is not in the pack" % n for n in registry if n not in have]
    known = have | set(registry)
    for lit, where in sorted(code_names(os.path.join(source, "Classes")).items()):
        if "%d" in lit:
            members = [lit.replace("%d", str(i)) for i in range(11)]
            # A family's range is the registry's (lipstick thumbnails start at 2, languages at 0);
            # members outside it are not asked for, but at least one member must exist.
            wanted = [m for m in members if m in known]
            if not wanted:
                problems.append("%s: family %r has no member in the pack" % (where, lit))
            problems += ["%s: %r (from %r) is not in the pack" % (where, m, lit)
                         for m in wanted if m not in have]
        elif lit not in have:
            problems.append("%s: %r is not in the pack" % (where, lit))
    return problems


def check_determinism(pack, source, manifest=None):
    """A fresh generation gives the same bytes as the build's pack."""
    manifest = load_manifest(pack) if manifest is None else manifest
    with tempfile.TemporaryDirectory(prefix="tiplow-assets-") as tmp:
        run = subprocess.run(["/usr/bin/python3", os.path.join(generator_dir(source), "generate.py"),
                              "--out", tmp, "--no-contact"], capture_output=True, text=True)
        if run.returncode != 0:
            return ["regeneration failed: %s" % run.stderr.strip()]
        problems = []
        for name in ["manifest.json"] + [r["name"] for r in manifest]:
            a, b = os.path.join(pack, name), os.path.join(tmp, name)
            if not os.path.exists(b):
                problems.append("%s: not made by the fresh run" % name)
                continue
            with open(a, "rb") as fa, open(b, "rb") as fb:
                if fa.read() != fb.read():
                    problems.append("%s: bytes differ between runs" % name)
        return problems


# Pictures the game colours with a tint: a tint multiplies, so any hue of their own would
# show through every colour the bottles give (the strands, their spray puff, the liquid in
# a colour bottle).
TINTED = ("Straight_Hair_1.png", "Straight_Hair_2.png", "Curl_Hair_1.png", "Curl_Hair_2.png",
          "Soft_Curl_Hair_1.png", "Soft_Curl_Hair_2.png", "HairParticleImage.png",
          "Color_Bottle_Part2.png")
TINT_HUE_LIMIT = 2   # 0..255, room for rounding only


def check_tinted(pack, source=None, manifest=None):
    """The pictures the game tints are white and greys as shipped, after the palette."""
    import cairo
    import numpy
    problems = []
    for name in TINTED:
        path = os.path.join(pack, name)
        if not os.path.exists(path):
            problems.append("%s: missing" % name)
            continue
        s = cairo.ImageSurface.create_from_png(path)
        a = numpy.frombuffer(s.get_data(), numpy.uint8).reshape(s.get_height(), s.get_stride())
        a = a[:, :s.get_width() * 4].reshape(s.get_height(), s.get_width(), 4).astype(int)
        seen = a[:, :, 3] > 0
        if not seen.any():
            problems.append("%s: nothing drawn" % name)
            continue
        hue = numpy.maximum(abs(a[:, :, 0] - a[:, :, 1]), abs(a[:, :, 1] - a[:, :, 2]))[seen]
        if hue.max() > TINT_HUE_LIMIT:
            problems.append("%s: %d pixels have a hue of their own (up to %d)" % (
                name, int((hue > TINT_HUE_LIMIT).sum()), int(hue.max())))
    return problems


CHECKS = {"files": check_files, "names": check_names, "determinism": check_determinism,
          "tinted": check_tinted}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--source", required=True, help="the repository root")
    ap.add_argument("--check", choices=sorted(CHECKS), action="append")
    args = ap.parse_args(argv)
    if not os.path.exists(os.path.join(args.pack, "manifest.json")):
        print("no manifest.json in %s: build the 'assets' target first" % args.pack)
        return 1
    problems = []
    for name in args.check or sorted(CHECKS):
        problems += ["[%s] %s" % (name, p) for p in CHECKS[name](args.pack, args.source)]
    for p in problems:
        print(p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
