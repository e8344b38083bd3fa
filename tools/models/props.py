"""The things the player carries: the padlock's four keys (each its own shape, the
head a material of its own that the game colours), the wooden box, a bottle and a
book. Each fills a unit box; the game scales it to the item's size (see common.fit_unit_box).

The game's axes for items: X is the long side of a key and the book's width,
Y up, Z the key's width. In Blender (Z up, front -Y) that is X, -Z... so keys are
modelled lying flat: long along X, thin along Z.
"""
import math

import bpy

import common


def key(name, bow, head_colour=None):
    """A key lying flat: the bow (its head) at -X, the blade towards +X, bit teeth on -Y.
    Without head_colour the head gets a plain material of its own, which the game colours."""
    head_mat = common.plain_material("KeyHead", (1, 1, 1)) if head_colour is None else None
    parts = []
    if bow == "ring":
        head = common.torus("Bow", 0.022, 0.008, (-0.05, 0, 0), "white", segments=14, minor_segments=5)
    elif bow == "square":
        head = common.box("Bow", (0.05, 0.05, 0.016), (-0.05, 0, 0), "white", bevel=0.004)
    elif bow == "clover":
        head = common.join([common.cylinder("Leaf%d" % i, 0.016, 0.014,
                                            (-0.05 + 0.017 * math.cos(a), 0.017 * math.sin(a), 0), "white", segments=10)
                            for i, a in enumerate((0, 2.094, 4.189))], "Bow")
    else:  # diamond
        head = common.box("Bow", (0.042, 0.042, 0.016), (-0.05, 0, 0), "white", bevel=0.003, rotation=(0, 0, math.radians(45)))
    if head_mat:
        common.use_material(head, head_mat)
    else:
        common.paint(head, head_colour)
    blade = common.box("Blade", (0.09, 0.012, 0.01), (0.02, 0, 0), "brass")
    collar = common.box("Collar", (0.008, 0.02, 0.014), (-0.022, 0, 0), "brass")
    teeth = [common.box("Tooth%d" % i, (0.008, 0.012 + 0.006 * (i % 2), 0.01), (0.04 + 0.012 * i, -0.012, 0), "brass")
             for i in range(3)]
    obj = common.join([head, blade, collar] + teeth, name)
    common.shade(obj)
    if not head_mat:
        return obj
    # The head's material first: it is the one the game colours.
    obj.data.materials.clear()
    obj.data.materials.append(head_mat)
    obj.data.materials.append(common.palette_material())
    for p in obj.data.polygons:
        p.material_index = 0 if p.center.x < -0.026 else 1
    return obj


def crate():
    parts = [common.box("Body", (0.38, 0.38, 0.38), (0, 0, 0), "wood")]
    for z in (-0.17, 0.17):
        for y in (-0.19, 0.19):
            parts.append(common.box("Slat", (0.40, 0.02, 0.05), (0, y, z), "wood_dark"))
        for x in (-0.19, 0.19):
            parts.append(common.box("Slat", (0.02, 0.40, 0.05), (x, 0, z), "wood_dark"))
    for x in (-0.19, 0.19):
        for y in (-0.19, 0.19):
            parts.append(common.box("Post", (0.05, 0.05, 0.40), (x, y, 0), "wood_dark"))
    return common.join(parts, "Box")


def bottle():
    parts = [common.cylinder("Body", 0.04, 0.18, (0, 0, -0.04), "glass", segments=12),
             common.cylinder("Shoulder", 0.04, 0.04, (0, 0, 0.07), "glass", segments=12, radius2=0.014),
             common.cylinder("Neck", 0.014, 0.07, (0, 0, 0.12), "glass", segments=10),
             common.cylinder("Cork", 0.012, 0.02, (0, 0, 0.165), "cork", segments=8),
             common.cylinder("Label", 0.0415, 0.07, (0, 0, -0.04), "label", segments=12)]
    obj = common.join(parts, "Bottle")
    common.shade(obj, 40)
    return obj


def book():
    """A closed hardback lying flat: 0.22 wide (X), 0.3 deep, 0.05 thick."""
    parts = [common.box("Cover", (0.22, 0.30, 0.006), (0, 0, 0.022), "cover_red"),
             common.box("Cover", (0.22, 0.30, 0.006), (0, 0, -0.022), "cover_red"),
             common.box("Spine", (0.01, 0.30, 0.05), (-0.108, 0, 0), "cover_red", bevel=0.003),
             common.box("Pages", (0.205, 0.29, 0.038), (0.003, 0, 0), "pages"),
             common.box("Band", (0.012, 0.302, 0.052), (-0.08, 0, 0), "brass")]
    obj = common.join(parts, "Book")
    common.shade(obj)
    return obj


