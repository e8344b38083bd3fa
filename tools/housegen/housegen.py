#!/usr/bin/env python3
"""Writes Grimhold's house scenes from one description of the house.

The house is laid out here once (rooms, walls with door openings, the stair
and the attic, furniture, lights) and every scene that plays in it is made
from that layout: the game scene and the test scenes the test suite loads.
Run it after changing the house:  python3 tools/housegen/housegen.py
"""
import json
import os

import models

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "assets", "scenes")

WALL_H = 3.0      # room height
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


# Door openings, shared by the walls and the doors placed in them.
BEDROOM_DOOR = (5.5, DOOR_W, DOOR_H)     # x = 10, bedroom <-> corridor
KITCHEN_DOOR = (11.5, DOOR_W, DOOR_H)    # x = 10, kitchen <-> corridor
LIVING_DOOR = (3.0, DOOR_W, DOOR_H)      # x = 13, living room <-> corridor
STORAGE_DOOR = (12.5, DOOR_W, DOOR_H)    # x = 13, storage <-> corridor
BACK_DOOR = (14.5, DOOR_W, DOOR_H)       # z = 9, storage <-> living room: the enemy's own way in
MAIN_DOORS = (17.4, 2.2, 2.4)            # z = 0, living room <-> porch
STAIR_X0, STAIR_X1 = 20.5, 23.8          # the stair climbs along +Z in the storage room
STAIR_Z0, STAIR_Z1 = 9.4, 12.4
ATTIC_Y = 2.2
ATTIC = (19.5, 23.8, 12.4, 15.8)         # x0, x1, z0, z1 of the attic platform


def house():
    """The static house: floors, walls, ceilings, the stair and the attic, furniture, lights."""
    objs = []
    # Floors: the house and the porch outside the main doors.
    objs.append(box("Floor", (12, -0.1, 8), (24.4, 0.2, 16.4), "WoodFloor"))
    objs.append(box("Porch", (18.5, -0.1, -2.2), (5, 0.2, 4.2), "Concrete"))
    # Outer walls.
    objs += wall_z("South Wall", 0, -0.1, 24.1, [MAIN_DOORS])
    objs += wall_z("North Wall", 16, -0.1, 24.1)
    objs += wall_x("West Wall", 0, 0, 16)
    objs += wall_x("East Wall", 24, 0, 16)
    # Inner walls: the corridor between x = 10 and x = 13; bedroom and kitchen west, living room and storage east.
    objs += wall_x("Corridor West Wall", 10, 0, 16, [BEDROOM_DOOR, KITCHEN_DOOR])
    objs += wall_x("Corridor East Wall", 13, 0, 16, [LIVING_DOOR, STORAGE_DOOR])
    objs += wall_z("Bedroom Wall", 8, 0, 10)
    objs += wall_z("Storage Wall", 9, 13, 24, [BACK_DOOR])
    # Ceilings are seen, not touched.
    objs.append(box("Ceiling", (12, WALL_H + 0.05, 8), (24.4, 0.1, 16.4), "Ceiling", collide=False))
    # The stair: eight steps of 0.275 up to the attic.
    steps = 8
    rise = ATTIC_Y / steps
    run = (STAIR_Z1 - STAIR_Z0) / steps
    for i in range(steps):
        top = rise * (i + 1)
        z = STAIR_Z0 + run * i
        objs.append(box("Stair Step %d" % (i + 1), ((STAIR_X0 + STAIR_X1) / 2, top / 2, z + run / 2),
                        (STAIR_X1 - STAIR_X0, top, run), "Furniture"))
    x0, x1, z0, z1 = ATTIC
    objs.append(box("Attic Floor", ((x0 + x1) / 2, ATTIC_Y - 0.1, (z0 + z1) / 2), (x1 - x0, 0.2, z1 - z0), "WoodFloor"))
    objs.append(box("Attic Railing", (x0, ATTIC_Y + 0.5, (z0 + z1) / 2), (0.1, 1.0, z1 - z0), "Furniture"))
    objs.append(box("Attic Post", (x0 + 0.05, ATTIC_Y / 2, z0 + 0.1), (0.2, ATTIC_Y, 0.2), "Furniture"))
    # Furniture.
    objs.append(box("Bed", (3.0, 0.3, 7.2), (2.0, 0.6, 1.4), "Fabric"))
    objs.append(box("Bed Head", (3.0, 0.75, 7.85), (2.0, 1.5, 0.1), "Furniture"))
    objs.append(box("Wardrobe", (8.9, 1.1, 1.0), (1.6, 2.2, 0.8), "Furniture"))
    objs.append(box("Kitchen Counter", (1.0, 0.45, 12.5), (1.2, 0.9, 5.0), "Furniture"))
    objs.append(box("Kitchen Table", (5.5, 0.38, 12.0), (1.8, 0.76, 1.1), "Furniture"))
    objs.append(box("Sofa", (16.0, 0.4, 7.6), (3.0, 0.8, 1.0), "Fabric"))
    objs.append(box("Sideboard", (23.3, 0.5, 4.0), (0.9, 1.0, 2.5), "Furniture"))
    objs.append(box("Crates", (15.0, 0.6, 15.0), (1.2, 1.2, 1.2), "Furniture"))
    objs += models.extra_furniture()
    # Dim lights, one per room.
    objs.append(point_light("Bedroom Light", (5, 2.7, 4), intensity=1.1, rng=8))
    objs.append(point_light("Kitchen Light", (5, 2.7, 12), intensity=1.0, rng=8))
    objs.append(point_light("Corridor Light", (11.5, 2.7, 8), color=(0.9, 0.7, 0.5), intensity=0.9, rng=7))
    objs.append(point_light("Living Light", (18.5, 2.7, 4.5), intensity=1.2, rng=9))
    objs.append(point_light("Storage Light", (18.5, 2.7, 12.5), color=(0.8, 0.75, 0.9), intensity=0.8, rng=8))
    objs.append(point_light("Porch Light", (18.5, 2.6, -1.5), color=(0.6, 0.7, 1.0), intensity=0.8, rng=6))
    return [{"name": "House", "position": vec(*ORIGIN), "children": objs}]


