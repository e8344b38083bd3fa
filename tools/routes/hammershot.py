#!/usr/bin/env python3
"""Writes a copy of the house's test-mode scene (no wake-up) with the player standing at
the living room's glass cabinet and the hammer on the floor at its feet, for the hammer's
screenshot (docs/screenshots/puzzle-hammer.png, docs/runs/README.md):

    tools/routes/hammershot.py /tmp/hammer.json
    SDL_VIDEODRIVER=offscreen build/release/app/grimhold --scene /tmp/hammer.json --frames 200 \\
        --input docs/runs/hammer.input --screenshot puzzle-hammer.png
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
STAND = (22.3, 0.9, 6.8)     # house coordinates: a step from the cabinet's pane, facing east
HAMMER = (22.85, 0.03, 6.8)  # on the floor in front of the player


def find(objs, name):
    for o in objs:
        if o.get("name") == name:
            return o
        f = find(o.get("children", []), name)
        if f:
            return f
    return None


def main():
    scene = json.load(open(os.path.join(ROOT, "assets", "scenes", "tests", "HouseTestMode.json")))
    objs = scene["objects"]
    origin = find(objs, "House")["position"]
    world = lambda p: [a + b for a, b in zip(p, origin)]
    spawn, player = find(objs, "Player Spawn"), find(objs, "Player")
    spawn["position"] = [a - b for a, b in zip(world(STAND), player["position"])]
    player["rotation"] = [0, 90, 0]
    hammer = find(objs, "Hammer")
    hammer["position"] = world(HAMMER)
    hammer["components"] = [c for c in hammer["components"] if c["type"] != "Randomize"]
    with open(sys.argv[1], "w") as f:
        json.dump(scene, f)


main()
