"""The house's furniture and fittings. Each is modelled at the size of the box the house
puts it in (the house scales the unit-box model back to that size, and the box stays
its collider), so the shapes keep their proportions.

Blender X is the game's -X, Blender Z the game's Y, Blender -Y the game's +Z: "front"
below names the side in game terms, as the house places them.
"""
import math

import common

box = common.box
cyl = common.cylinder


def legs(w, d, h, inset, thick, colour):
    out = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            out.append(box("Leg", (thick, thick, h), (sx * (w / 2 - inset), sy * (d / 2 - inset), h / 2), colour))
    return out


def bed():
    """2.0 x 0.6 x 1.4, long along X; the pillows at the game's +Z end, by the bed head."""
    w, d, h = 2.0, 1.4, 0.6
    parts = [box("Frame", (w, d, 0.18), (0, 0, 0.2), "wood_dark", bevel=0.01)]
    parts += legs(w, d, 0.12, 0.05, 0.08, "wood_dark")
    parts.append(box("Mattress", (w - 0.06, d - 0.06, 0.2), (0, 0, 0.39), "linen", bevel=0.04))
    parts.append(box("Blanket", (w - 0.02, d * 0.62, 0.05), (0, d * 0.17, 0.5), "fabric_red", bevel=0.02))
    parts.append(box("Fold", (w - 0.02, 0.12, 0.07), (0, -d * 0.14, 0.52), "fabric_red", bevel=0.03))
    for x in (-0.45, 0.45):
        parts.append(box("Pillow", (0.7, 0.34, 0.1), (x, -d / 2 + 0.24, 0.55), "white", bevel=0.04))
    obj = common.join(parts, "Bed")
    common.shade(obj)
    return obj


def bed_head():
    """2.0 x 1.5 x 0.1: a panelled headboard between two posts."""
    parts = [box("Post", (0.1, 0.1, 1.5), (-0.95, 0, 0.75), "wood_dark", bevel=0.01),
             box("Post", (0.1, 0.1, 1.5), (0.95, 0, 0.75), "wood_dark", bevel=0.01),
             box("Board", (1.8, 0.05, 0.7), (0, 0, 0.85), "wood"),
             box("Rail", (1.8, 0.08, 0.08), (0, 0, 1.24), "wood_dark", bevel=0.01),
             box("Rail", (1.8, 0.08, 0.06), (0, 0, 0.48), "wood_dark")]
    for x in (-0.55, 0, 0.55):
        parts.append(box("Panel", (0.42, 0.07, 0.5), (x, 0, 0.85), "wood_light"))
    for x in (-0.95, 0.95):
        parts.append(common.sphere("Knob", 0.06, (x, 0, 1.5), "wood_dark", segments=8, rings=5))
    return common.join(parts, "BedHead")


def wardrobe():
    """1.6 x 2.2 x 0.8, its doors towards the game's +Z."""
    w, d, h = 1.6, 0.8, 2.2
    f = -d / 2
    parts = [box("Body", (w - 0.04, d - 0.04, h - 0.16), (0, 0, h / 2), "wood"),
             box("Crown", (w, d, 0.07), (0, 0, h - 0.035), "wood_dark", bevel=0.01),
             box("Plinth", (w - 0.02, d - 0.02, 0.1), (0, 0, 0.05), "wood_dark")]
    for x in (-w / 4, w / 4):
        parts.append(box("Door", (w / 2 - 0.05, 0.03, h - 0.32), (x, f + 0.005, h / 2 + 0.02), "wood_light"))
        parts.append(box("Panel", (w / 2 - 0.25, 0.035, 0.75), (x, f, 1.55), "wood"))
        parts.append(box("Panel", (w / 2 - 0.25, 0.035, 0.6), (x, f, 0.6), "wood"))
    for x in (-0.05, 0.05):
        parts.append(box("Handle", (0.02, 0.03, 0.16), (x, f - 0.02, 1.15), "brass"))
    return common.join(parts, "Wardrobe")