# The enemy's patrol, in order: storage, corridor north, kitchen, corridor south, living room.
WAYPOINTS = [("WP Storage", (17.0, 0, 13.5)), ("WP Corridor North", (11.5, 0, 14.5)),
             ("WP Kitchen", (6.0, 0, 10.0)), ("WP Corridor South", (11.5, 0, 1.5)),
             ("WP Living", (19.0, 0, 4.0))]


def waypoints():
    return [{"id": "wp%d" % i, "name": n, "position": vec(*at(*p))} for i, (n, p) in enumerate(WAYPOINTS)]


def enemy(random_waypoints=False):
    return {"id": "enemy", "template": "Enemy", "position": vec(*ENEMY_HOME),
            "overrides": {"root": {"Enemy": {"waypoints": ["wp%d" % i for i in range(len(WAYPOINTS))],
                                             "randomWaypoint": random_waypoints,
                                             "enemyPos": vec(*ENEMY_HOME), "enemyRot": vec(*ENEMY_HOME_EULER)}}}}


def sounds():
    def s(clip, volume, loop=False, ignore=False):
        return {"clip": clip, "volume": volume, "loop": loop, "ignoreListnerPause": ignore}
    return [s("MainMenu", 0.8, True, True), s("GameTheme", 0.55, True), s("ChasePlayer", 0.9, True),
            s("KillPlayer", 1.0), s("Thunder", 0.9)]


def services():
    """The long-lived services; the menu scene holds them in the game, test scenes carry their own."""
    return [{"id": "services", "name": "Services", "components": [
        {"type": "SaveManager"}, {"type": "InputManager"},
        {"type": "AudioManager", "mainMixer": "Music", "sounds": sounds()},
        {"type": "FPSDisplay"}, {"type": "MonetizationManager"}]}]


