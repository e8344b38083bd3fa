#!/usr/bin/env python3
"""Writes Grimhold's house scenes from one description of the house.

The house is laid out here once (rooms, walls with door openings, the stair
and the attic, furniture, lights) and every scene that plays in it is made
from that layout: the game scene and the test scenes the test suite loads.
Run it after changing the house:  python3 tools/housegen/housegen.py
(--out DIR writes the same files under DIR instead, for checking what is committed).
"""
import json
import math
import os
import sys

import lightmaps
import models

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = ROOT  # where the files go: the checkout, or the folder --out names

# Scenes carry keys of the language tables, not the texts a player reads: the English table
# says which key each English text has.
with open(os.path.join(ROOT, "assets", "data", "lang", "en.json"), encoding="utf-8") as _f:
    ENGLISH = json.load(_f)
# Labels of the menus, the pause screen and the touch controls, by their English text.
LABEL_KEYS = {}
for _k, _v in ENGLISH.items():
    if isinstance(_v, str) and _k.split(".")[0] in ("menu", "pause", "touch"):
        LABEL_KEYS.setdefault(_v, _k)


def K(text):
    """The key of an English text of the tables (a message, a hint, a caption)."""
    for k, v in ENGLISH.items():
        if v == text:
            return k
    raise KeyError("no key in assets/data/lang/en.json has the text %r" % text)

WALL_H = 3.0      # room height
STORAGE_H = 4.5   # the storage room's roof, high over the stair and the attic: the attic is a room
WALL_T = 0.2      # wall thickness
DOOR_W = 1.4      # a door opening: wide enough for the enemy's navigation
DOOR_H = 2.2

# The house is laid out in its own coordinates below and placed in the world so
# that the enemy's home, (-40, -10.2, 31) in the world (the enemy is a root object,
# so the senses find it at the root of their hierarchy), is the storage room.
ENEMY_HOME_LOCAL = (18.5, 0.0, 12.5)
ENEMY_HOME = (-40.0, -10.2, 31.0)
ORIGIN = tuple(h - l for h, l in zip(ENEMY_HOME, ENEMY_HOME_LOCAL))
ENEMY_HOME_EULER = (0, 0, 0)
# The player wakes at (-0.7, 1.1, 1.3) in its parent's space, facing (0, 180, 0): the
# spawn parent puts that by the bed in the bedroom.
WAKE_POSITION = (-0.7, 1.1, 1.3)
WAKE_EULER = (0, 180, 0)
WAKE_PLACE_LOCAL = (3.0, 1.1, 6.4)


def at(x, y, z):
    """A house coordinate in the world."""
    return (x + ORIGIN[0], y + ORIGIN[1], z + ORIGIN[2])


PLAYER_PARENT = tuple(w - l for w, l in zip(at(*WAKE_PLACE_LOCAL), WAKE_POSITION))


def r(v):
    return round(v, 4)


def vec(*v):
    return [r(x) for x in v]