def dresser():
    """0.9 x 0.9 x 1.0, its drawers (separate objects of the house) in two openings on the game's -X."""
    w, d, h = 0.9, 1.0, 0.9   # Blender X is the game's -X: the front is +X here
    parts = [box("Top", (w + 0.02, d + 0.04, 0.04), (0, 0, h - 0.02), "wood_dark", bevel=0.008),
             box("Back", (w - 0.12, d - 0.04, h - 0.12), (-0.06, 0, h / 2), "wood"),
             box("Side", (w, 0.03, h - 0.04), (0, -d / 2 + 0.015, h / 2 - 0.02), "wood"),
             box("Side", (w, 0.03, h - 0.04), (0, d / 2 - 0.015, h / 2 - 0.02), "wood"),
             box("Plinth", (w, d, 0.08), (0, 0, 0.04), "wood_dark")]
    # The openings: dark where the drawer trays slide in, rails between them.
    for z in (0.25, 0.62):
        parts.append(box("Opening", (0.02, d - 0.08, 0.24), (w / 2 - 0.13, 0, z), "socket"))
    for z in (0.115, 0.44, 0.77):
        parts.append(box("Rail", (0.04, d - 0.04, 0.04), (w / 2 - 0.02, 0, z), "wood_dark"))
    return common.join(parts, "Dresser")


def counter():
    """1.2 x 0.9 x 5.0 along the kitchen's west wall: cupboards facing the game's +X, a sink and its tap."""
    w, d, h = 1.2, 5.0, 0.9  # Blender X = game -X: the front is -X here
    fx = -w / 2
    parts = [box("Worktop", (w, d, 0.05), (0, 0, h - 0.025), "wood_light", bevel=0.01),
             box("Cabinet", (w - 0.06, d - 0.02, h - 0.15), (0.03, 0, (h - 0.05) / 2 + 0.05), "wood"),
             box("Kick", (w - 0.12, d - 0.04, 0.1), (0.06, 0, 0.05), "wood_dark")]
    n = 7
    for i in range(n):
        y = -d / 2 + d * (i + 0.5) / n
        parts.append(box("Door", (0.025, d / n - 0.04, h - 0.22), (fx + 0.015, y, 0.46), "wood_light"))
        parts.append(box("Knob", (0.03, 0.03, 0.06), (fx - 0.005, y + 0.2 * (1 if i % 2 else -1), 0.66), "steel"))
    # The sink: a steel basin sunk into the worktop, a tap behind it.
    sy = -0.6
    parts.append(box("SinkRim", (0.62, 0.8, 0.02), (0, sy, h + 0.005), "steel"))
    parts.append(box("Basin", (0.5, 0.66, 0.03), (0, sy, h + 0.012), "black"))
    parts.append(cyl("TapPost", 0.02, 0.28, (0.4, sy, h + 0.14), "steel", segments=8))
    parts.append(box("TapSpout", (0.22, 0.03, 0.03), (0.3, sy, h + 0.27), "steel"))
    parts.append(cyl("TapKnob", 0.025, 0.03, (0.4, sy + 0.1, h + 0.1), "steel", segments=8))
    # A hob further along.
    for i, (x, y) in enumerate(((-0.2, 1.2), (0.2, 1.2), (-0.2, 1.6), (0.2, 1.6))):
        parts.append(cyl("Ring", 0.1, 0.01, (x, y, h + 0.005), "black", segments=12))
    return common.join(parts, "Counter")


def table():
    """1.8 x 0.76 x 1.1: a plank top on four turned legs, a cloth runner."""
    w, d, h = 1.8, 1.1, 0.76
    parts = [box("Top", (w, d, 0.05), (0, 0, h - 0.025), "wood", bevel=0.01),
             box("Apron", (w - 0.16, d - 0.16, 0.1), (0, 0, h - 0.1), "wood_dark")]
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts.append(cyl("Leg", 0.035, h - 0.05, (sx * (w / 2 - 0.1), sy * (d / 2 - 0.1), (h - 0.05) / 2), "wood_dark",
                             segments=8, radius2=0.028))
    parts.append(box("Runner", (w * 0.8, 0.3, 0.006), (0, 0, h + 0.003), "linen"))
    return common.join(parts, "Table")


def chair():
    """0.45 x 0.95 x 0.45: a kitchen chair, its back towards the game's -Z."""
    s = 0.45
    parts = [box("Seat", (s, s, 0.04), (0, 0, 0.46), "wood", bevel=0.008)]
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts.append(box("Leg", (0.035, 0.035, 0.44), (sx * (s / 2 - 0.03), sy * (s / 2 - 0.03), 0.22), "wood_dark"))
    for sx in (-1, 1):
        parts.append(box("Stile", (0.035, 0.035, 0.5), (sx * (s / 2 - 0.03), s / 2 - 0.03, 0.71), "wood_dark"))
    for z in (0.62, 0.78, 0.93):
        parts.append(box("Slat", (s - 0.06, 0.025, 0.05), (0, s / 2 - 0.03, z), "wood"))
    return common.join(parts, "Chair")


