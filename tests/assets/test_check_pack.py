"""Proves the pack checks and the generator's guards catch the faults they exist for."""
import json
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TIPLOW_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
sys.path.insert(0, HERE)
import check_pack  # noqa: E402

GENERATOR = os.path.join(SOURCE, "tools", "assetgen", "generate.py")
HAVE_AUDIO_TOOLS = all(shutil.which(t) for t in ("sox", "lame"))


def write_png(path, w, h):
    import cairo
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    s.write_to_png(path)


def write_mp3(path, seconds):
    wav = path + ".wav"
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", wav, "synth", str(seconds), "sine", "440"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-V", "4", wav, path], check=True)
    os.remove(wav)


def particle(**drop):
    keys = {k: 1.0 for k in check_pack.PARTICLE_KEYS}
    keys["textureFileName"] = "dot.png"
    for k in drop:
        keys.pop(k)
    return keys


@unittest.skipUnless(HAVE_AUDIO_TOOLS, "sox and lame are needed to build the fixture")
class PackFilesTest(unittest.TestCase):
    """A small valid pack, then one fault at a time."""

    def setUp(self):
        self.pack = tempfile.mkdtemp(prefix="pack-")
        write_png(os.path.join(self.pack, "dot.png"), 8, 6)
        write_mp3(os.path.join(self.pack, "hi.mp3"), 1.5)
        with open(os.path.join(self.pack, "fx.plist"), "wb") as f:
            plistlib.dump(particle(), f)
        self.manifest = [
            {"name": "dot.png", "kind": "image", "width": 8, "height": 6},
            {"name": "fx.plist", "kind": "particle"},
            {"name": "hi.mp3", "kind": "sound", "duration": 1.5},
        ]
        self.write_manifest()

    def tearDown(self):
        shutil.rmtree(self.pack)

    def write_manifest(self):
        with open(os.path.join(self.pack, "manifest.json"), "w") as f:
            json.dump(self.manifest, f)

    def problems(self, voices=()):
        return check_pack.check_files(self.pack, SOURCE, self.manifest, set(voices))

    def test_valid_pack_passes(self):
        self.assertEqual(self.problems(), [])

    def test_each_fault_is_reported_against_its_file(self):
        def truncate_mp3():
            p = os.path.join(self.pack, "hi.mp3")
            data = open(p, "rb").read()
            open(p, "wb").write(data[:len(data) // 2 + 7])

        def garble_mp3_sync():
            p = os.path.join(self.pack, "hi.mp3")
            data = bytearray(open(p, "rb").read())
            data[len(data) // 2:len(data) // 2 + 400] = b"\0" * 400
            open(p, "wb").write(bytes(data))

        def wrong_png_size():
            self.manifest[0]["width"] = 9

        def broken_png_body():
            p = os.path.join(self.pack, "dot.png")
            data = open(p, "rb").read()
            open(p, "wb").write(data[:40])

        def drop_particle_key():
            with open(os.path.join(self.pack, "fx.plist"), "wb") as f:
                plistlib.dump(particle(maxParticles=1), f)

        def lost_texture():
            self.manifest[0]["name"] = "other.png"
            os.rename(os.path.join(self.pack, "dot.png"), os.path.join(self.pack, "other.png"))
            self.manifest.sort(key=lambda r: r["name"])

        def wrong_duration():
            self.manifest[2]["duration"] = 2.5

        def missing_file():
            os.remove(os.path.join(self.pack, "hi.mp3"))

        cases = [  # (fault, file the finding must name, text it must contain)
            (truncate_mp3, "hi.mp3", "cut short"),
            (garble_mp3_sync, "hi.mp3", "sync"),
            (wrong_png_size, "dot.png", "manifest says"),
            (broken_png_body, "dot.png", ""),
            (drop_particle_key, "fx.plist", "maxParticles"),
            (lost_texture, "fx.plist", "texture"),
            (wrong_duration, "hi.mp3", "manifest says"),
            (missing_file, "hi.mp3", "missing"),
        ]
        for fault, name, text in cases:
            with self.subTest(fault=fault.__name__):
                self.tearDown()
                self.setUp()
                fault()
                found = [p for p in self.problems() if p.startswith(name) and text in p]
                self.assertTrue(found, "%s not reported: %s" % (fault.__name__, self.problems()))

    def test_long_voice_line_fails(self):
        self.assertEqual(self.problems(voices=["hi.mp3"]), [])
        write_mp3(os.path.join(self.pack, "hi.mp3"), 3.2)
        self.manifest[2]["duration"] = 3.2
        self.assertTrue(any("voice line" in p for p in self.problems(voices=["hi.mp3"])))

    def test_mp3_duration_is_the_encoded_length(self):
        import assetlib
        for seconds in (0.3, 1.5, 2.9):
            write_mp3(os.path.join(self.pack, "t.mp3"), seconds)
            self.assertAlmostEqual(assetlib.mp3_info(os.path.join(self.pack, "t.mp3"))["duration"],
                                   seconds, delta=0.03)


class CodeNamesTest(unittest.TestCase):
    """Names scanned from the game's code must be in the pack, families by their members."""

    def setUp(self):
        self.src = tempfile.mkdtemp(prefix="src-")
        os.makedirs(os.path.join(self.src, "tools", "assetgen"))
        os.makedirs(os.path.join(self.src, "Classes", "sub"))
        with open(os.path.join(self.src, "tools", "assetgen", "names.txt"), "w") as f:
            f.write("# registry\nbg.png\nlips_ (2).png\nlips_ (3).png\n")

    def tearDown(self):
        shutil.rmtree(self.src)

    def findings(self, code, have):
        with open(os.path.join(self.src, "Classes", "sub", "View.cpp"), "w") as f:
            f.write(code)
        manifest = [{"name": n, "kind": "image"} for n in sorted(have)]
        return check_pack.check_names(None, self.src, manifest)

    def test_cases(self):
        everything = {"bg.png", "lips_ (2).png", "lips_ (3).png", "click.mp3"}
        cases = [  # (code, names in the pack, words each finding must contain)
            ('auto a = "bg.png"; play("click.mp3");', everything, []),
            ('play("missing sound .mp3");', everything, ["missing sound .mp3"]),
            ('int n = 0; // no asset here "x"', everything, []),
            ('load("lips_ (%d).png", n);', everything, []),
            ('load("lips_ (%d).png", n);', everything - {"lips_ (3).png"},
             ["registry name 'lips_ (3).png'", "'lips_ (3).png' (from"]),
            ('load("nails_ (%d).png", n);', everything, ["nails_ (%d).png"]),
            ('log("a \\"quoted\\" word"); load("gone.png");', everything, ["'gone.png'"]),
            ('', everything - {"bg.png"}, ["bg.png"]),
            ('make("lips_ (" + std::to_string(n) + ").png");', everything, []),
            ('make("nails_" + std::to_string(n) + ".png");', everything, ["nails_%d.png"]),
            ('logf("no particles here: gone.plist");', everything, []),
            ('log("loading"); load("gone.plist");', everything, ["gone.plist"]),
        ]
        for code, have, expect in cases:
            with self.subTest(code=code, missing=sorted(everything - have)):
                found = self.findings(code, have)
                self.assertEqual(len(found), len(expect), found)
                for word, line in zip(expect, found):
                    self.assertIn(word, line)


class GeneratorGuardsTest(unittest.TestCase):
    def run_generator(self, *args):
        return subprocess.run(["/usr/bin/python3", GENERATOR, "--no-contact"] + list(args),
                              capture_output=True, text=True)

    def test_registry_gap_fails_and_lists_the_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            registry = os.path.join(tmp, "names.txt")
            with open(registry, "w") as f:
                f.write("# test\ncharacter.png\nno such picture (1).png\n")
            run = self.run_generator("--out", os.path.join(tmp, "out"), "--registry", registry,
                                     "--only", "art_characters")
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("no such picture (1).png", run.stderr)
            self.assertNotIn("character.png", run.stderr)
            warned = self.run_generator("--out", os.path.join(tmp, "out"), "--registry", registry,
                                        "--only", "art_characters", "--allow-missing")
            self.assertEqual(warned.returncode, 0, warned.stderr)

    def test_cache_rebuilds_only_what_is_missing_or_changed(self):
        with tempfile.TemporaryDirectory() as tmp:
            cold = self.run_generator("--out", tmp, "--only", "art_characters", "--jobs", "2")
            self.assertEqual(cold.returncode, 0, cold.stderr)
            self.assertIn("art_characters rebuilt", cold.stdout)
            with open(os.path.join(tmp, "character.png"), "rb") as f:
                before = f.read()
            warm = self.run_generator("--out", tmp, "--only", "art_characters")
            self.assertIn("nothing rebuilt", warm.stdout)
            os.remove(os.path.join(tmp, "character.png"))
            again = self.run_generator("--out", tmp, "--only", "art_characters")
            self.assertIn("art_characters rebuilt", again.stdout)
            with open(os.path.join(tmp, "character.png"), "rb") as f:
                self.assertEqual(f.read(), before)

    def test_missing_tool_names_its_debian_package(self):
        bin_dir = tempfile.mkdtemp(prefix="bin-")
        try:
            for tool in ("flite", "sox"):
                real = shutil.which(tool)
                if real:
                    os.symlink(real, os.path.join(bin_dir, tool))
            out = tempfile.mkdtemp(prefix="out-")
            run = subprocess.run(["/usr/bin/python3", GENERATOR, "--out", out],
                                 env={"PATH": bin_dir}, capture_output=True, text=True)
            shutil.rmtree(out)
        finally:
            shutil.rmtree(bin_dir)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("install the Debian package", run.stderr)
        self.assertIn("lame" if shutil.which("flite") and shutil.which("sox") else "flite", run.stderr)



class TintedPicturesTest(unittest.TestCase):
    """Pictures the game tints must have no hue of their own, as shipped."""

    def write(self, name, rgba):
        import cairo
        s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 8, 8)
        ctx = cairo.Context(s)
        ctx.set_source_rgba(*rgba)
        ctx.rectangle(2, 2, 4, 4)
        ctx.fill()
        s.write_to_png(os.path.join(self.pack, name))

    def setUp(self):
        self.pack = tempfile.mkdtemp(prefix="pack-")
        for name in check_pack.TINTED:
            self.write(name, (0.8, 0.8, 0.8, 0.6))

    def tearDown(self):
        shutil.rmtree(self.pack)

    def test_cases(self):
        cases = (  # (what one picture becomes, the words the report must have or None)
            ("greys pass", (0.5, 0.5, 0.5, 1.0), None),
            ("a warm shade is a hue of its own", (0.9, 0.8, 0.7, 1.0), "hue of their own"),
            ("a faint tint under half-clear pixels still counts", (0.6, 0.6, 0.7, 0.4),
             "hue of their own"),
            ("an empty picture draws nothing", (0, 0, 0, 0), "nothing drawn"),
        )
        name = "Curl_Hair_2.png"
        for what, rgba, words in cases:
            with self.subTest(what):
                self.write(name, rgba)
                problems = check_pack.check_tinted(self.pack)
                if words is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(name, problems[0])
                    self.assertIn(words, problems[0])
        os.remove(os.path.join(self.pack, name))
        self.assertEqual(check_pack.check_tinted(self.pack), ["%s: missing" % name])

if __name__ == "__main__":
    unittest.main()


class PictureShrinkTest(unittest.TestCase):
    """The PNG shrinker keeps every pixel within its limit, and saves bytes on flat art."""

    def setUp(self):
        sys.path.insert(0, os.path.join(SOURCE, "tools", "assetgen"))
        import pngopt
        self.pngopt = pngopt
        self.tmp = tempfile.mkdtemp(prefix="pngopt-")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def picture(self, name, paint):
        import cairo
        s = cairo.ImageSurface(cairo.FORMAT_ARGB32, 256, 256)
        paint(cairo.Context(s))
        path = os.path.join(self.tmp, name)
        s.write_to_png(path)
        shutil.copy(path, path + ".orig")
        return path

    def test_each_picture_stays_within_the_limit(self):
        import cairo
        import numpy as np

        def flat(ctx):  # two colours and an anti-aliased edge: a palette holds it
            ctx.set_source_rgba(0.9, 0.4, 0.6, 1)
            ctx.arc(128, 128, 90, 0, 6.3)
            ctx.fill()

        def pixels(ctx, rgb):
            rgb[..., 3] = 255
            ctx.set_source_surface(cairo.ImageSurface.create_for_data(
                bytearray(rgb.tobytes()), cairo.FORMAT_ARGB32, rgb.shape[1], rgb.shape[0]))
            ctx.paint()

        def noise(ctx):  # opaque pixels of random colours, seeded: no palette comes close
            pixels(ctx, np.random.default_rng(7).integers(0, 256, (256, 256, 4), dtype=np.uint8))

        def sky(dots, shift):
            """A grainy two-way gradient (more shades than a palette, poor for lossless
            compression) with `dots` lone pixels `shift` off their neighbours: no palette
            entry is spent on them, so they move by about `shift`."""
            def paint(ctx):
                x = np.arange(256)
                rgb = np.random.default_rng(3).integers(0, 3, (256, 256, 4), dtype=np.uint8)
                rgb[..., 2] += (150 + x[None, :] // 3).astype(np.uint8)
                rgb[..., 1] += (140 + x[:, None] // 3).astype(np.uint8)
                rgb[..., 0] += 200
                for i in range(dots):
                    rgb[17 + i * 13 % 220, 9 + i * 41 % 220, 0] -= shift
                pixels(ctx, rgb)
            return paint

        share = self.pngopt.MAX_DITHERED_SHARE * 256 * 256   # lone pixels the dithered rule allows
        cases = (
            ("flat.png", flat, "palette"),
            ("noise.png", noise, "lossless"),
            ("plain sky.png", sky(0, 0), "palette"),
            ("a few stars.png", sky(int(share), 24), "dithered"),
            ("a bright star.png", sky(1, 60), "lossless"),
            ("too many stars.png", sky(int(share) + 4, 24), "lossless"),
        )
        for name, paint, method in cases:
            with self.subTest(name=name):
                path = self.picture(name, paint)
                got, rgb, alpha, before = self.pngopt.optimise(path)
                self.assertEqual(got, method)
                self.assertLess(os.path.getsize(path), before)
                measured = self.pngopt.differences(path + ".orig", path)
                self.assertEqual(measured[:2], (rgb, alpha))
                if method == "palette":
                    self.assertLessEqual(max(rgb, alpha), self.pngopt.MAX_CHANNEL_DIFF)
                elif method == "dithered":
                    self.assertLessEqual(max(rgb, alpha), self.pngopt.MAX_DITHERED_DIFF)
                    self.assertLessEqual(measured[2], self.pngopt.MAX_DITHERED_SHARE)
                else:
                    self.assertEqual(measured, (0, 0, 0.0))
                with open(path, "rb") as f:
                    first = f.read()
                shutil.copy(path + ".orig", path)
                self.pngopt.optimise(path)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), first, "same picture, same bytes")
