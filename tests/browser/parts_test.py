"""Each activity's group of the browser build's pack (parts.txt) is enough for it: the headless
runner, given only the splash's, the title's, the chooser's and that activity's files, opens it from
the chooser and plays it with random taps and drags (other seeds than the tracer's) without
asking for a file it lacks while the activity runs."""
import json
import os
import sys

from partial_pack import read_groups, run_with_only

runner, pack, listing = sys.argv[1:4]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(listing))))
import trace_parts  # noqa: E402  (the tracer's table of activities and its random play)

groups = read_groups(listing)

problems = []
for i, (part, scene, button) in enumerate(trace_parts.ACTIVITIES):
    # The groups the page fetches before any activity's, and this activity's own.
    files = set(groups.get(part, []))
    for name in ("splash", "title", "chooser", "title-music"):
        files |= set(groups[name])
    script = ("wait 4\ntap %d %d\nwait 1.5\ntap %d %d\nwait 5\n" % (*trace_parts.PLAY, *button)
              + trace_parts.random_play(100 + i, 150) + "quit\n")
    run = run_with_only(runner, pack, files, script, 600)
    if run.returncode != 0:
        problems.append("%s: runner exited with %d: %s" % (part, run.returncode, run.stderr[-500:]))
        continue
    # What a scene lacks is logged as it is built, in the frames before its "scene" event:
    # those lines belong to the scene that starts, not to the one being left.
    where, reached, lacking = None, False, []  # lacking: [scene, t, text]
    for line in run.stdout.splitlines():
        event = json.loads(line)
        if event["ev"] == "scene":
            where = event["name"]
            reached = reached or where == scene
            for row in lacking:
                if row[1] >= event["t"] - trace_parts.SWITCH_FRAMES:
                    row[0] = where
        elif event["ev"] == "log" and "not found" in event["text"]:
            lacking.append([where, event["t"], event["text"]])
    problems.extend("%s: %s" % (part, text) for where, _, text in lacking if where == scene)
    if not reached:
        problems.append("%s: %s never opened" % (part, scene))
print("\n".join(problems) or "parts: each activity plays from its own group")
sys.exit(1 if problems else 0)