def message_canvas():
    return {"id": "hud", "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        {"id": "message", "name": "Message", "components": [
            {"type": "RectTransform", "anchorMin": [0.1, 0.62], "anchorMax": [0.9, 0.8]},
            {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
            {"type": "Text", "fontSize": 46, "color": [0.92, 0.88, 0.8, 1], "alignment": "MiddleCenter",
             "wordWrap": True, "raycastTarget": False},
            {"type": "FadingText"}]}]}


NAVIGATION = {"agentRadius": 0.35, "agentHeight": 1.9, "maxClimb": 0.3, "maxSlope": 45}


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

def door(id_, name, hinge, yaw, width=DOOR_W, locked=False, open_angle=90, leaf_material="DoorWood", is_open=False):
    """A door leaf hinged at `hinge`, extending along its local +X; it swings by tweening."""
    return {"id": id_, "name": name, "tag": "Interact", "position": vec(*at(*hinge)), "rotation": vec(0, yaw, 0),
            "components": [
                {"type": "BoxCollider", "center": vec(width / 2, DOOR_H / 2, 0), "size": vec(width - 0.04, DOOR_H - 0.02, 0.06)},
                {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 20, "outputAudioMixerGroup": "SFX"},
                {"type": "NavMeshObstacle", "center": vec(width / 2, DOOR_H / 2, 0), "size": vec(width, DOOR_H, 0.2), "carving": True},
                {"type": "Door", "doorOpenAngle": open_angle, "Locked": locked, "open": is_open,
                 "openClip": "DoorOpen", "closeClip": "DoorClose"}],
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
         offset=(0.0, 0.0, 0.0), rot=(0.0, 0.0, 0.0), local=False):
    """A loose object the player can carry and throw."""
    comps = [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "material": material},
             {"type": "BoxCollider", "size": vec(*size)} if mesh == "Cube" else {"type": "BoxCollider", "size": vec(*size)},
             {"type": "Rigidbody", "mass": mass},
             {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 25, "outputAudioMixerGroup": "SFX"},
             {"type": "GrabObject", "pickupMessage": message, "pickupClip": "PickUp", "pos_Offset": vec(*offset), "rot_Offset": vec(*rot)},
             {"type": "DynamicBody", "dropClip": drop}]
    comps += list(extra)
    if candidates:
        comps.append({"type": "Randomize", "randomizer": [{"pos": vec(*at(*c)), "rot": [0, 0, 0]} for c in candidates]})
    return {"id": id_, "name": name, "tag": "Interact", "position": vec(*(pos if local else at(*pos))),
            "scale": [1, 1, 1], "components": comps}


KEY_SIZE = (0.16, 0.03, 0.06)


def coloured_key(colour, pos, candidates=()):
    return item("key" + colour, colour + " Key", pos, KEY_SIZE, "Key", mass=0.1, drop="Drop2",
                message="A %s key. The padlock on the main doors is coloured..." % colour.lower(),
                candidates=candidates, extra=[{"type": "PadKey", "keyType": colour}],
                offset=(0.0, -0.02, 0.1), rot=(0, 90, 0))


