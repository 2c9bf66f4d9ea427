"""Builds the whole art, particle and sound pack, its manifest and the review contact sheets."""
import argparse
import concurrent.futures
import hashlib
import importlib
import json
import multiprocessing
import os
import re
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

sys.dont_write_bytecode = True  # keep the source tree free of caches
import assetlib  # noqa: E402
import pngopt  # noqa: E402
import trim  # noqa: E402

# Content modules in build order; the slow ones (sounds) go first so they overlap the rest.
MODULES = ("sounds", "particles", "art_characters", "art_ui", "art_host")
# Files every module's cache depends on besides its own source.
COMMON_SOURCES = ("assetlib.py", "art_common.py", "pngopt.py", "trim.py")
REGISTRY = os.path.join(HERE, "names.txt")

# Executable -> Debian package that provides it; a module lists what it runs in REQUIRED_TOOLS.
TOOL_PACKAGES = {
    "flite": "flite",
    "sox": "sox",
    "lame": "lame",
    "rsvg-convert": "librsvg2-bin",
    "espeak-ng": "espeak-ng",
}
DEFAULT_TOOLS = {"sounds": ("flite", "sox", "lame")}


class BuildError(Exception):
    pass


def read_registry(path=REGISTRY):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f
                if line.strip() and not line.startswith("#")]


def load_module(name):
    """The module, or None while its author has not written it yet."""
    if not os.path.exists(os.path.join(HERE, name + ".py")):
        return None
    return importlib.import_module(name)


def check_tools(modules):
    try:
        import cairo  # noqa: F401
    except ImportError:
        raise BuildError("pycairo is missing: install the Debian package python3-cairo "
                         "and run the generator with /usr/bin/python3")
    for name, mod in modules.items():
        tools = getattr(mod, "REQUIRED_TOOLS", DEFAULT_TOOLS.get(name, ()))
        for tool in tools:
            if shutil.which(tool) is None:
                pkg = TOOL_PACKAGES.get(tool, tool)
                raise BuildError("%s is missing (needed by %s.py): install the Debian package %s"
                                 % (tool, name, pkg))
    for tool, pkg in pngopt.missing_tools():
        raise BuildError("%s is missing (it shrinks the pictures): install the Debian package %s"
                         % (tool, pkg))


def local_imports(rel, seen=None):
    """The module's file and, recursively, every generator file it imports."""
    seen = set() if seen is None else seen
    if rel in seen or not os.path.exists(os.path.join(HERE, rel)):
        return seen
    seen.add(rel)
    with open(os.path.join(HERE, rel), encoding="utf-8") as f:
        for m in re.finditer(r"^\s*(?:from\s+(\w+)\s+import|import\s+([\w, ]+))", f.read(), re.M):
            for dep in (m.group(1) or m.group(2)).split(","):
                local_imports(dep.strip().split(" ")[0] + ".py", seen)
    return seen


