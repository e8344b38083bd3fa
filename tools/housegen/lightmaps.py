"""The house's baked light in the scenes: every static renderer of the house gets its
place in the lightmap (lightmapIndex, lightmapScaleOffset), the house's lamps are marked
baked (their light is in the lightmap; what moves still takes them), its flickering lamps
bakedFlicker (their light at intensity 1 is in the lightmap's fourth channel, which the
static surfaces scale by the lamp's live intensity), and the player's torch casts the
frame's shadow. attach() runs over each scene before it is written;
tools/lightbake/bake.py then bakes the written game scene (scripts/lightbake.sh runs both).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lightbake"))

import layout  # noqa: E402

LAYER_GRAB_OBJECTS = 8  # held items: they would throw the torch's shadow over the whole view


def _walk(objects):
    for o in objects:
        yield o
        yield from _walk(o.get("children", []))


def attach(scene):
    houses = [o for o in scene.get("objects", []) if o.get("name") == "House"]
    if not houses:
        return scene
    placed, _ = layout.layout(scene)
    for _, renderer, _, _, st in placed:
        renderer["lightmapIndex"] = 0
        renderer["lightmapScaleOffset"] = st
    # A lamp that flickers changes all the time: its light is baked at intensity 1 apart from
    # the rest, whether its LightFlicker sits on the lamp itself or names it from elsewhere
    # (by the lamp's id).
    flickering = {c.get("flickeringLight") for o in _walk(scene.get("objects", [])) for c in o.get("components", [])
                  if c["type"] == "LightFlicker"} - {None}  # a flicker on the lamp itself names none
    for o in _walk(houses):
        comps = o.get("components", [])
        flickers = o.get("id") in flickering or any(c["type"] == "LightFlicker" for c in comps)
        for c in comps:
            if c["type"] == "Light" and c.get("lightType", "Point") == "Point":
                c["bakedFlicker" if flickers else "baked"] = True
    for o in _walk(scene.get("objects", [])):
        if o.get("name") == "Torch":
            for c in o.get("components", []):
                if c["type"] == "Light":
                    c["shadows"] = True
                    c["shadowCullingMask"] = ~(1 << LAYER_GRAB_OBJECTS)
    render = scene.setdefault("settings", {}).setdefault("render", {})
    render["lightmaps"] = [layout.NAME]
    render["lightmapScale"] = layout.SCALE
    return scene