def box(name, center, size, material, collide=True, tag=None, extra=None):
    """A static box: drawn with a material, solid unless told otherwise."""
    comps = [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": material}]
    if collide:
        comps.append({"type": "BoxCollider"})
    o = {"name": name, "position": vec(*center), "scale": vec(*size), "components": comps}
    if tag:
        o["tag"] = tag
    if extra:
        o.update(extra)
    return o


def wall_x(name, x, z0, z1, openings=(), y0=0.0, h=WALL_H, material="Wallpaper"):
    """A wall along Z at x, from z0 to z1, with door openings given as (z_start, width, height)."""
    parts, z = [], z0
    for (oz, w, oh) in sorted(openings):
        if oz > z:
            parts.append(box(name, (x, y0 + h / 2, (z + oz) / 2), (WALL_T, h, oz - z), material))
        parts.append(box(name + " Lintel", (x, y0 + oh + (h - oh) / 2, oz + w / 2), (WALL_T, h - oh, w), material))
        z = oz + w
    if z < z1:
        parts.append(box(name, (x, y0 + h / 2, (z + z1) / 2), (WALL_T, h, z1 - z), material))
    return parts


def wall_z(name, z, x0, x1, openings=(), y0=0.0, h=WALL_H, material="Wallpaper"):
    """A wall along X at z, from x0 to x1, with door openings given as (x_start, width, height)."""
    parts, x = [], x0
    for (ox, w, oh) in sorted(openings):
        if ox > x:
            parts.append(box(name, ((x + ox) / 2, y0 + h / 2, z), (ox - x, h, WALL_T), material))
        parts.append(box(name + " Lintel", (ox + w / 2, y0 + oh + (h - oh) / 2, z), (w, h - oh, WALL_T), material))
        x = ox + w
    if x < x1:
        parts.append(box(name, ((x + x1) / 2, y0 + h / 2, z), (x1 - x, h, WALL_T), material))
    return parts


def point_light(name, pos, color=(1.0, 0.78, 0.55), intensity=1.4, rng=7.0):
    return {"name": name, "position": vec(*pos),
            "components": [{"type": "Light", "color": list(color), "intensity": intensity, "range": rng}]}


def flicker(light, low, high, every=0.09):
    """A light whose intensity jumps between low and high every few hundredths of a second."""
    light["components"].append({"type": "LightFlicker", "lightIntensityMin": low, "lightIntensityMax": high, "flickerDuration": every})
    return light


# Door openings, shared by the walls and the doors placed in them.
BEDROOM_DOOR = (5.5, DOOR_W, DOOR_H)     # x = 10, bedroom <-> corridor
KITCHEN_DOOR = (11.5, DOOR_W, DOOR_H)    # x = 10, kitchen <-> corridor
LIVING_DOOR = (3.0, DOOR_W, DOOR_H)      # x = 13, living room <-> corridor
STORAGE_DOOR = (12.5, DOOR_W, DOOR_H)    # x = 13, storage <-> corridor
BACK_DOOR = (14.5, DOOR_W, DOOR_H)       # z = 9, storage <-> living room: the enemy's own way in
HALL_DOOR = (17.8, DOOR_W, DOOR_H)       # z = 2.4, living room <-> entrance hall
MAIN_DOORS = (17.4, 2.2, 2.4)            # z = 0, entrance hall <-> porch
HALL = (16.4, 20.6, 0.0, 2.4)            # x0, x1, z0, z1 of the entrance hall
STAIR_X0, STAIR_X1 = 20.5, 23.8          # the stair climbs along +Z in the storage room
STAIR_Z0, STAIR_Z1 = 9.4, 12.4
ATTIC_Y = 2.2
ATTIC = (19.5, 23.8, 12.4, 15.8)         # x0, x1, z0, z1 of the attic platform
BALUSTRADE_H = 1.1                       # the stair's balustrade and the attic's railing, over the tread
# The platform's boards run on to the inner faces of the walls beside it, so nothing slips down
# between the platform and a wall.
ATTIC_FLOOR = (19.5, 24 - WALL_T / 2, 12.4, 16 - WALL_T / 2)
# The second way between the bedroom and the kitchen (x along the bedroom's north wall, z = 8): with
# it the house is a ring (bedroom, kitchen, the corridor's north end, the storage, the living room,
# the corridor's south end), and no room of the chain is reached only along the corridor.
SIDE_DOOR = (4.3, DOOR_W, DOOR_H)        # z = 8, bedroom <-> kitchen

# The rooms, for the map: name, x0, x1, z0, z1 (house coordinates).
ROOMS = [("Bedroom", 0, 10, 0, 8), ("Kitchen", 0, 10, 8, 16), ("Corridor", 10, 13, 0, 16),
         ("Living room", 13, 24, 0, 9), ("Entrance hall", HALL[0], HALL[1], HALL[2], HALL[3]),
         ("Storage", 13, 24, 9, 16), ("Attic (up the stair)", ATTIC[0], ATTIC[1], ATTIC[2], ATTIC[3])]

# Rooms and doorways for the renderer's culling (engine/render/Portals.h): a camera in a room draws
# only what it can see through the doorways in view. Each room is one or more boxes, from the wall
# centres around it and from under the floor to over the ceiling, so a wall between two rooms is in
# both; the living room is three boxes around the entrance hall; the stair and the attic platform are
# part of the storage room (one ceiling over both, no hatch); the porch outside the main doors is a room
# too. No window opens in the house's walls.
ROOM_Y0, ROOM_Y1 = -0.3, WALL_H + 0.2
ROOM_Y1_STORAGE = STORAGE_H + 0.2
CULLING_ROOMS = [("Bedroom", 0, 10, 0, 8), ("Kitchen", 0, 10, 8, 16), ("Corridor", 10, 13, 0, 16),
                 ("Living room", 13, HALL[0], 0, 9), ("Living room", HALL[1], 24, 0, 9),
                 ("Living room", HALL[0], HALL[1], HALL[3], 9), ("Entrance hall", HALL[0], HALL[1], HALL[2], HALL[3]),
                 ("Storage", 13, 24, 9, 16), ("Porch", 16.0, 21.0, -4.3, 0)]
# Doorways: rooms joined, the wall ("x" at x = a, "z" at z = a), the opening (start along the wall, width, height).
DOORWAYS = [("Bedroom", "Corridor", "x", 10, BEDROOM_DOOR), ("Kitchen", "Corridor", "x", 10, KITCHEN_DOOR),
            ("Living room", "Corridor", "x", 13, LIVING_DOOR), ("Storage", "Corridor", "x", 13, STORAGE_DOOR),
            ("Storage", "Living room", "z", 9, BACK_DOOR), ("Living room", "Entrance hall", "z", HALL[3], HALL_DOOR),
            ("Bedroom", "Kitchen", "z", 8, SIDE_DOOR),
            ("Entrance hall", "Porch", "z", 0, MAIN_DOORS)]


def culling_rooms():
    def top(name):
        return ROOM_Y1_STORAGE if name == "Storage" else ROOM_Y1
    rooms = [{"name": "Room " + name, "position": vec((x0 + x1) / 2, (ROOM_Y0 + top(name)) / 2, (z0 + z1) / 2),
              "components": [{"type": "RoomVolume", "room": name, "size": vec(x1 - x0, top(name) - ROOM_Y0, z1 - z0)}]}
             for name, x0, x1, z0, z1 in CULLING_ROOMS]
    doorways = []
    for a, b, axis, at_, (start, w, h) in DOORWAYS:
        # A doorway's rectangle lies in its object's X/Y plane: turned a quarter about Y in a wall along Z.
        centre = (at_, h / 2, start + w / 2) if axis == "x" else (start + w / 2, h / 2, at_)
        doorways.append({"name": "Doorway %s - %s" % (a, b), "position": vec(*centre), "rotation": [0, 90 if axis == "x" else 0, 0],
                         "components": [{"type": "RoomPortal", "roomA": a, "roomB": b, "size": vec(w, h)}]})
    return [{"name": "Rooms", "children": rooms + doorways}]


# Furniture: name, centre, size, material. Solid, and part of the enemy's navigation mesh.
FURNITURE = [
    ("Bed Head", (3.0, 0.75, 7.85), (2.0, 1.5, 0.1), "Furniture"),
    # Against the west wall: no slot behind it for a dropped thing to fall into.
    ("Kitchen Counter", (0.1 + 0.6, 0.45, 12.5), (1.2, 0.9, 5.0), "Furniture"),
    ("Kitchen Table", (5.5, 0.38, 12.0), (1.8, 0.76, 1.1), "Furniture"),
    # The sofa stands well clear of the back door, so the enemy comes and goes that way.
    ("Sofa", (16.0, 0.4, 6.0), (3.0, 0.8, 1.0), "Fabric"),
    ("Sideboard", (23.3, 0.5, 4.0), (0.9, 1.0, 2.5), "Furniture"),
    ("Crates", (15.0, 0.6, 15.0), (1.2, 1.2, 1.2), "Furniture"),
]

# The bedroom dresser: a hollow carcass (so its drawers have room inside) against the corridor wall,
# its open side facing the room (-X). Two drawers slide out along their own outward axis; the lower one
# is high enough that the player, looking down as far as the view goes, reaches into it.
DRESSER = {"centre": (9.35, 0.6, 4.2), "size": (0.9, 1.2, 1.0), "yaw": 180, "shelves": [0.37, 0.7],
           "drawers": [("drawerLow", "Dresser Drawer Low", 0.5), ("drawerHigh", "Dresser Drawer High", 0.9)]}

# The part of the house the enemy does not go: the stair and the attic. Its headroom under the roof is
# too low for it, and a carving obstacle keeps its navigation mesh off the stair; a noise up there is
# given up once the foot of the stair is reached.
NO_ENEMY = ((STAIR_X0 - 0.3, -0.1, STAIR_Z0 - 0.3), (ATTIC[1] + 0.2, ATTIC_Y + 1.0, ATTIC[3] + 0.2))


def furniture_boxes():
    objs = [box(n, c, sz, m) for n, c, sz, m in FURNITURE]
    # The dresser carcass in its own space: +X is its back (against the wall), -X its open front.
    cx, cy, cz = DRESSER["centre"]
    w, h, d = DRESSER["size"]
    t = 0.03
    panels = [("Top", (0, h / 2 - t / 2, 0), (w, t, d)), ("Bottom", (0, -h / 2 + t / 2, 0), (w, t, d)),
              ("Back", (w / 2 - t / 2, 0, 0), (t, h, d)), ("Left", (0, 0, -d / 2 + t / 2), (w, h, t)),
              ("Right", (0, 0, d / 2 - t / 2), (w, h, t))]
    panels += [("Shelf %d" % (k + 1), (0, y - cy, 0), (w - t, t, d - 2 * t)) for k, y in enumerate(DRESSER["shelves"])]
    objs.append({"name": "Dresser", "position": vec(cx, cy, cz), "children": [box("Dresser " + n, c, sz, "Furniture") for n, c, sz in panels]})
    return objs


# The closet under the attic's platform (house coordinates): walls of boards round a room the
# player stands in, its door in the west side facing the storage room; the rest of the space under
# the platform is boarded up solid.
CLOSET = (19.5, 21.1, 13.85, 16 - WALL_T / 2)   # x0, x1, z0, z1, outside its boards
CLOSET_DOOR = (14.3, 0.8, 1.95)                  # z start, width, height in its west side (x = 19.55)
BOARD = 0.1                                      # the closet's boards


def attic():
    """The attic's platform with its railing and post, and under it the closet and the boarded space."""
    objs = []
    fx0, fx1, fz0, fz1 = ATTIC_FLOOR
    x0, x1, z0, z1 = ATTIC
    objs.append(box("Attic Floor", ((fx0 + fx1) / 2, ATTIC_Y - 0.1, (fz0 + fz1) / 2), (fx1 - fx0, 0.2, fz1 - fz0), "WoodFloor"))
    # The railing runs along the open west edge and the bit of the south edge beside the stair's top;
    # it stands higher than a rolling thing can get over and is solid to the floor.
    objs.append(box("Attic Railing", (x0 + 0.05, ATTIC_Y + BALUSTRADE_H / 2, (z0 + fz1) / 2), (0.1, BALUSTRADE_H, fz1 - z0), "Furniture"))
    objs.append(box("Attic Railing South", ((x0 + STAIR_X0) / 2 + 0.05, ATTIC_Y + BALUSTRADE_H / 2, z0 + 0.05),
                    (STAIR_X0 - x0 - 0.1, BALUSTRADE_H, 0.1), "Furniture"))
    objs.append(box("Attic Post", (x0 + 0.05, ATTIC_Y / 2, z0 + 0.1), (0.2, ATTIC_Y, 0.2), "Furniture"))
    under = ATTIC_Y - 0.2
    cx0, cx1, cz0, cz1 = CLOSET
    # Boarded up: south of the closet, and east of it; nothing rolls in under there.
    objs.append(box("Under The Attic", ((fx0 + fx1) / 2, under / 2, (z0 + cz0) / 2), (fx1 - fx0, under, cz0 - z0), "Furniture"))
    objs.append(box("Under The Attic East", ((cx1 + fx1) / 2, under / 2, (cz0 + cz1) / 2), (fx1 - cx1, under, cz1 - cz0), "Furniture"))
    dz, dw, dh = CLOSET_DOOR
    objs.append(closet(under, dz, dw, dh))
    return objs


def hide_points(hide, hide_yaw, exit_, exit_yaw=None, origin=(0.0, 0.0, 0.0)):
    """The two marks of a hiding place, in its parent's space: where the hidden player's eye sits
    (its forward looks out through the gap) and the floor spot in front where he steps out."""
    def local(p):
        return vec(*[a - b for a, b in zip(p, origin)])
    return [{"name": "HidePoint", "position": local(hide), "rotation": vec(0, hide_yaw, 0)},
            {"name": "ExitPoint", "position": local(exit_), "rotation": vec(0, hide_yaw if exit_yaw is None else exit_yaw, 0)}]


def closet(under, dz, dw, dh):
    cx0, cx1, cz0, cz1 = CLOSET
    wx = cx0 + BOARD / 2
    parts = wall_x("Closet West Board", wx, cz0 + BOARD, cz1, [(dz, dw, dh)], h=under, material="Furniture")
    for o in parts:
        o["scale"][0] = BOARD
    parts.append(box("Closet South Board", ((cx0 + cx1) / 2, under / 2, cz0 + BOARD / 2), (cx1 - cx0, under, BOARD), "Furniture"))
    parts.append(box("Closet East Board", (cx1 - BOARD / 2, under / 2, (cz0 + BOARD + cz1) / 2), (BOARD, under, cz1 - cz0 - BOARD), "Furniture"))
    # The hidden eye at a standing height, looking out west at the storage through the slit at the
    # door's free edge (its leaf stops 0.02 short of the board).
    parts += hide_points((cx0 + 0.55, 1.7, dz + dw - 0.01), -90, (cx0 - 0.6, 0.0, dz + dw / 2))
    return {"id": "closet", "name": "Closet", "children": parts}


# The wardrobe in the bedroom's south-east corner, hollow: a player stands inside. Its door leaf
# (wardrobe_door) hangs on the west half of the front; a fixed panel closes the east half, with a
# finger's gap between them to look out through.
WARDROBE = (8.2, 10 - WALL_T / 2, WALL_T / 2, 1.0)  # x0, x1, z0, z1 of its carcass
WARDROBE_H = 2.2
WARDROBE_T = 0.04
WARDROBE_LEAF = 0.80                                 # the door leaf's width, from its hinge at x0
WARDROBE_GAP = 0.05                                  # between the leaf and the fixed panel


def wardrobe():
    x0, x1, z0, z1 = WARDROBE
    t, h = WARDROBE_T, WARDROBE_H
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    panel_x0 = x0 + WARDROBE_LEAF + WARDROBE_GAP
    parts = [box("Wardrobe Back", (cx, h / 2, z0 + t / 2), (x1 - x0, h, t), "Furniture"),
             box("Wardrobe Side West", (x0 + t / 2, h / 2, cz), (t, h, z1 - z0), "Furniture"),
             box("Wardrobe Side East", (x1 - t / 2, h / 2, cz), (t, h, z1 - z0), "Furniture"),
             box("Wardrobe Top", (cx, h - t / 2, cz), (x1 - x0, t, z1 - z0), "Furniture"),
             box("Wardrobe Bottom", (cx, 0.025, cz), (x1 - x0 - 2 * t, 0.05, z1 - z0 - t), "Furniture"),
             box("Wardrobe Panel", ((panel_x0 + x1) / 2, h / 2, z1 - t / 2), (x1 - panel_x0, h, t), "DoorWood"),
             box("Wardrobe Rail", (cx, h - 0.25, cz), (x1 - x0 - 2 * t, 0.03, 0.03), "Metal", collide=False),
             # Built in: a cupboard over it up to the ceiling, so nothing thrown lies on its top out of sight.
             box("Wardrobe Top Cupboard", (cx, (h + WALL_H) / 2, cz), (x1 - x0, WALL_H - h, z1 - z0), "Furniture")]
    gap = x0 + WARDROBE_LEAF + WARDROBE_GAP / 2
    parts += hide_points((gap, 1.7, z1 - 0.4), 0, (x0 + 0.45, 0.0, z1 + 0.9))
    return {"id": "wardrobe", "name": "Wardrobe", "children": parts}


# The bed against the bedroom's north wall, its frame on side boards high enough to crawl under
# from the foot (south): the space under it is open only that way.
BED = (2.0, 4.0, 6.5, 7.8)      # x0, x1, z0, z1 (the head board is the north end)
BED_CLEAR = 0.58                # free height under the frame
BED_TOP = 0.8                   # the mattress's top: what lies on the bed lies at this height


def bed():
    x0, x1, z0, z1 = BED
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    side = 0.05
    frame = 0.08
    parts = [box("Bed Side West", (x0 + side / 2, (BED_CLEAR + frame) / 2, cz), (side, BED_CLEAR + frame, z1 - z0), "Furniture"),
             box("Bed Side East", (x1 - side / 2, (BED_CLEAR + frame) / 2, cz), (side, BED_CLEAR + frame, z1 - z0), "Furniture"),
             box("Bed Frame", (cx, BED_CLEAR + frame / 2, cz), (x1 - x0, frame, z1 - z0), "Furniture"),
             box("Bed Mattress", (cx, (BED_CLEAR + frame + BED_TOP) / 2, cz), (x1 - x0 - 0.04, BED_TOP - BED_CLEAR - frame, z1 - z0 - 0.04), "Fabric"),
             box("Bed Pillow", (cx, BED_TOP + 0.05, z1 - 0.25), (1.2, 0.1, 0.35), "Paper")]
    # Under it, lying: the eye low, looking out from the foot.
    parts += hide_points((cx, 0.3, z0 + 0.45), 180, (cx, 0.0, z0 - 0.65))
    return {"id": "bed", "name": "Bed", "children": parts}


# The curtained alcove in the living room's south-east corner: a partition and a curtain across
# the corner; the curtain does not collide (the player walks through it) and leaves a gap at its
# east end to look out through.
ALCOVE = (22.6, 24 - WALL_T / 2, WALL_T / 2, 1.25)  # x0, x1, z0, z1
ALCOVE_H = 2.3
ALCOVE_GAP = 0.45   # the curtain is not drawn all the way: the gap by the east wall


def curtain_alcove():
    x0, x1, z0, z1 = ALCOVE
    parts = [box("Curtain Alcove Wall", (x0 + 0.05, ALCOVE_H / 2, (z0 + z1) / 2), (0.1, ALCOVE_H, z1 - z0), "Wallpaper"),
             box("Curtain Rail", ((x0 + x1) / 2, ALCOVE_H - 0.05, z1 - 0.03), (x1 - x0, 0.04, 0.04), "Metal"),
             box("Curtain", ((x0 + 0.1 + x1 - ALCOVE_GAP) / 2, (ALCOVE_H - 0.1) / 2 + 0.03, z1 - 0.05),
                 (x1 - x0 - 0.1 - ALCOVE_GAP, ALCOVE_H - 0.16, 0.04), "Fabric", collide=False)]
    parts += hide_points((x1 - 0.36, 1.7, z1 - 0.45), 0, ((x0 + x1) / 2, 0.0, z1 + 0.7))
    return {"id": "curtainAlcove", "name": "Curtain Alcove", "children": parts}


def hiding_places():
    """The wardrobe, the bed, the closet (in attic()) and the curtained alcove: each the object of
    its name, with its HidePoint and ExitPoint children."""
    return [wardrobe(), bed(), curtain_alcove()]


def fillers():
    """What closes the slots between furniture and walls, where a dropped thing would lie out of
    reach: each filled to the top of the piece beside it (invisible: the wall is right behind)."""
    inner = 10 - WALL_T / 2  # the bedroom's and the kitchen's east wall, inside
    east = 24 - WALL_T / 2   # the living room's east wall, inside
    def fill(name, x0, x1, y1, z0, z1, material=None):
        o = {"name": name, "position": vec((x0 + x1) / 2, y1 / 2, (z0 + z1) / 2), "scale": vec(x1 - x0, y1, z1 - z0),
             "components": [{"type": "BoxCollider"}]}
        if material:
            o["components"] = [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": material}] + o["components"]
        return o
    kx, _, kz = KEYPAD_CAGE
    sx, _, sz = SHOCK_CAGE
    cw, ch, cd = CAGE_SIZE
    dcx, _, dcz = DRESSER["centre"]
    dw, dh, dd = DRESSER["size"]
    sbx, sby, sbz = next(c for n, c, _, _ in FURNITURE if n == "Sideboard")
    sbs = next(s for n, _, s, _ in FURNITURE if n == "Sideboard")
    crx, cry, crz = next(c for n, c, _, _ in FURNITURE if n == "Crates")
    crs = next(s for n, _, s, _ in FURNITURE if n == "Crates")
    return [fill("Keypad Cage Wall Filler", kx - cw / 2, kx + cw / 2, ch, kz + cd / 2, 8 - WALL_T / 2),
            fill("Shock Cage Wall Filler", sx - cw / 2, sx + cw / 2, ch, 8 + WALL_T / 2, sz - cd / 2),
            # Between the shocked cage and the corridor wall: a low cupboard.
            fill("Kitchen Cupboard", sx + cw / 2, inner, ch, 8 + WALL_T / 2, sz + cd / 2, "Furniture"),
            fill("Dresser Wall Filler", dcx + dw / 2, inner, dh, dcz - dd / 2, dcz + dd / 2),
            fill("Sideboard Wall Filler", sbx + sbs[0] / 2, east, sbs[1], sbz - sbs[2] / 2, sbz + sbs[2] / 2),
            fill("Cabinet Wall Filler", CABINET[0] + CABINET_SIZE[0] / 2, east, CABINET_SIZE[1], CABINET[1] - CABINET_SIZE[2] / 2,
                 CABINET[1] + CABINET_SIZE[2] / 2),
            fill("Dispenser Wall Filler", 13 + WALL_T / 2, DISPENSER[0] - 0.35, 1.8, DISPENSER[2] - 0.4, DISPENSER[2] + 0.4),
            fill("Crates Wall Filler", crx - crs[0] / 2, crx + crs[0] / 2, crs[1], crz + crs[2] / 2, 16 - WALL_T / 2)]


def house():
    """The static house: floors, walls, ceilings, the stair and the attic, furniture, lights."""
    objs = []
    # Floors: the house and the porch outside the main doors.
    objs.append(box("Floor", (12, -0.1, 8), (24.4, 0.2, 16.4), "WoodFloor"))
    objs.append(box("Porch", (18.5, -0.1, -2.2), (5, 0.2, 4.2), "Concrete"))
    # Outer walls.
    objs += wall_z("South Wall", 0, -0.1, 24.1, [MAIN_DOORS])
    # The storage room's walls rise to its higher roof.
    objs += wall_z("North Wall", 16, -0.1, 13)
    objs += wall_z("North Wall", 16, 13, 24.1, h=STORAGE_H)
    objs += wall_x("West Wall", 0, 0, 16)
    objs += wall_x("East Wall", 24, 0, 9)
    objs += wall_x("East Wall", 24, 9, 16, h=STORAGE_H)
    # Inner walls: the corridor between x = 10 and x = 13; bedroom and kitchen west, living room and storage east.
    objs += wall_x("Corridor West Wall", 10, 0, 16, [BEDROOM_DOOR, KITCHEN_DOOR])
    objs += wall_x("Corridor East Wall", 13, 0, 9, [LIVING_DOOR])
    objs += wall_x("Corridor East Wall", 13, 9, 16, [STORAGE_DOOR], h=STORAGE_H)
    objs += wall_z("Bedroom Wall", 8, 0, 10, [SIDE_DOOR])
    objs += wall_z("Storage Wall", 9, 13 - WALL_T / 2, 24 + WALL_T / 2, [BACK_DOOR], h=STORAGE_H)
    # The entrance hall behind the main doors, walled off from the living room.
    hx0, hx1, hz0, hz1 = HALL
    objs += wall_x("Hall West Wall", hx0, hz0, hz1)
    objs += wall_x("Hall East Wall", hx1, hz0, hz1)
    objs += wall_z("Hall Wall", hz1, hx0 - 0.1, hx1 + 0.1, [HALL_DOOR])
    # Ceilings and the storage room's roof collide: a thrown thing comes back down. They lie on the
    # walls' tops, so no gap opens between a wall and the ceiling over it. The tag keeps their top
    # faces out of the enemy's navigation mesh.
    objs.append(box("Ceiling", (12, WALL_H + 0.05, (-0.2 + 9) / 2), (24.4, 0.1, 9.2), "Ceiling", tag="Roof"))
    objs.append(box("Ceiling", ((-0.2 + 13) / 2, WALL_H + 0.05, (9 + 16.2) / 2), (13.2, 0.1, 7.2), "Ceiling", tag="Roof"))
    objs.append(box("Storage Ceiling", ((13 + 24.2) / 2, STORAGE_H + 0.05, (9 + 16.2) / 2), (11.2, 0.1, 7.2), "Ceiling", tag="Roof"))
    # The stair: eight steps of 0.275 up to the attic.
    steps = 8
    rise = ATTIC_Y / steps
    run = (STAIR_Z1 - STAIR_Z0) / steps
    for i in range(steps):
        top = rise * (i + 1)
        z = STAIR_Z0 + run * i
        objs.append(box("Stair Step %d" % (i + 1), ((STAIR_X0 + STAIR_X1) / 2, top / 2, z + run / 2),
                        (STAIR_X1 - STAIR_X0, top, run), "Furniture"))
        # The steps end a hand's breadth short of the east wall: that slot is filled to each step's tread.
        side = 24 - WALL_T / 2 - STAIR_X1
        objs.append({"name": "Stair Side Filler %d" % (i + 1), "position": vec(STAIR_X1 + side / 2, top / 2, z + run / 2),
                     "scale": vec(side, top, run), "components": [{"type": "BoxCollider"}]})
        # Its open side (west) has a solid balustrade from the third step up, joining the attic's
        # railing: nothing dropped on the upper steps falls off, and the stair's top is out of sight
        # from the storage floor below it. The two lowest steps stay open, to step on from the side.
        if i >= 2:
            objs.append(box("Stair Balustrade %d" % (i + 1), (STAIR_X0, (top + BALUSTRADE_H) / 2, z + run / 2),
                            (0.1, top + BALUSTRADE_H, run), "Furniture"))
    # The first step stands a hand's breadth from the wall behind it: too narrow a slot to step into,
    # wide enough for a dropped item to fall down out of reach. It is filled to the step's height.
    objs.append({"name": "Stair Wall Filler", "position": vec((STAIR_X0 + STAIR_X1) / 2, rise / 2, (STAIR_Z0 + 9 + WALL_T / 2) / 2),
                 "scale": vec(STAIR_X1 - STAIR_X0, rise, STAIR_Z0 - 9 - WALL_T / 2), "components": [{"type": "BoxCollider"}]})
    objs += attic()
    lo, hi = NO_ENEMY
    objs.append({"name": "Attic Barrier", "position": vec(*[(a + b) / 2 for a, b in zip(lo, hi)]),
                 "components": [{"type": "NavMeshObstacle", "size": vec(*[b - a for a, b in zip(lo, hi)]), "carving": True}]})
    objs += furniture_boxes()
    objs += models.extra_furniture()
    objs += hiding_places()
    objs += fillers()
    # Dim lights, one per room.
    objs.append(point_light("Bedroom Light", (5, 2.7, 4), intensity=1.1, rng=8))
    objs.append(point_light("Kitchen Light", (5, 2.7, 12), intensity=1.0, rng=8))
    objs.append(flicker(point_light("Corridor Light", (11.5, 2.7, 8), color=(0.9, 0.7, 0.5), intensity=0.9, rng=7), 0.5, 1.0))
    objs.append(point_light("Living Light", (18.5, 2.7, 5.5), intensity=1.2, rng=9))
    objs.append(point_light("Hall Light", (18.5, 2.6, 1.2), color=(0.85, 0.75, 0.6), intensity=0.7, rng=4))
    objs.append(flicker(point_light("Storage Light", (18.5, 2.7, 12.5), color=(0.8, 0.75, 0.9), intensity=0.8, rng=8), 0.3, 0.9))
    objs.append(point_light("Attic Light", (21.6, 4.1, 14.2), color=(0.95, 0.8, 0.62), intensity=0.9, rng=6))
    objs.append(point_light("Porch Light", (18.5, 2.6, -1.5), color=(0.6, 0.7, 1.0), intensity=0.8, rng=6))
    objs += culling_rooms()
    return [{"name": "House", "position": vec(*ORIGIN), "children": objs}]


# The enemy's patrol, in order: storage, corridor north, kitchen, corridor south, living room. The
# kitchen's waypoint is in its north half, so the way on to the corridor's south end is back out
# through the kitchen door, not through the side door and the bedroom, where the player wakes.
WAYPOINTS = [("WP Storage", (17.0, 0, 13.5)), ("WP Corridor North", (11.5, 0, 14.5)),
             ("WP Kitchen", (6.5, 0, 14.0)), ("WP Corridor South", (11.5, 0, 1.5)),
             ("WP Living", (20.0, 0, 4.6))]


def waypoints():
    return [{"id": "wp%d" % i, "name": n, "position": vec(*at(*p))} for i, (n, p) in enumerate(WAYPOINTS)]


def enemy(random_waypoints=False):
    return {"id": "enemy", "template": "Enemy", "position": vec(*ENEMY_HOME),
            "overrides": {"root": {"Enemy": {"waypoints": ["wp%d" % i for i in range(len(WAYPOINTS))],
                                             "randomWaypoint": random_waypoints,
                                             "enemyPos": vec(*ENEMY_HOME), "enemyRot": vec(*ENEMY_HOME_EULER)}}}}


def sounds():
    def s(clip, volume, group, loop=False, ignore=False, caption=""):
        return {"clip": clip, "volume": volume, "loop": loop, "ignoreListnerPause": ignore, "caption": K(caption) if caption else "",
                "group": group}
    # Each on its bus of the mix (assets/project.json, "audio"): the music beds, the chase, the stings.
    return [s("MainMenu", 0.8, "Menu", True, True), s("GameTheme", 0.55, "Theme", True),
            s("ChasePlayer", 0.9, "Chase", True, caption="Chase music starts"),
            s("KillPlayer", 1.0, "Stings", caption="A heavy blow"), s("Thunder", 0.9, "Stings", caption="Thunder"),
            # under the capture's blackout, while the listener is paused
            s("Blackout", 0.7, "Stress", True, True)]


def services():
    """The long-lived services; the menu scene holds them in the game, test scenes carry their own."""
    return [{"id": "services", "name": "Services", "components": [
        {"type": "SaveManager"}, {"type": "OptionsManager"}, {"type": "InputManager"},
        {"type": "AudioManager", "mainMixer": "Music", "sounds": sounds()},
        {"type": "FPSDisplay"}] + monetization()}]


def monetization():
    """The ad facade with its identifiers and network adapters, the monetization record's keeper and
    the remote values; both test switches on, so the shipped test pictures fill every ad."""
    return [{"type": "MonetizationManager", "GData": "GameData"},
            {"type": "AdUnitID", "UseOstrelTestAds": True, "AndroidGameID": "grimhold-android",
             "UseKestroTestAds": True, "AndroidBannerAd": "grimhold-banner",
             "AndroidInterstitialAd": "grimhold-interstitial", "AndroidRewardedAd": "grimhold-rewarded",
             "AndroidMrecAd": "grimhold-mrec", "AndroidNativeAd": "grimhold-native"},
            {"type": "KestroMonetization", "bannerPos": "Bottom", "mrecPos": "TopRight"},
            {"type": "OstrelMonetization", "bannerPos": "BOTTOM_CENTER",
             "BannerPlacementId": "bannerPlacement", "RewardedPlacementId": "rewardedVideo"},
            {"type": "PersistentDataManager", "GData": "GameData"},
            {"type": "RemoteConfigManager", "currentGame": "Grimhold"}]


def message_canvas():
    return {"id": "hud", "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        {"id": "message", "name": "Message", "components": [
            {"type": "RectTransform", "anchorMin": [0.1, 0.62], "anchorMax": [0.9, 0.8]},
            {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
            {"type": "Text", "fontSize": 46, "color": [0.92, 0.88, 0.8, 1], "alignment": "MiddleCenter",
             "wordWrap": True, "raycastTarget": False},
            {"type": "FadingText"}]}]}


