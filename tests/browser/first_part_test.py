"""The web page's first groups of the pack (parts.txt) are enough for what shows before the rest
arrives: the headless runner, given only [splash]'s files, shows the splash for its time without
asking for another; given [splash] and [title], it plays the splash and the idle title for 20 s."""
import json
import sys

from partial_pack import read_groups, run_with_only

runner, pack, listing = sys.argv[1:4]
groups = read_groups(listing)

# (groups given, script, the scenes it must go through)
CASES = [
    (["splash"], "wait 1.9\ndump\nquit\n", ["SplashScreen"]),
    (["splash", "title"], "wait 20\ndump\nquit\n", ["SplashScreen", "MainView"]),
]

problems = []
for given, script, expected in CASES:
    label = "+".join(given)
    first = {name for g in given for name in groups.get(g, [])}
    run = run_with_only(runner, pack, first, script, 300)
    if run.returncode != 0:
        problems.append("%s: runner exited with %d: %s" % (label, run.returncode, run.stderr))
    scenes = []
    for line in run.stdout.splitlines():
        event = json.loads(line)
        if event["ev"] == "log" and ("not found" in event["text"] or "could not" in event["text"]):
            problems.append("%s: %s" % (label, event["text"]))
        # Music may follow the title: the page starts it when its file arrives.
        if event["ev"] == "effect" and event["file"] not in first:
            problems.append("%s: plays %s, which it lacks" % (label, event["file"]))
        if event["ev"] == "node" and event.get("image") and event["image"] not in first:
            problems.append("%s: shows %s, which it lacks" % (label, event["image"]))
        if event["ev"] == "scene":
            scenes.append(event["name"])
    if scenes != expected:
        problems.append("%s: went through %s, not %s" % (label, scenes, expected))
print("\n".join(problems) or "first parts: %s" % "; ".join(
    "%s (%d files) cover %s" % ("+".join(g), sum(len(groups.get(x, [])) for x in g), " -> ".join(e))
    for g, _, e in CASES))
sys.exit(1 if problems else 0)
