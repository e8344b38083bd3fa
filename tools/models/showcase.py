#!/usr/bin/env python3
"""Writes assets/scenes/tests/ModelShowcase.json: the enemy in a lit room, holding one
pose per figure (the clip given on the command line, or Idle), with a camera in front
of his face. The screenshots of docs/screenshots/enemy-*.png are taken in it:

    tools/models/showcase.py Walk 0.3    # state, seconds into it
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


def main():
    state = sys.argv[1] if len(sys.argv) > 1 else "Idle"
    view = sys.argv[2] if len(sys.argv) > 2 else "face"
    camera, look = {"face": ([0.1, 1.85, -0.75], [4, 0, 0]), "body": ([0.4, 1.2, -3.2], [2, -6, 0])}[view]
    path = os.path.join(ROOT, "assets", "scenes", "tests", "ModelShowcase.json")
    with open(path, "w") as f:
        json.dump(scene(state, camera, look), f, indent=1)
        f.write("\n")


main()
