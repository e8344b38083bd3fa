"""Where the house's static surfaces lie in its lightmap, shared by the scene writer
(tools/housegen/lightmaps.py, which writes each static renderer's lightmap index and
scale-offset into the scenes) and the bake (tools/lightbake/bake.py, which reads a
written scene and lights exactly those surfaces). Plain Python: no Blender here.

Game space throughout: Y up, +Z forward, left-handed, Euler degrees applied Z, X, Y.
"""
import hashlib
import json
import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODELS = os.path.join(ROOT, "assets", "models")
LIGHTMAPS = os.path.join(ROOT, "assets", "lightmaps")

NAME = "House"          # assets/lightmaps/House.png, lightmap index 0
SIZE = 2048             # texels a side
SCALE = 2.0             # a texel t holds sqrt(light / SCALE)
PAD = 1                 # texels between a renderer's rectangle and its neighbours', each side
MIN_SIDE = 4            # the smallest rectangle side
# Components a static object may carry: anything else (a door, a light, an obstacle) is not lightmapped.
# StaticBatching only merges what stays put.
# A hiding place only says where one hides in the furniture it sits on: the furniture stays static.
STATIC = {"MeshFilter", "MeshRenderer", "BoxCollider", "MeshCollider", "StaticBatching", "HidingPlace"}
INSET = 0.04            # kCubeLightmapInset of engine/render/Mesh.h


# --- matrices (row-major 4x4 lists) ---

def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def euler(e):
    """The rotation of Euler degrees (x, y, z) applied Z, then X, then Y."""
    x, y, z = (math.radians(v) for v in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0, 0], [0, cx, -sx, 0], [0, sx, cx, 0], [0, 0, 0, 1]]
    ry = [[cy, 0, sy, 0], [0, 1, 0, 0], [-sy, 0, cy, 0], [0, 0, 0, 1]]
    rz = [[cz, -sz, 0, 0], [sz, cz, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]
    return mat_mul(ry, mat_mul(rx, rz))


def trs(o):
    t = o.get("position", [0, 0, 0])
    s = o.get("scale", [1, 1, 1])
    m = euler(o.get("rotation", [0, 0, 0]))
    for i in range(3):
        for j in range(3):
            m[i][j] *= s[j]
        m[i][3] = t[i]
    return m


def point(m, p):
    return [m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3)]


def vector(m, v):
    return [m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3)]


def normal_matrix(m):
    """The inverse transpose of the upper 3x3."""
    a = [row[:3] for row in m[:3]]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    inv = [[(a[(j + 1) % 3][(i + 1) % 3] * a[(j + 2) % 3][(i + 2) % 3] - a[(j + 1) % 3][(i + 2) % 3] * a[(j + 2) % 3][(i + 1) % 3]) / det
            for j in range(3)] for i in range(3)]
    return [[inv[j][i] for j in range(3)] + [0] for i in range(3)] + [[0, 0, 0, 1]]


# --- meshes as the game builds them: positions, normals, lightmap UVs, triangles ---

def cube():
    """engine/render/Mesh.cpp's Cube: six quads, each face its cell of a 3 x 2 grid."""
    quads = [((0, 0, -0.5), (0, 0, -1), (0, 1, 0)), ((0, 0, 0.5), (0, 0, 1), (0, 1, 0)),
             ((-0.5, 0, 0), (-1, 0, 0), (0, 1, 0)), ((0.5, 0, 0), (1, 0, 0), (0, 1, 0)),
             ((0, 0.5, 0), (0, 1, 0), (0, 0, 1)), ((0, -0.5, 0), (0, -1, 0), (0, 0, -1))]
    pos, nrm, uv2, tris = [], [], [], []
    for face, (c, n, up) in enumerate(quads):
        mn = [-x for x in n]
        right = [up[1] * mn[2] - up[2] * mn[1], up[2] * mn[0] - up[0] * mn[2], up[0] * mn[1] - up[1] * mn[0]]
        base = len(pos)
        col, row = face // 2, face % 2
        for y in range(2):
            for x in range(2):
                u, v = float(x), float(y)
                pos.append([c[i] + right[i] * ((u * 2 - 1) * 0.5) + up[i] * ((v * 2 - 1) * 0.5) for i in range(3)])
                nrm.append(list(n))
                uv2.append(((col + INSET + u * (1 - 2 * INSET)) / 3.0, (row + INSET + v * (1 - 2 * INSET)) / 2.0))
        tris += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
    return {"positions": pos, "normals": nrm, "uv2": uv2, "triangles": tris}


