#!/usr/bin/env python3
"""Writes a copy of the house's test-mode scene (no wake-up) for the hiding places' screenshots
(docs/screenshots/hide-wardrobe.png, hide-bed.png, docs/house.md): the player stands in front of a
hiding place facing it, and the enemy starts in the bedroom and walks across it, past the wardrobe
and the bed, to the corridor:

    tools/routes/hideshot.py wardrobe /tmp/hide-wardrobe.json
    SDL_VIDEODRIVER=offscreen build/release/app/grimhold --scene /tmp/hide-wardrobe.json --frames 400 \\
        --input docs/runs/hide-wardrobe.input --screenshot hide-wardrobe.png
    tools/routes/hideshot.py bed /tmp/hide-bed.json   (and docs/runs/hide-bed.input)
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# House coordinates: where the player stands (in front of the place, facing it), and the enemy's
# start and his walk across the bedroom.
PLACES = {"wardrobe": ((8.65, 0.95, 1.9), 180), "bed": ((3.0, 0.95, 5.6), 0)}
ENEMY_START = (11.5, 0.0, 6.2)
ENEMY_WALK = [(9.6, 0.0, 2.2), (2.0, 0.0, 4.2), (11.5, 0.0, 6.2)]


def find(objs, name):
    for o in objs:
        if o.get("name") == name:
            return o
        f = find(o.get("children", []), name)
        if f:
            return f
    return None


def main():
    which, out = sys.argv[1], sys.argv[2]
    scene = json.load(open(os.path.join(ROOT, "assets", "scenes", "tests", "HouseTestMode.json")))
    objs = scene["objects"]
    origin = find(objs, "House")["position"]
    world = lambda p: [round(a + b, 4) for a, b in zip(p, origin)]
    stand, yaw = PLACES[which]
    spawn, player = find(objs, "Player Spawn"), find(objs, "Player")
    spawn["position"] = [a - b for a, b in zip(world(stand), player["position"])]
    player["rotation"] = [0, yaw, 0]
    enemy = find(objs, "Enemy") or next(o for o in objs if o.get("id") == "enemy")
    fields = enemy["overrides"]["root"]["Enemy"]
    fields["enemyPos"] = world(ENEMY_START)
    fields["enemyRot"] = [0, 270, 0]  # his back to the player, who gets in before he turns
    names = []
    for i, p in enumerate(ENEMY_WALK):
        objs.append({"id": "shotWp%d" % i, "name": "Shot WP %d" % i, "position": world(p)})
        names.append("shotWp%d" % i)
    # The first walk goes to the list's second entry.
    fields["waypoints"] = [names[-1]] + names[:-1]
    with open(out, "w") as f:
        json.dump(scene, f)


main()
