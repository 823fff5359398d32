#!/usr/bin/env python3
"""Writes the door and gate round templates assets/templates/DoorDash-Level.json and Gate_Crash.json.

Both courses run along +z between side walls: twenty spawn points at the start, four lanes across the
course, the finish line at z = 112, a safety net of death colliders below and an intro fly-over that
circles the middle of the course. Run from anywhere:

    python3 tools/door_levels/make_door_levels.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "templates"))

WIDTH = 24.0  # between the side walls
FINISH_Z = 112.0
FLOOR_END_Z = 124.0
FLOOR_DEPTH = 4.0  # deep enough to hide a rising wall

# Bright, one per door or gate in turn.
PALETTE = ["#ffd23f", "#3bceac", "#ff6b9d", "#7b6cff", "#ff9f1c", "#5ad2f4", "#9be564", "#f25f5c"]
FLOOR_COLOURS = ["#b8f2e6", "#ffe8a3"]
WALL_COLOUR = "#ff5fa2"
FRAME_COLOUR = "#6a4cff"


def obj(name, position=None, scale=None, rotation=None, tag=None, layer=None, components=None, children=None,
        active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 4) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def box_collider(trigger=False):
    fields = {"size": [1, 1, 1]}
    if trigger:
        fields["isTrigger"] = True
    return {"type": "BoxCollider", "fields": fields}


def renderer(colour, mesh="box"):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh, "color": colour}}


def solid(name, position, scale, colour, tag=None, layer="Ground"):
    """A static block of level geometry: floors, walls, pillars."""
    return obj(name, position, scale, tag=tag, layer=layer, components=[box_collider(), renderer(colour)])


def decor(name, position, scale, colour, mesh="box", rotation=None, components=None):
    """Drawn only: stripes, flags, the finish arch's banner."""
    return obj(name, position, scale, rotation=rotation, components=[renderer(colour, mesh)] + (components or []))


def spawns():
    points = []
    for row in range(4):
        for col in range(5):
            points.append(obj("Spawn %d" % (row * 5 + col), [-8 + 4 * col, 0.1, 1.0 + 2.5 * row]))
    return obj("Spawns", children=points)