def module_hash(name, mod):
    """Hash of every source file the module's outputs depend on."""
    files = local_imports(name + ".py") | set(COMMON_SOURCES) | set(getattr(mod, "EXTRA_SOURCES", ()))
    h = hashlib.sha256()
    for rel in sorted(files):
        path = rel if os.path.isabs(rel) else os.path.join(HERE, rel)
        h.update(rel.encode("utf-8") + b"\0")
        with open(path, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def stamp_path(out, name):
    return os.path.join(out, ".stamps", name + ".json")


def read_stamp(out, name):
    try:
        with open(stamp_path(out, name), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def write_stamp(out, name, digest, names):
    os.makedirs(os.path.join(out, ".stamps"), exist_ok=True)
    tmp = stamp_path(out, name) + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump({"hash": digest, "names": sorted(names)}, f, indent=1)
    os.replace(tmp, stamp_path(out, name))


def build_one(entry, out):
    """Runs in a worker: makes the file under a temporary folder, then moves it in whole,
    so an interrupted build never leaves a half-written file with a valid name.
    Returns (name, error or None, how a picture was shrunk or None)."""
    tmp_dir = os.path.join(out, ".tmp", "%d" % os.getpid())
    os.makedirs(tmp_dir, exist_ok=True)
    tmp = os.path.join(tmp_dir, entry.name)
    try:
        entry.make(tmp)
        if not os.path.exists(tmp):
            return entry.name, "make() wrote no file", None
        shrunk = None
        if entry.kind == "image" and entry.name.endswith(".png"):
            method, rgb, alpha, before = pngopt.optimise(tmp)
            shrunk = {"method": method, "rgb_diff": rgb, "alpha_diff": alpha,
                      "before": before, "after": os.path.getsize(tmp)}
            trim.annotate(tmp)
        os.replace(tmp, os.path.join(out, entry.name))
        return entry.name, None, shrunk
    except Exception as exc:  # reported with the file name, the build then fails
        return entry.name, "%s: %s" % (type(exc).__name__, exc), None


def update_png_report(out, results, made):
    """Keeps, per picture, how it was shrunk and how far its pixels moved (for review)."""
    path = os.path.join(out, ".stamps", "png.json")
    try:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
    except (OSError, ValueError):
        report = {}
    report.update({name: shrunk for name, _, shrunk in results if shrunk})
    report = {n: r for n, r in sorted(report.items()) if n in made}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    os.replace(path + ".tmp", path)
    return report


def manifest_record(out, entry):
    path = os.path.join(out, entry.name)
    rec = {"name": entry.name, "kind": entry.kind}
    if entry.kind == "image":
        rec["width"], rec["height"] = assetlib.png_size(path)
    elif entry.kind == "sound":
        rec["duration"] = round(assetlib.mp3_info(path)["duration"], 3)
    return rec


def collect_entries(modules):
    by_module = {}
    seen = {}
    for name, mod in modules.items():
        entries = list(mod.entries())
        for e in entries:
            if e.kind not in assetlib.KINDS:
                raise BuildError("%s: %r has unknown kind %r" % (name, e.name, e.kind))
            if e.name in seen:
                raise BuildError("%r is made by both %s and %s" % (e.name, seen[e.name], name))
            if "/" in e.name:
                raise BuildError("%s: %r must be a bare file name" % (name, e.name))
            seen[e.name] = name
        by_module[name] = entries
    return by_module


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True, help="folder of the pack (created)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--only", choices=MODULES, action="append",
                    help="build only this module (repeatable); the manifest still lists all")
    ap.add_argument("--allow-missing", action="store_true",
                    help="warn instead of failing when registry names have no entry")
    ap.add_argument("--force", action="store_true", help="ignore the cache")
    ap.add_argument("--no-contact", action="store_true", help="skip the contact sheets")
    ap.add_argument("--contact", help="folder of the contact sheets, kept out of the pack "
                                      "(default: OUT-contact beside the pack)")
    ap.add_argument("--registry", default=REGISTRY, help="file of the names the game loads")
    args = ap.parse_args(argv)

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    contact_dir = os.path.abspath(args.contact or out.rstrip(os.sep) + "-contact")
    # Sheets inside the pack would ship with the game; earlier builds put them there.
    shutil.rmtree(os.path.join(out, "contact"), ignore_errors=True)
    started = time.time()
    try:
        modules = {}
        for name in MODULES:
            mod = load_module(name)
            if mod is None:
                print("generate: %s.py not present, skipped" % name, file=sys.stderr)
            else:
                modules[name] = mod
        check_tools({n: m for n, m in modules.items() if not args.only or n in args.only})
        by_module = collect_entries(modules)

        registry = read_registry(args.registry)
        made = {e.name for es in by_module.values() for e in es}
        missing = [n for n in registry if n not in made]
        if missing:
            msg = "%d registry names have no entry:\n  %s" % (len(missing), "\n  ".join(missing))
            if not args.allow_missing:
                raise BuildError(msg)
            print("generate: warning: " + msg, file=sys.stderr)

        todo = []
        digests = {}
        for name, entries in by_module.items():
            if args.only and name not in args.only:
                continue
            digests[name] = module_hash(name, modules[name])
            stamp = read_stamp(out, name)
            fresh = (not args.force and stamp is not None and stamp.get("hash") == digests[name]
                     and stamp.get("names") == sorted(e.name for e in entries))
            if fresh and all(os.path.exists(os.path.join(out, e.name)) for e in entries):
                continue
            # Files the module no longer makes must not linger in the pack.
            if stamp:
                for old in set(stamp.get("names", ())) - {e.name for e in entries}:
                    if os.path.exists(os.path.join(out, old)) and old not in made:
                        os.remove(os.path.join(out, old))
            todo.append(name)

        failures = []
        results = []
        work = [e for name in todo for e in by_module[name]]
        if work:
            jobs = max(1, args.jobs)
            if jobs == 1:
                results = [build_one(e, out) for e in work]
            else:
                ctx = multiprocessing.get_context("fork")
                with concurrent.futures.ProcessPoolExecutor(jobs, mp_context=ctx) as pool:
                    results = list(pool.map(build_one, work, [out] * len(work), chunksize=2))
            failures = [(n, err) for n, err, _ in results if err]
            shutil.rmtree(os.path.join(out, ".tmp"), ignore_errors=True)
        if failures:
            raise BuildError("%d files failed:\n  %s" % (
                len(failures), "\n  ".join("%s: %s" % f for f in failures)))
        for name in todo:
            write_stamp(out, name, digests[name], [e.name for e in by_module[name]])
        png = update_png_report(out, results, made)

        records = []
        for name, entries in by_module.items():
            for e in entries:
                if os.path.exists(os.path.join(out, e.name)):
                    records.append(manifest_record(out, e))
        records.sort(key=lambda r: r["name"])
        text = json.dumps(records, indent=1, ensure_ascii=False) + "\n"
        manifest = os.path.join(out, "manifest.json")
        old = None
        if os.path.exists(manifest):
            with open(manifest, encoding="utf-8") as f:
                old = f.read()
        # Rewritten even when unchanged would retrigger nothing, but its time stamp is what the
        # build system compares against the sources, so touch it on every successful run.
        if old != text:
            with open(manifest + ".tmp", "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(manifest + ".tmp", manifest)
        else:
            os.utime(manifest)

        if not args.no_contact and (todo or not os.path.isdir(contact_dir)):
            import contact
            contact.write_sheets(out, records, contact_dir)
    except BuildError as exc:
        print("generate: error: %s" % exc, file=sys.stderr)
        return 1
    print("generate: %d files (%s rebuilt) in %.1f s" % (
        len(records), ", ".join(todo) if todo else "nothing", time.time() - started))
    if png:
        by = {}
        for r in png.values():
            by[r["method"]] = by.get(r["method"], 0) + 1
        print("generate: pictures %s; %d -> %d bytes; largest pixel change %d (rgb), %d (alpha)" % (
            ", ".join("%d %s" % (n, m) for m, n in sorted(by.items())),
            sum(r["before"] for r in png.values()), sum(r["after"] for r in png.values()),
            max(r["rgb_diff"] for r in png.values()), max(r["alpha_diff"] for r in png.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
