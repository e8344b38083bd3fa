"""The enemy: a tall, gaunt man in a stained apron over a dark shirt, a cast-iron pan
in his right hand, with a long skull, deep dark eye sockets with a glint at the
back, a heavy brow and a jaw that drops when he swings. One skinned mesh on an
armature of 18 bones, and his clips: Idle, Walk, Run, Attack, ShotFall, Dead, GetUp.

Blender space: Z up, he faces -Y; his left (".L") is +X.
"""
import math

import bpy
import bmesh
from mathutils import Vector

import common

FPS = 30

# name: (head, tail, parent)
BONES = {
    "Hips": ((0, 0, 1.00), (0, 0.0, 1.28), None),
    "Spine": ((0, 0.0, 1.28), (0, 0.035, 1.52), "Hips"),
    "Chest": ((0, 0.035, 1.52), (0, -0.02, 1.71), "Spine"),
    "Neck": ((0, -0.02, 1.71), (0, -0.07, 1.81), "Chest"),
    "Head": ((0, -0.07, 1.81), (0, -0.07, 2.04), "Neck"),
    "Jaw": ((0, -0.07, 1.84), (0, -0.16, 1.77), "Head"),
}
for side, s in (("L", 1), ("R", -1)):
    BONES.update({
        "UpperArm." + side: ((0.20 * s, 0.03, 1.64), (0.26 * s, 0.05, 1.31), "Chest"),
        "ForeArm." + side: ((0.26 * s, 0.05, 1.31), (0.285 * s, 0.0, 1.03), "UpperArm." + side),
        "Hand." + side: ((0.285 * s, 0.0, 1.03), (0.295 * s, -0.02, 0.90), "ForeArm." + side),
        "Thigh." + side: ((0.10 * s, 0.0, 1.00), (0.11 * s, -0.02, 0.55), "Hips"),
        "Shin." + side: ((0.11 * s, -0.02, 0.55), (0.11 * s, 0.03, 0.09), "Thigh." + side),
        "Foot." + side: ((0.11 * s, 0.03, 0.09), (0.11 * s, -0.13, 0.03), "Shin." + side),
    })


def body():
    """Torso, arms and legs as one skin-modifier surface around an edge skeleton."""
    pts, radii, edges = [], [], []

    def add(p, r):
        pts.append(p)
        radii.append(r)
        return len(pts) - 1

    hips = add((0, 0, 1.0), (0.15, 0.10))
    waist = add((0, 0.01, 1.22), (0.13, 0.085))
    chest = add((0, 0.03, 1.48), (0.16, 0.10))
    upper = add((0, 0.0, 1.64), (0.17, 0.09))
    neck = add((0, -0.04, 1.76), (0.045, 0.045))
    neck_top = add((0, -0.065, 1.86), (0.04, 0.04))
    edges += [(hips, waist), (waist, chest), (chest, upper), (upper, neck), (neck, neck_top)]
    for s in (1, -1):
        shoulder = add((0.20 * s, 0.03, 1.63), (0.055, 0.05))
        elbow = add((0.26 * s, 0.05, 1.31), (0.038, 0.038))
        wrist = add((0.285 * s, 0.0, 1.03), (0.028, 0.022))
        hand = add((0.292 * s, -0.015, 0.94), (0.04, 0.018))
        fingers = add((0.295 * s, -0.02, 0.86), (0.025, 0.012))
        edges += [(upper, shoulder), (shoulder, elbow), (elbow, wrist), (wrist, hand), (hand, fingers)]
        hip = add((0.10 * s, 0.0, 0.96), (0.075, 0.075))
        knee = add((0.11 * s, -0.02, 0.55), (0.05, 0.05))
        ankle = add((0.11 * s, 0.03, 0.10), (0.04, 0.04))
        toe = add((0.11 * s, -0.13, 0.04), (0.045, 0.035))
        edges += [(hips, hip), (hip, knee), (knee, ankle), (ankle, toe)]
    mesh = bpy.data.meshes.new("EnemySkeleton")
    mesh.from_pydata(pts, edges, [])
    obj = common.new_object("EnemyBody", mesh)
    mod = obj.modifiers.new("skin", "SKIN")
    mod.use_smooth_shade = True
    for i, r in enumerate(radii):
        mesh.skin_vertices[0].data[i].radius = r
    mesh.skin_vertices[0].data[hips].use_root = True
    sub = obj.modifiers.new("subsurf", "SUBSURF")
    sub.levels = 1
    sub.render_levels = 1
    dg = bpy.context.evaluated_depsgraph_get()
    solid = bpy.data.meshes.new_from_object(obj.evaluated_get(dg))
    bpy.data.objects.remove(obj)
    out = common.new_object("EnemyBody", solid)
    common.paint(out, "shirt")

    def clothes(c, n):
        x, y, z = c
        if z > 1.72:
            return "skin"
        if abs(x) > 0.17 and z < 1.34:        # forearms and hands, sleeves rolled up
            return "skin" if z > 0.9 else "skin_dark"
        if abs(x) > 0.17:
            return "shirt"
        if z < 0.13:
            return "boot"
        if z < 1.02:
            return "trousers"
        if 1.02 <= z < 1.07:
            return "black"                     # a belt
        return "shirt"
    common.paint_where(out, clothes)
    for p in out.data.polygons:
        p.use_smooth = True
    return out