def build(out_dir):
    made = []
    for name, bow in (("KeyRed", "ring"), ("KeyGreen", "square"), ("KeyBlue", "clover"), ("KeyWhite", "diamond")):
        made.append((name, lambda n=name, b=bow: key(n, b)))
    made.append(("KeyIron", lambda: key("KeyIron", "ring", "iron")))
    made += [("Box", crate), ("Bottle", bottle), ("Book", book)]
    made += PUZZLE_PROPS
    for name, make in made:
        common.reset()
        obj = make()
        size = common.fit_unit_box(obj)
        print("%s: %d triangles, %.3f x %.3f x %.3f m" % (name, common.triangles(obj), size.x, size.y, size.z))
        common.export("%s/%s.glb" % (out_dir, name), [obj])


# ---- the puzzle props ----------------------------------------------------------------------
# Laid out as the game holds them: the long side along X, up along Blender Z.

def pistol():
    parts = [common.box("Slide", (0.19, 0.03, 0.035), (0.02, 0, 0.05), "iron", bevel=0.004),
             common.box("Frame", (0.15, 0.028, 0.02), (0.0, 0, 0.025), "black"),
             common.box("Grip", (0.045, 0.03, 0.11), (-0.06, 0, -0.03), "rubber", bevel=0.006,
                        rotation=(0, math.radians(-14), 0)),
             common.box("Guard", (0.04, 0.008, 0.006), (-0.01, 0, -0.005), "black"),
             common.box("Trigger", (0.006, 0.006, 0.02), (-0.015, 0, 0.005), "steel"),
             common.cylinder("Muzzle", 0.007, 0.01, (0.115, 0, 0.055), "black", segments=8, rotation=(0, math.radians(90), 0)),
             common.box("Sight", (0.01, 0.006, 0.008), (0.1, 0, 0.07), "steel")]
    return common.join(parts, "Pistol")


def bullets():
    parts = [common.box("Carton", (0.1, 0.06, 0.035), (0, 0, 0), "cardboard", bevel=0.003),
             common.box("Lid", (0.1, 0.062, 0.008), (0, 0, 0.02), "red")]
    for i in range(4):
        parts.append(common.cylinder("Round", 0.005, 0.03, (-0.03 + 0.02 * i, 0, 0.03), "brass", segments=6))
    return common.join(parts, "Bullets")


def hammer():
    parts = [common.cylinder("Haft", 0.014, 0.32, (0, 0, 0), "wood_light", segments=8, rotation=(0, math.radians(90), 0)),
             common.box("Head", (0.035, 0.035, 0.11), (0.15, 0, 0.01), "iron", bevel=0.004),
             common.box("Claw", (0.03, 0.025, 0.03), (0.15, 0, -0.06), "iron")]
    return common.join(parts, "Hammer")


def rod():
    parts = [common.cylinder("Rod", 0.012, 0.9, (0, 0, 0), "steel", segments=8, rotation=(0, math.radians(90), 0)),
             common.cylinder("Grip", 0.016, 0.15, (-0.38, 0, 0), "rubber", segments=8, rotation=(0, math.radians(90), 0))]
    return common.join(parts, "Rod")


def electric_handle():
    parts = [common.box("Lever", (0.16, 0.03, 0.03), (0, 0, 0), "red", bevel=0.005),
             common.box("Knob", (0.04, 0.045, 0.045), (0.08, 0, 0), "black", bevel=0.008),
             common.box("Pivot", (0.04, 0.05, 0.05), (-0.08, 0, 0), "steel", bevel=0.005)]
    return common.join(parts, "ElectricHandle")


def electric_panel():
    parts = [common.box("Box", (0.4, 0.12, 0.5), (0, 0, 0), "steel", bevel=0.01),
             common.box("Door", (0.36, 0.01, 0.46), (0, -0.062, 0), "iron"),
             common.box("Slot", (0.06, 0.012, 0.12), (0.1, -0.066, 0.05), "black"),
             common.box("Warning", (0.12, 0.012, 0.1), (-0.08, -0.066, 0.14), "yellow"),
             common.box("Bolt", (0.02, 0.012, 0.05), (-0.08, -0.068, 0.14), "black")]
    return common.join(parts, "ElectricPanel")


def fan():
    parts = [common.cylinder("Hub", 0.08, 0.1, (0, 0, 0), "iron", segments=12),
             common.cylinder("Stem", 0.015, 0.3, (0, 0, 0.2), "steel", segments=6),
             common.cylinder("Cap", 0.06, 0.03, (0, 0, 0.36), "iron", segments=10)]
    for i in range(4):
        a = math.radians(90 * i)
        parts.append(common.box("Blade", (0.55, 0.12, 0.01), (0.33 * math.cos(a), 0.33 * math.sin(a), -0.02), "wood",
                                rotation=(math.radians(8), 0, a)))
    return common.join(parts, "Fan")


