#!/usr/bin/env python3
"""The house's own screenshots in docs/screenshots/ (house-*.png): the attic from the stair and
on its floor with the green key, the side door between the bedroom and the kitchen, the
wardrobe open and the space under the bed, each from a still camera in the game scene.

    tools/housegen/shots.py [GAME]      (default build/release/app/grimhold; SDL_VIDEODRIVER=offscreen)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models"))

from roomshots import ROOT, still_scene  # noqa: E402

# Shot: camera position and Euler angles (house coordinates), and what the scene should show.
SHOTS = {
    # From the stair's sixth step, the eye at a standing player's height: the attic's floor ahead.
    "house-attic-stair": ((22.1, 1.65 + 1.7, 11.1), (14, 330, 0), {"green": 0}),
    # Standing on the attic's floor by its railing, looking down at the green key by the east wall.
    "house-attic-floor": ((21.4, 2.2 + 1.7, 13.5), (42, 58, 0), {"green": 0}),
    # The side door from the bedroom, open into the kitchen.
    "house-side-door": ((3.2, 1.6, 4.2), (8, 35, 0), {"open": ["sideDoor"]}),
    # The wardrobe with its door open: room to stand inside.
    "house-wardrobe": ((8.4, 1.6, 3.0), (12, 172, 0), {"open": ["wardrobeDoor"]}),
    # From the wardrobe's HidePoint, its door shut: the bedroom through the gap.
    "house-wardrobe-gap": ((9.035, 1.7, 0.6), (6, 0, 0), {}),
    # Low by the bed's foot: the space under it, open at this end.
    "house-under-bed": ((3.6, 0.45, 5.1), (6, 350, 0), {}),
}


def shot_scene(name):
    scene, origin = still_scene(os.path.join(ROOT, "assets", "scenes", "Game.json"))
    pos, rot, what = SHOTS[name]
    for o in scene["objects"]:
        if o.get("id") == "keyGreen" and "green" in what:
            # The green key at the chosen one of its places, and left there.
            rnd = next(c for c in o["components"] if c["type"] == "Randomize")
            o["position"] = rnd["randomizer"][what["green"]]["pos"]
            o["components"].remove(rnd)
        if o.get("id") in what.get("open", []):
            # Swung open as far as it goes.
            door = next((c for c in o["components"] if c["type"] == "Door"), None)
            o["rotation"] = [0, o.get("rotation", [0, 0, 0])[1] + (door["doorOpenAngle"] if door else -100), 0]
    scene["objects"].append({"name": "Shot Camera", "position": [p + q for p, q in zip(pos, origin)], "rotation": list(rot),
                             "components": [{"type": "Camera", "fieldOfView": 70, "depth": 10, "nearClipPlane": 0.05,
                                             "farClipPlane": 40},
                                            # the player's torch, as the eyes get used to the dark
                                            {"type": "Light", "lightType": "Spot", "color": [1.0, 0.92, 0.8], "intensity": 1.2,
                                             "range": 9, "spotAngle": 70}]})
    return scene


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "app", "grimhold")
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"))
    with tempfile.TemporaryDirectory() as tmp:
        for name in SHOTS:
            path = os.path.join(tmp, name + ".json")
            with open(path, "w") as f:
                json.dump(shot_scene(name), f)
            out = os.path.join(ROOT, "docs", "screenshots", name + ".png")
            subprocess.run([game, "--data-dir", os.path.join(tmp, "data"), "--log", os.path.join(tmp, "log"), "--scene", path,
                            "--seed", "1", "--frames", "20", "--screenshot", out], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print("wrote", os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
