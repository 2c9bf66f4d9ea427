"""The web page's first group of the pack (parts.txt's [title]) is enough for the splash and the
idle title: the headless runner, given only those files, plays 20 s without asking for another."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

runner, pack, listing = sys.argv[1:4]
first, group = [], None
with open(listing, encoding="utf-8") as f:
    for line in f:
        line = line.rstrip("\n")
        if line.startswith("["):
            group = line
        elif line.strip() and not line.startswith("#") and group == "[title]":
            first.append(line)
with tempfile.TemporaryDirectory(prefix="tiplow-first-") as tmp:
    only = os.path.join(tmp, "pack")
    os.makedirs(only)
    for name in first:
        shutil.copy(os.path.join(pack, name), only)
    shutil.copy(os.path.join(pack, "manifest.json"), only)
    run = subprocess.run([runner, "--pack", only, "--settings", os.path.join(tmp, "s.json")],
                         input="wait 20\ndump\nquit\n", capture_output=True, text=True, timeout=300)
problems = [] if run.returncode == 0 else ["runner exited with %d: %s" % (run.returncode, run.stderr)]
scenes = []
for line in run.stdout.splitlines():
    event = json.loads(line)
    if event["ev"] == "log" and ("not found" in event["text"] or "could not" in event["text"]):
        problems.append(event["text"])
    # Music may follow the title: the page starts it when its file arrives.
    if event["ev"] == "effect" and event["file"] not in first:
        problems.append("plays %s, which the first part lacks" % event["file"])
    if event["ev"] == "node" and event.get("image") and event["image"] not in first:
        problems.append("shows %s, which the first part lacks" % event["image"])
    if event["ev"] == "scene":
        scenes.append(event["name"])
if scenes[-1:] != ["MainView"]:
    problems.append("did not reach the title: %s" % scenes)
print("\n".join(problems) or "first part: %d files cover %s" % (len(first), " -> ".join(scenes)))
sys.exit(1 if problems else 0)
