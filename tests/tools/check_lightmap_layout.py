#!/usr/bin/env python3
"""The committed lightmaps were baked for the house as the committed scenes lay it out: every
scene that names a lightmap gives, by tools/lightbake/layout.py, the layout signature that the
bake wrote beside that lightmap (assets/lightmaps/<name>.layout.json). A house changed without
a new bake would show light in the wrong places."""
import glob
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "lightbake"))
import layout  # noqa: E402

failures = []
checked = 0
for path in sorted(glob.glob(os.path.join(ROOT, "assets", "scenes", "**", "*.json"), recursive=True)):
    with open(path) as f:
        scene = json.load(f)
    names = scene.get("settings", {}).get("render", {}).get("lightmaps", [])
    if not names:
        continue
    scene_name = os.path.relpath(path, ROOT)
    want = layout.signature(scene)
    for name in names:
        baked_for = os.path.join(layout.LIGHTMAPS, name + ".layout.json")
        try:
            with open(baked_for) as f:
                have = json.load(f)
        except (OSError, ValueError) as e:
            failures.append("%s: %s cannot be read (%s): run ./scripts/lightbake.sh and commit its output" %
                            (scene_name, os.path.relpath(baked_for, ROOT), e))
            continue
        checked += 1
        if have.get("signature") != want["signature"]:
            failures.append("%s: assets/lightmaps/%s.png was baked for another layout of the house (%d renderers, %d lamps, "
                            "%d flickering then; %d, %d, %d now): run ./scripts/lightbake.sh and commit its output" %
                            (scene_name, name, have.get("renderers", 0), have.get("lamps", 0), have.get("flickeringLamps", 0),
                             want["renderers"], want["lamps"], want["flickeringLamps"]))

for line in failures:
    print(line)
if not checked and not failures:
    print("no scene names a lightmap")
    sys.exit(1)
if failures:
    sys.exit(1)
print("%d scenes' lightmaps match the layouts they were baked for" % checked)
