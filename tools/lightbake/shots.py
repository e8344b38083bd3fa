#!/usr/bin/env python3
"""Writes a copy of a game scene with a still camera in one room, the player's torch on it
and no HUD, for the lighting screenshots in docs/screenshots/ (light-*.png; see
tools/lightbake/screenshots.sh):

    tools/lightbake/shots.py storage /tmp/storage.json [--scene assets/scenes/Game.json] [--plain-torch]

--plain-torch leaves out the torch's shadow fields (for a build from before they existed).
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))

from roomshots import ROOT, still_scene  # noqa: E402
from roomshots import VIEWS as ROOM_VIEWS  # noqa: E402

# Room: camera position and Euler angles, in the house's own coordinates (see tools/housegen):
# the model screenshots' views, and one with the enemy.
VIEWS = dict(ROOM_VIEWS)
VIEWS.update({
    # The enemy coming close in the storage, the torch throwing his shadow on the north wall.
    "storage": ((15.6, 1.6, 10.2), (4, 12, 0)),
})
ENEMY_AT = {"storage": ((16.4, 0.0, 12.0), (0, 195, 0))}


def main():
    args = sys.argv[1:]
    plain = "--plain-torch" in args
    args = [a for a in args if a != "--plain-torch"]
    scene_path = os.path.join(ROOT, "assets", "scenes", "Game.json")
    if "--scene" in args:
        scene_path = args[args.index("--scene") + 1]
        del args[args.index("--scene"):args.index("--scene") + 2]
    room, out = args[0], args[1]
    scene, origin = still_scene(scene_path)
    pos, rot = VIEWS[room]
    for o in scene["objects"]:
        if o.get("id") == "enemy" and room in ENEMY_AT:
            at, facing = ENEMY_AT[room]
            o["position"] = [p + q for p, q in zip(at, origin)]
            o["rotation"] = list(facing)
            o["overrides"]["root"]["Enemy"].update({"enemyPos": o["position"], "enemyRot": list(facing)})
    # The player's own torch, where the player carries it.
    torch = {"type": "Light", "lightType": "Spot", "color": [1.0, 0.9, 0.75], "intensity": 0.9, "range": 9, "spotAngle": 55}
    if not plain:
        torch.update({"shadows": True, "shadowCullingMask": ~(1 << 8)})
    scene["objects"].append({"name": "Shot Camera", "position": [p + o for p, o in zip(pos, origin)], "rotation": list(rot),
                             "components": [{"type": "Camera", "fieldOfView": 62, "depth": 10, "nearClipPlane": 0.05,
                                             "farClipPlane": 40}],
                             "children": [{"name": "Shot Torch", "position": [0.2, -0.2, 0.1], "components": [torch]}]})
    with open(out, "w") as f:
        json.dump(scene, f)


main()