NAVIGATION = {"agentRadius": 0.35, "agentHeight": 1.9, "maxClimb": 0.3, "maxSlope": 45, "excludeTags": ["Roof"]}


def render_settings(darkness=11.0):
    return {"fogColor": [0.015, 0.015, 0.02], "fogStartDistance": 0.5, "fogEndDistance": darkness,
            "ambientLight": [0.06, 0.055, 0.06]}


def enemy_patrol_scene():
    """The enemy in the house with a stand-in target far from its patrol; for tests and headless runs."""
    objs = services() + house() + waypoints() + [enemy(), message_canvas()]
    objs.append({"id": "fate", "name": "Player Fate", "components": [{"type": "PlayerManager"}]})
    objs.append({"id": "target", "name": "Stand-in Player", "tag": "Player", "position": vec(*at(2.0, 0.9, 2.0)),
                 "components": [{"type": "CapsuleCollider", "radius": 0.35, "height": 1.8}]})
    objs.append({"id": "overview", "name": "Overview Camera", "position": vec(*at(11.5, 2.6, 0.6)),
                 "rotation": vec(20, 20, 0), "components": [{"type": "Camera", "fieldOfView": 70},
                                                            {"type": "AudioListener"}]})
    return {"settings": {"render": render_settings(), "navigation": NAVIGATION}, "objects": objs}


# ---------------------------------------------------------------- props

def door(id_, name, hinge, yaw, width=DOOR_W, locked=False, open_angle=90, leaf_material="DoorWood", is_open=False,
         height=DOOR_H, sealed=False):
    """A door leaf hinged at `hinge`, extending along its local +X; it swings by tweening.

    A sealed door's collider fills its whole opening, so not even a coin slips through its edges
    (the main doors: beyond them is outside)."""
    DOOR_H = height
    fit = (width, DOOR_H, 0.06) if sealed else (width - 0.04, DOOR_H - 0.02, 0.06)
    return {"id": id_, "name": name, "tag": "Interact", "position": vec(*at(*hinge)), "rotation": vec(0, yaw, 0),
            "components": [
                {"type": "BoxCollider", "center": vec(width / 2, DOOR_H / 2, 0), "size": vec(*fit)},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 20, "outputAudioMixerGroup": "SFX"},
                {"type": "NavMeshObstacle", "center": vec(width / 2, DOOR_H / 2, 0), "size": vec(width, DOOR_H, 0.2), "carving": True},
                {"type": "Door", "doorOpenAngle": open_angle, "Locked": locked, "open": is_open,
                 "openClip": "DoorOpen", "closeClip": "DoorClose", "lockedClip": "DoorLocked", "unlockClip": "Unlock"}],
            "children": [
                {"name": name + " Leaf", "position": vec(width / 2, DOOR_H / 2, 0), "scale": vec(width - 0.04, DOOR_H - 0.02, 0.05),
                 "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": leaf_material}]},
                {"name": name + " Handle", "position": vec(width - 0.12, 1.0, 0.05), "scale": vec(0.1, 0.03, 0.03),
                 "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "Metal"}]}]}


def drawer(id_, name, pos, yaw, contents=()):
    """A drawer: an open-topped tray that slides 0.45 along its local +X; its front is what the player uses."""
    w, h, d = 0.5, 0.22, 0.6  # depth along X (the slide), width along Z
    def part(n, c, sz):
        return {"name": name + " " + n, "position": vec(*c), "scale": vec(*sz),
                "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "Furniture"},
                               {"type": "BoxCollider"}]}
    return {"id": id_, "name": name, "tag": "Interact", "position": vec(*at(*pos)), "rotation": vec(0, yaw, 0),
            "components": [
                {"type": "BoxCollider", "center": vec(0.01, 0, 0), "size": vec(0.02, h, d)},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "outputAudioMixerGroup": "SFX"},
                {"type": "Drawer", "volume": 0.8, "openSound": "DrawerOpen", "closeSound": "DrawerClose"},
                {"type": "MeshFilter", "mesh": "Cube"}],
            "children": [part("Bottom", (-w / 2, -h / 2 + 0.01, 0), (w, 0.02, d)),
                         part("Back", (-w + 0.01, 0, 0), (0.02, h, d)),
                         part("Left", (-w / 2, 0, -d / 2 + 0.01), (w, h, 0.02)),
                         part("Right", (-w / 2, 0, d / 2 - 0.01), (w, h, 0.02)),
                         {"name": name + " Front", "position": vec(0.01, 0, 0), "scale": vec(0.02, h, d),
                          "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "DoorWood"}]}]
            + list(contents)}


def item(id_, name, pos, size, material, mesh="Cube", mass=0.5, drop="Drop1", message="", candidates=(), extra=(),
         offset=(0.0, 0.0, 0.0), rot=(0.0, 0.0, 0.0), local=False, resting=False):
    """A loose object the player can carry and throw, drawn and colliding at its real size.

    A resting item (one in a drawer) is kinematic until it is first thrown, so it rides in its drawer
    and stays where it was put instead of sliding about as the drawer moves.

    The item's own object carries the physics and the collider; its look is a child ("<name> Model")
    scaled from the built-in unit mesh to the item's size, so a model can take its place."""
    # The built-in cylinder is 1 across and 2 high; the cube is 1 on every side.
    look = (size[0], size[1] / 2, size[2]) if mesh == "Cylinder" else size
    comps = [{"type": "BoxCollider", "size": vec(*size)},
             dict({"type": "Rigidbody", "mass": mass}, **({"isKinematic": True} if resting else {})),
             {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 25, "outputAudioMixerGroup": "SFX"},
             {"type": "GrabObject", "pickupMessage": K(message) if message else "", "pickupClip": "PickUp", "pos_Offset": vec(*offset), "rot_Offset": vec(*rot)},
             {"type": "DynamicBody", "dropClip": drop}]
    comps += list(extra)
    if candidates:
        comps.append({"type": "Randomize", "randomizer": [{"pos": vec(*at(*c)), "rot": [0, 0, 0]} for c in candidates]})
    return {"id": id_, "name": name, "tag": "Interact", "position": vec(*(pos if local else at(*pos))),
            "components": comps,
            "children": [{"name": name + " Model", "scale": vec(*look),
                          "components": [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "material": material}]}]}


# Item sizes in units (metres): width (x), height (y), depth (z).
KEY_SIZE = (0.1, 0.02, 0.04)
BOX_SIZE = (0.4, 0.4, 0.4)
BOTTLE_SIZE = (0.08, 0.28, 0.08)
BOOK_SIZE = (0.17, 0.04, 0.24)

# Surfaces items lie on: name -> height of the top (house coordinates).
SURFACES = {"floor": 0.0, "kitchen table": 0.76, "kitchen counter": 0.9, "sofa": 0.8, "sideboard": 1.0,
            "crates": 1.2, "attic": ATTIC_Y}


def on(surface, x, z, size):
    """A place on a surface for an item of the given size: its centre just above the top."""
    return (x, SURFACES[surface] + size[1] / 2 + 0.005, z)


# The coloured keys of the padlock, each lying at one of its places (picked at start).
COLOURED_KEYS = [
    ("Red", [on("kitchen table", 5.5, 12.0, KEY_SIZE), on("kitchen counter", 1.0, 11.0, KEY_SIZE)]),
    ("Green", [on("attic", 22.5, 14.5, KEY_SIZE), on("attic", 20.5, 15.3, KEY_SIZE)]),
    ("Blue", [on("sofa", 16.0, 6.0, KEY_SIZE), on("sideboard", 23.3, 4.0, KEY_SIZE)]),
    ("White", [on("crates", 15.0, 15.0, KEY_SIZE), on("floor", 14.0, 10.0, KEY_SIZE)]),
]

# Things to carry and throw: id, name, size, mesh, material, mass, drop clip, places, hold offset, message.
LOOSE_ITEMS = [
    ("box", "Box", BOX_SIZE, "Cube", "Furniture", 2.0, "Drop3",
     [on("floor", 6.0, 2.0, BOX_SIZE), on("floor", 1.0, 1.0, BOX_SIZE), on("floor", 7.5, 6.8, BOX_SIZE)],
     (0.0, -0.08, 0.2), "An old wooden box. \nThrow it ({Grab}) to make a noise."),
    ("bottle", "Bottle", BOTTLE_SIZE, "Cylinder", "Metal", 0.4, "Drop2",
     [on("kitchen table", 5.0, 12.3, BOTTLE_SIZE), on("kitchen counter", 1.0, 13.5, BOTTLE_SIZE)],
     (0.0, -0.02, 0.0), ""),
    ("book", "Book", BOOK_SIZE, "Cube", "Fabric", 0.6, "Drop1",
     [on("sofa", 16.8, 6.0, BOOK_SIZE), on("sideboard", 23.3, 3.3, BOOK_SIZE), on("floor", 11.5, 9.0, BOOK_SIZE)],
     (0.0, -0.02, 0.0), ""),
]

# Which door each door key opens: the hall key rides the blades of the living room's fan.
HALL_KEY = {"id": "hallKey", "name": "Hall Key", "doors": ["hallDoor"],
            "message": "A small iron key. \nIt must open one of the doors."}
# The note with the keypad's code waits in the dresser's lower drawer.
NOTE_DRAWER = "drawerLow"


def coloured_key(colour, places):
    return item("key" + colour, colour + " Key", places[0], KEY_SIZE, "Key", mass=0.1, drop="Drop2",
                message="A %s key. The padlock on the main doors is coloured..." % colour.lower(),
                candidates=places, extra=[{"type": "PadKey", "keyType": colour},
                                              # the colour's shape on the key's head, just above its top face
                                              {"type": "KeySymbol", "offset": [-0.045, KEY_SIZE[1] / 2 + 0.002, 0], "size": 0.04}],
                offset=(0.0, -0.02, 0.1), rot=(0, 90, 0))


def padlock():
    """The padlock on the main doors, hanging from a body that falls when it opens, with its two rings."""
    hang = at(18.5, 1.25, 0.12)
    return [{"id": "padlockHanger", "name": "Padlock Hanger", "position": vec(*hang),
             "components": [{"type": "Rigidbody", "isKinematic": True, "mass": 0.6}],
             "children": [{"id": "padlock", "name": "Padlock", "tag": "Interact",
                           "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "Metal"},
                                          {"type": "BoxCollider", "size": [1, 1, 1]},
                                          {"type": "PadLock", "rings": ["ring1", "ring2"], "mainDoors": ["mainDoorLeft", "mainDoorRight"]},
                                          # the colour's shape on the face the player sees, from inside the house
                                          {"type": "KeySymbol", "offset": [0, -0.015, 0.032], "rotation": [90, 0, 0], "size": 0.09}],
                           "scale": [0.14, 0.18, 0.06]}]},
            {"id": "ring1", "name": "Padlock Ring Left", "position": vec(*at(18.32, 1.38, 0.12)), "rotation": [0, 0, 90],
             "scale": [0.1, 0.1, 0.1], "components": [{"type": "MeshFilter", "mesh": "Cylinder"}, {"type": "MeshRenderer", "material": "Metal"}]},
            {"id": "ring2", "name": "Padlock Ring Right", "position": vec(*at(18.68, 1.38, 0.12)), "rotation": [0, 0, 90],
             "scale": [0.1, 0.1, 0.1], "components": [{"type": "MeshFilter", "mesh": "Cylinder"}, {"type": "MeshRenderer", "material": "Metal"}]}]