def head():
    """A long skull, a heavy brow, sunken sockets with a faint glint deep in them, and a hanging jaw."""
    # The glint is its own material, lit from within so the eyes show in the dark.
    glint_material = common.plain_material("Glint", (0.9, 0.85, 0.6))
    bsdf = glint_material.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Emission"].default_value = (0.55, 0.48, 0.3, 1)
    bsdf.inputs["Emission Strength"].default_value = 1.0
    parts = []
    skull = common.sphere("Skull", 1.0, (0, -0.065, 1.95), "skin", segments=16, rings=12, scale=(0.098, 0.118, 0.135))
    parts.append(skull)
    # Hair: thin and dark at the back and top.
    parts.append(common.sphere("Hair", 1.0, (0, -0.045, 1.985), "hair", segments=12, rings=8, scale=(0.10, 0.11, 0.105)))
    brow = common.box("Brow", (0.17, 0.05, 0.035), (0, -0.155, 1.975), "skin_dark", bevel=0.012)
    parts.append(brow)
    for s in (1, -1):
        socket = common.sphere("Socket", 0.034, (0.043 * s, -0.158, 1.935), "socket", segments=10, rings=6, scale=(1, 0.6, 0.85))
        glint = common.sphere("Eye", 0.0105, (0.043 * s, -0.171, 1.933), "eye", segments=8, rings=6)
        common.use_material(glint, glint_material)
        ear = common.box("Ear", (0.018, 0.03, 0.055), (0.1 * s, -0.06, 1.93), "skin", bevel=0.006)
        parts += [socket, glint, ear]
    nose = common.box("Nose", (0.026, 0.04, 0.07), (0, -0.18, 1.905), "skin", bevel=0.01, rotation=(math.radians(-12), 0, 0))
    parts.append(nose)
    mouth = common.box("Mouth", (0.08, 0.02, 0.012), (0, -0.175, 1.845), "socket")
    parts.append(mouth)
    skull_obj = common.join(parts, "EnemyHead")
    common.shade(skull_obj, 50)
    jaw_parts = [common.box("JawBone", (0.10, 0.10, 0.07), (0, -0.12, 1.83), "skin", bevel=0.02),
                 common.box("Chin", (0.05, 0.03, 0.04), (0, -0.165, 1.81), "skin", bevel=0.01),
                 common.box("Teeth", (0.07, 0.012, 0.018), (0, -0.171, 1.857), "teeth")]
    jaw = common.join(jaw_parts, "EnemyJaw")
    common.shade(jaw, 50)
    return skull_obj, jaw