def coin():
    obj = common.cylinder("Coin", 0.012, 0.003, (0, 0, 0), "brass", segments=14)
    common.shade(obj, 40)
    return obj


def drink():
    parts = [common.cylinder("Can", 0.033, 0.12, (0, 0, 0), "red", segments=12),
             common.cylinder("Top", 0.03, 0.006, (0, 0, 0.062), "steel", segments=12),
             common.cylinder("Band", 0.0335, 0.04, (0, 0, 0.01), "white", segments=12)]
    obj = common.join(parts, "Drink")
    common.shade(obj, 40)
    return obj


def dispenser():
    parts = [common.box("Cabinet", (0.8, 0.7, 1.8), (0, 0, 0.9), "red", bevel=0.02),
             common.box("Window", (0.5, 0.02, 0.9), (-0.08, -0.35, 1.15), "glass"),
             common.box("Buttons", (0.12, 0.02, 0.5), (0.28, -0.35, 1.2), "black"),
             common.box("CoinSlot", (0.04, 0.025, 0.08), (0.28, -0.355, 0.85), "steel"),
             common.box("Tray", (0.4, 0.06, 0.15), (-0.08, -0.36, 0.3), "black"),
             common.box("Sign", (0.7, 0.02, 0.18), (0, -0.352, 1.7), "white")]
    for i in range(3):
        for j in range(3):
            parts.append(common.cylinder("Can", 0.03, 0.1, (-0.25 + 0.17 * j, -0.25, 0.8 + 0.3 * i), "red" if (i + j) % 2 else "blue",
                                         segments=8))
    return common.join(parts, "Dispenser")


def keypad():
    parts = [common.box("Plate", (0.12, 0.03, 0.18), (0, 0, 0), "steel", bevel=0.006),
             common.box("Screen", (0.09, 0.01, 0.03), (0, -0.016, 0.06), "green")]
    for r in range(4):
        for c in range(3):
            parts.append(common.box("Key", (0.022, 0.012, 0.018), (-0.03 + 0.03 * c, -0.018, 0.02 - 0.028 * r), "black"))
    return common.join(parts, "Keypad")


def cage():
    parts = [common.box("Base", (0.5, 0.5, 0.04), (0, 0, 0.02), "iron"),
             common.box("Roof", (0.5, 0.5, 0.04), (0, 0, 0.58), "iron")]
    for side in range(4):
        for i in range(6):
            t = -0.22 + 0.088 * i
            x, y = [(t, -0.23), (t, 0.23), (-0.23, t), (0.23, t)][side]
            parts.append(common.cylinder("Bar", 0.008, 0.56, (x, y, 0.3), "steel", segments=6))
    return common.join(parts, "Cage")


def paper_note():
    parts = [common.box("Sheet", (0.21, 0.15, 0.002), (0, 0, 0), "pages"),
             common.box("Fold", (0.21, 0.004, 0.003), (0, 0, 0.001), "label")]
    for i in range(4):
        parts.append(common.box("Line", (0.12 - 0.02 * (i % 2), 0.006, 0.0025), (-0.02, -0.05 + 0.03 * i, 0.001), "black"))
    return common.join(parts, "PaperNote")


def eye():
    glint = common.plain_material("EyeGlow", (0.9, 0.8, 0.5))
    bsdf = glint.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Emission"].default_value = (0.6, 0.5, 0.3, 1)
    ball = common.sphere("Ball", 0.05, (0, 0, 0), "white", segments=12, rings=8)
    iris = common.sphere("Iris", 0.022, (0, -0.042, 0), "stain", segments=8, rings=6, scale=(1, 0.4, 1))
    pupil = common.sphere("Pupil", 0.01, (0, -0.05, 0), "black", segments=6, rings=4, scale=(1, 0.4, 1))
    common.use_material(pupil, glint)
    obj = common.join([ball, iris, pupil], "Eye")
    common.shade(obj, 50)
    return obj


PUZZLE_PROPS = [("Pistol", pistol), ("Bullets", bullets), ("Hammer", hammer), ("Rod", rod),
                ("ElectricHandle", electric_handle), ("ElectricPanel", electric_panel), ("Fan", fan), ("Coin", coin),
                ("Drink", drink), ("Dispenser", dispenser), ("Keypad", keypad), ("Cage", cage), ("PaperNote", paper_note),
                ("Eye", eye)]
