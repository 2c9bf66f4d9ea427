"""What the pack tests share: the groups of parts.txt, and the headless runner played on a pack
that holds only some of the pack's files."""
import os
import shutil
import subprocess
import tempfile


def read_groups(listing):
    """{group name: [file, ...]} of a parts listing ("[name]" lines, then its files)."""
    groups, current = {}, None
    with open(listing, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                current = groups.setdefault(line[1:-1], [])
            elif line.strip() and not line.startswith("#") and current is not None:
                current.append(line)
    return groups


def run_with_only(runner, pack, files, script, timeout):
    """The runner's finished process, given a pack of `files` (and the manifest) and `script`."""
    with tempfile.TemporaryDirectory(prefix="tiplow-part-") as tmp:
        only = os.path.join(tmp, "pack")
        os.makedirs(only)
        for name in files:
            shutil.copy(os.path.join(pack, name), only)
        shutil.copy(os.path.join(pack, "manifest.json"), only)
        return subprocess.run([runner, "--pack", only, "--settings", os.path.join(tmp, "s.json")],
                              input=script, capture_output=True, text=True, timeout=timeout)