def props():
    """Doors, drawers, the padlock, keys, items and the security camera."""
    objs = []
    bz, bw, bh = BEDROOM_DOOR
    kz = KITCHEN_DOOR[0]
    lz = LIVING_DOOR[0]
    sz = STORAGE_DOOR[0]
    # Doors in the corridor walls hang along +Z; the main doors meet in the middle of their opening.
    objs.append(door("bedroomDoor", "Bedroom Door", (10, 0, bz), -90, open_angle=-95))
    objs.append(door("kitchenDoor", "Kitchen Door", (10, 0, kz), -90, open_angle=-95))
    objs.append(door("livingDoor", "Living Room Door", (13, 0, lz), -90, open_angle=95))
    bx = BACK_DOOR[0]
    objs.append(door("backDoor", "Back Door", (bx, 0, 9), 0, open_angle=-95))
    objs.append(door("storageDoor", "Storage Door", (13, 0, sz), -90, open_angle=95))
    # The way round: from the bedroom straight into the kitchen; it swings into the kitchen.
    objs.append(door("sideDoor", "Side Door", (SIDE_DOOR[0], 0, 8), 0, open_angle=-95))
    # The closet under the attic: its door swings out into the storage room.
    dz, dw, dh = CLOSET_DOOR
    objs.append(door("closetDoor", "Closet Door", (CLOSET[0] + BOARD / 2, 0, dz), -90, width=dw, height=dh - 0.02, open_angle=-95))
    # The hall door is locked (its key lists it); it swings into the hall, clear of the padlock.
    objs.append(door("hallDoor", "Hall Door", (HALL_DOOR[0], 0, HALL[3]), 0, locked=True, open_angle=95))
    mx, mw, mh = MAIN_DOORS
    objs.append(door("mainDoorLeft", "Main Door Left", (mx, 0, 0), 0, width=mw / 2, locked=True, open_angle=-100, sealed=True))
    right = door("mainDoorRight", "Main Door Right", (mx + mw, 0, 0), 180, width=mw / 2, locked=True, open_angle=100, sealed=True)
    objs.append(right)
    objs += padlock()
    # The bedroom dresser's drawers, at its open front; the hall key waits in the lower one.
    cx, cy, cz = DRESSER["centre"]
    front = cx - DRESSER["size"][0] / 2 - 0.02
    for did, dname, y in DRESSER["drawers"]:
        contents = []
        if NOTE_DRAWER == did:
            # In the tray, in the drawer's own space: the tray lies along its local -X.
            contents.append(paper_note((-0.25, -0.11 + 0.02 + NOTE_SIZE[1] / 2 + 0.005, 0.0)))
        objs.append(drawer(did, dname, (front, y, cz), DRESSER["yaw"], contents))
    # Coloured keys around the house, each at one of its places.
    for colour, places in COLOURED_KEYS:
        objs.append(coloured_key(colour, places))
    # Things to carry and throw.
    for iid, name, size, mesh, material, mass, drop, places, offset, message in LOOSE_ITEMS:
        objs.append(item(iid, name, places[0], size, material, mesh=mesh, mass=mass, drop=drop, message=message,
                         candidates=places, offset=offset))
    # A security camera watching the corridor.
    objs.append({"id": "cctv", "name": "Security Camera", "position": vec(*at(11.5, 1.0, 8.0)),
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2.8, 2.0, 3.0]},
                                {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "SFX"},
                                {"type": "CCTV_Trigger", "suspenseClip": "Suspense"}],
                 "children": [box("Camera Body", (0, 1.75, 1.6), (0.18, 0.14, 0.3), "Metal", collide=False)]})
    return objs


def player(fpc):
    """The player, parented so that its wake-up place is by the bed, with its camera and hold point."""
    return {"id": "spawn", "name": "Player Spawn", "position": vec(*PLAYER_PARENT), "children": [
        {"id": "player", "name": "Player", "tag": "Player", "layer": "Player",
         "position": vec(*WAKE_POSITION), "rotation": vec(*WAKE_EULER),
         "components": [{"type": "CharacterController", "height": 1.8, "radius": 0.35, "stepOffset": 0.3,
                         "slopeLimit": 45, "skinWidth": 0.03},
                        {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "SFX"},
                        dict(fpc, type="FirstPersonController"),
                        {"type": "EnemyTarget"}, {"type": "PlayerDeath"}],
         "children": [{"id": "playerCam", "name": "Player Camera", "tag": "MainCamera", "position": [0, 0.8, 0],
                       "components": [{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.05, "farClipPlane": 80,
                                       "backgroundColor": [0.0, 0.0, 0.0, 1],
                                       # what is held is drawn once, by the held-item camera over the world
                                       "cullingMask": ~(1 << LAYER_GRAB_OBJECTS)}, {"type": "AudioListener"}],
                       "children": [held_item_camera(),
                                    {"id": "holder", "name": "Hold Point", "tag": "Holder", "position": [0.26, -0.24, 0.55]},
                                    {"name": "Torch", "position": [0.2, -0.2, 0.1],
                                     "components": [{"type": "Light", "lightType": "Spot", "color": [1.0, 0.9, 0.75],
                                                     "intensity": 0.9, "range": 9, "spotAngle": 55}]}]}]}]}


# Layers as assets/project.json names them.
LAYER_GRAB_OBJECTS = 8
LAYER_ENEMY_BODY = 11


def held_item_camera():
    """The overlay camera: draws the held item after the world, over a depth of its own and with a
    narrower view, so a carried item never pokes into a wall. It reaches only the length of an arm,
    so an item thrown away is soon drawn by the player's camera alone. The pistol aims along it."""
    return {"id": "layerCam", "name": "Held Item Camera",
            "components": [{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.02, "farClipPlane": 1.5,
                            "depth": 1, "clearFlags": "Depth", "cullingMask": 1 << LAYER_GRAB_OBJECTS}]}


# ---------------------------------------------------------------- the puzzle chain

# The chain (docs/house.md): the note on the dresser gives the keypad's code; the keypad raises the cage in
# the bedroom that holds the electric handle; the handle on the kitchen's panel switches off the shocks of
# the kitchen cage that holds the rod; the rod jams the living room's fan, which drops the hall key. The coin
# in the dresser's drawer buys a drink at the dispenser in the living room, for a run past the enemy.
KEYPAD = (6.4, 1.35, 7.88)                  # on the bedroom's north wall, facing the room
KEYPAD_CAGE = (7.7, 0.0, 7.35)              # its cage, in the bedroom's north-east corner
PANEL = (7.3, 1.3, 8.12)                    # the electric panel on the kitchen side of the bedroom wall
SHOCK_CAGE = (8.9, 0.0, 8.65)               # the electrified cage, in the kitchen's south-east corner
FAN = (20.5, 2.45, 6.9)                     # the living room's ceiling fan: the blades' centre
DISPENSER = (13.5, 0.0, 1.2)                # the drink dispenser, against the living room's west wall
HAMMER_PLACES = [on("kitchen table", 5.9, 11.8, (0.1, 0.04, 0.3)), on("kitchen counter", 1.0, 10.4, (0.1, 0.04, 0.3))]
CAGE_SIZE = (0.9, 1.0, 0.9)
ROD_SIZE = (0.04, 0.04, 0.44)
HANDLE_SIZE = (0.08, 0.08, 0.26)
COIN_SIZE = (0.05, 0.01, 0.05)
NOTE_SIZE = (0.15, 0.01, 0.2)
STAND_H = 0.6                               # the pedestal inside each cage
DRINK_SIZE = (0.07, 0.13, 0.07)
HAMMER_SIZE = (0.1, 0.04, 0.3)


def text(name, string, size, color=(0.1, 0.1, 0.1, 1), position=(0, 0, 0), rotation=(0, 0, 0), lit=True, id_=None):
    o = {"name": name, "position": vec(*position), "rotation": vec(*rotation),
         "components": [{"type": "TextMesh", "text": string, "characterSize": size, "color": list(color), "lit": lit}]}
    if id_:
        o["id"] = id_
    return o


def cage(name, collide=True):
    """A cage standing on its base: the bars (the model) and, when it is shut, a collider over them."""
    w, h, d = CAGE_SIZE
    o = {"name": name, "children": [box("Cage", (0, h / 2, 0), CAGE_SIZE, "Metal", collide=False)], "components": []}
    if collide:
        o["components"].append({"type": "BoxCollider", "center": vec(0, h / 2, 0), "size": vec(*CAGE_SIZE)})
    return o


def stand(name):
    """The pedestal in a cage that puts what it holds within reach."""
    return box(name, (0, STAND_H / 2, 0), (0.4, STAND_H, 0.4), "Furniture")


def on_stand(place, size):
    return (place[0], STAND_H + size[1] / 2 + 0.005, place[2])


def keypad():
    """The keypad on the bedroom wall and the cage it holds shut, with the electric handle inside."""
    buttons = []
    layout = {"1": (0, 0), "2": (1, 0), "3": (2, 0), "4": (0, 1), "5": (1, 1), "6": (2, 1),
              "7": (0, 2), "8": (1, 2), "9": (2, 2), "0": (1, 3)}
    for digit, (col, row) in layout.items():
        bx, by = (col - 1) * 0.08, 0.06 - row * 0.08
        buttons.append({"name": digit, "tag": "Interact", "position": vec(bx, by, -0.025),
                        "components": [{"type": "BoxCollider", "size": [0.065, 0.065, 0.02]}],
                        "children": [box("Keypad Key", (0, 0, 0), (0.065, 0.065, 0.02), "Metal", collide=False),
                                     text("Keypad Digit", digit, 0.045, (0.9, 0.85, 0.7, 1), (0, 0, -0.011), lit=False)]})
    pad = {"id": "keypad", "name": "Keypad Unit", "position": vec(*at(*KEYPAD)),
           "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 15, "outputAudioMixerGroup": "SFX"},
                          {"type": "KeyPad", "displayText": "keypadDisplay", "jail": "keypadJail", "openSpeed": 1250,
                           "enterClip": "KeypadBeep", "grantClip": "KeypadGrant", "errorClip": "KeypadError"}],
           "children": [box("Keypad Case", (0, 0, 0), (0.3, 0.42, 0.03), "Gunmetal", collide=False),
                        box("Keypad Screen", (0, 0.155, -0.016), (0.24, 0.07, 0.002), "KeypadScreen", collide=False),
                        text("Keypad Display", "****", 0.05, (0.35, 1.0, 0.45, 1), (0, 0.155, -0.019), lit=False, id_="keypadDisplay")]
           + buttons}
    jail = cage("Keypad Cage")
    jail["id"] = "keypadJail"
    # The handle lies inside, kinematic until taken, so the cage's collider does not push it about.
    handle = item("electricHandle", "Electric Handle", on_stand(KEYPAD_CAGE, HANDLE_SIZE), HANDLE_SIZE,
                  "Metal", mass=0.6, drop="Drop2", resting=True, message="An electric handle. \nIt must fit a panel somewhere.",
                  extra=[{"type": "ElectricHandle", "jailShocks": "cageShocks", "panelCollider": "electricPanel"}],
                  offset=(0.0, -0.04, 0.05), rot=(0, 0, 0))
    base = {"name": "Keypad Cage Base", "position": vec(*at(*KEYPAD_CAGE)), "children": [jail, stand("Keypad Cage Stand")]}
    return [pad, base, handle]


def shock_cage():
    """The kitchen's cage with the rod inside, shut by its shocks; the panel on the wall switches them off."""
    shocks = {"id": "cageShocks", "name": "Cage Shocks",
              "components": [{"type": "BoxCollider", "center": vec(0, CAGE_SIZE[1] / 2, 0), "size": vec(*CAGE_SIZE)},
                             {"type": "AudioSource", "clip": "Electric", "loop": True, "playOnAwake": True, "spatialBlend": 1,
                              "maxDistance": 8, "volume": 0.5, "outputAudioMixerGroup": "SFX"}],
              "children": [{"name": "Shock Sparks", "position": [0, 0.5, 0],
                            "components": [{"type": "ParticleSystem", "rateOverTime": 40, "startLifetime": 0.25, "startSpeed": 1.5,
                                            "startSize": 0.05, "coneAngle": 180, "shapeRadius": 0.45, "maxParticles": 60,
                                            "startColor": [0.6, 0.8, 1, 1], "endColor": [0.3, 0.5, 1, 0]}]},
                           {"name": "Shock Light", "position": [0, 0.7, 0],
                            "components": [{"type": "Light", "color": [0.5, 0.7, 1.0], "intensity": 1.2, "range": 3},
                                           {"type": "LightFlicker", "lightIntensityMin": 0.2, "lightIntensityMax": 1.6,
                                            "flickerDuration": 0.05}]}]}
    base = {"name": "Shock Cage Base", "position": vec(*at(*SHOCK_CAGE)),
            "children": [cage("Shock Cage", collide=False), stand("Shock Cage Stand"), shocks]}
    rod = item("rod", "Rod", on_stand(SHOCK_CAGE, ROD_SIZE), ROD_SIZE, "Metal", mass=0.5, drop="Drop2",
               resting=True, message="A metal rod. \nIt could stop something that turns.", extra=[{"type": "Rod", "fan": "fan"}],
               offset=(0.0, -0.03, 0.1), rot=(0, 0, 0))
    # The panel's first child is the handle shown mounted once it is used.
    pw, ph, pd = 0.36, 0.48, 0.08
    panel = {"id": "electricPanel", "name": "Electric Panel", "tag": "Interact", "position": vec(*at(*PANEL)),
             "components": [{"type": "BoxCollider", "size": vec(pw, ph, pd)}],
             "children": [{"name": "Mounted Handle", "active": False, "position": vec(0, 0, pd / 2 + HANDLE_SIZE[1] / 2),
                           "rotation": [90, 0, 0], "scale": vec(*HANDLE_SIZE),
                           "components": [{"type": "MeshFilter", "mesh": "ElectricHandle"}, {"type": "MeshRenderer"}]},
                          box("Electric Panel Model", (0, 0, 0), (pw, ph, pd), "Gunmetal", collide=False)]}
    return [base, rod, panel]


def fan():
    """The ceiling fan of the living room, spinning with the hall key on a blade."""
    blades = []
    for k in range(4):
        blades.append({"name": "Fan Blade %d" % (k + 1), "rotation": [90 * k, 0, 0], "position": [0, 0, 0],
                       "children": [box("Fan Blade Board", (0, 0, 0.38), (0.015, 0.14, 0.6), "Furniture", collide=False)]})
    # The key rides the first blade's tip as a kinematic body, on a mount turned back level in the
    # blades' frame, pointing along the blade.
    key = item(HALL_KEY["id"], HALL_KEY["name"], (0.0, 0.0, 0.0), KEY_SIZE, "Metal", mass=0.1, drop="Drop2",
               message=HALL_KEY["message"], local=True, resting=True,
               extra=[{"type": "DoorsKey", "doors": HALL_KEY["doors"]}], offset=(0, -0.02, 0.1), rot=(0, 90, 0))
    key["rotation"] = [0, 90, 0]
    mount = {"name": "Fan Key Mount", "position": [0.018, 0.0, 0.6], "rotation": [0, 0, -90], "children": [key]}
    rotor = {"id": "fanBlades", "name": "Fan Blades", "tag": "Interact", "rotation": [0, 0, 90],
             "components": [{"type": "BoxCollider", "size": [0.08, 1.4, 1.4]}],
             "children": blades + [mount]}
    rod_in = {"id": "fanRod", "name": "Jammed Rod", "position": [0, -0.035, 0.3], "rotation": [0, 30, 0],
              "children": [box("Jammed Rod Model", (0, 0, 0), ROD_SIZE, "Metal", collide=False)]}
    sparks = {"id": "fanSparks", "name": "Fan Sparks", "position": [0, 0, 0.35],
              "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.6,
                              "rateOverTime": 90, "burstCount": 40, "startLifetime": 0.6, "startSpeed": 2.5, "startSize": 0.07,
                              "coneAngle": 180, "gravityModifier": 0.6, "maxParticles": 80,
                              "startColor": [1, 0.85, 0.4, 1], "endColor": [1, 0.4, 0.1, 0]}]}
    return {"id": "fan", "name": "Ceiling Fan Unit", "position": vec(*at(*FAN)),
            "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 20, "outputAudioMixerGroup": "SFX"},
                           {"type": "Fan", "fanToRotate": "fanBlades", "childRod": "fanRod", "rotSpeed": 1000, "key": HALL_KEY["id"],
                            "particle": "fanSparks", "fanClip": "FanHum", "stopClip": "FanStop"}],
            "children": [box("Fan Stem", (0, (WALL_H - FAN[1]) / 2, 0), (0.04, WALL_H - FAN[1], 0.04), "Metal", collide=False),
                         box("Fan Hub", (0, 0.03, 0), (0.16, 0.08, 0.16), "Metal", collide=False),
                         rotor, rod_in, sparks]}


