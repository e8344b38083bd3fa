#!/usr/bin/env python3
"""Writes assets/scenes/tests/ModelShowcase.json: the enemy in a lit room, holding one
pose per figure (the clip given on the command line, or Idle), with a camera in front
of his face. The screenshots of docs/screenshots/enemy-*.png are taken in it:

    tools/models/showcase.py Walk body   # state, and the face or the whole body
    tools/models/showcase.py props       # the carried things laid out on a table
    SDL_VIDEODRIVER=offscreen build/release/app/grimhold --scene assets/scenes/tests/ModelShowcase.json \\
        --frames 20 --screenshot enemy-walk.png
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def scene(state, camera, look):
    controller = json.load(open(os.path.join(ROOT, "assets", "animators", "Enemy.json")))
    controller["defaultState"] = state
    controller["transitions"] = [t for t in controller["transitions"] if t["from"] == state and t.get("hasExitTime")]

    def box(name, pos, size, material):
        return {"name": name, "position": pos, "scale": size,
                "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": material}]}
    return {"settings": {"render": {"fogColor": [0.015, 0.015, 0.02], "fogStartDistance": 0.5, "fogEndDistance": 11.0,
                                    "ambientLight": [0.06, 0.055, 0.06]}},
            "objects": [
                box("Floor", [0, -0.05, 0], [8, 0.1, 8], "WoodFloor"),
                box("Back Wall", [0, 1.5, 2.5], [8, 3, 0.1], "Wallpaper"),
                {"name": "Lamp", "position": [0.6, 2.6, -1.2],
                 "components": [{"type": "Light", "range": 8, "intensity": 1.6,
                                "color": [1.0, 0.85, 0.65]}]},
                {"name": "Enemy", "rotation": [0, 180, 0],
                 "components": [{"type": "Animator", "controller": controller},
                                {"type": "SkinnedMeshRenderer", "model": "Enemy"}]},
                {"name": "Camera", "position": camera, "rotation": look,
                 "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 30}]}]}


# The carried things at their real sizes (x, y, z in the game's axes), for a line-up on a table.
PROPS = [("KeyRed", (0.148, 0.015, 0.058)), ("KeyGreen", (0.143, 0.016, 0.05)), ("KeyBlue", (0.142, 0.014, 0.061)),
         ("KeyWhite", (0.146, 0.016, 0.055)), ("KeyIron", (0.148, 0.015, 0.058)), ("Pistol", (0.214, 0.161, 0.03)),
         ("Bullets", (0.1, 0.062, 0.062)), ("Hammer", (0.327, 0.14, 0.035)), ("Coin", (0.023, 0.003, 0.024)),
         ("Drink", (0.067, 0.125, 0.067)), ("Bottle", (0.083, 0.305, 0.083)), ("Book", (0.223, 0.052, 0.302)),
         ("PaperNote", (0.21, 0.004, 0.15)), ("Eye", (0.1, 0.1, 0.104)), ("ElectricHandle", (0.2, 0.05, 0.05)),
         ("Keypad", (0.12, 0.18, 0.039))]


def props_scene():
    objs = [{"name": "Table", "position": [0, 0.38, 0.3], "scale": [1.8, 0.76, 1.1],
             "components": [{"type": "MeshFilter", "mesh": "Table"}, {"type": "MeshRenderer"}]},
            {"name": "Lamp", "position": [0.2, 1.9, -0.4], "components": [{"type": "Light", "range": 6, "intensity": 1.5,
                                                                           "color": [1.0, 0.88, 0.7]}]},
            {"name": "Camera", "position": [0, 1.25, -0.55], "rotation": [48, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 20}]}]
    for i, (name, size) in enumerate(PROPS):
        x, z = -0.66 + 0.19 * (i % 8), 0.1 + 0.3 * (i // 8)
        objs.append({"name": name, "position": [x, 0.765 + size[1] / 2, z], "rotation": [0, 30 * (i % 3) - 30, 0],
                     "scale": list(size), "components": [{"type": "MeshFilter", "mesh": name}, {"type": "MeshRenderer"}]})
    return {"settings": {"render": {"fogColor": [0.015, 0.015, 0.02], "fogStartDistance": 0.5, "fogEndDistance": 11.0,
                                    "ambientLight": [0.08, 0.075, 0.08]}}, "objects": objs}


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "props":
        path = os.path.join(ROOT, "assets", "scenes", "tests", "ModelShowcase.json")
        with open(path, "w") as f:
            json.dump(props_scene(), f, indent=1)
            f.write("\n")
        return
    state = sys.argv[1] if len(sys.argv) > 1 else "Idle"
    view = sys.argv[2] if len(sys.argv) > 2 else "face"
    camera, look = {"face": ([0.1, 1.85, -0.75], [4, 0, 0]), "body": ([0.4, 1.2, -3.2], [2, -6, 0])}[view]
    path = os.path.join(ROOT, "assets", "scenes", "tests", "ModelShowcase.json")
    with open(path, "w") as f:
        json.dump(scene(state, camera, look), f, indent=1)
        f.write("\n")


main()