def arena(lane_zs):
    """Floor, walls, floor stripes, the finish line and arch, the death net and the respawn points."""
    length = FLOOR_END_Z + 6
    mid = (FLOOR_END_Z - 6) / 2
    children = [
        solid("Floor", [0, -FLOOR_DEPTH / 2, mid], [WIDTH, FLOOR_DEPTH, length], FLOOR_COLOURS[0], tag="Ground"),
        solid("WallLeft", [-WIDTH / 2 - 0.5, (4 - FLOOR_DEPTH) / 2, mid], [1, 4 + FLOOR_DEPTH, length], WALL_COLOUR),
        solid("WallRight", [WIDTH / 2 + 0.5, (4 - FLOOR_DEPTH) / 2, mid], [1, 4 + FLOOR_DEPTH, length], WALL_COLOUR),
        solid("WallBack", [0, (4 - FLOOR_DEPTH) / 2, -6.5], [WIDTH + 2, 4 + FLOOR_DEPTH, 1], WALL_COLOUR),
        solid("WallEnd", [0, (4 - FLOOR_DEPTH) / 2, FLOOR_END_Z + 0.5], [WIDTH + 2, 4 + FLOOR_DEPTH, 1], WALL_COLOUR),
    ]
    # Alternate floor bands between the lanes, so the distance reads at a glance.
    edges = [-6.0] + [z for z in lane_zs] + [FINISH_Z, FLOOR_END_Z]
    for i in range(len(edges) - 1):
        if i % 2 == 1:
            a, b = edges[i], edges[i + 1]
            children.append(decor("Band %d" % i, [0, 0.005, (a + b) / 2], [WIDTH, 0.01, b - a], FLOOR_COLOURS[1]))
    # Wall caps in a second colour and bobbing balls on top of the walls.
    for side, x in (("Left", -WIDTH / 2 - 0.5), ("Right", WIDTH / 2 + 0.5)):
        children.append(decor("Cap" + side, [x, 4.1, mid], [1.3, 0.2, length], "#ffffff"))
        for k in range(6):
            z = 8 + 19 * k
            children.append(decor("Knob%s %d" % (side, k), [x, 4.8, z], [1.2, 1.2, 1.2], PALETTE[k % len(PALETTE)],
                                  mesh="sphere"))
    # Finish: a white strip with a checker border and an arch over it.
    checker = []
    for i in range(12):
        checker.append(decor("Check %d" % i, [-WIDTH / 2 + 1 + 2 * i, 0.035, FINISH_Z + (0.4 if i % 2 else -0.4)],
                             [2, 0.02, 0.8], "#222222"))
    children.append(obj("FinishDecor", children=checker + [
        decor("ArchLeft", [-WIDTH / 2 + 0.6, 3.5, FINISH_Z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("ArchRight", [WIDTH / 2 - 0.6, 3.5, FINISH_Z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("Banner", [0, 7.4, FINISH_Z], [WIDTH, 1.4, 0.4], "#ff5fa2"),
        decor("BannerStripe", [0, 7.4, FINISH_Z - 0.25], [WIDTH - 2, 0.5, 0.1], "#ffffff"),
    ]))
    children.append(obj("FinishLine", [0, 0.02, FINISH_Z], [WIDTH, 0.03, 1.6], components=[renderer("#ffffff")]))
    # Solid, since the feet find it by touching it as they find any floor; wide enough to catch a bot
    # flung far off the course and thick enough that a fast fall never steps through it.
    children.append(obj("DeathCollider", [0, -24, 50], [2000, 10, 2000], tag="DeathCollider",
                        components=[box_collider()]))
    checkpoints = [obj("CheckPoint 0", [0, 0.5, 4])]
    for i, z in enumerate(lane_zs):
        checkpoints.append(obj("CheckPoint %d" % (i + 1), [0, 0.5, z - 5]))
    children.append(obj("CheckPoints", children=checkpoints))
    return children, ["CheckPoints/" + c["name"] for c in checkpoints]


def fly_over():
    """A camera circling the middle of the course, slowing to a stop behind the start."""
    radius, height, start = 62.0, 34.0, -55.0
    pitch = math.degrees(math.atan2(height, radius))
    a = math.radians(start)
    offset = [-radius * math.sin(a), height, -radius * math.cos(a)]
    camera = obj("IntroCamera", offset, rotation=[pitch, start, 0], components=[
        {"type": "Camera", "fields": {"fieldOfView": 55}},
        {"type": "RotateAroundParent",
         "fields": {"rotationAngleSpeed": 0.45, "direction": 1, "destroyAfterLoop": True, "destroyTime": 1.5}},
    ])
    return obj("CamPivot", [0, 0, 56], children=[camera])


def level_fields(kind, name, checkpoints):
    return {"type": "Level", "fields": {
        "_Type": kind,
        "_QualificationSeats": 10,
        "_EliminationCount": 10,
        "_NormalQualificationSeats": 10,
        "_NormalEliminationCount": 10,
        "_CanResetPlayers": True,
        "LevelEnemySpawnPoints": ["Spawns/Spawn %d" % i for i in range(20)],
        "LevelNameString": name,
        "LevelDescriptionString": "Reach the finish before the seats run out",
        "CheckPoints": checkpoints,
        "CamMovementObject": "CamPivot/IntroCamera",
    }}


# ---------------------------------------------------------------- the door round

DOOR_HEIGHT = 3.2
DOOR_THICKNESS = 0.4
# z of the lane, doors across it, doors that open. Lanes lie 24 apart: a bot through a door runs straight
# on for 2 s before it picks its next door, and should not meet the next lane blind.
DOOR_LANES = [(22, 6, 2), (46, 5, 1), (70, 8, 2), (94, 4, 1)]


def door(index, x, width, colour):
    halves = []
    half = width / 2
    for piece, sign in ((1, -1), (2, 1)):
        halves.append(obj("Door_Piece_%d" % piece, [sign * half / 2, DOOR_HEIGHT / 2, 0],
                          [half - 0.06, DOOR_HEIGHT, DOOR_THICKNESS], layer="Ground", components=[
                              {"type": "RigidBody", "fields": {"mass": 6, "isKinematic": True, "angularDrag": 0.5}},
                              box_collider(), renderer(colour)]))
    return obj("Door %d" % index, [x, 0, 0], children=halves)


def door_dash():
    lane_zs = [z for z, _, _ in DOOR_LANES]
    children, checkpoints = arena(lane_zs)
    lanes, frames = [], []
    for li, (z, count, _) in enumerate(DOOR_LANES):
        width = WIDTH / count
        doors = [door(d, -WIDTH / 2 + width * (d + 0.5), width, PALETTE[(d + li) % len(PALETTE)])
                 for d in range(count)]
        lanes.append(obj("Lane %d" % li, [0, 0, z], children=doors))
        # The frame over the doors: a beam on posts at the walls. It is not a child of the lane, whose
        # children are doors only.
        frames.append(solid("Lintel %d" % li, [0, DOOR_HEIGHT + 0.4, z], [WIDTH, 0.8, 0.8], FRAME_COLOUR))
    # A slow two-armed sweeper between the last two lanes, clear of the walls and of the doors.
    sweeper = obj("Sweeper", [0, 0, 82], children=[
        decor("Hub", [0, 0.6, 0], [1.6, 0.6, 1.6], "#ffffff", mesh="cylinder"),
        obj("Arms", [0, 0.55, 0], layer="Obstacles", components=[
            {"type": "HurdlesRotations", "fields": {"RotateSpeed": 45, "IsYAxesRotation": True}}], children=[
            obj("Arm", [0, 0, 0], [12, 0.4, 0.4], layer="Obstacles", components=[
                {"type": "RigidBody", "fields": {"isKinematic": True}}, box_collider(), renderer("#f25f5c")]),
        ]),
    ])
    children = [spawns()] + children + [obj("DoorLanes", children=lanes), obj("Frames", children=frames), sweeper,
                                        fly_over()]
    return obj("DoorDash-Level", components=[
        level_fields(2, "DOOR RUSH", checkpoints),
        {"type": "DoorDashLevel", "fields": {
            "DoorLanes": ["DoorLanes/Lane %d" % i for i in range(len(DOOR_LANES))],
            "NumberOfOpenDorrsPerLane": [k for _, _, k in DOOR_LANES],
            "FinalLine": "FinishLine",
        }},
    ], children=children)


# ---------------------------------------------------------------- the gate round

# Rising walls close a doorway under a lintel, so a wall can only be passed while it is down (or dived
# through while the gap above it is still wide): jumping over it or riding it up leads nowhere.
DOORWAY_HEIGHT = 2.7  # head room under the lintel; the characters stand 2.3 tall
LINTEL_TOP = 5.4  # out of reach of a jump from a raised wall's top
WALL_SINK = 0.6  # a lowered wall's top below the floor, so it stays open a moment
WALL_Z = -0.45  # the walls rise in front of the lintel, never into it: nobody is crushed between them
GATE_HEIGHT = 3.2  # lifting gates: raised over the heads when open
GATE_LIFT = 3.4
GATE_THICKNESS = 0.6
# z of the lane, gates across it, gate width; the last lane lifts its gates, the others raise walls
GATE_LANES = [(24, 4, 4.2), (46, 4, 4.2), (68, 3, 5.6), (88, 4, 4.2)]


def gate(index, x, width, colour, lifting, speed, up):
    if lifting:
        piece = obj("Door_Piece_2", [0, GATE_HEIGHT / 2, 0], [width, GATE_HEIGHT, GATE_THICKNESS], layer="Ground",
                    components=[{"type": "RigidBody", "fields": {"isKinematic": True}}, box_collider(),
                                renderer(colour)])
        low, high = 0.0, GATE_LIFT
        band_y = GATE_HEIGHT * 0.7
        face_z = -GATE_THICKNESS / 2 - 0.02
    else:
        piece = obj("Door_Piece_1", [0, DOORWAY_HEIGHT / 2, WALL_Z], [width, DOORWAY_HEIGHT, GATE_THICKNESS],
                    layer="Ground", components=[{"type": "RigidBody", "fields": {"isKinematic": True}},
                                                box_collider(), renderer(colour)])
        low, high = -DOORWAY_HEIGHT - WALL_SINK, 0.0
        band_y = DOORWAY_HEIGHT * 0.7
        face_z = WALL_Z - GATE_THICKNESS / 2 - 0.02
    # A white band across the face, so a moving gate reads as moving.
    band = decor("Band", [0, band_y, face_z], [width, 0.35, 0.04], "#ffffff")
    return obj("Gate %d" % index, [x, 0, 0], components=[
        {"type": "SlidingDoor", "fields": {"minY": low, "maxY": high, "isMoveUp": up, "moveSpeed": speed}}],
        children=[piece, band])


def gate_crash():
    lane_zs = [z for z, _, _ in GATE_LANES]
    children, checkpoints = arena(lane_zs)
    lanes, pillars = [], []
    for li, (z, count, width) in enumerate(GATE_LANES):
        lifting = li == len(GATE_LANES) - 1
        post = (WIDTH - count * width) / (count + 1)
        post_height = GATE_LIFT + GATE_HEIGHT + 0.4 if lifting else LINTEL_TOP
        gates = []
        for g in range(count):
            x = -WIDTH / 2 + post + g * (width + post) + width / 2
            # Speeds and starting directions vary across the lane, so some gate is always on its way.
            speed = [0.8, 1.1, 0.9, 1.25, 1.0, 1.2][(g + li) % 6]
            gates.append(gate(g, x, width, PALETTE[(g + 2 * li) % len(PALETTE)], lifting, speed, (g + li) % 2 == 0))
        lanes.append(obj("Lane %d" % li, [0, 0, z], children=gates))
        for p in range(count + 1):
            x = -WIDTH / 2 + post / 2 + p * (width + post)
            pillars.append(solid("Pillar %d-%d" % (li, p), [x, post_height / 2, z], [post, post_height, 1.0],
                                 FRAME_COLOUR))
        if lifting:
            pillars.append(solid("Lintel %d" % li, [0, post_height + 0.4, z], [WIDTH, 0.8, 1.0], WALL_COLOUR))
        else:
            # Behind the walls' slab and sealing the doorways from above when they are up.
            depth = 0.5 - (WALL_Z + GATE_THICKNESS / 2)
            pillars.append(solid("Lintel %d" % li, [0, (DOORWAY_HEIGHT + LINTEL_TOP) / 2, z + 0.5 - depth / 2],
                                 [WIDTH, LINTEL_TOP - DOORWAY_HEIGHT, depth], WALL_COLOUR))
    children = [spawns()] + children + [obj("GateLanes", children=lanes), obj("Pillars", children=pillars),
                                        fly_over()]
    return obj("Gate_Crash", components=[
        level_fields(10, "Gate Crash", checkpoints),
        {"type": "GateCrash", "fields": {
            "DoorLanes": ["GateLanes/Lane %d" % i for i in range(len(GATE_LANES))],
            "FinalLine": "FinishLine",
        }},
    ], children=children)


def write(key, document):
    path = os.path.join(OUT, key + ".json")
    with open(path, "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    write("DoorDash-Level", door_dash())
    write("Gate_Crash", gate_crash())