def dispenser():
    """The drink dispenser; each coin puts a drink in its tray."""
    w, h, d = 0.7, 1.8, 0.8
    drink = item("drinkTemplate", "Drink", (0, 0, 0), DRINK_SIZE, "Metal", mesh="Cylinder", mass=0.3, drop="Drop2", local=True,
                 message="A can of something strong. \nDrink it ({Interact}, pointing at nothing) to run for a while.",
                 extra=[{"type": "Soda", "drinkClip": "Drinking", "breathClip": "Breathing", "normalSpeedTime": 10}],
                 offset=(0.0, -0.03, 0.0))
    drink["active"] = False
    return {"id": "dispenser", "name": "Drink Dispenser Unit", "tag": "Interact", "position": vec(*at(*DISPENSER)),
            "components": [{"type": "BoxCollider", "center": vec(0, h / 2, 0), "size": vec(w, h, d)},
                           {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 25, "outputAudioMixerGroup": "SFX"},
                           {"type": "SodaMachine", "sodaTemplate": "drinkTemplate", "sodaMachineClip": "Dispenser",
                            "sodaPosition": vec(w / 2 + 0.06, 0.55, 0), "sodaRotation": [0, 0, 0]}],
            "children": [box("Drink Dispenser", (0, h / 2, 0), (d, h, w), "Metal", collide=False, extra={"rotation": [0, 90, 0]}),
                         box("Drink Tray", (w / 2 + 0.06, 0.47, 0), (0.14, 0.03, 0.3), "Gunmetal"), drink]}


def wardrobe_door():
    """The wardrobe's door, opened and closed from in front of it (a trigger volume there)."""
    # The leaf hangs on the front's west edge, covering the opening a player steps in through; the
    # trigger covers the wardrobe's inside as well, so the door opens from in there too.
    x0, _, _, z1 = WARDROBE
    w = WARDROBE_LEAF
    hl = WARDROBE_H - 0.1
    leaf = {"id": "wardrobeDoor", "name": "Wardrobe Door", "position": vec(*at(x0, 0.05, z1 + 0.015)),
            "components": [{"type": "BoxCollider", "center": vec(w / 2, hl / 2, 0), "size": vec(w - 0.02, hl, 0.03)},
                           {"type": "Rigidbody", "isKinematic": True, "useGravity": False}],
            "children": [box("Wardrobe Door Panel", (w / 2, hl / 2, 0), (w - 0.02, hl, 0.03), "DoorWood", collide=False),
                         box("Wardrobe Door Knob", (w - 0.06, 1.05, 0.03), (0.03, 0.08, 0.03), "Metal", collide=False)]}
    trigger = {"name": "Wardrobe Door Trigger", "position": vec(*at((WARDROBE[0] + WARDROBE[1]) / 2, 1.0, 1.65)),
               "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.7, 2.0, 3.1]},
                              {"type": "SimpleDoorTrigger", "Door": "wardrobeDoor", "OpenAngleAmount": -100, "SmoothRotation": 3,
                               "InteractTextStyle": {"fontSize": 34, "color": [0.95, 0.9, 0.8, 1], "alignment": "MiddleCenter"}}]}
    return [leaf, trigger]


def paper_note(pos):
    """The note with the keypad's code written on it (in its drawer's space)."""
    note = item("note", "Paper Note", pos, NOTE_SIZE, "Paper", mass=0.05, drop="Drop1", local=True, resting=True,
                extra=[{"type": "PaperPass", "writing": "noteWriting"}], offset=(0.0, 0.0, 0.05), rot=(-60, 0, 0))
    # The code, written on the paper's top face.
    note["children"].append(text("Note Writing", "", 0.04, (0.12, 0.1, 0.3, 1), (0, NOTE_SIZE[1] / 2 + 0.001, 0), (90, 0, 0),
                                 id_="noteWriting"))
    return note


def puzzles():
    """The note, keypad and cage, the shocked cage and its panel, the fan, the coin and dispenser, the hammer."""
    objs = []
    objs.append(item("coin", "Coin", on("sofa", 15.0, 6.1, COIN_SIZE), COIN_SIZE, "Brass", mesh="Cylinder", mass=0.05, drop="Drop2",
                     message="A coin. \nThere must be something to buy with it.", extra=[{"type": "Coin"}],
                     offset=(0, -0.02, 0.1), rot=(90, 0, 0)))
    objs += keypad()
    objs += shock_cage()
    objs.append(fan())
    objs.append(dispenser())
    objs += wardrobe_door()
    objs.append(item("hammer", "Hammer", HAMMER_PLACES[0], HAMMER_SIZE, "Metal", mass=0.8, drop="Drop3", candidates=HAMMER_PLACES,
                     message="A hammer. \nSwing it ({Swing}) at glass.",
                     extra=[{"type": "Hammer", "hammerButton": "touchSwing", "swingClip": "Swing", "hitClip": "PanHit"}], offset=(0.0, -0.05, 0.12), rot=(0, 0, 0)))
    return objs


# ---------------------------------------------------------------- pistol, bullets, glass, eyes

# Where the pistol may start: on the bed, the kitchen table, the living room sideboard.
PISTOL_PLACES = [(3.0, BED_TOP + 0.03, 6.85), (5.0, 0.79, 11.7), (23.3, 1.03, 4.9)]
# Loose bullets, within reach of a standing player: on the kitchen counter, the living room sideboard
# and the bed; three more behind the cabinet's glass.
BULLET_PLACES = [(1.0, 0.915, 13.8), (23.3, 1.015, 3.1), (2.3, BED_TOP + 0.015, 7.4)]
# The glass cabinet in the living room, against the east wall: an eye and bullets lie behind its pane.
CABINET = (23.55, 6.8)                 # x, z of its middle (house coordinates)
CABINET_SIZE = (0.5, 1.7, 1.0)         # depth (x), height, width (z)
# Eyes lying in the house: on the storage crates, and behind the cabinet's glass.
EYE_PLACES = [(15.0, 1.27, 14.7)]


def pistol():
    """The pistol: an item with the Weapon, its muzzle flash at the barrel."""
    muzzle = {"id": "muzzle", "name": "Muzzle Flash", "position": [0, 0.0, 0.11],
              "components": [{"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.05,
                              "startLifetime": 0.06, "startSpeed": 0, "startSize": 0.16, "endSizeFactor": 1.6,
                              "rateOverTime": 0, "burstCount": 1, "maxParticles": 2,
                              "startColor": [1, 0.9, 0.6, 1], "endColor": [1, 0.5, 0.2, 0], "texture": "muzzle_flash"}]}
    weapon = {"type": "Weapon", "layerCam": "layerCam", "particle": "muzzle", "intitialBullets": 7, "bulletsPerMag": 7,
              "bulletsLeft": 7, "fireClip": "PistolShot", "emptyClip": "DryClick", "reloadClip": "Reload",
              "glockHud": "ammoHud", "hudText": "ammoText", "shootSprite": "touchShoot", "reloadButton": "touchReload"}
    o = item("pistol", "Pistol", PISTOL_PLACES[0], (0.06, 0.1, 0.22), "Gunmetal", mass=0.9, drop="Drop2",
             message="A pistol. \nIt will put him down for a while.",
             candidates=PISTOL_PLACES, extra=[weapon], offset=(0.0, -0.04, 0.12), rot=(0, 0, 0))
    # Drawn by its model at the size it collides; the muzzle flash sits at the barrel.
    o["children"].append(muzzle)
    return o


def glint(name, rate, life, speed, size, count, start, end):
    """The soft particles around a small pickup, started by its component."""
    return {"name": name, "components": [
        {"type": "ParticleSystem", "playOnAwake": False, "rateOverTime": rate, "startLifetime": life,
         "startSpeed": speed, "startSize": size, "coneAngle": 180, "maxParticles": count,
         "startColor": start, "endColor": end}]}


def bullet(i, pos):
    """A loose bullet: the pistol in hand takes it into its reserve."""
    return {"id": "bullet%d" % i, "name": "Bullet %d" % (i + 1), "tag": "Interact", "position": vec(*at(*pos)),
            "rotation": [0, 30 * i, 90], "scale": [0.025, 0.03, 0.025],
            "components": [{"type": "MeshFilter", "mesh": "Cylinder"}, {"type": "MeshRenderer", "material": "Brass"},
                           {"type": "BoxCollider", "size": [4.0, 4.0, 4.0]},
                           {"type": "Interacting", "displayString": K("A bullet. \nTake it with the pistol in hand.")},
                           {"type": "Bullet"}],
            "children": [glint("Bullet Glint", 1.5, 0.8, 0.05, 0.04, 4, [1, 0.85, 0.5, 0.8], [1, 0.85, 0.5, 0])]}


def eye_pickup(i, pos, local=False):
    """An eye to collect for the eye power."""
    return {"id": "eye%d" % i, "name": "Eye %d" % (i + 1), "tag": "Interact",
            "position": vec(*(pos if local else at(*pos))), "scale": [0.07, 0.07, 0.07],
            "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "material": "EyeBall"},
                           {"type": "SphereCollider", "radius": 0.9},
                           {"type": "Interacting", "displayString": K("An eye. \nPress the eye button ({Eye}) to see what he sees.")},
                           {"type": "CollectEye"}],
            "children": [glint("Eye Glow", 3, 1.2, 0.08, 0.05, 6, [0.9, 0.2, 0.15, 0.7], [0.9, 0.2, 0.1, 0])]}


def glass_cabinet():
    """A cabinet with a glass door that does not open: a shot (or the hammer) breaks the pane."""
    cx, cz = CABINET
    d, h, w = CABINET_SIZE
    front = cx - d / 2
    def panel(name, center, size):
        return box("Glass Cabinet " + name, at(*center), size, "Furniture")
    parts = [panel("Back", (cx + d / 2 - 0.02, h / 2, cz), (0.04, h, w)),
             panel("Left", (cx, h / 2, cz - w / 2 + 0.02), (d, h, 0.04)),
             panel("Right", (cx, h / 2, cz + w / 2 - 0.02), (d, h, 0.04)),
             panel("Top", (cx, h - 0.02, cz), (d, 0.04, w)),
             panel("Bottom", (cx, 0.25, cz), (d, 0.5, w)),
             panel("Shelf", (cx, 1.0, cz), (d, 0.03, w - 0.08))]
    shards = []
    for k in range(8):
        sz = ((k % 4) / 3.0 - 0.5) * (w - 0.3)
        sy = ((k // 4) - 0.5) * 0.6
        shards.append({"name": "Glass Shard %d" % (k + 1), "layer": "Ignore Raycast",
                       "position": vec(-0.03, sy, sz),
                       "rotation": [k * 23 % 60, k * 41 % 90, k * 17 % 45], "scale": [0.012, 0.22, 0.16],
                       "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "GlassShard"},
                                      {"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.05}]})
    pane_at = at(front + 0.01, 0.5 + (h - 0.5) / 2, cz)
    pieces = {"id": "glassPieces", "name": "Glass Cabinet Pieces", "position": vec(*pane_at),
              "components": [{"type": "AudioSource", "clip": "GlassBreak", "playOnAwake": True, "spatialBlend": 1,
                              "maxDistance": 25, "outputAudioMixerGroup": "SFX"}],
              "children": shards}
    # Tagged "Interact": the hammer reaches what the crosshair reports (the pistol's shot needs no tag).
    pane = {"id": "cabinetGlass", "name": "Glass Cabinet Pane", "tag": "Interact", "position": vec(*pane_at),
            "scale": vec(0.02, h - 0.54, w - 0.06),
            "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "Glass"},
                           {"type": "BoxCollider"}, {"type": "BrokenGlass", "glassPieces": "glassPieces"}]}
    inside = [bullet(len(BULLET_PLACES) + k, (cx, 1.03, cz - 0.25 + 0.12 * k)) for k in range(3)]
    inside.append(eye_pickup(len(EYE_PLACES), (cx - 0.05, 1.07, cz + 0.25)))
    # The pieces lie beside the pane, not under its scale.
    return parts + [pane, pieces] + inside


def pistol_props():
    """The pistol in one of its places, loose bullets, the glass cabinet and the eyes."""
    objs = [pistol()]
    objs += [bullet(i, p) for i, p in enumerate(BULLET_PLACES)]
    objs += [eye_pickup(i, p) for i, p in enumerate(EYE_PLACES)]
    objs += glass_cabinet()
    return objs


def fake_camera():
    """The sequence camera: wakes up in bed, and is knocked about at a capture."""
    return {"id": "fakeCam", "name": "Sequence Camera", "active": False, "position": vec(*at(3.0, 0.75, 7.45)),
            "rotation": [-80, 180, 0],
            "components": [{"type": "Camera", "fieldOfView": 62, "nearClipPlane": 0.05, "farClipPlane": 80, "depth": 2},
                           {"type": "Animator", "controller": "FakeCamera"},
                           {"type": "Rigidbody", "isKinematic": True, "mass": 1, "drag": 1.5, "angularDrag": 3},
                           {"type": "SphereCollider", "radius": 0.12}]}


def wake_clip():
    """The "Wake" animation of the sequence camera: from lying in bed to standing at the wake-up place."""
    lying = at(3.0, 0.75, 7.45)
    sitting = at(3.0, 1.25, 7.0)
    standing = at(*WAKE_PLACE_LOCAL)
    standing = (standing[0], standing[1] + 0.8, standing[2])
    def axis(i, a, b, c):
        return [[0, r(a[i]), 0, 0], [2.0, r(a[i]), 0, 0], [4.0, r(b[i]), 0, 0], [6.0, r(c[i]), 0, 0]]
    curves = [{"path": "", "property": "localPosition.%s" % n, "keys": axis(i, lying, sitting, standing)}
              for i, n in enumerate("xyz")]
    curves.append({"path": "", "property": "localEulerAngles.x",
                   "keys": [[0, -80, 0, 0], [1.2, -72, 0, 0], [2.0, -78, 0, 0], [4.0, 12, 0, 0], [5.0, 4, 0, 0], [6.0, 0, 0, 0]]})
    curves.append({"path": "", "property": "localEulerAngles.y",
                   "keys": [[0, 180, 0, 0], [3.0, 200, 0, 0], [4.5, 170, 0, 0], [6.0, 180, 0, 0]]})
    curves.append({"path": "", "property": "localEulerAngles.z",
                   "keys": [[0, 8, 0, 0], [2.0, 6, 0, 0], [4.0, -3, 0, 0], [6.0, 0, 0, 0]]})
    return {"length": 6.0, "loop": False, "curves": curves}


def fake_camera_controller():
    return {"parameters": [{"name": "Wake", "type": "Trigger"}], "defaultState": "Still",
            "states": [{"name": "Still", "clip": {"length": 1.0, "loop": True, "curves": []}},
                       {"name": "Wake", "clip": "FakeCameraWake"}],
            "transitions": [{"from": "Any", "to": "Wake", "conditions": [{"parameter": "Wake", "mode": "If"}], "duration": 0}]}


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def label(text, size=40, color=(0.9, 0.86, 0.8, 1), align="MiddleCenter"):
    """A text label; a text of the language tables is written as its key (digits and names stay as they are)."""
    shown = {"key": LABEL_KEYS[text]} if text in LABEL_KEYS else {"text": text}
    return {"type": "Text", **shown, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False}


def button(id_, text, y, target, component, method):
    """A centred button, y units above the centre."""
    return {"id": id_, "name": text + " Button", "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0, -y), (420, 84)),
        {"type": "Image", "color": [0.12, 0.1, 0.1, 0.92]},
        {"type": "Button", "onClick": [{"target": target, "component": component, "method": method}]}],
        "children": [{"name": text + " Label", "components": [rect((0, 0), (1, 1)), label(text, 38)]}]}


def options_screen(handle_menu_key=False):
    """The options screen; it builds its own controls when first opened. The pause menu and the main menu own the menu key."""
    return {"id": "optionsMenu", "name": "Options Screen", "active": False,
            "components": [rect((0, 0), (1, 1)), {"type": "OptionsMenu", "handleMenuKey": handle_menu_key}]}


def confirm_panel(id_, name, question, yes, yes_method, no_method, question_id=None, yes_label_id=None, question_box=(800, 90), question_size=52):
    """A question over the pause menu with a yes and a no button (the no button keeps playing)."""
    q = {"name": name + " Question", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -80), question_box), label(question, question_size)]}
    if question_id:
        q["id"] = question_id
    yes_label = {"name": name + " Yes Label", "components": [rect((0, 0), (1, 1)), label(yes, 38)]}
    if yes_label_id:
        yes_label["id"] = yes_label_id
    return {"id": id_ + "Confirm", "name": name + " Confirmation", "active": False,
            "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": [0, 0, 0, 0.7]}], "children": [
                {"name": name + " Box", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (900, 360)),
                                                       {"type": "Image", "color": [0.08, 0.05, 0.05, 0.98]}], "children": [
                    q,
                    {"id": id_ + "Yes", "name": name + " Yes Button", "components": [
                        rect((0.5, 0.5), (0.5, 0.5), (-200, 80), (340, 84)), {"type": "Image", "color": [0.3, 0.06, 0.05, 0.95]},
                        {"type": "Button", "onClick": [{"target": "gameplay", "component": "UI_GamePlay", "method": yes_method}]}],
                     "children": [yes_label]},
                    {"id": id_ + "No", "name": name + " No Button", "components": [
                        rect((0.5, 0.5), (0.5, 0.5), (200, 80), (340, 84)), {"type": "Image", "color": [0.12, 0.1, 0.1, 0.95]},
                        {"type": "Button", "onClick": [{"target": "gameplay", "component": "UI_GamePlay", "method": no_method}]}],
                     "children": [{"name": name + " No Label", "components": [rect((0, 0), (1, 1)), label("Keep playing", 38)]}]}]}]}


