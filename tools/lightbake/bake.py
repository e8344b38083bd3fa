"""Bakes the house's static light into its lightmap with Cycles on the CPU:
    blender -b --factory-startup -P tools/lightbake/bake.py -- [SCENE] [--samples N] [--threads N]
(scripts/lightbake.sh writes the scenes first, then runs this on the game scene).

It reads the written scene: the static renderers of the house with the places in the
lightmap that tools/housegen/lightmaps.py gave them (laid out by layout.py), and the
lights marked baked. Direct light with soft shadows and diffuse bounces, plus the
scene's ambient light shaded by ambient occlusion, become assets/lightmaps/House.png:
8-bit RGBA, each texel's colour sqrt(light / lightmapScale). Its alpha holds, the same
way, the light of the flickering lamps (bakedFlicker) at intensity 1 and in white: the
game scales it by the nearest such lamp's live colour and intensity. Beside the picture,
House.layout.json records the layout it was baked for (layout.signature), which a test
compares with the committed scenes.
"""
import json
import math
import os
import struct
import sys
import time
import zlib

import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402

# Cycles' point lights fall off with the square of the distance; the game's lamps are
# tuned by the light they give a room. A lamp of intensity 1 is this many watts.
WATTS_PER_INTENSITY = 200.0
LAMP_RADIUS = 0.12          # metres: the soft shadows' penumbra
AO_DISTANCE = 0.8           # metres: how far the ambient light's occlusion looks
MODEL_ALBEDO = (0.36, 0.3, 0.25)  # models' surfaces in the bounces (their palette, averaged)


def to_blender(v):
    """Game space (left-handed, Y up) to Blender's (right-handed, Z up): swap Y and Z."""
    return (v[0], v[2], v[1])


def albedo(renderer):
    name = renderer.get("material")
    if not name:
        return MODEL_ALBEDO
    path = os.path.join(layout.ROOT, "assets", "materials", name + ".json")
    try:
        with open(path) as f:
            c = json.load(f).get("color", [0.6, 0.6, 0.6])
    except OSError:
        c = [0.6, 0.6, 0.6]
    return tuple(0.8 * x for x in c[:3])  # the textures darken the colour a little