def apron():
    """A stained butcher's apron over the front, from the chest to the knees."""
    parts = [common.box("Apron", (0.30, 0.012, 0.62), (0, -0.125, 1.16), "apron"),
             common.box("ApronStain", (0.13, 0.014, 0.16), (0.04, -0.127, 1.05), "stain"),
             common.box("ApronStain2", (0.06, 0.014, 0.09), (-0.07, -0.127, 1.27), "stain"),
             common.box("ApronStrap", (0.03, 0.01, 0.22), (0.08, -0.11, 1.55), "apron"),
             common.box("ApronStrap2", (0.03, 0.01, 0.22), (-0.08, -0.11, 1.55), "apron")]
    obj = common.join(parts, "EnemyApron")
    common.shade(obj)
    return obj


def pan():
    """A heavy cast-iron pan, its handle in the right fist, hanging down along the arm."""
    hx, hy = -0.295, -0.02
    parts = [common.box("PanHandle", (0.028, 0.022, 0.26), (hx, hy, 0.80), "wood_dark", bevel=0.006),
             common.box("PanNeck", (0.02, 0.016, 0.06), (hx, hy, 0.66), "iron"),
             common.cylinder("PanDish", 0.14, 0.045, (hx, hy, 0.51), "iron", segments=16, rotation=(0, math.radians(90), 0),
                             radius2=0.125),
             common.cylinder("PanFace", 0.118, 0.05, (hx - 0.003, hy, 0.51), "black", segments=16, rotation=(0, math.radians(90), 0))]
    obj = common.join(parts, "EnemyPan")
    common.shade(obj, 40)
    return obj


def armature():
    arm_data = bpy.data.armatures.new("EnemyRig")
    arm = common.new_object("EnemyRig", arm_data)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode="EDIT")
    for name, (h, t, parent) in BONES.items():
        b = arm_data.edit_bones.new(name)
        b.head, b.tail = Vector(h), Vector(t)
        b.roll = 0
        if parent:
            b.parent = arm_data.edit_bones[parent]
            b.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    return arm


def segment_distance(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-12)))
    return (a + ab * t - p).length


def weight_by_distance(obj, names):
    """Each vertex follows its two nearest bones, by inverse distance to the fourth power."""
    groups = {n: obj.vertex_groups.new(name=n) for n in names}
    segs = {n: (Vector(BONES[n][0]), Vector(BONES[n][1])) for n in names}
    for v in obj.data.vertices:
        d = sorted((segment_distance(v.co, *segs[n]), n) for n in names)[:2]
        w = [1.0 / max(x, 0.01) ** 4 for x, _ in d]
        total = sum(w)
        for (x, n), wi in zip(d, w):
            if wi / total > 0.02:
                groups[n].add([v.index], wi / total, "REPLACE")


def weight_to(obj, bone):
    obj.vertex_groups.new(name=bone).add([v.index for v in obj.data.vertices], 1.0, "REPLACE")


def weight_apron(obj):
    hips, spine = obj.vertex_groups.new(name="Hips"), obj.vertex_groups.new(name="Spine")
    for v in obj.data.vertices:
        w = max(0.0, min(1.0, (v.co.z - 1.05) / 0.35))
        hips.add([v.index], 1.0 - w, "REPLACE")
        if w > 0:
            spine.add([v.index], w, "REPLACE")


# ---- clips ----------------------------------------------------------------------------------

def deg(*a):
    return tuple(math.radians(x) for x in a)