def padlock():
    """The padlock on the main doors, hanging from a body that falls when it opens, with its two rings."""
    hang = at(18.5, 1.25, 0.12)
    return [{"id": "padlockHanger", "name": "Padlock Hanger", "position": vec(*hang),
             "components": [{"type": "Rigidbody", "isKinematic": True, "mass": 0.6}],
             "children": [{"id": "padlock", "name": "Padlock", "tag": "Interact",
                           "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "Metal"},
                                          {"type": "BoxCollider", "size": [1, 1, 1]},
                                          {"type": "PadLock", "rings": ["ring1", "ring2"], "mainDoors": ["mainDoorLeft", "mainDoorRight"]}],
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
    objs.append(door("livingDoor", "Living Room Door", (13, 0, lz), -90, locked=True, open_angle=95))
    bx = BACK_DOOR[0]
    objs.append(door("backDoor", "Back Door", (bx, 0, 9), 0, open_angle=-95))
    objs.append(door("storageDoor", "Storage Door", (13, 0, sz), -90, open_angle=95))
    mx, mw, mh = MAIN_DOORS
    objs.append(door("mainDoorLeft", "Main Door Left", (mx, 0, 0), 0, width=mw / 2, locked=True, open_angle=-100))
    right = door("mainDoorRight", "Main Door Right", (mx + mw, 0, 0), 180, width=mw / 2, locked=True, open_angle=100)
    objs.append(right)
    objs += padlock()
    # The bedroom dresser: two drawers; the living room key waits in the lower one.
    objs.append(box("Dresser", (8.9, 0.45, 4.2), (0.9, 0.9, 1.0), "Furniture"))
    living_key = item("livingKey", "Living Room Key", (-0.25, -0.07, 0.05), (0.16, 0.03, 0.06), "Metal", mass=0.1, drop="Drop2",
                       message="A small iron key. \nIt must open one of the doors.", local=True,
                       extra=[{"type": "DoorsKey", "doors": ["livingDoor"]}], offset=(0, -0.02, 0.1), rot=(0, 90, 0))
    objs.append(drawer("drawerLow", "Dresser Drawer Low", (8.44, 0.25, 4.2), 180, [living_key]))
    objs.append(drawer("drawerHigh", "Dresser Drawer High", (8.44, 0.62, 4.2), 180))
    # Coloured keys around the house, each at one of its places.
    objs.append(coloured_key("Red", (5.5, 0.8, 12.0), [(5.5, 0.8, 12.0), (1.0, 0.95, 11.0)]))
    objs.append(coloured_key("Green", (22.5, ATTIC_Y + 0.05, 14.5), [(22.5, ATTIC_Y + 0.05, 14.5), (20.5, ATTIC_Y + 0.05, 15.3)]))
    objs.append(coloured_key("Blue", (16.0, 0.85, 7.6), [(16.0, 0.85, 7.6), (23.3, 1.05, 4.0)]))
    objs.append(coloured_key("White", (15.0, 1.25, 15.0), [(15.0, 1.25, 15.0), (14.0, 0.05, 10.0)]))
    # Things to carry and throw.
    objs.append(item("box", "Box", (6.0, 0.2, 2.0), (0.4, 0.4, 0.4), "Furniture", mass=2.0, drop="Drop3",
                     message="An old wooden box. \nThrow it (G) to make a noise.",
                     candidates=[(6.0, 0.2, 2.0), (1.0, 0.2, 1.0), (7.5, 0.2, 6.8)], offset=(0.05, -0.12, 0.25)))
    objs.append(item("bottle", "Bottle", (3.0, 0.9, 12.5), (0.08, 0.28, 0.08), "Metal", mesh="Cylinder", mass=0.4, drop="Drop2",
                     candidates=[(5.0, 0.9, 12.3), (1.0, 1.05, 13.5)], offset=(0.0, -0.05, 0.1)))
    objs.append(item("book", "Book", (16.5, 0.86, 7.6), (0.22, 0.05, 0.3), "Fabric", mass=0.6, drop="Drop1",
                     candidates=[(16.5, 0.86, 7.6), (23.3, 1.03, 3.5), (11.5, 0.03, 9.0)], offset=(0.0, -0.05, 0.12)))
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
                                       "backgroundColor": [0.0, 0.0, 0.0, 1]}, {"type": "AudioListener"}],
                       "children": [{"id": "holder", "name": "Hold Point", "tag": "Holder", "position": [0.26, -0.24, 0.55]},
                                    {"name": "Torch", "position": [0.2, -0.2, 0.1],
                                     "components": [{"type": "Light", "lightType": "Spot", "color": [1.0, 0.9, 0.75],
                                                     "intensity": 0.9, "range": 9, "spotAngle": 55}]}]}]}]}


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
    return {"type": "Text", "text": text, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False}


