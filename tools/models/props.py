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
    for name, make in made:
        common.reset()
        obj = make()
        size = common.fit_unit_box(obj)
        print("%s: %d triangles, %.3f x %.3f x %.3f m" % (name, common.triangles(obj), size.x, size.y, size.z))
        common.export("%s/%s.glb" % (out_dir, name), [obj])