def clip(arm, name, length, keys, loop=True, hips_offset=None):
    """keys: {bone: [(time, (x, y, z) degrees), ...]}; hips_offset: [(time, (x, y, z))] metres in the bone's space."""
    action = bpy.data.actions.new(name)
    arm.animation_data_create()
    arm.animation_data.action = action
    for pb in arm.pose.bones:
        pb.rotation_mode = "XYZ"
        pb.rotation_euler = (0, 0, 0)
        pb.location = (0, 0, 0)
    frames = set()
    for bone, ks in sorted(keys.items()):
        pb = arm.pose.bones[bone]
        for t, e in ks:
            f = 1 + round(t * FPS)
            pb.rotation_euler = deg(*e)
            pb.keyframe_insert("rotation_euler", frame=f)
            frames.add(f)
    if hips_offset:
        pb = arm.pose.bones["Hips"]
        for t, p in hips_offset:
            f = 1 + round(t * FPS)
            pb.location = p
            pb.keyframe_insert("location", frame=f)
    # Every bone is keyed at the start and the end, so clips never inherit each other's pose.
    last = 1 + round(length * FPS)
    for pb in arm.pose.bones:
        if pb.name not in keys:
            pb.rotation_euler = (0, 0, 0)
            for f in (1, last):
                pb.keyframe_insert("rotation_euler", frame=f)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "BEZIER" if loop else "BEZIER"
    track = arm.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, 1, action)
    strip.name = name
    arm.animation_data.action = None
    return action


def cycle(t0, period, values):
    """Keys spread evenly over one loop; the first value repeats at the end."""
    n = len(values)
    return [(t0 + period * i / n, v) for i, v in enumerate(values)] + [(t0 + period, values[0])]