def button(id_, text, y, target, component, method):
    """A centred button, y units above the centre."""
    return {"id": id_, "name": text + " Button", "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0, -y), (420, 84)),
        {"type": "Image", "color": [0.12, 0.1, 0.1, 0.92]},
        {"type": "Button", "onClick": [{"target": target, "component": component, "method": method}]}],
        "children": [{"name": text + " Label", "components": [rect((0, 0), (1, 1)), label(text, 38)]}]}


def game_ui():
    """The game's screen: message, reticle owner, fades, the pause menu and the touch controls."""
    pause_menu = {"id": "pauseMenu", "name": "Pause Menu", "components": [
        rect((0, 0), (1, 1)), {"type": "Image", "color": [0.02, 0.01, 0.01, 0.82]}], "children": [
        {"name": "Paused Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -330), (800, 100)), label("PAUSED", 72, (0.75, 0.1, 0.08, 1))]},
        button("resumeButton", "Resume", 190, "gameplay", "UI_GamePlay", "Resume"),
        button("retryButton", "Retry", 90, "gameplay", "UI_GamePlay", "Retry"),
        button("menuButton", "Main Menu", -10, "gameplay", "UI_GamePlay", "MainMenu"),
        {"name": "Sensitivity Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 120), (300, 60)), label("Sensitivity", 32, align="MiddleRight")]},
        {"id": "sensitivity", "name": "Sensitivity Slider", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (60, 120), (420, 40)),
            {"type": "Slider", "minValue": 0.5, "maxValue": 6, "value": 2,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "setSensitivity"}]}]},
        {"name": "Volume Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 200), (300, 60)), label("Volume", 32, align="MiddleRight")]},
        {"id": "volume", "name": "Volume Slider", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (60, 200), (420, 40)),
            {"type": "Slider", "minValue": -40, "maxValue": 0, "value": 0,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "setVolume"}]}]},
        {"name": "Music Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-330, 280), (300, 60)), label("Music", 32, align="MiddleRight")]},
        {"id": "music", "name": "Music Toggle", "components": [
            rect((0.5, 0.5), (0.5, 0.5), (-130, 280), (56, 56)),
            {"type": "Toggle", "isOn": True,
             "onValueChanged": [{"target": "gameplay", "component": "UI_GamePlay", "method": "BG_Music"}]}]}]}
    touch_buttons = [("Use", "F", (-130, 330)), ("Throw", "G", (-130, 200)), ("Eye", "E", (-260, 330)),
                     ("Reload", "R", (-260, 200)), ("Shoot", "Mouse0", (-130, 460))]
    touch = {"id": "touch", "name": "Touch Controls", "components": [rect((0, 0), (1, 1)), {"type": "TouchControls"}], "children":
             [{"name": n + " Touch", "components": [rect((1, 1), (1, 1), (p[0], -p[1]), (110, 110)), {"type": "Image", "color": [1, 1, 1, 0.12]},
                                                    {"type": "TouchButton", "key": k}],
               "children": [{"name": n + " Touch Label", "components": [rect((0, 0), (1, 1)), label(n, 26, (1, 1, 1, 0.45))]}]}
              for n, k, p in touch_buttons] +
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
        pause_menu]}


def game_scene(fpc, test_mode=False):
    objs = services() + house() + waypoints() + props() + [enemy(), player(fpc), fake_camera(), game_ui()]
    objs.append({"id": "crosshair", "name": "Crosshair", "components": [
        {"type": "CrosshairGUI", "m_crosshairTexture": "crosshair", "m_useTexture": "crosshair_use",
         "RayLength": 1.75, "playerCam": "playerCam"}]})
    objs.append({"id": "gameplay", "name": "Gameplay", "components": [
        {"type": "AudioSource", "playOnAwake": False, "outputAudioMixerGroup": "SFX"},
        {"type": "UI_GamePlay", "menuCanvas": "pauseMenu", "androidControls": "touch"}]})
    objs.append({"id": "fate", "name": "Player Fate", "components": [
        {"type": "PlayerManager", "fakeCamera": "fakeCam", "rotSpeed": 15, "padlock": "padlock", "crosshair": "crosshair",
         "playerCamera": "playerCam", "enemy": "enemy", "enemyHead": "enemy/head", "pan": "enemy/pan",
         "bloodImage": "blood", "blackScreen": "black", "TestMode": test_mode,
         "wakePosition": vec(*WAKE_POSITION), "wakeEuler": vec(*WAKE_EULER)}]})
    return {"settings": {"render": render_settings(), "navigation": NAVIGATION}, "objects": objs}