def sofa():
    """3.0 x 0.8 x 1.0: back towards the game's +Z, arms at both ends, three cushions."""
    w, d, h = 3.0, 1.0, 0.8
    back = -d / 2 + 0.12  # Blender -Y is the game's +Z
    parts = [box("Base", (w, d, 0.3), (0, 0, 0.2), "fabric", bevel=0.03),
             box("Back", (w, 0.24, 0.55), (0, back, 0.52), "fabric", bevel=0.06)]
    for sx in (-1, 1):
        parts.append(box("Arm", (0.22, d, 0.5), (sx * (w / 2 - 0.11), 0, 0.4), "fabric", bevel=0.06))
    for i in range(3):
        x = -0.85 + 0.85 * i
        parts.append(box("Cushion", (0.82, d - 0.3, 0.14), (x, 0.1, 0.42), "fabric_red", bevel=0.04))
        parts.append(box("BackCushion", (0.8, 0.16, 0.4), (x, back + 0.17, 0.62), "fabric_red", bevel=0.05))
    parts += legs(w, d, 0.05, 0.08, 0.06, "wood_dark")
    return common.join(parts, "Sofa")


def sideboard():
    """0.9 x 1.0 x 2.5 against the living room's east wall: doors facing the game's -X, a lamp-less top."""
    w, d, h = 0.9, 2.5, 1.0  # front +X here
    fx = w / 2
    parts = [box("Body", (w - 0.04, d - 0.02, h - 0.14), (-0.02, 0, h / 2 + 0.03), "wood_dark"),
             box("Top", (w, d, 0.05), (0, 0, h - 0.025), "wood", bevel=0.01)]
    parts += legs(w - 0.04, d - 0.04, 0.1, 0.05, 0.06, "wood_dark")
    for i in range(3):
        y = -d / 2 + d * (i + 0.5) / 3
        parts.append(box("Door", (0.03, d / 3 - 0.06, h - 0.3), (fx - 0.03, y, 0.5), "wood"))
        parts.append(box("Pull", (0.03, 0.12, 0.025), (fx - 0.005, y, 0.78), "brass"))
    parts.append(box("Drawers", (0.03, d - 0.08, 0.1), (fx - 0.03, 0, 0.88), "wood"))
    # Things left on it: a row of books, a jar.
    for i, c in enumerate(("cover_red", "cover_blue", "wood_light", "cover_red", "black")):
        parts.append(box("Book", (0.18, 0.04, 0.24 - 0.02 * (i % 2)), (-0.15, 0.6 + 0.045 * i, h + 0.12), c))
    parts.append(cyl("Jar", 0.06, 0.16, (0, -0.6, h + 0.08), "glass", segments=10))
    return common.join(parts, "Sideboard")


def crates():
    """1.2 x 1.2 x 1.2 in the storage room: two slatted crates with a third across them."""
    parts = []
    def crate(cx, cy, cz, s):
        out = [box("Body", (s - 0.04, s - 0.04, s - 0.04), (cx, cy, cz), "wood")]
        for z in (cz - s / 2 + 0.04, cz + s / 2 - 0.04):
            out.append(box("Band", (s, s, 0.06), (cx, cy, z), "wood_dark"))
        for dx in (-1, 1):
            for dy in (-1, 1):
                out.append(box("Post", (0.06, 0.06, s), (cx + dx * (s / 2 - 0.03), cy + dy * (s / 2 - 0.03), cz), "wood_dark"))
        out.append(box("Stencil", (0.2, 0.005, 0.08), (cx, cy - s / 2, cz + 0.05), "black"))
        return out
    parts += crate(-0.3, -0.3, 0.3, 0.6)
    parts += crate(0.3, -0.28, 0.3, 0.58)
    parts += crate(0.0, 0.3, 0.3, 0.6)
    parts += crate(0.02, -0.05, 0.9, 0.6)
    return common.join(parts, "Crates")


