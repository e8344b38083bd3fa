"""Shared helpers of the model scripts: an empty scene, simple shapes, the colour
palette every model paints with, bone weights by distance, and a deterministic GLB
export.

Every model has one material, "Palette": a small texture of flat colour cells;
each face's texture coordinates sit in the middle of its colour's cell. A model is
then one draw, and all models share the same picture. Blender works Z up with the
front of a model towards -Y; the exporter turns that into glTF's Y up, +Z front.
"""
import math
import os

import bpy
import bmesh
from mathutils import Matrix, Vector

# name: linear RGB. Order matters: a colour's index is its cell.
COLOURS = [
    ("skin", (0.42, 0.36, 0.30)),        # the enemy's grey, sallow skin
    ("skin_dark", (0.20, 0.15, 0.13)),   # creases, lips
    ("socket", (0.015, 0.008, 0.008)),   # sunken eye sockets
    ("eye", (0.85, 0.80, 0.55)),         # the eyes' glint
    ("teeth", (0.55, 0.50, 0.36)),
    ("shirt", (0.16, 0.15, 0.13)),
    ("trousers", (0.07, 0.07, 0.08)),
    ("apron", (0.34, 0.30, 0.24)),
    ("stain", (0.20, 0.04, 0.03)),
    ("boot", (0.04, 0.03, 0.03)),
    ("hair", (0.05, 0.045, 0.04)),
    ("iron", (0.12, 0.12, 0.13)),        # the pan, cast iron
    ("steel", (0.50, 0.50, 0.52)),
    ("brass", (0.60, 0.45, 0.15)),
    ("wood", (0.46, 0.28, 0.14)),
    ("wood_dark", (0.24, 0.14, 0.075)),
    ("wood_light", (0.64, 0.47, 0.28)),
    ("cardboard", (0.58, 0.42, 0.24)),
    ("tape", (0.60, 0.52, 0.36)),
    ("glass", (0.20, 0.32, 0.22)),
    ("label", (0.75, 0.70, 0.55)),
    ("cork", (0.45, 0.33, 0.20)),
    ("cover_red", (0.35, 0.05, 0.04)),
    ("cover_blue", (0.05, 0.10, 0.30)),
    ("pages", (0.80, 0.76, 0.64)),
    ("white", (0.85, 0.85, 0.85)),
    ("red", (0.80, 0.06, 0.04)),
    ("blue", (0.06, 0.18, 0.85)),
    ("green", (0.08, 0.65, 0.10)),
    ("yellow", (0.90, 0.75, 0.05)),
    ("black", (0.02, 0.02, 0.02)),
    ("fabric", (0.38, 0.33, 0.42)),
    ("fabric_red", (0.52, 0.14, 0.12)),
    ("linen", (0.74, 0.71, 0.64)),
    ("ceramic", (0.75, 0.74, 0.70)),
    ("rubber", (0.03, 0.03, 0.03)),
]
INDEX = {name: i for i, (name, _) in enumerate(COLOURS)}
CELLS = 8           # cells per side
CELL_PIXELS = 8     # so the palette is 64 x 64 pixels
PALETTE_SIZE = CELLS * CELL_PIXELS


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.frame_start = 1
    scene.frame_end = 1
    return scene


