#!/usr/bin/env python3
"""Writes the four arena level templates: assets/templates/Block_Party.json, JumpClub-Level.json,
JumpShowdown.json and RollOut.json.

Their floors are regular (rings of sectors, rows of drums, walls cut into gaps), so they are generated; the
committed JSON is this script's output. After a change here, rerun it from anywhere and commit the files:

    python3 tools/arena_levels/make_arena_levels.py

Block_Party: a square floor over a death collider; walls with gaps ("blocks", layer PartyBlocks) are sent
along a waypoint path from the far side over the floor and off its near edge. Every wall piece carries one
child per gap of its block, at the gap's x, for the bots to sidestep to.

JumpClub-Level: a round floor of nineteen hexagons, the hub and six platforms of three, with a knee-high
curb inside its rim; a single arm (layer Obstacles) sweeps round it over the curb, speeding up as the round
goes on. Ahead of the arm rides the jump box, a plain jump volume for the bots
whose length along the arm the difficulty sets at run time.

JumpShowdown: the jump club's floor and arm, wider, with a hip-high rim wall in place of the curb, and the
six platforms (their rim pieces with them) on kinematic bodies that shake and drop one after another in one
of the drop patterns; the hub stays.

RollOut: three drums side by side along the course, turning about it in alternate directions, with end
walls; who is rolled off a side falls into the death colliders below.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "level_grids"))
from make_vanishing_floors import box, death_collider, intro_flyover, r4, spawn_group, write  # noqa: E402

ELIMINATION_TEXT = "Don't fall - outlast the others"


def level_fields(kind, name, tournament_eliminations, fall_min_y, camera_angle=30, speeds=None):
    fields = {
        "_Type": kind,
        "_QualificationSeats": 5,
        "_EliminationCount": tournament_eliminations,
        "_NormalEliminationCount": 10,  # a single round: half the field of twenty goes
        "CameraFallMinY": fall_min_y,
        "_CanResetPlayers": False,
        "CameraAngle": camera_angle,
        "LevelEnemySpawnPoints": ["Spawns/Spawn %d" % i for i in range(20)],
        "LevelNameString": name,
        "LevelDescriptionString": ELIMINATION_TEXT,
        "CamMovementObject": "IntroFlyOver",
    }
    if speeds:
        fields["PlayerSpeed"], fields["EnemySpeed"] = speeds
    return {"type": "Level", "fields": fields}


def prism(points, bottom, top):
    """Convex collider vertices of an upright prism over a polygon of (x, z) points."""
    return [r4([x, y, z]) for x, z in points for y in (bottom, top)]


def ring_points(radius, sides, start=0.0):
    return [(radius * math.cos(start + 2 * math.pi * k / sides), radius * math.sin(start + 2 * math.pi * k / sides))
            for k in range(sides)]


# ---------------------------------------------------------------- Block_Party

BLOCK_FLOOR_HALF_X = 19.0
BLOCK_FLOOR_HALF_Z = 12.0
BLOCK_WALL_HALF_X = 21.0    # the walls reach past the floor's sides: no way round them
BLOCK_WALL_HEIGHT = 3.6
BLOCK_WALL_THICK = 1.0      # sent at 0.7 of this along the path
# From the gate far beyond the floor, over it and off its near edge: the first block takes some fifteen
# seconds to come, so the field has spread out before it arrives, and each one is long in sight.
BLOCK_PATH = [(0, 0, 128.0), (0, 0, -24.0)]
BLOCK_GAP = 7.0
# Player and bot speeds: at the usual 12 and 11 the bots wandering the floor ran off its edges before
# their look ahead for the edge could turn them.
BLOCK_SPEEDS = (6.5, 6)
# The gaps of each block kind, by the x of their middles. Far apart from kind to kind: who stands in one
# block's gap often has a long way across to the next one's, and has to see it coming.
BLOCK_KINDS = [
    [-15.0, -3.0],
    [3.0, 15.0],
    [-11.0, 9.0],
    [-16.0, 1.0],
    [-1.0, 16.0],
]
BLOCK_COLORS = ["#ff4fa3", "#ffd23f", "#36d6ff", "#5ee68a", "#ff8c42"]


def wall_pieces(gaps):
    """The solid spans between the gaps, as (x0, x1)."""
    edges = [-BLOCK_WALL_HALF_X]
    for g in sorted(gaps):
        edges += [g - BLOCK_GAP / 2, g + BLOCK_GAP / 2]
    edges.append(BLOCK_WALL_HALF_X)
    return [(edges[i], edges[i + 1]) for i in range(0, len(edges), 2) if edges[i + 1] - edges[i] > 0.01]


def block_kind(index, gaps):
    pieces = []
    for k, (x0, x1) in enumerate(wall_pieces(gaps)):
        width = x1 - x0
        cx = (x0 + x1) / 2
        piece = box("Wall %d" % k, [cx, BLOCK_WALL_HEIGHT / 2, 0], [width, BLOCK_WALL_HEIGHT, BLOCK_WALL_THICK],
                    color=BLOCK_COLORS[index % len(BLOCK_COLORS)], layer="PartyBlocks")
        # One child per gap, at the gap's x; the piece's scale divides its children's positions.
        piece["children"] = [{"name": "Gap %d" % g, "position": r4([(gx - cx) / width, 0, 0])}
                             for g, gx in enumerate(gaps)]
        pieces.append(piece)
    return {
        "name": "Block %d" % index,
        "active": False,
        "layer": "PartyBlocks",
        "position": r4(BLOCK_PATH[0]),
        "components": [
            {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "PathFollower", "fields": {"speed": 7}},
            {"type": "Block"},
        ],
        "children": pieces,
    }


def block_party():
    kinds = [block_kind(i, g) for i, g in enumerate(BLOCK_KINDS)]
    # Four rows of five across the middle of the floor.
    spawns = [[-10 + 5 * c, 0.1, -4.8 + 3.2 * r] for r in range(4) for c in range(5)]
    floor_colors = ["#7a5cff", "#9b7bff"]
    # A chequer of large squares, so that the way a wall comes is easy to read from the camera.
    tiles = []
    size = 2 * BLOCK_FLOOR_HALF_X / 4
    depth = 2 * BLOCK_FLOOR_HALF_Z / 4
    for i in range(4):
        for j in range(4):
            x = -BLOCK_FLOOR_HALF_X + size * (i + 0.5)
            z = -BLOCK_FLOOR_HALF_Z + depth * (j + 0.5)
            tiles.append(box("Tile %d %d" % (i, j), [x, -0.5, z], [size, 1, depth], color=floor_colors[(i + j) % 2],
                             tag="Ground", layer="Ground"))
    children = [
        spawn_group(spawns),
        {"name": "Floor", "children": tiles},
        {"name": "BlockKinds", "children": kinds},
        {"name": "Blocks"},
        {"name": "BlockPath", "components": [{"type": "WaypointPath"}],
         "children": [{"name": "Point %d" % i, "position": r4(p)} for i, p in enumerate(BLOCK_PATH)]},
        # Where the blocks come from: a gate frame on pillars out of the abyss, far beyond the floor.
        box("GatePostLeft", [-BLOCK_WALL_HALF_X - 0.8, -3.5, BLOCK_PATH[0][2]], [1.2, 17, 1.2], color="#ffffff",
            collider=False),
        box("GatePostRight", [BLOCK_WALL_HALF_X + 0.8, -3.5, BLOCK_PATH[0][2]], [1.2, 17, 1.2], color="#ffffff",
            collider=False),
        box("GateBeam", [0, 5.4, BLOCK_PATH[0][2]], [2 * BLOCK_WALL_HALF_X + 2.8, 0.8, 1.2], color="#ff4fa3",
            collider=False),
        death_collider(-8, 2000),
        box("Abyss", [0, -8.6, 0], [220, 0.2, 220], color="#36d6ff", collider=False),
        intro_flyover([0, 0, 0], [0, 22, -34], 0.3, 2.5),
    ]
    party = {"type": "BlockParty", "fields": {
        "_Blocks": ["BlockKinds/Block %d" % i for i in range(len(kinds))],
        "_Path": "BlockPath",
        "DelayBetweenBlocks": 8,
        "_BlocksContainer": "Blocks",
    }}
    return {"name": "Block_Party", "components": [level_fields(5, "BAR PARTY", 5, -3, speeds=BLOCK_SPEEDS), party],
            "children": children}


# ---------------------------------------------------------------- the two jump rounds

# Across the flats of each floor hexagon: the club's floor is no wider than the arm's jump box can cover
# at full difficulty; the showdown's is wider, as its bots jump on the move and its floor thins.
CLUB_HEX = 6.0
SHOWDOWN_HEX = 6.4
HEX_SPACING = 0.1
FLOOR_THICK = 1.0
JUMP_ARM_Y = 0.6           # clear above the club's curb
CURB_HEIGHT = 0.35
SHOWDOWN_RIM_HEIGHT = 1.2
CURB_THICK = 0.35
CURB_INSET = 2.1            # inside the floor's rim, where the outer hexagons still meet
CURB_PIECES = 28
ARM_TAG = "Rotator"
JUMP_ARM_THICK = 0.45
# Player and bot speeds: at the usual 12 and 11 a bot covers its five-unit look for the floor's edge in
# under half a second and its running jump carries it over the edge before it can turn.
JUMP_SPEEDS = (7, 4.5)
# Degrees per frame at the start; PhysicallyRotation ramps it with the difficulty. A slow first sweep gives
# the field time to spread out before the arm comes round fast.
JUMP_ARM_SPEED = 0.07
JUMP_ARM_MAX = 8
JUMP_BOX_CENTRE = 0.55      # of the floor's radius, along the arm; its length along the arm follows the difficulty
JUMP_BOX_LEAD = 0.8         # how far ahead of the arm the box rides: a bot jumping sooner lands on it
JUMP_BOX_DEPTH = 0.8
PLATFORM_COLORS = ["#ff4fa3", "#ffd23f", "#36d6ff", "#5ee68a", "#ff8c42", "#b36bff"]


def hex_look(name, local, color, across):
    """One floor hexagon: its convex collider and its drawing, at local (x, z) of its platform."""
    radius = across / math.sqrt(3)
    corners = [(radius * math.cos(math.radians(30 + 60 * k)), radius * math.sin(math.radians(30 + 60 * k)))
               for k in range(6)]
    return {
        "name": name,
        "tag": "Ground",
        "layer": "Ground",
        "position": r4([local[0], 0, local[1]]),
        "components": [{"type": "MeshCollider", "fields": {"convex": True,
                                                           "vertices": prism(corners, -FLOOR_THICK, 0)}}],
        "children": [{"name": "Look", "position": [0, -FLOOR_THICK / 2, 0],
                      "scale": [across, FLOOR_THICK, across],
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "hexPrism", "color": color}}]}],
    }


def polar(distance, degrees):
    return (distance * math.cos(math.radians(degrees)), distance * math.sin(math.radians(degrees)))


def sector_cells(k, across):
    """The three hexagons of sector k: the inner one at 60k degrees, the outer one beyond it, and the
    outer one between it and the next sector."""
    pitch = across + HEX_SPACING
    return [polar(pitch, 60 * k), polar(2 * pitch, 60 * k), polar(pitch * math.sqrt(3), 60 * k + 30)]


def platform(k, droppable, across):
    # A platform is one body: its hexagons move, shake and fall together.
    cells = sector_cells(k, across)
    cx = sum(x for x, _ in cells) / 3
    cz = sum(z for _, z in cells) / 3
    comps = [{"type": "RigidBody", "fields": {"isKinematic": True, "mass": 3}}] if droppable else []
    return {
        "name": "Platform %d" % k,
        "tag": "Ground",
        "layer": "Ground",
        "position": r4([cx, 0, cz]),
        "components": comps,
        "children": [hex_look("Hex %d" % i, (x - cx, z - cz), PLATFORM_COLORS[k], across)
                     for i, (x, z) in enumerate(cells)],
    }


def curb_pieces(radius, across, height):
    """A knee-high ring round the floor, under the arm: it stops those who wander to the edge, not those
    the arm sweeps over it. Each piece goes with the platform under it, as (platform, piece at world
    place)."""
    r = radius - CURB_INSET
    cells = [(k, c) for k in range(6) for c in sector_cells(k, across)]
    out = []
    for i in range(CURB_PIECES):
        a = 2 * math.pi * i / CURB_PIECES
        x, z = r * math.cos(a), r * math.sin(a)
        owner = min(cells, key=lambda kc: (kc[1][0] - x) ** 2 + (kc[1][1] - z) ** 2)[0]
        length = 2 * math.pi * r / CURB_PIECES + 0.1
        piece = box("Curb %d" % i, [x, height / 2, z], [CURB_THICK, height, length], color="#ffffff",
                    tag="Ground", layer="Ground")
        piece["rotation"] = [0, round(-math.degrees(a), 3), 0]
        out.append((owner, piece))
    return out


def jump_arena(key, kind, name, droppable, tournament_eliminations, across):
    # Nineteen hexagons: the hub and six platforms of three round it (the hexagons' flat sides face +-x, so
    # neighbours lie every 60 degrees from +x).
    platforms = [platform(k, droppable, across) for k in range(6)]
    hub = hex_look("Hub", (0, 0), "#ffffff", across)
    # The floor's radius to the outer hexagons' far flats; the arm reaches just past it.
    radius = 2 * (across + HEX_SPACING) + across / 2
    # The showdown's bots leap about on the move: its rim is a wall they see and turn back from.
    for owner, piece in curb_pieces(radius, across, SHOWDOWN_RIM_HEIGHT if droppable else CURB_HEIGHT):
        p = platforms[owner]
        piece["position"] = r4([piece["position"][0] - p["position"][0], piece["position"][1],
                                piece["position"][2] - p["position"][2]])
        p["children"].append(piece)
    reach = radius + 0.3
    # The arm turns about its own z, laid to point up: rotation (-90, 0, 0) makes its local x world x, its
    # local y world -z and its local z world up. A positive turn about local z takes local x toward local
    # +y, so the side the arm sweeps toward, where the jump box rides, is local +y.
    arm_len = reach - 1.0
    arm = {
        "name": "Sweeper",
        "position": [0, JUMP_ARM_Y, 0],
        # Set off a quarter of the way between two starts, so that nobody has it at their feet at once.
        "rotation": [-90, 0, 15],
        "layer": "Obstacles",
        "components": [
            {"type": "RigidBody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "PhysicallyRotation", "fields": {"RotateSpeed": JUMP_ARM_SPEED, "MaxRotateSpeed": JUMP_ARM_MAX}},
        ],
        "children": [
            # Tagged as a sweeper, so that it knocks out whom it meets rather than only tripping them.
            box("Arm", [1.0 + arm_len / 2, 0, 0], [arm_len, JUMP_ARM_THICK, JUMP_ARM_THICK], color="#ff3b30",
                tag=ARM_TAG, layer="Obstacles"),
            box("Pivot", [0, 0, 0.3], [1.8, 1.8, 1.6], color="#ff3b30", layer="Obstacles"),
            {"name": "JumpBox", "position": r4([JUMP_BOX_CENTRE * radius + 0.5, JUMP_BOX_LEAD, 0]),
             "components": [{"type": "BoxCollider", "fields": {"isTrigger": True,
                                                               "size": [4, JUMP_BOX_DEPTH, 2.4]}},
                            {"type": "JumpTriggers"}]},
        ],
    }
    # One on every hexagon of the platforms, and two on the hub beside the arm's pivot.
    spawns = [[x, 0.1, z] for k in range(6) for x, z in sector_cells(k, across)] + [[-1.6, 0.1, 0], [1.6, 0.1, 0]]
    children = [
        spawn_group(spawns),
        {"name": "Floor", "children": platforms + [hub]},

        arm,
        death_collider(-8, 2000),
        box("Abyss", [0, -8.6, 0], [220, 0.2, 220], color="#7a3cff", collider=False),
        intro_flyover([0, 0, 0], [0, 20, -32], 0.3, 2.5),
    ]
    comps = [level_fields(kind, name, tournament_eliminations, -3, speeds=JUMP_SPEEDS)]
    if droppable:
        comps.append({"type": "JumpShowDown", "fields": {
            "Platforms": ["Floor/Platform %d" % k for k in range(6)],
            "PlatformDropDelay": 5,
            "pattrens": [{"pattren": p} for p in DROP_PATTERNS],
            "_colider": "Sweeper/JumpBox",
        }})
    else:
        comps.append({"type": "JumpClub", "fields": {"_colider": "Sweeper/JumpBox"}})
    return {"name": key, "components": comps, "children": children}


# Five of the six platforms in each, never two neighbours in a row, so the floor thins all round; the last
# one standing differs from pattern to pattern.
DROP_PATTERNS = [
    [0, 3, 1, 4, 2],
    [1, 4, 2, 5, 3],
    [2, 5, 3, 0, 4],
    [3, 0, 4, 1, 5],
    [4, 1, 5, 2, 0],
    [5, 2, 0, 3, 1],
]


# ---------------------------------------------------------------- RollOut

# A wide drum: its top stays gentle far from the middle, so a bot that wanders from it (as they do at low
# difficulty, where they seldom walk back) has a long way to go before the side is too steep to stand on.
DRUM_RADIUS = 45.0
DRUM_LENGTH = 9.6
DRUM_SLATS = 120
# Player and bot speeds: slower than the usual 12 and 11, as on the other arenas.
ROLL_SPEEDS = (8, 4.5)
DRUM_SLAT_THICK = 0.7
DRUM_PIECE_SLATS = 6        # slats under one collider piece
DRUM_PIECE_STRIDE = 4       # slats from one piece to the next: neighbours share two slats
DRUM_PIECE_DEPTH = 5.0
DRUMS = 3
DRUM_SPEED = 0.035          # degrees per frame: about 1.6 units a second at the top
# The missing slats of each drum: three holes of two slats, a third of a turn apart; each drum's holes sit
# a different way round, so that the holes come over the top one drum at a time, and none is under the
# starts (the top is at slat 90).
DRUM_HOLES = [{a % DRUM_SLATS for a in (o, o + 1, o + 40, o + 41, o + 80, o + 81)} for o in (0, 15, 27)]
DRUM_COLORS = [("#ff4fa3", "#ffd23f"), ("#36d6ff", "#ffffff"), ("#5ee68a", "#ff8c42")]


def slat_windows(holes):
    """Windows of DRUM_PIECE_SLATS slats, DRUM_PIECE_STRIDE apart, each within one run between two holes."""
    windows, runs, run = [], [], []
    for i in range(DRUM_SLATS):
        if i in holes:
            if run:
                runs.append(run)
            run = []
        else:
            run.append(i)
    if run:
        # The first run goes on past slat 0 when slat 0 is no hole.
        if runs and runs[0][0] == 0:
            runs[0] = run + runs[0]
        else:
            runs.append(run)
    half = DRUM_PIECE_STRIDE
    for run in runs:
        starts = list(range(0, max(1, len(run) - DRUM_PIECE_SLATS + 1), half))
        if starts[-1] + DRUM_PIECE_SLATS < len(run):
            starts.append(len(run) - DRUM_PIECE_SLATS)
        windows += [run[s:s + DRUM_PIECE_SLATS] for s in starts]
    return windows


def drum(k, zc):
    # Turned (90, 0, 0), the drum's local y runs along the course and its local z points down; its pieces
    # are children round local y, and the drum turns them with RollOutRotate. The slats only draw it; the
    # pieces below are what is stood on.
    width = 2 * math.pi * (DRUM_RADIUS - DRUM_SLAT_THICK / 2) / DRUM_SLATS + 0.05
    step = 2 * math.pi / DRUM_SLATS
    looks = []
    for i in range(DRUM_SLATS):
        if i in DRUM_HOLES[k]:
            continue
        a = step * (i + 0.5)
        r = DRUM_RADIUS - DRUM_SLAT_THICK / 2
        looks.append(box("Slat %d" % i, [r * math.cos(a), 0, r * math.sin(a)],
                         [width, DRUM_LENGTH - 0.1, DRUM_SLAT_THICK], color=DRUM_COLORS[k][i % 2], collider=False))
        # Turned about local y so that its thin side faces out from the axis.
        looks[-1]["rotation"] = [0, round(90 - math.degrees(a), 3), 0]
    # The face to stand on is made of pieces a few slats wide: a character part meets only the pieces under
    # it, where a hull over a whole run between two holes held every part near the drum in the narrow phase
    # with a big hull. Their outer vertices sit on the slats' corners, so overlapping pieces make one face
    # with no step. The round's characters collide discretely, and a flailing limb goes up to two units into
    # the face in a step; it is pushed back out the nearest way. So each piece reaches well below that, and
    # neighbours overlap by more than twice that: a part near the edge of one is deep inside the other,
    # which pushes it up, where pieces meeting edge to edge pushed it sideways into each other and let it
    # through.
    pieces = []
    for window in slat_windows(DRUM_HOLES[k]):
        corners = [step * i for i in window] + [step * (window[-1] + 1)]
        outline = [(DRUM_RADIUS * math.cos(a), DRUM_RADIUS * math.sin(a)) for a in corners]
        outline += [((DRUM_RADIUS - DRUM_PIECE_DEPTH) * math.cos(a), (DRUM_RADIUS - DRUM_PIECE_DEPTH) * math.sin(a))
                    for a in (corners[0], corners[-1])]
        verts = [r4([x, y, z]) for x, z in outline for y in (-DRUM_LENGTH / 2 + 0.05, DRUM_LENGTH / 2 - 0.05)]
        pieces.append({"name": "Piece %d" % len(pieces), "tag": "Ground", "layer": "Ground",
                       "components": [{"type": "MeshCollider", "fields": {"convex": True, "vertices": verts}}]})
    # Who drops through a hole lands on this inside the drum and is out.
    inner = box("DeathCollider", [0, 0, 0], [2 * DRUM_RADIUS - 6, 1.5, DRUM_LENGTH - 0.4], tag="DeathCollider")
    return {
        "name": "Drum %d" % k,
        "position": r4([0, -DRUM_RADIUS, zc]),
        "rotation": [90, 0, 0],
        "components": [{"type": "RollOutRotate",
                        "fields": {"RotateSpeed": DRUM_SPEED if k % 2 == 0 else -DRUM_SPEED}}],
        "children": pieces + [{"name": "Look", "children": looks}],
    }, inner


def roll_out():
    drums, inner = [], []
    z0 = -(DRUMS * DRUM_LENGTH) / 2
    for k in range(DRUMS):
        zc = z0 + DRUM_LENGTH * (k + 0.5)
        d, death = drum(k, zc)
        drums.append(d)
        # The inner death collider stays still at the axis while the drum turns round it.
        death["position"] = r4([0, -DRUM_RADIUS, zc])
        death["name"] = "DeathCollider"
        inner.append({"name": "Inside %d" % k, "children": [death]})
    half = DRUMS * DRUM_LENGTH / 2
    ends = [box("EndWall %s" % side, [0, -2, sz * (half + 0.5)], [2 * DRUM_RADIUS + 2, 8, 1], color="#ffffff",
                tag="Ground", layer="Ground") for side, sz in (("Near", -1), ("Far", 1))]
    spawns = [[-4.5 + 3 * c, 0.1, -11 + 5.5 * r] for r in range(5) for c in range(4)]
    # Who rolls off a side falls past the drum's widest point onto these.
    side_death = [box("DeathCollider", [sx * (DRUM_RADIUS + 30.2), -DRUM_RADIUS - 5, 0], [60, 8, 2 * half + 40],
                      tag="DeathCollider") for sx in (-1, 1)]
    children = [
        spawn_group(spawns),
        {"name": "Drums", "children": drums},
        {"name": "Insides", "children": inner},
    ] + ends + side_death + [
        death_collider(-2 * DRUM_RADIUS - 10, 2000),
        box("Abyss", [0, -2 * DRUM_RADIUS - 10.6, 0], [300, 0.2, 300], color="#7a5cff", collider=False),
        intro_flyover([0, -2, 0], [0, 22, -36], 0.3, 2.5),
    ]
    return {"name": "RollOut", "components": [level_fields(9, "Roll Away", 4, -9, speeds=ROLL_SPEEDS)], "children": children}


if __name__ == "__main__":
    write("Block_Party", block_party())
    write("JumpClub-Level", jump_arena("JumpClub-Level", 1, "JUMP LUMP", False, 5, CLUB_HEX))
    write("JumpShowdown", jump_arena("JumpShowdown", 8, "Jump Crisis", True, 4, SHOWDOWN_HEX))
    write("RollOut", roll_out())