def read_glb(name):
    """A model's static mesh as the game loads it (X mirrored), with its lightmap UVs (TEXCOORD_1)."""
    with open(os.path.join(MODELS, name + ".glb"), "rb") as f:
        data = f.read()
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    comps = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}
    fmts = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}

    def read(index):
        acc = doc["accessors"][index]
        view = doc["bufferViews"][acc["bufferView"]]
        n = comps[acc["type"]]
        code = fmts[acc["componentType"]]
        size = struct.calcsize(code)
        stride = view.get("byteStride", size * n)
        start = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        return [struct.unpack_from("<%d%s" % (n, code), data, start + i * stride) for i in range(acc["count"])]

    out = {"positions": [], "normals": [], "uv2": [], "triangles": []}
    for node in doc["nodes"]:
        if "mesh" not in node:
            continue
        for prim in doc["meshes"][node["mesh"]]["primitives"]:
            a = prim["attributes"]
            base = len(out["positions"])
            pos = read(a["POSITION"])
            out["positions"] += [[-p[0], p[1], p[2]] for p in pos]
            out["normals"] += [[-n[0], n[1], n[2]] for n in read(a["NORMAL"])] if "NORMAL" in a else [[0, 1, 0]] * len(pos)
            out["uv2"] += [(u, 1.0 - v) for u, v in read(a["TEXCOORD_1"])] if "TEXCOORD_1" in a else [(0.5, 0.5)] * len(pos)
            idx = [i[0] for i in read(prim["indices"])]
            out["triangles"] += [(base + idx[i], base + idx[i + 1], base + idx[i + 2]) for i in range(0, len(idx), 3)]
    return out


_MESHES = {}


def mesh(name):
    if name not in _MESHES:
        _MESHES[name] = cube() if name == "Cube" else read_glb(name)
    return _MESHES[name]


# --- the static renderers of a scene ---

def static_renderers(scene):
    """Every static renderer under the scene's "House": (object, renderer component, mesh name, world matrix)."""
    found = []

    def walk(o, parent, static):
        world = mat_mul(parent, trs(o))
        comps = o.get("components", [])
        here = static and all(c["type"] in STATIC for c in comps)
        mf = next((c for c in comps if c["type"] == "MeshFilter"), None)
        mr = next((c for c in comps if c["type"] == "MeshRenderer"), None)
        if here and mf and mr and (mf.get("mesh") == "Cube" or os.path.exists(os.path.join(MODELS, str(mf.get("mesh")) + ".glb"))):
            found.append((o, mr, mf["mesh"], world))
        for c in o.get("children", []):
            walk(c, world, here)

    identity = [[1 if i == j else 0 for j in range(4)] for i in range(4)]
    for o in scene.get("objects", []):
        if o.get("name") == "House":
            walk(o, identity, True)
    return found