def palette_material():
    """The one material of every model: the palette picture, unlit by Blender (the game lights it)."""
    mat = bpy.data.materials.get("Palette")
    if mat:
        return mat
    img = bpy.data.images.new("palette", PALETTE_SIZE, PALETTE_SIZE, alpha=False)
    px = [0.0] * (PALETTE_SIZE * PALETTE_SIZE * 4)
    for i, (_, rgb) in enumerate(COLOURS):
        cx, cy = i % CELLS, i // CELLS
        for y in range(cy * CELL_PIXELS, (cy + 1) * CELL_PIXELS):
            for x in range(cx * CELL_PIXELS, (cx + 1) * CELL_PIXELS):
                o = (y * PALETTE_SIZE + x) * 4
                px[o:o + 4] = [rgb[0], rgb[1], rgb[2], 1.0]
    img.pixels[:] = px
    img.pack()
    mat = bpy.data.materials.new("Palette")
    mat.use_backface_culling = True  # exported as one-sided: backs are not drawn
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = 0.9
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def cell_uv(colour):
    i = INDEX[colour]
    return ((i % CELLS + 0.5) / CELLS, (i // CELLS + 0.5) / CELLS)


def paint(obj, colour, faces=None):
    """Gives the faces (all by default) of a mesh object one palette colour."""
    mesh = obj.data
    if not mesh.uv_layers:
        mesh.uv_layers.new(name="UVMap")
    if not mesh.materials:
        mesh.materials.append(palette_material())
    uv = mesh.uv_layers.active.data
    u, v = cell_uv(colour)
    for poly in mesh.polygons:
        if faces is not None and poly.index not in faces:
            continue
        for li in poly.loop_indices:
            uv[li].uv = (u, v)


def paint_where(obj, rule):
    """Paints each face with rule(centre in object space, normal) -> colour name or None (left as is)."""
    mesh = obj.data
    groups = {}
    for poly in mesh.polygons:
        c = rule(poly.center, poly.normal)
        if c:
            groups.setdefault(c, set()).add(poly.index)
    for c, faces in sorted(groups.items()):
        paint(obj, c, faces)


def new_object(name, mesh):
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def from_bmesh(name, bm, colour, location, rotation=(0, 0, 0), scale=(1, 1, 1)):
    """A painted object of a bmesh's shape, placed; the bmesh is freed."""
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    obj = new_object(name, mesh)
    obj.location = location
    obj.rotation_euler = rotation
    obj.scale = scale
    paint(obj, colour)
    return obj


def box(name, size, location=(0, 0, 0), colour="wood", bevel=0.0, rotation=(0, 0, 0)):
    """A box of size (x, y, z) centred on location; optionally bevelled edges."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=Vector(size), verts=bm.verts)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect="EDGES")
    return from_bmesh(name, bm, colour, location, rotation)


def cylinder(name, radius, depth, location=(0, 0, 0), colour="steel", segments=12, rotation=(0, 0, 0), radius2=None):
    bm = bmesh.new()
    r2 = radius if radius2 is None else radius2
    bmesh.ops.create_cone(bm, cap_ends=True, segments=segments, radius1=radius, radius2=r2, depth=depth)
    return from_bmesh(name, bm, colour, location, rotation)


def sphere(name, radius, location=(0, 0, 0), colour="skin", segments=12, rings=8, scale=(1, 1, 1)):
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=radius)
    return from_bmesh(name, bm, colour, location, scale=scale)


def torus(name, major, minor, location=(0, 0, 0), colour="brass", rotation=(0, 0, 0), segments=16, minor_segments=6):
    bm = bmesh.new()
    verts = []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        ring = []
        for j in range(minor_segments):
            b = 2 * math.pi * j / minor_segments
            r = major + minor * math.cos(b)
            ring.append(bm.verts.new((r * math.cos(a), r * math.sin(a), minor * math.sin(b))))
        verts.append(ring)
    for i in range(segments):
        for j in range(minor_segments):
            a, b = verts[i], verts[(i + 1) % segments]
            bm.faces.new((a[j], b[j], b[(j + 1) % minor_segments], a[(j + 1) % minor_segments]))
    return from_bmesh(name, bm, colour, location, rotation)


def join(objects, name):
    """Joins mesh objects into one, with their transforms applied."""
    for o in objects:
        o.data = o.data.copy() if o.data.users > 1 else o.data
    ctx = bpy.context
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    ctx.view_layer.objects.active = objects[0]
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    bpy.ops.object.join()
    obj = ctx.view_layer.objects.active
    obj.name = name
    obj.data.name = name
    return obj


def shade(obj, smooth_angle=None):
    """Flat shading, or smooth below an angle (degrees) with sharp edges above it."""
    mesh = obj.data
    if smooth_angle is None:
        for p in mesh.polygons:
            p.use_smooth = False
        return
    for p in mesh.polygons:
        p.use_smooth = True
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(smooth_angle)


def triangles(obj):
    obj.data.calc_loop_triangles()
    return len(obj.data.loop_triangles)


def lightmap_uvs(obj, margin=0.004):
    """A second UV map, "Lightmap": every face its own place in the unit square, none
    overlapping, so the house's light can be baked onto the model where it stands
    (tools/lightbake). Faces are laid flat in their own plane and packed in rows, tallest
    first, in a fixed order (Blender's own lightmap packer breaks ties differently from run
    to run, and the models must come out the same each time). The palette UVs stay first."""
    mesh = obj.data
    layer = mesh.uv_layers.get("Lightmap") or mesh.uv_layers.new(name="Lightmap")
    charts = []
    for p in mesh.polygons:
        # Rounded: a curved model's normals differ in their last bits from run to run.
        n = Vector([round(c, 3) for c in p.normal]).normalized()
        # A fixed in-plane basis: the world axis least along the normal gives the first direction.
        axis = min((abs(n.x), 0), (abs(n.y), 1), (abs(n.z), 2))[1]
        ref = Vector([1.0 if i == axis else 0.0 for i in range(3)])
        t = n.cross(ref).normalized()
        b = n.cross(t)
        cos = [mesh.vertices[mesh.loops[li].vertex_index].co for li in p.loop_indices]
        pts = [(round(co.dot(t), 5), round(co.dot(b), 5)) for co in cos]
        lo = (min(x for x, _ in pts), min(y for _, y in pts))
        hi = (max(x for x, _ in pts), max(y for _, y in pts))
        centre = tuple(round(sum(co[i] for co in cos) / len(cos), 4) for i in range(3))
        charts.append((centre + (p.index,), list(p.loop_indices), pts, lo, (max(hi[0] - lo[0], 1e-4), max(hi[1] - lo[1], 1e-4))))
    total = sum(w * h for *_, (w, h) in charts)
    # Rows as wide as the square root of the area, with a gap around each face; grow until all fit.
    order = sorted(charts, key=lambda c: (-round(c[4][1], 4), -round(c[4][0], 4), c[0]))
    side = math.sqrt(total) * 1.1
    while True:
        gap = side * margin * 2
        x = y = row = 0.0
        places = []
        for c in order:
            w, h = c[4]
            if x > 0 and x + w + gap > side:
                x, y, row = 0.0, y + row + gap, 0.0
            places.append((c, x + gap / 2, y + gap / 2))
            x += w + gap
            row = max(row, h)
        if y + row + gap <= side:
            break
        side *= 1.05
    for (index, loops, pts, lo, size), px, py in places:
        for li, (u, v) in zip(loops, pts):
            layer.data[li].uv = ((px + u - lo[0]) / side, (py + v - lo[1]) / side)
    mesh.uv_layers.active = mesh.uv_layers[0]
    mesh.uv_layers[0].active_render = True


def export(path, objects, animations=False, normals=True, lightmap=False):
    """Writes the objects to a GLB file; the same scene gives the same bytes. Blender's
    smooth normals of deformed meshes vary in their last bits from run to run: such
    models go without normals (normals=False), and the game smooths them on loading.
    Furniture, which stands still in the house, gets a lightmap UV map as well (TEXCOORD_1)."""
    if lightmap:
        for o in objects:
            if o.type == "MESH":
                lightmap_uvs(o)
    bpy.ops.object.select_all(action="DESELECT")
    for o in objects:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", use_selection=True, export_apply=True,
        export_yup=True, export_texcoords=True, export_normals=normals, export_colors=False,
        export_materials="EXPORT", export_image_format="AUTO",
        export_animations=animations, export_frame_range=False, export_force_sampling=True,
        export_nla_strips=True, export_def_bones=True, export_optimize_animation_size=False,
        export_skins=True, export_all_influences=False, export_morph=False,
        export_lights=False, export_cameras=False, export_extras=False)
    canonical_triangles(path)


def fit_unit_box(obj, box=None):
    """Scales and moves a model so it fills the box -0.5..0.5 on each axis: the game
    places it with the scale of the box it replaces, and its collider is that box.
    box: the model's nominal (x, y, z) size standing on z = 0 (a tap or a knob may stand
    out of it); by default its bounds."""
    mesh = obj.data
    if box is None:
        lo = Vector((min(v.co[i] for v in mesh.vertices) for i in range(3)))
        hi = Vector((max(v.co[i] for v in mesh.vertices) for i in range(3)))
    else:
        lo = Vector((-box[0] / 2, -box[1] / 2, 0))
        hi = Vector((box[0] / 2, box[1] / 2, box[2]))
    size = hi - lo
    centre = (lo + hi) * 0.5
    for v in mesh.vertices:
        v.co = Vector(((v.co[i] - centre[i]) / max(size[i], 1e-6) for i in range(3)))
    return size


def plain_material(name, rgb):
    """A material without a texture; models put the part the game recolours on it."""
    mat = bpy.data.materials.new(name)
    mat.use_backface_culling = True
    mat.use_nodes = True
    mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (rgb[0], rgb[1], rgb[2], 1)
    return mat


def use_material(obj, mat):
    mesh = obj.data
    mesh.materials.clear()
    mesh.materials.append(mat)


def smooth_normals(doc, data, bin_start, prim, tris):
    """Blender's split normals differ in their last bits between runs; they are made again
    here from the triangles, in a fixed order: each vertex the sum of its faces' normals
    (the exporter already split the vertices along hard edges)."""
    import struct

    def place(index):
        acc = doc["accessors"][index]
        view = doc["bufferViews"][acc["bufferView"]]
        return bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0), acc["count"], view.get("byteStride", 12)
    p0, count, pstride = place(prim["attributes"]["POSITION"])
    n0, ncount, nstride = place(prim["attributes"]["NORMAL"])
    pos = [struct.unpack_from("<3f", data, p0 + i * pstride) for i in range(count)]
    acc = [[0.0, 0.0, 0.0] for _ in range(count)]
    for a, b, c in tris:
        pa, pb, pc = pos[a], pos[b], pos[c]
        u = (pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2])
        v = (pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2])
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        for k in (a, b, c):
            acc[k][0] += n[0]
            acc[k][1] += n[1]
            acc[k][2] += n[2]
    for i in range(min(count, ncount)):
        x, y, z = acc[i]
        length = math.sqrt(x * x + y * y + z * z)
        if length > 1e-20:
            struct.pack_into("<3f", data, n0 + i * nstride, x / length, y / length, z / length)


def canonical_triangles(path):
    """Blender lists a mesh's triangles in an order that varies between runs. Each
    primitive's triangles are put in one order here (each starting at its smallest
    index, winding kept, then sorted), so the file's bytes depend only on the model."""
    import json
    import struct
    with open(path, "rb") as f:
        data = bytearray(f.read())
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(bytes(data[20:20 + json_len]))
    bin_start = 20 + json_len + 8
    fmt = {5121: "B", 5123: "H", 5125: "I"}
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            if "indices" not in prim:
                continue
            acc = doc["accessors"][prim["indices"]]
            view = doc["bufferViews"][acc["bufferView"]]
            code = fmt[acc["componentType"]]
            size = struct.calcsize(code)
            start = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            count = acc["count"]
            idx = list(struct.unpack_from("<%d%s" % (count, code), data, start))
            tris = []
            for i in range(0, count, 3):
                t = idx[i:i + 3]
                k = t.index(min(t))
                tris.append(tuple(t[k:] + t[:k]))
            tris.sort()
            flat = [i for t in tris for i in t]
            struct.pack_into("<%d%s" % (count, code), data, start, *flat)
            assert size * count <= view["byteLength"]
            if "NORMAL" in prim["attributes"]:
                smooth_normals(doc, data, bin_start, prim, tris)
    with open(path, "wb") as f:
        f.write(bytes(data))