# The options screen's look (game/ui/OptionsMenu.cpp), shared by the pause menu's own controls:
# a dark well, the title's dried-blood red as the fill and the tick, the text's ink as the handle.
OPTIONS_SLIDER = {"backgroundColor": [0.2, 0.16, 0.14, 0.95], "fillColor": [0.55, 0.08, 0.06, 1], "handleColor": [0.9, 0.86, 0.8, 1]}
OPTIONS_TOGGLE = {"boxColor": [0.2, 0.16, 0.14, 0.95], "checkColor": [0.75, 0.1, 0.08, 1]}
OPTIONS_DIM = (0.62, 0.58, 0.54, 1)


def quit_confirm():
    """Asks before the pause menu's Quit leaves the game."""
    return confirm_panel("quit", "Quit", "Quit the game?", "Quit", "QuitConfirmed", "QuitCancelled")


def leave_confirm():
    """Asks before Retry or Main Menu throws the game away; UI_GamePlay words it for the one asked for."""
    return confirm_panel("leave", "Leave", "Start this game over from the beginning?", "Start over", "LeaveConfirmed",
                         "LeaveCancelled", question_id="leaveQuestion", yes_label_id="leaveYesLabel", question_box=(820, 130), question_size=46)


def captions():
    """The caption box at the bottom of the screen; it takes no touches."""
    return {"id": "captions", "name": "Captions", "components": [
        rect((0, 0), (1, 1)), {"type": "CaptionDisplay", "captionText": "captionText", "captionBox": "captionBox"}], "children": [
        {"id": "captionBox", "name": "Caption Box", "components": [
            rect((0.5, 1), (0.5, 1), (0, -60), (1000, 170), (0.5, 1)), {"type": "Image", "color": [0, 0, 0, 0.72], "raycastTarget": False}],
         "children": [{"id": "captionText", "name": "Caption Text", "components": [
             rect((0, 0), (1, 1), (0, 0), (-40, -20)), label("", 36, (1, 1, 1, 1))]}]}]}