def door_leaf():
    """1.36 x 2.18 x 0.05: a four-panel door."""
    w, h, t = 1.36, 2.18, 0.05
    parts = [box("Slab", (w, t * 0.6, h), (0, 0, h / 2), "wood")]
    for x in (-w / 2 + 0.06, w / 2 - 0.06):
        parts.append(box("Stile", (0.12, t, h), (x, 0, h / 2), "wood_dark"))
    for z in (0.06, 1.05, h - 0.06):
        parts.append(box("Rail", (w, t, 0.12), (0, 0, z), "wood_dark"))
    return common.join(parts, "DoorLeaf")


def door_handle():
    """0.1 x 0.03 x 0.03: a lever on a round rose, both faces of the door."""
    parts = [box("Lever", (0.1, 0.02, 0.018), (0.02, 0, 0), "brass", bevel=0.004),
             cyl("Rose", 0.016, 0.03, (-0.03, 0, 0), "brass", segments=10, rotation=(math.radians(90), 0, 0))]
    return common.join(parts, "DoorHandle")


def padlock():
    """0.14 x 0.18 x 0.06: the body (first, the part the game colours) and a steel shackle."""
    body_mat = common.plain_material("PadlockBody", (1, 1, 1))
    body = box("Body", (0.14, 0.06, 0.11), (0, 0, 0.055), "white", bevel=0.012)
    common.use_material(body, body_mat)
    shackle = common.torus("Shackle", 0.045, 0.009, (0, 0, 0.11), "steel", rotation=(math.radians(90), 0, 0),
                           segments=14, minor_segments=5)
    keyhole = box("Keyhole", (0.012, 0.004, 0.03), (0, -0.031, 0.045), "black")
    obj = common.join([body, shackle, keyhole], "Padlock")
    obj.data.materials.clear()
    obj.data.materials.append(body_mat)
    obj.data.materials.append(common.palette_material())
    for p in obj.data.polygons:
        p.material_index = 0 if (p.center.z < 0.112 and abs(p.center.y) < 0.035 and abs(p.center.x) < 0.072) else 1
    # The shackle's lower half is inside the body: keep only its arch above it.
    return obj


def security_camera():
    """0.18 x 0.14 x 0.3: a housing with a lens looking along the game's +Z and a red light."""
    parts = [box("Housing", (0.16, 0.26, 0.12), (0, 0.01, 0.06), "white", bevel=0.015),
             box("Hood", (0.18, 0.1, 0.02), (0, -0.09, 0.13), "white"),
             cyl("Lens", 0.04, 0.04, (0, -0.13, 0.06), "black", segments=12, rotation=(math.radians(90), 0, 0)),
             cyl("Glass", 0.028, 0.045, (0, -0.135, 0.06), "glass", segments=10, rotation=(math.radians(90), 0, 0)),
             box("Led", (0.015, 0.01, 0.015), (0.05, -0.12, 0.1), "red"),
             box("Mount", (0.04, 0.04, 0.06), (0, 0.1, 0.13), "steel")]
    return common.join(parts, "SecurityCamera")


# name, builder, the box it fills (Blender x, y, z) or None for its bounds.
MODELS = [("Bed", bed, (2.0, 1.4, 0.6)), ("BedHead", bed_head, (2.0, 0.1, 1.5)), ("Wardrobe", wardrobe, (1.6, 0.8, 2.2)),
          ("Dresser", dresser, (0.9, 1.0, 0.9)), ("Counter", counter, (1.2, 5.0, 0.9)), ("Table", table, (1.8, 1.1, 0.76)),
          ("Chair", chair, (0.45, 0.45, 0.95)), ("Sofa", sofa, (3.0, 1.0, 0.8)), ("Sideboard", sideboard, (0.9, 2.5, 1.0)),
          ("Crates", crates, (1.2, 1.2, 1.2)), ("DoorLeaf", door_leaf, (1.36, 0.05, 2.18)), ("DoorHandle", door_handle, None),
          ("Padlock", padlock, None), ("SecurityCamera", security_camera, None)]


def build(out_dir):
    for name, make, nominal in MODELS:
        common.reset()
        obj = make()
        size = common.fit_unit_box(obj, nominal)
        print("%s: %d triangles, %.3f x %.3f x %.3f m" % (name, common.triangles(obj), size.x, size.y, size.z))
        common.export("%s/%s.glb" % (out_dir, name), [obj], lightmap=True)
