"""Copies an asset pack without the visible-rectangle marks ("opAq" chunks) of its pictures, so
the engine draws and keeps every image whole: the untrimmed baseline of the room benchmarks.
Usage: strip_marks.py PACK OUT"""
import os
import shutil
import struct
import sys


def strip(data):
    out, at = data[:8], 8
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] != b"opAq":
            out += data[at:at + 12 + length]
        at += 12 + length
    return out


def main(pack, out):
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(pack):
        src = os.path.join(pack, name)
        if not os.path.isfile(src):
            continue
        if name.endswith(".png"):
            with open(src, "rb") as f:
                data = strip(f.read())
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        else:
            shutil.copyfile(src, os.path.join(out, name))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