def game_ui():
    """The game's screen: message, reticle owner, fades, the pause menu and the touch controls."""
    pause_menu = {"id": "pauseMenu", "name": "Pause Menu", "components": [
        rect((0, 0), (1, 1)), {"type": "Image", "color": [0.02, 0.01, 0.01, 0.82]}], "children": [
        {"name": "Paused Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -410), (800, 100)), label("PAUSED", 72, (0.75, 0.1, 0.08, 1))]},
        button("resumeButton", "Resume", 300, "gameplay", "UI_GamePlay", "Resume"),
        button("retryButton", "Retry", 205, "gameplay", "UI_GamePlay", "Retry"),
        button("optionsButton", "Options", 110, "optionsMenu", "OptionsMenu", "Open"),
        button("menuButton", "Main Menu", 15, "gameplay", "UI_GamePlay", "MainMenu"),
        button("quitButton", "Quit", -80, "gameplay", "UI_GamePlay", "Quit"),
        {"name": "Sensitivity Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 200), (300, 60)), label("Sensitivity", 32, align="MiddleRight")]},
        {"id": "sensitivity", "name": "Sensitivity Slider", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (60, 200), (420, 40)),
            {"type": "Slider", "minValue": 0.5, "maxValue": 6, "value": 2, **OPTIONS_SLIDER,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "setSensitivity"}]}]},
        {"id": "sensitivityValue", "name": "Sensitivity Value", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (350, 200), (140, 50)), label("100%", 30, OPTIONS_DIM, "MiddleLeft")]},
        {"name": "Volume Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 280), (300, 60)), label("Volume", 32, align="MiddleRight")]},
        {"id": "volume", "name": "Volume Slider", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (60, 280), (420, 40)),
            {"type": "Slider", "minValue": -40, "maxValue": 0, "value": 0, **OPTIONS_SLIDER,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "setVolume"}]}]},
        {"name": "Music Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 360), (300, 60)), label("Music", 32, align="MiddleRight")]},
        {"id": "music", "name": "Music Toggle", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (-130, 360), (56, 56)),
            {"type": "Toggle", "isOn": True, **OPTIONS_TOGGLE,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "BG_Music"}]}]},
        quit_confirm(),
        leave_confirm(),
        options_screen()]}
    touch_buttons = [("Use", "F", (-130, 330)), ("Throw", "G", (-130, 200)), ("Eye", "E", (-260, 330)),
                     ("Reload", "R", (-260, 200)), ("Shoot", "Mouse0", (-130, 460)), ("Swing", "Mouse0", (-130, 460)),
                     ("Crouch", "LeftControl", (-390, 330))]
    def touch_button(n, k, p):
        b = {"id": "touch" + n, "name": n + " Touch",
             "components": [rect((1, 1), (1, 1), (p[0], -p[1]), (110, 110)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                            {"type": "TouchButton", "key": k}],
             "children": [{"name": n + " Touch Label", "components": [rect((0, 0), (1, 1)), label(n, 26, (1, 1, 1, 0.45))]}]}
        if n == "Eye":
            # The eye power's button: its picture is the stock (an eye, or the offer of an ad) and its label the count.
            b["components"][1] = {"type": "Image", "sprite": "eye", "color": [1, 1, 1, 0.85]}
            b["components"] += [{"type": "SpriteAnimator", "neutralSprite": "eye"},
                                {"type": "EyeFunction", "startEyeCount": 1, "textMesh": "eyeCount",
                                 "spriteAnimator": "touchEye", "eyeSprite": "eye", "watchEyeSprite": "watch_eye"}]
            b["children"] = [{"id": "eyeCount", "name": "Eye Count", "components": [
                rect((1, 0), (1, 0), (-16, 18), (40, 36)), label("1", 30, (1, 0.92, 0.8, 0.95))]}]
        return b
    touch = {"id": "touch", "name": "Touch Controls", "components": [rect((0, 0), (1, 1)), {"type": "TouchControls"}], "children":
             [touch_button(n, k, p) for n, k, p in touch_buttons] +
             [{"name": "Jump Touch", "components": [rect((1, 1), (1, 1), (-390, -200), (110, 110)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                                                   {"type": "TouchButton", "key": "Space"}],
               "children": [{"name": "Jump Touch Label", "components": [rect((0, 0), (1, 1)), label("Jump", 26, (1, 1, 1, 0.6))]}]},
              {"name": "Pause Touch", "components": [rect((1, 0), (1, 0), (-70, 70), (90, 90)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                                                    {"type": "TouchButton", "key": "Escape"}],
               "children": [{"name": "Pause Touch Label", "components": [rect((0, 0), (1, 1)), label("II", 34, (1, 1, 1, 0.7))]}]}]}
    return {"id": "hud", "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        touch,
        {"id": "blood", "name": "Blood Overlay", "active": False, "components": [
            rect((0, 0), (1, 1)), {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
            {"type": "Image", "sprite": "blood", "color": [0.7, 0.0, 0.0, 0.95], "raycastTarget": False}]},
        {"id": "black", "name": "Black Screen", "active": False, "components": [
            rect((0, 0), (1, 1)), {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
            {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": False}]},
        {"id": "message", "name": "Message", "components": [
            rect((0.1, 0.62), (0.9, 0.8)), {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
            label("", 46, (0.92, 0.88, 0.8, 1)), {"type": "FadingText"}]},
        captions(),
        # The pistol's ammunition, bottom left while it is in the hand: in the pistol / in reserve.
        {"id": "ammoHud", "name": "Ammo Display", "active": False, "components": [
            rect((0, 0), (0, 0), (150, 70), (240, 80)), {"type": "Image", "color": [0.05, 0.04, 0.04, 0.55], "raycastTarget": False}],
         "children": [{"id": "ammoText", "name": "Ammo Text", "components": [
             rect((0, 0), (1, 1)), label("7/7", 48, (0.95, 0.86, 0.6, 1))]}]},
        pause_menu]}


# Where the house creaks and ticks by itself (house coordinates, at about ceiling height or
# under the floor): a room's corners, the stair, the attic, the pipes by the kitchen.
AMBIENCE_SPOTS = [(1.0, 2.6, 1.0), (9.0, 0.2, 7.0), (1.5, 2.6, 15.0), (8.5, 0.3, 9.0), (11.5, 2.7, 3.0),
                  (11.5, 2.7, 13.0), (16.0, 2.6, 15.5), (23.5, 0.3, 1.0), (20.0, 2.7, 8.0), (22.0, 4.2, 14.0)]


def ambience():
    return {"id": "ambience", "name": "House Ambience", "position": vec(*at(0, 0, 0)), "components": [
        {"type": "AmbientSounds", "clips": ["Settle1", "Settle2", "Settle3", "Settle4"],
         "spots": [vec(*p) for p in AMBIENCE_SPOTS], "minInterval": 5, "maxInterval": 14}]}


def game_scene(fpc, test_mode=False):
    objs = services() + house() + waypoints() + props() + pistol_props() + [enemy(), player(fpc), fake_camera(), game_ui()] + puzzles()
    objs.append({"id": "crosshair", "name": "Crosshair", "components": [
        {"type": "CrosshairGUI", "m_crosshairTexture": "crosshair", "m_useTexture": "crosshair_use",
         "RayLength": 1.75, "playerCam": "playerCam"}]})
    # The stored quality level and frame pacing, also when the game starts here without the menu.
    objs.append({"id": "settings", "name": "Settings", "components": [{"type": "Settings", "applyDifficulty": False}]})
    objs.append({"id": "gameplay", "name": "Gameplay", "components": [
        {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "Interface"},
        {"type": "UI_GamePlay", "menuCanvas": "pauseMenu", "androidControls": "touch", "optionsMenu": "optionsMenu",
         "quitConfirm": "quitConfirm", "quitButton": "quitButton", "volumeSlider": "volume", "leaveConfirm": "leaveConfirm",
         "leaveQuestion": "leaveQuestion", "leaveYesLabel": "leaveYesLabel", "sensitivitySlider": "sensitivity",
         "sensitivityValue": "sensitivityValue"}]})
    # The player's dread and the music around it; and the house settling all about.
    objs.append({"id": "dread", "name": "Dread", "components": [
        {"type": "StressLayers", "heartbeatClip": "Heartbeat", "breathingClip": "Breathing"}]})
    objs.append(ambience())
    objs.append({"id": "fate", "name": "Player Fate", "components": [
        {"type": "PlayerManager", "fakeCamera": "fakeCam", "rotSpeed": 15, "padlock": "padlock", "crosshair": "crosshair",
         "playerCamera": "playerCam", "enemy": "enemy", "enemyHead": "enemy/head", "pan": "enemy/pan",
         "bloodImage": "blood", "blackScreen": "black", "TestMode": test_mode,
         "wakePosition": vec(*WAKE_POSITION), "wakeEuler": vec(*WAKE_EULER)}]})
    attach_hiding_places(objs)
    return {"settings": {"render": render_settings(), "navigation": NAVIGATION}, "objects": objs}


# The menu's set: the living room by the main doors. The camera rig stands in the
# room facing the doors; the menu's stations are the camera's places in the rig.
MENU_RIG = (18.5, 0.0, 3.0)
MENU_RIG_YAW = 90
MENU_STATION = ((-2.35, 1.4, -0.09), (0, 90, 0))   # the main window: the doors with their padlock


MENU_DARK = (0.05, 0.04, 0.045, 0.9)   # the windows' panels
MENU_BUTTON = (0.16, 0.05, 0.045, 0.94)
MENU_TEXT = (0.9, 0.84, 0.76, 1)
MENU_RED = (0.72, 0.09, 0.06, 1)


def menu_button(id_, text, pos, method, arg=None, size=(380, 76), anchor=(0.5, 0.5)):
    call = {"target": "mainMenu", "component": "UI_MainMenu", "method": method}
    if isinstance(method, tuple):
        call = {"target": method[0], "component": method[1], "method": method[2]}
    if arg is not None:
        call["arg"] = arg
    return {"id": id_, "name": text + " Button", "components": [
        rect(anchor, anchor, pos, size), {"type": "Image", "color": list(MENU_BUTTON)},
        {"type": "Button", "color": list(MENU_BUTTON), "onClick": [call]}],
        "children": [{"name": text + " Label", "components": [rect((0, 0), (1, 1)), label(text, 34, MENU_TEXT)]}]}


def panel(id_, name, anchor_min, anchor_max, children, active=False, alpha=1.0, color=MENU_DARK):
    return {"id": id_, "name": name, "active": active, "components": [
        rect(anchor_min, anchor_max), {"type": "CanvasGroup", "alpha": alpha},
        {"type": "Image", "color": list(color)}], "children": children}


# One name list per line, short enough that no line wraps in any language (a test measures them).
CREDITS = ("GRIMHOLD\n\nDesign, code and sound\nThe Grimhold team\n\n"
           "Built with\nSDL, OpenGL, Bullet, Recast & Detour,\nDear ImGui, OpenAL Soft, pugixml,\n"
           "nlohmann-json, libcurl and tinygltf\n\nThank you for playing.")


def menu_set():
    """The menu's own pieces in the house: the main doors shut with the padlock, a table with a note and a candle."""
    o = []
    x0, w, h = MAIN_DOORS
    o.append(box("Main Door Left", (x0 + w / 4, h / 2, 0.0), (w / 2 - 0.02, h, 0.08), "DoorWood", collide=False))
    o.append(box("Main Door Right", (x0 + 3 * w / 4, h / 2, 0.0), (w / 2 - 0.02, h, 0.08), "DoorWood", collide=False))
    o.append(box("Main Door Chain", (x0 + w / 2, 1.1, 0.07), (0.9, 0.04, 0.03), "Metal", collide=False))
    o.append(box("Main Door Padlock", (x0 + w / 2, 1.02, 0.1), (0.12, 0.16, 0.06), "Key", collide=False))
    o.append(box("Menu Table", (18.25, 0.38, 3.8), (1.0, 0.76, 0.7), "Furniture", collide=False))
    o.append(box("Menu Note", (18.22, 0.765, 3.78), (0.22, 0.006, 0.3), "Paper", collide=False))
    o.append(box("Menu Candle", (18.55, 0.86, 3.95), (0.05, 0.2, 0.05), "Paper", collide=False))
    o.append(point_light("Candle Light", (18.55, 1.05, 3.95), color=(1.0, 0.7, 0.4), intensity=1.1, rng=3.5))
    o.append(box("Painting", (13.12, 1.7, 6.5), (0.04, 0.9, 1.3), "Furniture", collide=False))
    return [{"name": "Menu Set", "position": vec(*ORIGIN), "children": o}]


def menu_scene():
    """The menu scene: the long-lived services, the house's living room as the set, the menu's windows."""
    rig = {"name": "Camera Rig", "position": vec(*at(*MENU_RIG)), "rotation": [0, MENU_RIG_YAW, 0], "children": [
        {"id": "menuCam", "name": "Menu Camera", "position": list(MENU_STATION[0]), "rotation": list(MENU_STATION[1]),
         "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.015, 0.015, 0.02, 1]},
                        {"type": "AudioListener"}]}]}
    main_window = panel("menuWindow", "Main Window", (0, 0), (1, 1), [
        {"name": "Title", "components": [rect((0.5, 0), (0.5, 0), (0, 170), (1200, 200)), label("GRIMHOLD", 130, MENU_RED)]},
        menu_button("playButton", "Play", (-560, -40), "OpenPlayWindow"),
        menu_button("creditsButton", "Credits", (-560, 60), "OpenCredits"),
        menu_button("quitButton", "Quit", (-560, 160), "OpenQuitWindow"),
        menu_button("rateButton", "Rate", (-655, 260), ("rateShare", "RateAndShare", "RateUS"), size=(185, 64)),
        menu_button("shareButton", "Share", (-465, 260), ("rateShare", "RateAndShare", "ShareButton"), size=(185, 64)),
        menu_button("menuOptionsButton", "Options", (-560, 360), ("optionsMenu", "OptionsMenu", "Open"))],
        active=True, color=(0, 0, 0, 0))
    play_window = panel("playWindow", "Play Window", (0.56, 0.12), (0.96, 0.88), [
        {"name": "Play Title", "components": [rect((0.5, 0), (0.5, 0), (0, 70), (700, 90)), label("NEW GAME", 62, MENU_RED)]},
        {"name": "Difficulty Label", "components": [rect((0, 0), (0, 0), (150, 170), (240, 50)), label("Difficulty", 30, MENU_TEXT, "MiddleRight")]},
        {"id": "difficulty", "name": "Difficulty List", "components": [
            rect((0, 0), (0, 0), (460, 170), (340, 56)),
            {"type": "Dropdown", "optionKeys": ["difficulty.%d" % i for i in range(5)], "color": list(MENU_BUTTON),
             "textColor": list(MENU_TEXT), "highlightColor": [0.4, 0.1, 0.08, 1],
             "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetDifficulty"}]}]},
        {"id": "difficultyMessage", "name": "Difficulty Message", "components": [
            rect((0, 0), (0, 0), (380, 340), (640, 230)), label("", 28, (0.8, 0.74, 0.66, 1), "UpperLeft")]},
        # Below where the open difficulty list reaches (five rows of 56 under the list at 170: 478).
        {"name": "Quality Label", "components": [rect((0, 0), (0, 0), (150, 525), (240, 50)), label("Quality", 30, MENU_TEXT, "MiddleRight")]},
        {"id": "quality", "name": "Quality List", "components": [
            rect((0, 0), (0, 0), (460, 525), (340, 56)),
            {"type": "Dropdown", "color": list(MENU_BUTTON), "textColor": list(MENU_TEXT), "highlightColor": [0.4, 0.1, 0.08, 1],
             "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetQuality"}]}]},
        menu_button("startButton", "Start", (0, -150), "PlayGame", anchor=(0.5, 1)),
        menu_button("playBackButton", "Back", (0, -60), "ClosePlayWindow", size=(240, 64), anchor=(0.5, 1))])
    credits_window = panel("creditsWindow", "Credits Window", (0.3, 0.1), (0.7, 0.9), [
        {"name": "Credits Text", "components": [rect((0, 0), (1, 1), (0, -40), (-60, -120)), label(CREDITS, 32, MENU_TEXT)]},
        menu_button("creditsBackButton", "Back", (0, -70), "CloseCredits", size=(240, 64), anchor=(0.5, 1))], alpha=0)
    quit_window = {"id": "quitWindow", "name": "Quit Dialog", "active": False, "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0, 0), (760, 320)), {"type": "Image", "color": [0.07, 0.03, 0.03, 0.97]}], "children": [
        {"name": "Quit Question", "components": [rect((0.5, 0), (0.5, 0), (0, 90), (700, 80)), label("Leave the house?", 44, MENU_TEXT)]},
        menu_button("quitYesButton", "Yes", (-150, 90), "AreYouSure", arg=True, size=(240, 76)),
        menu_button("quitNoButton", "No", (150, 90), "AreYouSure", arg=False, size=(240, 76))]}
    # The chooser is modal: a dimmed sheet over the whole screen takes every press and the
    # keys' focus, so nothing of the menu under it can be used while it is open.
    share_window = {"id": "shareWindow", "name": "Share Chooser", "active": False, "components": [
        rect((0, 0), (1, 1)), {"type": "CanvasGroup"}, {"type": "Image", "color": [0, 0, 0, 0.6]}], "children": [
        {"name": "Share Box", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (640, 400)), {"type": "Image", "color": [0.07, 0.03, 0.03, 0.97]}], "children": [
            {"id": "shareTitle", "name": "Share Title", "components": [rect((0.5, 0), (0.5, 0), (0, 60), (600, 70)), label("Share Via", 42, MENU_TEXT)]},
            menu_button("shareCopyButton", "Copy to clipboard", (0, -40), ("rateShare", "RateAndShare", "CopyShare"), size=(460, 70)),
            menu_button("shareMailButton", "E-mail", (0, 45), ("rateShare", "RateAndShare", "MailShare"), size=(460, 70)),
            menu_button("shareCancelButton", "Cancel", (0, 130), ("rateShare", "RateAndShare", "CloseShare"), size=(240, 64))]}]}
    loading_window = panel("loadingWindow", "Loading Screen", (0, 0), (1, 1), [
        {"id": "loadingText", "name": "Loading Caption", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, -40), (800, 90)), {"type": "CanvasGroup", "blocksRaycasts": False},
            label("Loading...", 52, MENU_TEXT)]},
        {"id": "loadingBar", "name": "Loading Bar", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 60), (900, 26)),
            {"type": "Slider", "interactable": False, "showHandle": False, "backgroundColor": [0.12, 0.08, 0.08, 1],
             "fillColor": list(MENU_RED)}]}], color=(0.01, 0.005, 0.005, 1))
    black = {"id": "blackIMG", "name": "Black Overlay", "components": [
        rect((0, 0), (1, 1)), {"type": "CanvasGroup", "alpha": 1, "blocksRaycasts": False},
        {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": False}]}
    canvas = {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
        main_window, play_window, credits_window, quit_window, share_window, loading_window,
        options_screen(), black]}
    objs = services() + house() + menu_set() + [rig, canvas,
        {"id": "version", "name": "Version Label", "position": vec(*at(18.1, 0.80, 3.62)), "components": [
            {"type": "WorldText", "fontSize": 20, "color": [0.55, 0.5, 0.45, 1]}]},
        {"id": "settings", "name": "Settings", "components": [
            {"type": "Settings", "qualityDropDown": "quality", "difficultyDropDown": "difficulty",
             "difficultyMessage": "difficultyMessage", "gameVersion": "version"}]},
        {"id": "rateShare", "name": "Rate And Share", "components": [
            {"type": "RateAndShare", "shareWindow": "shareWindow", "shareTitle": "shareTitle"}]},
        {"id": "mainMenu", "name": "Main Menu", "components": [
            {"type": "UI_MainMenu", "cam": "menuCam", "menuWindow": "menuWindow", "playWindow": "playWindow",
             "creditsWindow": "creditsWindow", "blackIMG": "blackIMG", "loadingWindow": "loadingWindow",
             "loadingText": "loadingText", "quitWindow": "quitWindow", "loadingBar": "loadingBar",
             "optionsMenu": "optionsMenu", "defaultPos": list(MENU_STATION[0]), "defaultRot": list(MENU_STATION[1])}]}]
    return {"settings": {"render": render_settings()}, "objects": objs}


# ---------------------------------------------------------------- the map

MAP_SCALE = 40    # pixels per unit
MAP_MARGIN = 30


def map_svg():
    """A top-down map of the house, drawn from the same objects the game scene is made of."""
    objs = house()[0]["children"]
    scene_props = props()
    x0, x1, z0, z1 = -1.0, 25.0, -4.6, 16.6
    w = int((x1 - x0) * MAP_SCALE) + 2 * MAP_MARGIN
    legend_h = 200
    h = int((z1 - z0) * MAP_SCALE) + 2 * MAP_MARGIN + legend_h

    def px(x):
        return MAP_MARGIN + (x - x0) * MAP_SCALE

    def pz(z):  # north (+Z) up
        return MAP_MARGIN + (z1 - z) * MAP_SCALE

    def house_xz(world):
        return (world[0] - ORIGIN[0], world[2] - ORIGIN[2])

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="DejaVu Sans, sans-serif">' % (w, h, w, h),
           '<rect width="100%" height="100%" fill="#f4f1ea"/>']

    def rect(cx, cz, sx, sz, fill, stroke="none", opacity=1.0, dash=None):
        d = ' stroke-dasharray="%s"' % dash if dash else ""
        out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" fill-opacity="%.2f"%s/>'
                   % (px(cx - sx / 2), pz(cz + sz / 2), sx * MAP_SCALE, sz * MAP_SCALE, fill, stroke, opacity, d))

    def text(x, z, t, size=13, fill="#333", anchor="middle", weight="normal"):
        out.append('<text x="%.1f" y="%.1f" font-size="%d" fill="%s" text-anchor="%s" font-weight="%s">%s</text>'
                   % (px(x), pz(z), size, fill, anchor, weight, t))

    # Rooms.
    for name, rx0, rx1, rz0, rz1 in ROOMS:
        if name.startswith("Attic"):
            continue
        rect((rx0 + rx1) / 2, (rz0 + rz1) / 2, rx1 - rx0, rz1 - rz0, "#ffffff")
    # The attic and the stair, where the enemy does not go.
    ax0, ax1, az0, az1 = ATTIC
    lo, hi = NO_ENEMY
    rect((lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2, hi[0] - lo[0], hi[2] - lo[2], "#c9b8e8", "#7a5fb0", 0.55, "6,4")
    rect((STAIR_X0 + STAIR_X1) / 2, (STAIR_Z0 + STAIR_Z1) / 2, STAIR_X1 - STAIR_X0, STAIR_Z1 - STAIR_Z0, "none", "#7a5fb0")
    for k in range(1, 8):
        z = STAIR_Z0 + (STAIR_Z1 - STAIR_Z0) * k / 8
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#7a5fb0" stroke-width="1"/>'
                   % (px(STAIR_X0), pz(z), px(STAIR_X1), pz(z)))
    text((ax0 + ax1) / 2, az0 + 0.3, "attic (2.2 up)", 12, "#5b4390")
    # Static boxes: walls dark, furniture brown (dresser parts inside their parent).
    def boxes(children, offset=(0.0, 0.0, 0.0)):
        for o in children:
            pos = [a + b for a, b in zip(o.get("position", [0, 0, 0]), offset)]
            types = [c["type"] for c in o.get("components", [])]
            mats = [c.get("material") for c in o.get("components", []) if c["type"] == "MeshRenderer"]
            if "children" in o:
                boxes(o["children"], pos)
            if "BoxCollider" not in types or o["name"] in ("Floor", "Porch") or o["name"].startswith("Stair") \
                    or o["name"].startswith(("Attic", "Under The Attic", "Ceiling", "Storage Ceiling")):
                continue
            sc = o.get("scale", [1, 1, 1])
            wall = mats and mats[0] == "Wallpaper"
            rect(pos[0], pos[2], sc[0], sc[2], "#3b3835" if wall else "#a07a52")
    boxes(objs)
    rect(18.5, -2.2, 5, 4.2, "#d9d6cf")
    text(18.5, -3.0, "porch", 12, "#666")
    for name, rx0, rx1, rz0, rz1 in ROOMS:
        if not name.startswith("Attic"):
            text((rx0 + rx1) / 2, (rz0 + rz1) / 2 + (0.6 if name != "Entrance hall" else -0.2), name.lower(), 16, "#555", weight="bold")
    for name, c, size, _ in FURNITURE:
        if size[0] >= 1.5:  # narrow pieces go unnamed on the map; the notes name them
            text(c[0], c[2] - 0.1, name.lower(), 10, "#fff")
    text(DRESSER["centre"][0] - 0.2, DRESSER["centre"][2] + 0.7, "dresser", 10, "#333")
    # The security camera's volume.
    for o in scene_props:
        if any(c["type"] == "CCTV_Trigger" for c in o["components"]):
            hx, hz = house_xz(o["position"])
            size = next(c["size"] for c in o["components"] if c["type"] == "BoxCollider")
            rect(hx, hz, size[0], size[2], "#7fb3e0", "#3c7fb8", 0.35, "4,3")
            text(hx, hz - size[2] / 2 + 0.25, "camera sees", 10, "#2a5f8f")
            for body in o.get("children", []):
                bx, bz = hx + body["position"][0], hz + body["position"][2]
                out.append('<rect x="%.1f" y="%.1f" width="12" height="8" fill="#2a5f8f"/>' % (px(bx) - 6, pz(bz) - 4))
                text(bx + 0.3, bz - 0.1, "camera", 10, "#2a5f8f", "start")
    # Doors: a leaf from its hinge along its local +X; locked ones red.
    for o in scene_props:
        door_c = next((c for c in o["components"] if c["type"] == "Door"), None)
        if not door_c:
            continue
        hx, hz = house_xz(o["position"])
        width = next(c["center"][0] for c in o["components"] if c["type"] == "BoxCollider") * 2
        yaw = math.radians(o["rotation"][1])
        # Left-handed, Y up: +X turned by yaw degrees about Y is (cos, -sin) in (x, z).
        ex, ez = hx + math.cos(yaw) * width, hz - math.sin(yaw) * width
        locked = door_c.get("Locked")
        colour = "#c0392b" if locked else "#8e6b3a"
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%d"/>'
                   % (px(hx), pz(hz), px(ex), pz(ez), colour, 7 if locked else 4))
        label = o["name"].replace(" Left", "s").replace(" Right", "")
        if not o["name"].endswith("Right"):
            text((hx + ex) / 2 + (0.0 if abs(ez - hz) < 0.1 else 0.25), (hz + ez) / 2 + (0.25 if abs(ez - hz) < 0.1 else 0),
                 ("main doors (padlock)" if o["name"].startswith("Main Door") else label.lower() + (" (locked)" if locked else "")), 10, colour, "middle" if abs(ez - hz) < 0.1 else "start")
    # Drawers.
    for o in scene_props:
        if any(c["type"] == "Drawer" for c in o["components"]):
            hx, hz = house_xz(o["position"])
            rect(hx + 0.25, hz, 0.5, 0.6, "#d8b88a", "#6b4f2e")
    # Items at each of their places: keys by colour, others grey; the first place filled.
    key_colours = {"Red": "#d0312d", "Green": "#2e9e4f", "Blue": "#2f5fd0", "White": "#ffffff"}
    def item_places(o):
        rnd = next((c for c in o["components"] if c["type"] == "Randomize"), None)
        if rnd:
            return [house_xz(p["pos"]) for p in rnd["randomizer"]]
        return [house_xz(o["position"])]
    for o in scene_props:
        if not any(c["type"] == "GrabObject" for c in o["components"]):
            continue
        pad = next((c for c in o["components"] if c["type"] == "PadKey"), None)
        fill = key_colours[pad["keyType"]] if pad else "#9a9a9a"
        for n, (ix, iz) in enumerate(item_places(o)):
            shape = ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s" stroke="#222" stroke-width="1.2"/>'
                     % (px(ix), pz(iz) - 7, px(ix) + 7, pz(iz), px(ix), pz(iz) + 7, px(ix) - 7, pz(iz), fill)) if pad else \
                    ('<circle cx="%.1f" cy="%.1f" r="5" fill="%s" stroke="#222" stroke-width="1.2"/>' % (px(ix), pz(iz), fill))
            out.append(shape)
    # The puzzle chain, step by step (docs/house.md), and the loose things it uses.
    dx, _, dz = DRESSER["centre"]
    # Step places, with where each label goes (right of the mark, or below it).
    steps = [((dx - 0.9, dz), "note (lower drawer)", "below"), ((KEYPAD[0], KEYPAD[2] - 0.5), "keypad", "below"),
             ((KEYPAD_CAGE[0], KEYPAD_CAGE[2]), "cage: handle", "below"), ((PANEL[0], PANEL[2] + 0.45), "panel", "above"),
             ((SHOCK_CAGE[0], SHOCK_CAGE[2]), "shocked cage: rod", "above"), ((FAN[0], FAN[2]), "fan: hall key", "right"),
             ((15.0, 6.1), "coin", "above"), ((DISPENSER[0], DISPENSER[2]), "dispenser: drink", "right")]
    for k, ((sx, sz), label_text, where) in enumerate(steps):
        out.append('<circle cx="%.1f" cy="%.1f" r="10" fill="#6c3483"/>' % (px(sx), pz(sz)))
        text(sx, sz - 0.12, str(k + 1), 12, "#fff", weight="bold")
        if where == "right":
            text(sx + 0.4, sz - 0.12, label_text, 10, "#6c3483", "start")
        else:
            text(sx, sz + (0.45 if where == "above" else -0.6), label_text, 10, "#6c3483")
    for hx, _, hz in HAMMER_PLACES:
        out.append('<rect x="%.1f" y="%.1f" width="10" height="10" fill="#6c3483" stroke="#222"/>' % (px(hx) - 5, pz(hz) - 5))
    text(HAMMER_PLACES[0][0], HAMMER_PLACES[0][2] - 0.55, "hammer", 10, "#6c3483")
    # The hiding places: the eye's place (an eye mark), its view out, and the spot one steps out on.
    for o in objs:
        marks = {c["name"]: c for c in o.get("children", []) if c["name"] in ("HidePoint", "ExitPoint")}
        if len(marks) < 2:
            continue
        hx, _, hz = marks["HidePoint"]["position"]
        ex, _, ez = marks["ExitPoint"]["position"]
        yaw = math.radians(marks["HidePoint"]["rotation"][1])
        # +Z turned by yaw about Y is (sin, cos) in (x, z).
        vx, vz = hx + math.sin(yaw) * 0.9, hz + math.cos(yaw) * 0.9
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#0e8a7e" stroke-width="2" stroke-dasharray="3,2"/>'
                   % (px(hx), pz(hz), px(vx), pz(vz)))
        out.append('<ellipse cx="%.1f" cy="%.1f" rx="9" ry="6" fill="#0e8a7e" stroke="#06463f" stroke-width="1.5"/>' % (px(hx), pz(hz)))
        out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="#fff"/>' % (px(hx), pz(hz)))
        out.append('<rect x="%.1f" y="%.1f" width="9" height="9" fill="none" stroke="#0e8a7e" stroke-width="2"/>' % (px(ex) - 4.5, pz(ez) - 4.5))
        off = {"Bed": (1.9, -0.75), "Wardrobe": (-1.4, 0.35), "Closet": (-1.6, -0.75), "Curtain Alcove": (-0.9, 1.2)}.get(o["name"], (0, 0.5))
        text(hx + off[0], hz + off[1], "hide: " + o["name"].lower(), 11, "#0e6b62", weight="bold")
        curtain = next((c for c in o["children"] if c["name"] == "Curtain"), None)
        if curtain:
            cx_, _, cz_ = curtain["position"]
            half = curtain["scale"][0] / 2
            out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#b0413e" stroke-width="4" stroke-dasharray="5,2"/>'
                       % (px(cx_ - half), pz(cz_), px(cx_ + half), pz(cz_)))
    text(8.9, 2.5, "wardrobe door (trigger)", 9, "#6c3483")
    # The way round: the ring of rooms through the side door and the back door.
    ring = [(4.0, 3.0), (5.0, 7.0), (5.0, 9.5), (8.5, 12.2), (11.5, 12.6), (14.5, 13.2), (16.5, 11.5), (15.2, 9.0),
            (15.2, 7.6), (13.9, 3.7), (11.5, 4.6), (9.0, 6.2), (4.0, 3.0)]
    out.append('<polyline points="%s" fill="none" stroke="#0e8a7e" stroke-width="3" stroke-opacity="0.7" stroke-dasharray="10,5"/>'
               % " ".join("%.1f,%.1f" % (px(x), pz(z)) for x, z in ring))
    text(6.6, 9.3, "the way round", 11, "#0e6b62", "start", "bold")
    for o in objs:
        if any(c["type"] == "LightFlicker" for c in o.get("components", [])):
            lx, _, lz = o["position"]
            out.append('<circle cx="%.1f" cy="%.1f" r="8" fill="#f1c40f" stroke="#7d6608" stroke-dasharray="2,2"/>' % (px(lx), pz(lz)))
    # Waypoints in patrol order, the enemy's home and the player's wake-up place.
    pts = [(n, p) for n, p in WAYPOINTS]
    for k, (n, p) in enumerate(pts):
        q = pts[(k + 1) % len(pts)][1]
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#b03a2e" stroke-width="1.2" stroke-dasharray="2,4" stroke-opacity="0.6"/>'
                   % (px(p[0]), pz(p[2]), px(q[0]), pz(q[2])))
    for k, (n, p) in enumerate(pts):
        out.append('<circle cx="%.1f" cy="%.1f" r="11" fill="#b03a2e"/>' % (px(p[0]), pz(p[2])))
        text(p[0], p[2] - 0.12, str(k), 13, "#fff", weight="bold")
    hx, _, hz = ENEMY_HOME_LOCAL
    out.append('<rect x="%.1f" y="%.1f" width="18" height="18" fill="#222" transform="rotate(45 %.1f %.1f)"/>'
               % (px(hx) - 9, pz(hz) - 9, px(hx), pz(hz)))
    text(hx, hz - 0.75, "enemy's home", 11, "#222")
    wx, _, wz = WAKE_PLACE_LOCAL
    out.append('<circle cx="%.1f" cy="%.1f" r="9" fill="none" stroke="#1e7d3a" stroke-width="3"/>' % (px(wx), pz(wz)))
    text(wx, wz - 0.7, "wake-up place", 11, "#1e7d3a")
    # Legend.
    ly = h - legend_h + 20
    entries = [("#3b3835", "rect", "wall"), ("#a07a52", "rect", "furniture"), ("#8e6b3a", "line", "door"),
               ("#c0392b", "line", "locked door"), ("#b03a2e", "wp", "patrol waypoint, in order"),
               ("#222", "home", "enemy's home"), ("#1e7d3a", "wake", "player wakes here"),
               ("#2f5fd0", "key", "coloured key, each of its places"), ("#6c3483", "wp", "puzzle step, in order"),
               ("#9a9a9a", "dot", "loose item, each of its places"), ("#c9b8e8", "rect", "stair and attic: no enemy"),
               ("#7fb3e0", "rect", "security camera's volume"), ("#f1c40f", "dot", "flickering light"),
               ("#0e8a7e", "dot", "hiding place: eye, view out, exit (square)"), ("#0e8a7e", "line", "the way round (a ring)")]
    for k, (colour, kind, label_text) in enumerate(entries):
        cx = MAP_MARGIN + (k % 3) * 330
        cy = ly + (k // 3) * 30
        if kind == "rect":
            out.append('<rect x="%d" y="%d" width="22" height="14" fill="%s"/>' % (cx, cy - 11, colour))
        elif kind == "line":
            out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="5"/>' % (cx, cy - 4, cx + 22, cy - 4, colour))
        elif kind in ("wp", "dot", "wake", "home"):
            out.append('<circle cx="%d" cy="%d" r="7" fill="%s"/>' % (cx + 11, cy - 4, colour))
        else:
            out.append('<polygon points="%d,%d %d,%d %d,%d %d,%d" fill="%s" stroke="#222"/>'
                       % (cx + 11, cy - 11, cx + 18, cy - 4, cx + 11, cy + 3, cx + 4, cy - 4, colour))
        out.append('<text x="%d" y="%d" font-size="14" fill="#333">%s</text>' % (cx + 32, cy, label_text))
    out.append('<text x="%d" y="%d" font-size="12" fill="#777">north (+Z) up; 1 unit = %d px; written by tools/housegen/housegen.py</text>'
               % (MAP_MARGIN, h - 12, MAP_SCALE))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write_text(rel, text):
    """Writes one file, named by its path in the checkout."""
    full = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)
    print("wrote", rel)