def clips(arm):
    # Signs (checked with the armature): for the down-pointing limbs, a negative X
    # turn swings forward; for the spine, a positive X turn bends forward.
    # Idle: slow breathing, the head turning and tilting, the jaw slack.
    clip(arm, "Idle", 3.0, {
        "Spine": cycle(0, 3.0, [(2, 0, 0), (4, 0, 0), (2, 0, 0)]),
        "Chest": cycle(0, 3.0, [(6, 0, 0), (8, 0, 0), (6, 0, 0)]),
        "Neck": cycle(0, 3.0, [(14, 0, 6), (12, 0, -8), (16, 0, 2)]),
        "Head": cycle(0, 3.0, [(-6, 0, 4), (-4, 0, -6), (-7, 3, 0)]),
        "Jaw": cycle(0, 3.0, [(8, 0, 0), (12, 0, 0), (8, 0, 0)]),
        "UpperArm.L": cycle(0, 3.0, [(-4, 0, 6), (-2, 0, 7), (-4, 0, 6)]),
        "UpperArm.R": cycle(0, 3.0, [(-10, 0, -6), (-8, 0, -7), (-10, 0, -6)]),
        "ForeArm.L": cycle(0, 3.0, [(-10, 0, 0), (-14, 0, 0), (-10, 0, 0)]),
        "ForeArm.R": cycle(0, 3.0, [(-18, 0, 0), (-20, 0, 0), (-18, 0, 0)]),
    })
    # Walk: 1.1 s a cycle; the left heel strikes at 0.275 s, the right at 0.825 s.
    P = 1.1
    clip(arm, "Walk", P, {
        "Thigh.L": cycle(0, P, [(0, 0, 0), (-26, 0, 0), (0, 0, 0), (22, 0, 0)]),
        "Thigh.R": cycle(0, P, [(0, 0, 0), (22, 0, 0), (0, 0, 0), (-26, 0, 0)]),
        "Shin.L": cycle(0, P, [(30, 0, 0), (4, 0, 0), (8, 0, 0), (20, 0, 0)]),
        "Shin.R": cycle(0, P, [(8, 0, 0), (20, 0, 0), (30, 0, 0), (4, 0, 0)]),
        "Foot.L": cycle(0, P, [(-10, 0, 0), (10, 0, 0), (0, 0, 0), (-6, 0, 0)]),
        "Foot.R": cycle(0, P, [(0, 0, 0), (-6, 0, 0), (-10, 0, 0), (10, 0, 0)]),
        "UpperArm.L": cycle(0, P, [(0, 0, 6), (16, 0, 6), (0, 0, 6), (-18, 0, 6)]),
        "UpperArm.R": cycle(0, P, [(-6, 0, -6), (-24, 0, -6), (-6, 0, -6), (10, 0, -6)]),
        "ForeArm.L": cycle(0, P, [(-12, 0, 0), (-8, 0, 0), (-12, 0, 0), (-20, 0, 0)]),
        "ForeArm.R": cycle(0, P, [(-18, 0, 0), (-24, 0, 0), (-18, 0, 0), (-14, 0, 0)]),
        "Spine": cycle(0, P, [(6, -3, 0), (6, 0, 0), (6, 3, 0), (6, 0, 0)]),
        "Neck": cycle(0, P, [(14, 0, 0), (12, 0, 0), (14, 0, 0), (12, 0, 0)]),
        "Head": cycle(0, P, [(-8, 0, 0), (-6, 0, 0), (-8, 0, 0), (-6, 0, 0)]),
    }, hips_offset=cycle(0, P, [(0, 0, 0), (0, -0.025, 0), (0, 0, 0), (0, -0.025, 0)]))
    # Run: 0.62 s a cycle, leaning in, arms pumping; strikes at 0.155 s and 0.465 s.
    P = 0.62
    clip(arm, "Run", P, {
        "Thigh.L": cycle(0, P, [(0, 0, 0), (-50, 0, 0), (0, 0, 0), (34, 0, 0)]),
        "Thigh.R": cycle(0, P, [(0, 0, 0), (34, 0, 0), (0, 0, 0), (-50, 0, 0)]),
        "Shin.L": cycle(0, P, [(70, 0, 0), (14, 0, 0), (30, 0, 0), (60, 0, 0)]),
        "Shin.R": cycle(0, P, [(30, 0, 0), (60, 0, 0), (70, 0, 0), (14, 0, 0)]),
        "UpperArm.L": cycle(0, P, [(0, 0, 10), (40, 0, 10), (0, 0, 10), (-45, 0, 10)]),
        "UpperArm.R": cycle(0, P, [(0, 0, -10), (-45, 0, -10), (0, 0, -10), (40, 0, -10)]),
        "ForeArm.L": cycle(0, P, [(-60, 0, 0), (-50, 0, 0), (-60, 0, 0), (-75, 0, 0)]),
        "ForeArm.R": cycle(0, P, [(-50, 0, 0), (-70, 0, 0), (-50, 0, 0), (-45, 0, 0)]),
        "Spine": cycle(0, P, [(16, -5, 0), (16, 0, 0), (16, 5, 0), (16, 0, 0)]),
        "Chest": cycle(0, P, [(6, 0, 0), (6, 0, 0), (6, 0, 0), (6, 0, 0)]),
        "Neck": cycle(0, P, [(4, 0, 0)]),
        "Head": cycle(0, P, [(-14, 0, 0)]),
        "Jaw": cycle(0, P, [(18, 0, 0), (10, 0, 0)]),
    }, hips_offset=cycle(0, P, [(0, -0.02, 0), (0, -0.06, 0), (0, -0.02, 0), (0, -0.06, 0)]))
    # Attack: the pan goes up behind his head, hangs there, and comes down at 1.4 s (the blow).
    clip(arm, "Attack", 2.2, {
        "UpperArm.R": [(0, (-10, 0, -6)), (0.9, (-165, 0, -20)), (1.25, (-175, 0, -18)), (1.4, (-70, 0, -8)),
                       (1.6, (-30, 0, -4)), (2.2, (-10, 0, -6))],
        "ForeArm.R": [(0, (-18, 0, 0)), (0.9, (-70, 0, 0)), (1.25, (-90, 0, 0)), (1.4, (-10, 0, 0)), (1.6, (-5, 0, 0)),
                      (2.2, (-18, 0, 0))],
        "UpperArm.L": [(0, (-4, 0, 6)), (0.9, (-40, 0, 20)), (1.4, (10, 0, 12)), (2.2, (-4, 0, 6))],
        "Spine": [(0, (4, 0, 0)), (0.9, (-10, 12, 0)), (1.25, (-12, 14, 0)), (1.4, (24, -10, 0)), (1.7, (18, -6, 0)),
                  (2.2, (4, 0, 0))],
        "Chest": [(0, (6, 0, 0)), (0.9, (-6, 6, 0)), (1.4, (14, -6, 0)), (2.2, (6, 0, 0))],
        "Head": [(0, (-6, 0, 0)), (0.9, (-14, 0, 0)), (1.4, (4, 0, 0)), (2.2, (-6, 0, 0))],
        "Jaw": [(0, (8, 0, 0)), (0.9, (30, 0, 0)), (1.3, (34, 0, 0)), (1.45, (10, 0, 0)), (2.2, (8, 0, 0))],
        "Thigh.R": [(0, (0, 0, 0)), (0.9, (12, 0, 0)), (1.4, (-14, 0, 0)), (2.2, (0, 0, 0))],
        "Shin.R": [(0, (0, 0, 0)), (1.4, (16, 0, 0)), (2.2, (0, 0, 0))],
        "Thigh.L": [(0, (0, 0, 0)), (1.4, (10, 0, 0)), (2.2, (0, 0, 0))],
    }, loop=False)
    # Shot: he jerks back and falls on his back; the clip ends lying down.
    fall = [(0, (0, 0, 0)), (0.15, (-14, 0, 0)), (0.5, (-40, 0, 6)), (0.9, (-86, 0, 8)), (1.2, (-90, 0, 8))]
    clip(arm, "ShotFall", 1.2, {
        "Hips": fall,
        "Spine": [(0, (0, 0, 0)), (0.15, (-20, 0, 0)), (0.6, (-6, 0, 0)), (1.2, (0, 0, 0))],
        "Neck": [(0, (10, 0, 0)), (0.3, (-20, 0, 0)), (0.9, (20, 0, 0)), (1.2, (-6, 0, 24))],
        "Thigh.L": [(0, (0, 0, 0)), (0.5, (-30, 0, 0)), (1.2, (-6, 0, 10))],
        "Thigh.R": [(0, (0, 0, 0)), (0.5, (-10, 0, 0)), (1.2, (-2, 0, -8))],
        "Shin.L": [(0, (0, 0, 0)), (0.5, (30, 0, 0)), (1.2, (8, 0, 0))],
        "UpperArm.L": [(0, (0, 0, 0)), (0.3, (-60, 0, 40)), (1.2, (-10, 0, 60))],
        "UpperArm.R": [(0, (-10, 0, 0)), (0.3, (-70, 0, -40)), (1.2, (-20, 0, -55))],
        "ForeArm.L": [(0, (-10, 0, 0)), (1.2, (-30, 0, 0))],
        "ForeArm.R": [(0, (-18, 0, 0)), (1.2, (-10, 0, 0))],
        "Jaw": [(0, (8, 0, 0)), (0.3, (30, 0, 0)), (1.2, (20, 0, 0))],
    }, loop=False, hips_offset=[(0, (0, 0, 0)), (0.5, (0, -0.25, 0.10)), (0.9, (0, -0.78, 0.28)), (1.2, (0, -0.86, 0.33))])
    lying = {"Hips": [(0, (-90, 0, 8)), (1.0, (-90, 0, 8))],
             "Neck": [(0, (-6, 0, 24)), (0.5, (-6, 0, 25)), (1.0, (-6, 0, 24))],
             "Thigh.L": [(0, (-6, 0, 10)), (1.0, (-6, 0, 10))], "Thigh.R": [(0, (-2, 0, -8)), (1.0, (-2, 0, -8))],
             "Shin.L": [(0, (8, 0, 0)), (1.0, (8, 0, 0))],
             "UpperArm.L": [(0, (-10, 0, 60)), (1.0, (-10, 0, 60))], "UpperArm.R": [(0, (-20, 0, -55)), (1.0, (-20, 0, -55))],
             "ForeArm.L": [(0, (-30, 0, 0)), (1.0, (-30, 0, 0))], "ForeArm.R": [(0, (-10, 0, 0)), (1.0, (-10, 0, 0))],
             "Jaw": [(0, (20, 0, 0)), (1.0, (20, 0, 0))]}
    clip(arm, "Dead", 1.0, lying, hips_offset=[(0, (0, -0.86, 0.33)), (1.0, (0, -0.86, 0.33))])
    # Getting up: sits up, draws his knees in, kneels on one, stands.
    clip(arm, "GetUp", 2.4, {
        "Hips": [(0, (-90, 0, 8)), (0.7, (-30, 0, 0)), (1.3, (10, 0, 0)), (1.8, (20, 0, 0)), (2.4, (0, 0, 0))],
        "Spine": [(0, (0, 0, 0)), (0.7, (30, 0, 0)), (1.3, (30, 0, 0)), (1.8, (20, 0, 0)), (2.4, (0, 0, 0))],
        "Neck": [(0, (-6, 0, 24)), (0.7, (10, 0, 0)), (2.4, (0, 0, 0))],
        "Thigh.L": [(0, (-6, 0, 10)), (0.7, (-80, 0, 4)), (1.3, (-100, 0, 0)), (1.8, (-60, 0, 0)), (2.4, (0, 0, 0))],
        "Thigh.R": [(0, (-2, 0, -8)), (0.7, (-60, 0, 0)), (1.3, (-20, 0, 0)), (1.8, (-40, 0, 0)), (2.4, (0, 0, 0))],
        "Shin.L": [(0, (8, 0, 0)), (0.7, (110, 0, 0)), (1.3, (100, 0, 0)), (1.8, (60, 0, 0)), (2.4, (0, 0, 0))],
        "Shin.R": [(0, (0, 0, 0)), (0.7, (120, 0, 0)), (1.3, (110, 0, 0)), (1.8, (60, 0, 0)), (2.4, (0, 0, 0))],
        "UpperArm.L": [(0, (-10, 0, 60)), (0.7, (20, 0, 20)), (1.3, (-30, 0, 10)), (2.4, (-4, 0, 6))],
        "UpperArm.R": [(0, (-20, 0, -55)), (0.7, (20, 0, -20)), (1.3, (-30, 0, -10)), (2.4, (-10, 0, -6))],
        "ForeArm.L": [(0, (-30, 0, 0)), (1.3, (-20, 0, 0)), (2.4, (-10, 0, 0))],
        "ForeArm.R": [(0, (-10, 0, 0)), (1.3, (-20, 0, 0)), (2.4, (-18, 0, 0))],
        "Jaw": [(0, (20, 0, 0)), (2.4, (8, 0, 0))],
    }, loop=False, hips_offset=[(0, (0, -0.86, 0.33)), (0.7, (0, -0.62, 0.18)), (1.3, (0, -0.45, -0.05)),
                                (1.8, (0, -0.25, 0.0)), (2.4, (0, 0, 0))])


def build(out_dir):
    common.reset()
    arm = armature()
    torso = body()
    weight_by_distance(torso, [n for n in BONES if n not in ("Jaw",)])
    skull, jaw = head()
    weight_to(skull, "Head")
    weight_to(jaw, "Jaw")
    ap = apron()
    weight_apron(ap)
    pn = pan()
    weight_to(pn, "Hand.R")
    mesh = common.join([torso, skull, jaw, ap, pn], "Enemy")
    mod = mesh.modifiers.new("rig", "ARMATURE")
    mod.object = arm
    mesh.parent = arm
    clips(arm)
    print("Enemy: %d triangles, %d bones" % (common.triangles(mesh), len(BONES)))
    common.export(out_dir + "/Enemy.glb", [arm, mesh], animations=True, normals=False)
