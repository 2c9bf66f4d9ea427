"""Writes parts.txt: which files of the pack each screen group of the browser build needs, seen
by playing the game in the headless runner under strace and noting every file it opens (and
every sound it plays) while each scene runs. Re-run it when screens start using other files:

  /usr/bin/python3 -B engine/platform/web/trace_parts.py build/release/tiplow-headless \\
      build/release/tiplow-monkey build/release/assets engine/platform/web/parts.txt

Each activity is played fresh from the chooser (so nothing it needs is already cached by an
earlier activity), with random taps and drags and then the monkey's recorded inputs."""
import json
import os
import random
import re
import subprocess
import sys
import tempfile

# The chooser's picture buttons (design points) and the scene each opens, in the order a
# child is likeliest to pick them: the spa first, top of the screen.
ACTIVITIES = [
    ("activity-2", "SpaView", (384, 821)),
    ("activity-3", "MakeUpView", (200, 550)),
    ("activity-5", "HairSalon", (600, 550)),
    ("activity-4", "DressUpView", (384, 212)),
]
PLAY = (262, 464)
SCREENS = {"SplashScreen": "splash", "MainView": "title", "LevelScreen": "chooser"}
SCENES = dict(SCREENS, **{scene: part for part, scene, _ in ACTIVITIES})

# Seconds before a scene's first event in which what opens is that scene's (three frames).
SWITCH_FRAMES = 0.05
# Music the game plays (it loops, so it can start a moment late; effects cannot).
MUSIC = set()
OPEN = re.compile(r'openat\(AT_FDCWD, "([^"]+)"')
WRITE = re.compile(r'write\(\d+, "(.*)", \d+\) = \d+$')


def trace(runner, pack, script, extra=()):
    """Runs the script; returns [(scene, file, marks)] in the order the files were first used,
    with the count of "settings" commands (marks) the script had run by then."""
    with tempfile.TemporaryDirectory(prefix="tiplow-trace-") as tmp:
        log = os.path.join(tmp, "strace.txt")
        path = os.path.join(tmp, "script.txt")
        with open(path, "wb") as f:
            f.write(script if isinstance(script, bytes) else script.encode())
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat,write", "-e", "signal=none",
                        "-s", "4096", "-o", log, runner, "--pack", pack, "--settings",
                        os.path.join(tmp, "s.json"), "--script", path, *extra],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
    prefix = os.path.join(pack, "")
    scene = "SplashScreen"
    used = []  # [scene, file, marks, t]
    # A scene's files are opened while it is built, a frame or so before its "scene" event,
    # and other events may come between: an open takes the time of the next event, and the
    # opens of the last frames before a scene starts go to that scene.
    unstamped = []
    marks = 0
    for line in lines:
        m = OPEN.search(line)
        if m and m.group(1).startswith(prefix):
            unstamped.append([scene, m.group(1)[len(prefix):], marks, None])
            continue
        m = WRITE.search(line.rstrip("\n"))
        if not m:
            continue
        for text in m.group(1).encode().decode("unicode_escape").split("\n"):
            try:
                event = json.loads(text)
            except ValueError:
                continue
            t = event.get("t", 0)
            for row in unstamped:
                row[3] = t
            used.extend(unstamped)
            unstamped = []
            if event.get("ev") == "scene":
                scene = event["name"]
                for row in used:
                    if row[3] >= t - SWITCH_FRAMES:
                        row[0] = scene
            if event.get("ev") == "settings":
                marks += 1
            if event.get("ev") == "music" and event.get("file"):
                MUSIC.add(event["file"])
            if event.get("ev") in ("effect", "music") and event.get("file"):
                used.append([scene, event["file"], marks, t])
    used.extend(unstamped)
    used = [(row[0], row[1], row[2]) for row in used]
    return used


def random_play(seed, count):
    rng = random.Random(seed)
    lines = []
    for _ in range(count):
        x, y = rng.uniform(20, 748), rng.uniform(20, 1004)
        if rng.random() < 0.5:
            lines.append("tap %.1f %.1f" % (x, y))
        else:
            lines.append("drag %.1f %.1f %.1f %.1f 12" % (x, y, rng.uniform(20, 748), rng.uniform(20, 1004)))
        lines.append("wait %.2f" % rng.uniform(0.1, 1.2))
    return "\n".join(lines) + "\n"


def main(runner, monkey, pack, out):
    with open(os.path.join(pack, "manifest.json"), encoding="utf-8") as f:
        names = {r["name"] for r in json.load(f)}
    # The splash's picture alone comes before the first frame; the title's art during the splash,
    # the chooser's behind the title, and the title's music after them (Play needs none of it).
    parts = {"splash": [], "title": [], "chooser": [], "title-music": []}
    for part, _, _ in ACTIVITIES:
        parts[part] = []

    def add(part, name):
        if name in names and name not in parts[part]:
            parts[part].append(name)

    # Marks (a "settings" command) before the tap on play and before the tap on the activity:
    # an activity's files are opened as it is built, before its scene starts.
    for i, (part, scene, button) in enumerate(ACTIVITIES):
        script = ("wait 4\nsettings\ntap %d %d\nwait 1.5\nsettings\ntap %d %d\nwait 5\n"
                  % (*PLAY, *button) + random_play(i + 1, 400) + "quit\n")
        used = trace(runner, pack, script)
        music = {name for _, name, _ in used if name.endswith(".mp3") and name in MUSIC}
        for where, name, marks in used:
            if marks < 2 and name in music:
                # The title's music may follow the title: the page starts it when it arrives.
                add("title-music", name)
            elif marks == 0 and where == "SplashScreen":
                add("splash", name)
            elif marks < 2:
                add(("title", "chooser")[marks], name)
            elif where in ("LevelScreen", scene):
                add(part, name)
    # The monkey reaches what random taps rarely do (panels, pages of the shelves).
    with tempfile.TemporaryDirectory(prefix="tiplow-monkey-") as tmp:
        for seed in (1, 2, 3):
            record = os.path.join(tmp, "run%d.txt" % seed)
            subprocess.run([monkey, "--events", "20000", "--seed", str(seed), "--pack", pack,
                            "--settings", os.path.join(tmp, "m.json"), "--record", record],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
            # Its host call-backs carry deliberately malformed bytes: kept as they are.
            with open(record, "rb") as f:
                for where, name, _ in trace(runner, pack, f.read() + b"quit\n", ("--seed", str(seed))):
                    if SCENES.get(where, "title") not in ("splash", "title", "chooser"):
                        add(SCENES[where], name)

    # The host's camera and look-book are drawn above every activity by the platform, which
    # the runner draws only for a shot: each activity needs their files.
    for part, _, _ in ACTIVITIES:
        for name in sorted(names):
            if name.startswith("host-"):
                add(part, name)

    # A file goes to the earliest group that uses it; the page treats later groups as
    # needing the earlier ones' files they share (it knows each group's full list).
    with open(out, "w", encoding="utf-8") as f:
        f.write("# Which files each group of the browser build's pack needs, in the order the page\n"
                "# fetches them. Written by trace_parts.py; a file used by no group is fetched last.\n")
        for part in parts:
            f.write("[%s]\n" % part)
            for name in sorted(parts[part]):
                f.write(name + "\n")
    print("trace_parts: %s" % ", ".join("%s %d" % (p, len(v)) for p, v in parts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