def menu_scene():
    """The menu scene: the long-lived services, a title and the way into the house."""
    objs = services() + [
        {"name": "Menu Camera", "position": [0, 1.6, -4], "components": [
            {"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.01, 0.0, 0.0, 1]}, {"type": "AudioListener"}]},
        {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
            {"name": "Title", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -240), (1200, 200)), label("GRIMHOLD", 120, (0.7, 0.08, 0.06, 1))]},
            button("playButton", "Play", 60, "menuStarter", "MenuStarter", "Play"),
            {"name": "Quality Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-250, 60), (300, 50)), label("Quality", 30, align="MiddleRight")]},
            {"id": "quality", "name": "Quality List", "components": [
                rect((0.5, 0.5), (0.5, 0.5), (110, 60), (360, 56)),
                {"type": "Dropdown", "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetQuality"}]}]},
            {"name": "Difficulty Label", "components": [rect((0.5, 0.5), (0.5, 0.5), (-250, 130), (300, 50)), label("Difficulty", 30, align="MiddleRight")]},
            {"id": "difficulty", "name": "Difficulty List", "components": [
                rect((0.5, 0.5), (0.5, 0.5), (110, 130), (360, 56)),
                {"type": "Dropdown", "options": ["Explore", "Easy", "Normal", "Hard", "Nightmare"],
                 "onValueChanged": [{"target": "settings", "component": "Settings", "method": "SetDifficulty"}]}]},
            {"id": "difficultyMessage", "name": "Difficulty Message", "components": [
                rect((0.5, 0.5), (0.5, 0.5), (0, 330), (900, 260)), label("", 28, (0.8, 0.76, 0.7, 1), "UpperCenter")]}]},
        {"id": "version", "name": "Version Label", "position": [1.9, 0.1, 0], "components": [
            {"type": "WorldText", "fontSize": 22, "color": [0.6, 0.55, 0.5, 1]}]},
        {"id": "settings", "name": "Settings", "components": [
            {"type": "Settings", "qualityDropDown": "quality", "difficultyDropDown": "difficulty",
             "difficultyMessage": "difficultyMessage", "gameVersion": "version"}]},
        {"id": "menuStarter", "name": "Menu Starter", "components": [{"type": "MenuStarter"}]}]
    return {"settings": {"render": {"fogColor": [0, 0, 0], "fogStartDistance": 1, "fogEndDistance": 30,
                                    "ambientLight": [0.05, 0.04, 0.04]}}, "objects": objs}


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def write(path, scene):
    scene = models.attach(scene)
    full = os.path.join(SCENES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(full, ROOT))


FPC = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "controller.json")))

if __name__ == "__main__":
    write("tests/EnemyPatrol.json", enemy_patrol_scene())
    write("Game.json", game_scene(FPC))
    write("tests/HouseTestMode.json", game_scene(FPC, test_mode=True))
    write("Menu.json", menu_scene())
    write_json(os.path.join(ROOT, "assets", "animations", "FakeCameraWake.json"), wake_clip())
    write_json(os.path.join(ROOT, "assets", "animators", "FakeCamera.json"), fake_camera_controller())
    write_json(os.path.join(ROOT, "assets", "materials", "Key.json"), {"color": [0.8, 0.8, 0.8], "texture": "metal"})