def write_json(rel, data):
    write_text(rel, json.dumps(data, indent=1) + "\n")


def write(path, scene):
    write_json(os.path.join("assets", "scenes", path), lightmaps.attach(models.attach(scene)))


# Materials of the pistol, bullets, glass and eyes.
MATERIALS = {
    "Gunmetal": {"color": [0.16, 0.16, 0.17], "texture": "metal"},
    "Brass": {"color": [0.8, 0.62, 0.3], "texture": "metal", "emission": [0.08, 0.06, 0.02]},
    "Glass": {"color": [0.75, 0.88, 0.92, 0.22], "renderMode": "Transparent"},
    "GlassShard": {"color": [0.85, 0.93, 0.96, 0.6], "texture": "glass", "renderMode": "Transparent"},
    "EyeBall": {"color": [0.95, 0.9, 0.85], "emission": [0.12, 0.03, 0.02]},
    "KeypadScreen": {"color": [0.02, 0.05, 0.03], "emission": [0.01, 0.04, 0.02]},
}

# ---------------------------------------------------------------- hiding places

# The places the player hides in, found by name among the house's objects. Each named object carries
# two empty children: "HidePoint" (the hidden eye; its forward looks out through the gap) and "ExitPoint"
# (a floor spot in front, facing out). Where a child is missing (a plain furniture box) one is made
# here from the house coordinates below (eye, eye yaw, exit, exit yaw); a place whose object is not in
# the house is left out. The door leaf, when named, shuts behind the player and is left ajar to peek;
# the hiding place drives it, so a trigger that swung it before is taken away.
HIDING_PLACES = [
    # name, door leaf, trigger that swung the leaf, needs a crouch, eye, eye yaw, exit, exit yaw
    ("Wardrobe", "Wardrobe Door", "Wardrobe Door Trigger", False, (8.86, 1.55, 1.47), 10, (8.6, 0.0, 2.2), 0),
    ("Bed", None, None, True, (3.0, 0.25, 6.42), 180, (3.0, 0.0, 5.8), 180),
    # The closet's door is a door of the house (opened first, then stepped into); the curtain hangs.
    ("Closet", None, None, False, None, 0, None, 0),
    ("Curtain Alcove", None, None, False, None, 0, None, 0),
]


def attach_hiding_places(objs):
    def walk(items, parent=None):
        for o in items:
            yield o, items
            yield from walk(o.get("children", []), o)

    def find(name):
        return next(((o, siblings) for o, siblings in walk(objs) if o.get("name") == name), (None, None))

    def slug(name):
        return name.title().replace(" ", "")[0].lower() + name.title().replace(" ", "")[1:]

    def child(place, cname, spot, yaw):
        kids = place.setdefault("children", [])
        c = next((k for k in kids if k.get("name") == cname), None)
        if c is None:
            if spot is None:
                return None
            # House coordinates into the object's own space (its box scale included; turned objects
            # bring their own children).
            cx, cy, cz = place.get("position", [0, 0, 0])
            sx, sy, sz = place.get("scale", [1, 1, 1])
            c = {"name": cname, "position": vec((spot[0] - cx) / sx, (spot[1] - cy) / sy, (spot[2] - cz) / sz),
                 "rotation": [0, yaw, 0]}
            kids.append(c)
        c.setdefault("id", slug(place["name"]) + cname)
        return c["id"]

    for name, leaf_name, trigger_name, crouch, eye, eye_yaw, exit_, exit_yaw in HIDING_PLACES:
        place, _ = find(name)
        if place is None:
            continue
        comp = {"type": "HidingPlace", "hidePoint": child(place, "HidePoint", eye, eye_yaw),
                "exitPoint": child(place, "ExitPoint", exit_, exit_yaw), "needsCrouch": crouch,
                "hintStyle": {"fontSize": 34, "color": [0.95, 0.9, 0.8, 1], "alignment": "MiddleCenter"}}
        if not comp["hidePoint"] or not comp["exitPoint"]:
            continue
        leaf, _ = find(leaf_name) if leaf_name else (None, None)
        if leaf is not None:
            leaf.setdefault("id", slug(leaf_name))
            comp["doorLeaf"] = leaf["id"]
            trigger, siblings = find(trigger_name) if trigger_name else (None, None)
            if trigger is not None:
                siblings.remove(trigger)
        place.setdefault("components", []).append(comp)


FPC = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "controller.json")))


# ---- The items' safety net ----------------------------------------------------------------------
# One object in the game scene: it puts an item the escape needs back within the player's reach when
# it comes to rest out of reach, falls below the floor or leaves the house (the porch is outside).
def with_item_safety_net(scene):
    scene["objects"].append({"id": "safetyNet", "name": "Item Safety Net",
                             "components": [{"type": "ItemSafetyNet", "outsideRooms": ["Porch"]}]})
    return scene


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        OUT = os.path.abspath(sys.argv[2])
    elif len(sys.argv) != 1:
        sys.exit("usage: housegen.py [--out DIR]")
    write("tests/EnemyPatrol.json", enemy_patrol_scene())
    write("Game.json", with_item_safety_net(game_scene(FPC)))
    write("tests/HouseTestMode.json", with_item_safety_net(game_scene(FPC, test_mode=True)))
    write("Menu.json", menu_scene())
    write_json(os.path.join("assets", "animations", "FakeCameraWake.json"), wake_clip())
    write_json(os.path.join("assets", "animators", "FakeCamera.json"), fake_camera_controller())
    write_json(os.path.join("assets", "materials", "Key.json"), {"color": [0.8, 0.8, 0.8], "texture": "metal"})
    write_text(os.path.join("docs", "house-map.svg"), map_svg())
    for name, material in MATERIALS.items():
        write_json(os.path.join("assets", "materials", name + ".json"), material)
