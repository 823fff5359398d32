#!/usr/bin/env python3
"""Writes the two vanishing-floor level templates, assets/templates/Hexa-Level.json and Tip_ToeLevel.json.

Both floors are large regular grids, so they are generated rather than written by hand; the committed JSON is
this script's output. After a change here, rerun it from anywhere and commit both files:

    python3 tools/level_grids/make_vanishing_floors.py

Hexa-Level: four layers of hexagon tiles over a death collider. Each tile object is tagged "Hax", lies on
the "Ground" layer and carries the local Euler angles (-90, 0, 90) the neighbour rays turn about; its convex
collider is written in that turned frame so that the prism stands upright, and a child "Look" undoes the turn
for the drawn hexagon. The outer two rings of every layer are extra platforms kept only outside a tournament.

Tip_ToeLevel: a start pad, ten columns by twelve rows of square tiles (two hidden paths are drawn at run
time), a finish pad with the finish line, side rails and a death collider with checkpoints on the start pad.
The first row lists first in the level's tiles (indexes 0..9: the path starts); the last row's tiles are
named "LastSquareTiles", each under its own slot so that references stay unique.
"""
import json
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "templates"))


# ---------------------------------------------------------------- maths in the engine's conventions


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def euler(x, y, z):
    """Turns about z first, then x, then y: q = qy * qx * qz."""
    return quat_mul(quat_axis((0, 1, 0), y), quat_mul(quat_axis((1, 0, 0), x), quat_axis((0, 0, 1), z)))


def conjugate(q):
    return (-q[0], -q[1], -q[2], q[3])


def rotate(q, v):
    p = quat_mul(quat_mul(q, (v[0], v[1], v[2], 0.0)), conjugate(q))
    return p[:3]


def r4(v):
    return [round(c, 4) + 0.0 for c in v]


def look_rotation_towards(offset):
    """Euler angles (pitch, yaw, 0) of a camera at `offset` from its target, looking at it."""
    dx, dy, dz = (-offset[0], -offset[1], -offset[2])
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 3), round(yaw, 3), 0]


# ---------------------------------------------------------------- shared pieces