def area(m, world):
    total = 0.0
    p = [point(world, v) for v in m["positions"]]
    for a, b, c in m["triangles"]:
        u = [p[b][i] - p[a][i] for i in range(3)]
        v = [p[c][i] - p[a][i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        total += 0.5 * math.sqrt(sum(x * x for x in n))
    return total


def rect_size(name, world, density):
    """Texels (w, h) of a renderer's rectangle, padding included."""
    if name == "Cube":
        sx, sy, sz = (math.sqrt(sum(world[r][c] ** 2 for r in range(3))) for c in range(3))
        w, h = 3 * max(sx, sz) * density, 2 * max(sy, sz) * density
    else:
        # A model's own UV map fills about three fifths of its square.
        w = h = math.sqrt(area(mesh(name), world) / 0.6) * density
    return (max(MIN_SIDE, int(math.ceil(w))) + 2 * PAD, max(MIN_SIDE, int(math.ceil(h))) + 2 * PAD)


def pack(sizes, side):
    """Shelf packing, tallest first (ties by order): the corner of each rectangle, or None if they do not fit."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    places = [None] * len(sizes)
    x = y = row = 0
    for i in order:
        w, h = sizes[i]
        if w > side:
            return None
        if x + w > side:
            x, y, row = 0, y + row, 0
        if y + h > side:
            return None
        places[i] = (x, y)
        x += w
        row = max(row, h)
    return places


def layout(scene):
    """The renderers with their lightmap scale-offsets, at the highest density (texels a unit) that fits."""
    found = static_renderers(scene)
    density = 40.0
    while density > 1:
        sizes = [rect_size(name, world, density) for _, _, name, world in found]
        places = pack(sizes, SIZE)
        if places:
            break
        density = round(density * 0.95, 3)
    out = []
    for (o, mr, name, world), (w, h), (x, y) in zip(found, sizes, places):
        st = [(w - 2 * PAD) / SIZE, (h - 2 * PAD) / SIZE, (x + PAD) / SIZE, (y + PAD) / SIZE]
        out.append((o, mr, name, world, [round(v, 6) for v in st]))
    return out, density


# --- what a bake depends on ---

def _mesh_digest(name):
    if name == "Cube":
        return "Cube inset %g" % INSET
    with open(os.path.join(MODELS, name + ".glb"), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def lights(scene, key="baked"):
    """Every light of the scene whose component has key set: (object name, world position, component)."""
    found = []

    def walk(o, parent):
        world = mat_mul(parent, trs(o))
        for c in o.get("components", []):
            if c["type"] == "Light" and c.get(key):
                found.append((o.get("name", "light"), point(world, [0, 0, 0]), c))
        for ch in o.get("children", []):
            walk(ch, world)

    identity = [[1 if i == j else 0 for j in range(4)] for i in range(4)]
    for o in scene.get("objects", []):
        walk(o, identity)
    return found


def signature(scene):
    """The layout a lightmap is baked for: every static renderer (its name, mesh, place in the
    world and in the lightmap), the baked lamps and the ambient light, as one digest. The bake
    writes it beside the lightmap; a test recomputes it from the committed scene."""
    placed, _ = layout(scene)
    digests = {}
    renderers = []
    for o, _, name, world, st in placed:
        if name not in digests:
            digests[name] = _mesh_digest(name)
        renderers.append([o.get("name", ""), name, digests[name], [[round(v, 4) for v in row] for row in world[:3]], st])
    render = scene.get("settings", {}).get("render", {})
    lamps = [[name, [round(v, 4) for v in pos], [round(v, 4) for v in c.get("color", [1, 1, 1])[:3]],
              round(c.get("intensity", 1.0), 4), key == "bakedFlicker"]
             for key in ("baked", "bakedFlicker") for name, pos, c in lights(scene, key)]
    what = {"size": SIZE, "scale": render.get("lightmapScale", SCALE), "ambient": render.get("ambientLight"),
            "renderers": renderers, "lamps": lamps}
    text = json.dumps(what, sort_keys=True, separators=(",", ":"))
    return {"signature": hashlib.sha256(text.encode()).hexdigest(), "renderers": len(renderers),
            "lamps": sum(1 for lamp in lamps if not lamp[4]), "flickeringLamps": sum(1 for lamp in lamps if lamp[4])}
