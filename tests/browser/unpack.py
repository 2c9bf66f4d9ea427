"""Writes the files of a staged web build's pack chunks back into a folder, with a manifest, so a
test can restage the same pack (the browser tests' rebuilds)."""
import json
import os
import sys

site, out = sys.argv[1], sys.argv[2]
with open(os.path.join(site, "build.json"), encoding="utf-8") as f:
    build = json.load(f)
records = []
for chunk in build["chunks"]:
    with open(os.path.join(site, chunk["file"]), "rb") as f:
        data = f.read()
    length = int.from_bytes(data[:4], "little")
    body = data[4 + length:]
    for name, offset, size in json.loads(data[4:4 + length]):
        with open(os.path.join(out, name), "wb") as f:
            f.write(body[offset:offset + size])
        records.append({"name": name})
with open(os.path.join(out, "manifest.json"), "w", encoding="utf-8") as f:
    json.dump(records, f)