def box(name, position, scale, color=None, tag=None, layer=None, collider=True, shadows=True):
    o = {"name": name, "position": r4(position), "scale": r4(scale), "components": []}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if collider:
        o["components"].append({"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    if color:
        fields = {"mesh": "box", "color": color}
        if not shadows:
            fields["castShadows"] = False
        o["components"].append({"type": "MeshRenderer", "fields": fields})
    return o


def spawn_group(points):
    return {"name": "Spawns",
            "children": [{"name": "Spawn %d" % i, "position": r4(p)} for i, p in enumerate(points)]}


def intro_flyover(pivot, offset, speed, seconds):
    """A camera under a pivot, circling it about +y; its slow-down starts the count-in."""
    return {
        "name": "IntroFlyOver",
        "position": r4(pivot),
        "children": [{
            "name": "IntroCamera",
            "tag": "MainCamera",
            "position": r4(offset),
            "rotation": look_rotation_towards(offset),
            "components": [
                {"type": "Camera", "fields": {"fieldOfView": 55}},
                {"type": "RotateAroundParent",
                 "fields": {"rotationAngleSpeed": speed, "direction": 1, "destroyAfterLoop": True,
                            "destroyTime": seconds}},
            ],
        }],
    }


def death_collider(y, size, center_z=0.0):
    # Solid, so that the feet report the touch; the round rules decide what it does.
    # Thick, so that a body falling fast never steps through it; its top stays 1 above y.
    return box("DeathCollider", [0, y - 4, center_z], [size, 10, size], tag="DeathCollider")


def write(key, doc):
    path = os.path.join(OUT, key + ".json")
    text = json.dumps(doc, indent=1)
    # Vectors on one line each: the files stay readable and a fraction of the size.
    text = re.sub(r"\[\s*(-?[0-9.e+-]+(?:,\s*-?[0-9.e+-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")
    print("wrote", os.path.relpath(path))


# ---------------------------------------------------------------- Hexa-Level

HEX_ACROSS = 3.0        # across the flats
HEX_THICK = 0.6
HEX_GAP = 0.12
HEX_PITCH = HEX_ACROSS + HEX_GAP
HEX_CORE_RINGS = 4      # rings 0..4 in every round: room for a tournament's five
HEX_OUTER_RING = 6      # rings 5..6 only outside a tournament, where twenty play
HEX_LAYER_TOPS = [15.0, 10.0, 5.0, 0.0]
HEX_COLORS = ["#ff4fa3", "#ffd23f", "#5ee68a", "#36d6ff"]
HEX_TURN = euler(-90, 0, 90)


def hex_cells(rings):
    """Axial cells (q, r) of a hexagonal patch, ring by ring."""
    cells = []
    for q in range(-rings, rings + 1):
        for r in range(-rings, rings + 1):
            s = -q - r
            if max(abs(q), abs(r), abs(s)) <= rings:
                cells.append((q, r))
    return cells


def ring_of(cell):
    q, r = cell
    return max(abs(q), abs(r), abs(q + r))


def hex_center(cell):
    q, r = cell
    # Flat sides face +-x (as the drawn hexagon has them): neighbours lie every 60 degrees from +x.
    return (HEX_PITCH * (q + r / 2.0), HEX_PITCH * math.sqrt(3) / 2 * r)


def hex_collider_vertices():
    """The upright prism, corners on +-z like the drawn one, written in the tile's turned frame."""
    radius = HEX_ACROSS / math.sqrt(3)
    turn_back = conjugate(HEX_TURN)
    out = []
    for k in range(6):
        a = math.radians(30 + 60 * k)
        for y in (-HEX_THICK / 2, HEX_THICK / 2):
            out.append(r4(rotate(turn_back, (radius * math.cos(a), y, radius * math.sin(a)))))
    return out


def hex_first_platforms():
    # The centre and the six corners of ring 2 of the top layer go by themselves: nobody camps in the middle.
    return {(0, 0), (2, 0), (-2, 0), (0, 2), (0, -2), (2, -2), (-2, 2)}


def hex_tile(name, layer_index, cell, first):
    x, z = hex_center(cell)
    y = HEX_LAYER_TOPS[layer_index] - HEX_THICK / 2
    turn_back = conjugate(HEX_TURN)
    return {
        "name": name,
        "tag": "Hax",
        "layer": "Ground",
        "position": r4([x, y, z]),
        "rotation": [-90, 0, 90],
        "components": [
            {"type": "MeshCollider", "fields": {"convex": True, "vertices": hex_collider_vertices()}},
            {"type": "HaxPlatform",
             "fields": {"WhiteMat": {"name": "HexaWhiteMat", "color": "#fff6fb"},
                        "IsFirstPlatform": first}},
        ],
        "children": [{
            "name": "Look",
            "rotationQuat": r4(turn_back),
            "scale": [HEX_ACROSS, HEX_THICK, HEX_ACROSS],
            "components": [{"type": "MeshRenderer", "fields": {"mesh": "hexPrism",
                                                               "color": HEX_COLORS[layer_index]}}],
        }],
    }


def hexa_level():
    core = [c for c in hex_cells(HEX_CORE_RINGS)]
    extra = [c for c in hex_cells(HEX_OUTER_RING) if ring_of(c) > HEX_CORE_RINGS]
    first = hex_first_platforms()
    layers = []
    for i in range(len(HEX_LAYER_TOPS)):
        def tiles(cells, group):
            return [hex_tile("Hax %d %s %d" % (i, group, k), i, c, i == 0 and c in first)
                    for k, c in enumerate(cells)]
        layers.append({"name": "Layer %d" % i, "children": [
            {"name": "Core", "children": tiles(core, "Core")},
            {"name": "Extra", "children": tiles(extra, "Extra")},
        ]})

    # Twenty starts on the top layer, clear of the tiles that go first: ring 3 all round, then two on ring 1.
    # Ordered so that any first few (a tournament's five) are spread round the arena.
    ring3 = sorted((c for c in core if ring_of(c) == 3),
                   key=lambda c: math.atan2(hex_center(c)[1], hex_center(c)[0]))
    order = [ring3[i] for i in (0, 4, 7, 11, 14)]
    order += [c for c in ring3 if c not in order]
    order += [(1, 0), (-1, 0)]
    spawns = [[hex_center(c)[0], HEX_LAYER_TOPS[0] + 0.1, hex_center(c)[1]] for c in order]
    assert len(spawns) == 20 and not (set(order) & first)

    span = HEX_PITCH * (2 * HEX_OUTER_RING + 1)
    children = [
        spawn_group(spawns),
        {"name": "Floors", "children": layers},
        death_collider(-8, 2000),
        # The far floor the fallen land on, drawn only: the death collider above it does the work.
        box("Abyss", [0, -8.6, 0], [span * 1.6, 0.2, span * 1.6], color="#7a3cff", collider=False),
        intro_flyover([0, HEX_LAYER_TOPS[0] / 2, 0], [0, 26, -44], 0.3, 2.5),
    ]
    level = {
        "type": "Level",
        "fields": {
            "_Type": 0,
            "_QualificationSeats": 5,
            "_EliminationCount": 4,          # the third section: five in, the last one standing wins
            "_NormalEliminationCount": 10,   # a single round: half the field of twenty goes
            "CameraFallMinY": 2,
            "_CanResetPlayers": False,
            "CameraAngle": 30,
            "LevelEnemySpawnPoints": ["Spawns/Spawn %d" % i for i in range(20)],
            "LevelNameString": "HEXA-A-TILES",
            "LevelDescriptionString": "Don't fall - outlast the others",
            "CamMovementObject": "IntroFlyOver",
        },
    }
    hax = {"type": "HaxLevel",
           "fields": {"ExtraNormalPlatforms": ["Floors/Layer %d/Extra" % i for i in range(len(HEX_LAYER_TOPS))]}}
    return {"name": "Hexa-Level", "components": [level, hax], "children": children}


# ---------------------------------------------------------------- Tip_ToeLevel

TILE_SIZE = 2.6
TILE_THICK = 1.0  # thick enough that a head pushed into a tile's side is pushed back out of it, not through
TILE_PITCH = 2.9
TILE_COLUMNS = 10
TILE_ROWS = 12
TILES_Z0 = 14.5                      # centre of the first row
START_PAD = (-4.0, TILES_Z0 - TILE_PITCH / 2 - 0.15)
FINISH_Z = 58.0
COURSE_HALF_WIDTH = 15.6
TILE_COLOR = "#8a5cff"


def column_x(c):
    return (c - (TILE_COLUMNS - 1) / 2.0) * TILE_PITCH


def tip_toe_level():
    rows_end = TILES_Z0 + (TILE_ROWS - 1) * TILE_PITCH
    finish_pad = (rows_end + TILE_PITCH / 2 + 0.15, FINISH_Z + 8)
    tile_mats = {"WhiteMat": {"name": "TipToeWhiteMat", "color": "#ffffff"},
                 "FadeWhiteMat": {"name": "TipToeFadeMat", "color": "#ffd1ec"}}

    def tile(name, position):
        return {
            "name": name,
            "tag": "SquareTile",
            "layer": "Ground",
            "position": r4(position),
            "scale": [TILE_SIZE, TILE_THICK, TILE_SIZE],
            "components": [
                {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                {"type": "MeshRenderer", "fields": {"mesh": "box", "color": TILE_COLOR}},
                {"type": "SquareTile", "fields": dict(tile_mats)},
            ],
        }

    rows, refs = [], []
    for r in range(TILE_ROWS):
        z = TILES_Z0 + r * TILE_PITCH
        last = r == TILE_ROWS - 1
        row = {"name": "Row %d" % r, "position": [0, -TILE_THICK / 2, r4([z])[0]], "children": []}
        for c in range(TILE_COLUMNS):
            if last:
                slot = {"name": "Slot %d" % c, "position": r4([column_x(c), 0, 0]),
                        "children": [tile("LastSquareTiles", [0, 0, 0])]}
                row["children"].append(slot)
                refs.append("Tiles/Row %d/Slot %d/LastSquareTiles" % (r, c))
            else:
                row["children"].append(tile("Tile %d %d" % (r, c), [column_x(c), 0, 0]))
                refs.append("Tiles/Row %d/Tile %d %d" % (r, r, c))
        rows.append(row)

    def pad(name, z0, z1, color):
        return box(name, [0, -0.5, (z0 + z1) / 2], [2 * COURSE_HALF_WIDTH, 1, z1 - z0], color=color,
                   tag="Ground", layer="Ground")

    rail_z0, rail_z1 = START_PAD[0], finish_pad[1]
    rails = [box("Rail %s" % side, [sx * (COURSE_HALF_WIDTH + 0.3), 0.4, (rail_z0 + rail_z1) / 2],
                 [0.6, 1.8, rail_z1 - rail_z0], color="#ff9f1c", layer="Ground")
             for side, sx in (("Left", -1), ("Right", 1))]

    # Two rows of ten on the start pad: the first row spans the width, so a tournament's ten spread out.
    spawns = [[column_x(c), 0.1, z] for z in (3.0, 7.0) for c in range(TILE_COLUMNS)]
    checkpoints = [[x, 0, 10.0] for x in (-12, -6, 0, 6, 12)]
    mid_z = (START_PAD[0] + finish_pad[1]) / 2

    children = [
        spawn_group(spawns),
        {"name": "CheckPoints",
         "children": [{"name": "CheckPoint %d" % i, "position": r4(p)} for i, p in enumerate(checkpoints)]},
        pad("StartPad", START_PAD[0], START_PAD[1], "#4fe08a"),
        {"name": "Tiles", "children": rows},
        pad("FinishPad", finish_pad[0], finish_pad[1], "#4fe08a"),
        box("FinalLine", [0, 0.02, FINISH_Z], [2 * COURSE_HALF_WIDTH, 0.05, 1.2], color="#ffffff",
            collider=False, shadows=False),
        box("FinishArch", [0, 5.5, FINISH_Z], [2 * COURSE_HALF_WIDTH + 1.2, 1, 1], color="#ff4fa3",
            collider=False),
    ] + rails + [
        death_collider(-8, 2000, mid_z),
        box("Abyss", [0, -8.6, mid_z], [260, 0.2, 260], color="#36d6ff", collider=False),
        intro_flyover([0, 0, mid_z], [0, 24, -40], 0.3, 2.5),
    ]
    level = {
        "type": "Level",
        "fields": {
            "_Type": 4,
            "_QualificationSeats": 5,         # the second section: ten in, five go on
            "_NormalQualificationSeats": 10,  # a single round: half the field of twenty
            "_CanResetPlayers": True,
            "CameraFallMinY": -3,
            "LevelEnemySpawnPoints": ["Spawns/Spawn %d" % i for i in range(20)],
            "LevelNameString": "HOSTILE TILES",
            "LevelDescriptionString": "Reach the finish before the seats run out",
            "CamMovementObject": "IntroFlyOver",
            "CheckPoints": ["CheckPoints/CheckPoint %d" % i for i in range(len(checkpoints))],
        },
    }
    tip_toe = {"type": "TipToeLevel", "fields": {"FinalLine": "FinalLine", "_AllSquareTiles": refs}}
    return {"name": "Tip_ToeLevel", "components": [level, tip_toe], "children": children}


if __name__ == "__main__":
    write("Hexa-Level", hexa_level())
    write("Tip_ToeLevel", tip_toe_level())
