#!/usr/bin/env python3
"""Writes a copy of the game scene with a still camera in one room and no HUD, for the
screenshots in docs/screenshots/ (room-*.png):

    tools/models/roomshots.py bedroom /tmp/room.json
    SDL_VIDEODRIVER=offscreen build/release/app/grimhold --scene /tmp/room.json --frames 30 --screenshot room-bedroom.png
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# Room: camera position and Euler angles, in the house's own coordinates (see tools/housegen).
VIEWS = {
    "bedroom": ((1.2, 1.6, 1.0), (16, 48, 0)),
    "kitchen": ((8.8, 1.7, 9.0), (20, 315, 0)),
    "corridor": ((11.5, 1.6, 0.8), (8, 0, 0)),
    "corridor-north": ((11.5, 1.5, 7.0), (6, 0, 0)),
    "living": ((19.5, 1.6, 2.5), (14, 335, 0)),
    "storage": ((14.0, 1.7, 9.6), (16, 45, 0)),
    "attic": ((20.0, 3.6, 12.8), (22, 45, 0)),
}
HIDDEN = {"HUD", "Gameplay", "Crosshair", "Touch Controls", "Pause Menu", "Game UI"}


def still_scene(scene_path):
    """The scene read from its file with the HUD hidden, and where its house stands in the world."""
    scene = json.load(open(scene_path))
    house = next(o for o in scene["objects"] if o.get("name") == "House")
    for o in scene["objects"]:
        if o.get("name") in HIDDEN:
            o["active"] = False
    return scene, house.get("position", [0, 0, 0])


def main():
    room, out = sys.argv[1], sys.argv[2]
    scene, origin = still_scene(os.path.join(ROOT, "assets", "scenes", "Game.json"))
    pos, rot = VIEWS[room]
    # A lamp at the camera, as the player's eyes get used to the dark.
    scene["objects"].append({"name": "Shot Camera", "position": [p + o for p, o in zip(pos, origin)], "rotation": list(rot),
                             "components": [{"type": "Camera", "fieldOfView": 70, "depth": 10, "nearClipPlane": 0.05,
                                             "farClipPlane": 40}]})
    with open(out, "w") as f:
        json.dump(scene, f)


if __name__ == "__main__":
    main()