def build_mesh(placed):
    verts, faces, uvs, cols = [], [], [], []
    for o, renderer, name, world, st in placed:
        if renderer.get("lightmapScaleOffset") != st:
            print("warning: %s's lightmap place differs from the layout: run tools/housegen/housegen.py" % o.get("name"))
        m = layout.mesh(name)
        nm = layout.normal_matrix(world)
        base = len(verts)
        verts += [to_blender(layout.point(world, p)) for p in m["positions"]]
        normals = [to_blender(layout.vector(nm, n)) for n in m["normals"]]
        colour = albedo(renderer)
        for a, b, c in m["triangles"]:
            pa, pb, pc = verts[base + a], verts[base + b], verts[base + c]
            u = [pb[i] - pa[i] for i in range(3)]
            v = [pc[i] - pa[i] for i in range(3)]
            n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            want = [normals[a][i] + normals[b][i] + normals[c][i] for i in range(3)]
            if sum(n[i] * want[i] for i in range(3)) < 0:
                b, c = c, b
            faces.append((base + a, base + b, base + c))
            for k in (a, b, c):
                uv = m["uv2"][k]
                uvs.append((uv[0] * st[0] + st[2], uv[1] * st[1] + st[3]))
                cols.append(colour + (1.0,))
    mesh = bpy.data.meshes.new("House")
    mesh.from_pydata(verts, [], faces)
    mesh.update()
    uv_layer = mesh.uv_layers.new(name="Lightmap")
    uv_layer.data.foreach_set("uv", np.array(uvs, dtype=np.float32).ravel())
    attr = mesh.color_attributes.new("Albedo", "FLOAT_COLOR", "CORNER")
    attr.data.foreach_set("color", np.array(cols, dtype=np.float32).ravel())
    for p in mesh.polygons:
        p.use_smooth = False
    obj = bpy.data.objects.new("House", mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj, len(faces)


def material(obj, image):
    mat = bpy.data.materials.new("Baked")
    mat.use_nodes = True
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    nodes.clear()
    out = nodes.new("ShaderNodeOutputMaterial")
    bsdf = nodes.new("ShaderNodeBsdfDiffuse")
    col = nodes.new("ShaderNodeVertexColor")
    col.layer_name = "Albedo"
    links.new(col.outputs["Color"], bsdf.inputs["Color"])
    links.new(bsdf.outputs["BSDF"], out.inputs["Surface"])
    target = nodes.new("ShaderNodeTexImage")
    target.image = image
    for n in nodes:
        n.select = False
    target.select = True
    nodes.active = target
    obj.data.materials.append(mat)


def write_png(path, rgba):
    """8-bit RGBA, every row filtered by the row above, deflated at the highest level."""
    h, w, channels = rgba.shape
    rows = rgba[::-1].astype(np.int16)  # Blender's first row is the bottom one
    up = np.vstack([rows[:1], (rows[1:] - rows[:-1]) % 256]).astype(np.uint8)
    raw = np.hstack([np.full((h, 1), 2, np.uint8), up.reshape(h, w * channels)])
    raw[0, 0] = 0  # the first row has no row above
    raw[0, 1:] = rows[0].astype(np.uint8).ravel()

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if channels == 4 else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw.tobytes(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    scene_path = os.path.join(layout.ROOT, "assets", "scenes", "Game.json")
    samples, threads = 64, 6
    i = 0
    while i < len(args):
        if args[i] == "--samples":
            samples = int(args[i + 1])
            i += 2
        elif args[i] == "--threads":
            threads = int(args[i + 1])
            i += 2
        else:
            scene_path = args[i]
            i += 1
    started = time.time()
    with open(scene_path) as f:
        scene = json.load(f)
    placed, density = layout.layout(scene)
    render = scene.get("settings", {}).get("render", {})
    ambient = render.get("ambientLight", [0.06, 0.06, 0.06])[:3]
    scale = render.get("lightmapScale", layout.SCALE)

    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    sc.render.engine = "CYCLES"
    sc.cycles.device = "CPU"
    sc.cycles.samples = samples
    sc.cycles.use_denoising = False  # Debian's Blender has no OpenImageDenoise
    sc.cycles.max_bounces = 4
    sc.cycles.diffuse_bounces = 3
    sc.cycles.glossy_bounces = 0
    # Bounces off the walls right by a bare bulb make bright specks at low sample counts.
    sc.cycles.sample_clamp_indirect = 0.3
    sc.cycles.transmission_bounces = 0
    sc.cycles.transparent_max_bounces = 0
    sc.render.threads_mode = "FIXED"
    sc.render.threads = threads
    sc.world = bpy.data.worlds.new("Outside")
    sc.world.use_nodes = True
    sc.world.node_tree.nodes["Background"].inputs["Color"].default_value = (0, 0, 0, 1)
    sc.world.light_settings.distance = AO_DISTANCE

    obj, triangles = build_mesh(placed)
    image = bpy.data.images.new(layout.NAME, layout.SIZE, layout.SIZE, alpha=False, float_buffer=True)
    image.colorspace_settings.name = "Non-Color"
    material(obj, image)

    def add_lamps(found, unit):
        made = []
        for name, pos, c in found:
            data = bpy.data.lights.new(name, "POINT")
            data.energy = WATTS_PER_INTENSITY * (1.0 if unit else c.get("intensity", 1.0))
            data.color = (1, 1, 1) if unit else c.get("color", [1, 1, 1])[:3]
            data.shadow_soft_size = LAMP_RADIUS
            lamp = bpy.data.objects.new(name, data)
            lamp.location = to_blender(pos)
            sc.collection.objects.link(lamp)
            made.append(lamp)
        return made

    static_lamps = add_lamps(layout.lights(scene), False)
    flickering = layout.lights(scene, "bakedFlicker")
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    print("lightbake: %d renderers, %d triangles, %d lights, %d flickering, %d texels a unit, %d samples" %
          (len(placed), triangles, len(static_lamps), len(flickering), round(density), samples))

    t = time.time()
    bpy.ops.object.bake(type="DIFFUSE", pass_filter={"DIRECT", "INDIRECT"}, margin=3, use_clear=True)
    pixels = np.empty(layout.SIZE * layout.SIZE * 4, np.float32)
    image.pixels.foreach_get(pixels)
    light = pixels.reshape(layout.SIZE, layout.SIZE, 4)[:, :, :3].copy()
    print("lightbake: direct and bounced light in %.1f s" % (time.time() - t))
    t = time.time()
    sc.cycles.samples = max(8, samples // 3)
    bpy.ops.object.bake(type="AO", margin=3, use_clear=True)
    image.pixels.foreach_get(pixels)
    ao = pixels.reshape(layout.SIZE, layout.SIZE, 4)[:, :, :1].copy()
    print("lightbake: ambient occlusion in %.1f s" % (time.time() - t))

    # The flickering lamps alone, white at intensity 1: their light's brightness.
    flicker = np.zeros((layout.SIZE, layout.SIZE, 1), np.float32)
    if flickering:
        t = time.time()
        for lamp in static_lamps:
            lamp.data.energy = 0
        add_lamps(flickering, True)
        sc.cycles.samples = max(8, samples // 2)
        bpy.ops.object.bake(type="DIFFUSE", pass_filter={"DIRECT", "INDIRECT"}, margin=3, use_clear=True)
        image.pixels.foreach_get(pixels)
        flicker = pixels.reshape(layout.SIZE, layout.SIZE, 4)[:, :, :3].mean(axis=2, keepdims=True)
        print("lightbake: the flickering lamps' light in %.1f s" % (time.time() - t))

    total = np.concatenate([light + ao * np.array(ambient, np.float32), flicker], axis=2)
    encoded = np.sqrt(np.clip(total / scale, 0, 1))
    rgba = np.round(encoded * 255).astype(np.uint8)
    os.makedirs(layout.LIGHTMAPS, exist_ok=True)
    path = os.path.join(layout.LIGHTMAPS, layout.NAME + ".png")
    write_png(path, rgba)
    with open(os.path.join(layout.LIGHTMAPS, layout.NAME + ".layout.json"), "w") as f:
        json.dump(layout.signature(scene), f, indent=1)
        f.write("\n")
    print("lightbake: wrote %s (%d KB) in %.1f s" % (os.path.relpath(path, layout.ROOT), os.path.getsize(path) // 1024,
                                                    time.time() - started))


main()
