"""Lays out the served folder of the browser build: the page, the program under content-hashed
names, the pack in two parts (what the splash and title need, then the rest) and build.json,
which names them all and carries the build's version (a hash of every byte served)."""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys

PAGE_FILES = ("index.html", "sw.js", "manifest.webmanifest")
# Hashed names: tiplow.<16 hex>.js / .wasm, first.<16 hex>.data, rest.<16 hex>.data.
# What earlier builds served under fixed names.
LEGACY = ("tiplow.js", "tiplow.wasm", "tiplow.data")
HASHED = re.compile(r"^(tiplow|first|rest)\.[0-9a-f]{16}\.(js|wasm|data)$")


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_if_changed(path, data):
    if os.path.exists(path) and read(path) == data:
        return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def pack_part(pack, names):
    """One data file: a 4-byte little-endian length, that many bytes of JSON index
    [[name, offset, size], ...] (offsets from the end of the index), then the files' bytes,
    each distinct content once. Returns the whole file."""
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


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--program", required=True, help="folder with tiplow.js and tiplow.wasm")
    ap.add_argument("--pack", required=True, help="the generated pack (with manifest.json)")
    ap.add_argument("--page", required=True, help="folder of the page's sources")
    ap.add_argument("--first", required=True, help="list of the files the first part holds")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)

    with open(os.path.join(args.pack, "manifest.json"), encoding="utf-8") as f:
        names = sorted(r["name"] for r in json.load(f))
    with open(args.first, encoding="utf-8") as f:
        first = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
    unknown = [n for n in first if n not in names]
    if unknown:
        print("stage: not in the pack: %s" % ", ".join(unknown), file=sys.stderr)
        return 1
    rest = [n for n in names if n not in set(first)]

    os.makedirs(args.out, exist_ok=True)
    served = {}
    for kind, source in (("js", "tiplow.js"), ("wasm", "tiplow.wasm")):
        data = read(os.path.join(args.program, source))
        served[kind] = ("tiplow.%s.%s" % (digest(data), kind), data)
    parts = []
    for label, members in (("first", first), ("rest", rest)):
        data = pack_part(args.pack, members)
        name = "%s.%s.data" % (label, digest(data))
        served[label] = (name, data)
        parts.append({"file": name, "bytes": len(data)})

    version = hashlib.sha256()
    for page in PAGE_FILES:
        data = read(os.path.join(args.page, page))
        version.update(page.encode() + b"\0" + data)
        write_if_changed(os.path.join(args.out, page), data)
    for kind in sorted(served):
        name, data = served[kind]
        version.update(name.encode() + b"\0")
        write_if_changed(os.path.join(args.out, name), data)
    build = {"version": version.hexdigest()[:16], "js": served["js"][0], "wasm": served["wasm"][0],
             "wasm_bytes": len(served["wasm"][1]), "parts": parts}
    keep = {name for name, _ in served.values()}
    for old in os.listdir(args.out):
        if (HASHED.match(old) or old in LEGACY) and old not in keep:
            os.remove(os.path.join(args.out, old))
    # Written last: a server never names files that are not there yet.
    write_if_changed(os.path.join(args.out, "build.json"),
                     (json.dumps(build, separators=(",", ":")) + "\n").encode())
    sizes = {k: len(d) for k, (_, d) in served.items()}
    print("stage: version %s; js %d, wasm %d, first part %d (%d files), rest %d (%d files) bytes"
          % (build["version"], sizes["js"], sizes["wasm"], sizes["first"], len(first),
             sizes["rest"], len(rest)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
