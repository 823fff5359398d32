#!/usr/bin/env python3
"""Writes the four obstacle race templates: assets/templates/Hit_Parade.json, The_Whirlygig.json, SeeSaw.json
and SlimbClimb.json.

Every course runs along +z from a start pad with twenty spawn points to a finish line, with a safety net of
death colliders below, checkpoints to be put back at, bot trigger volumes where the course needs them and an
intro fly-over. Floors, walls and tilting boards are on "Ground"; everything that moves to knock runners over
is on "Obstacles" (the bots look out for it). Shared pieces come from the door levels' generator. Run from
anywhere:

    python3 tools/race_levels/make_race_levels.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door_levels"))
from make_door_levels import box_collider, decor, fly_over, level_fields, obj, renderer, solid, spawns, write  # noqa: E402

PALETTE = ["#ffd23f", "#3bceac", "#ff6b9d", "#7b6cff", "#ff9f1c", "#5ad2f4", "#9be564", "#f25f5c"]
WALL = "#ff5fa2"
KNOCK = "#f25f5c"  # whatever knocks you over is red with a white band


def kinematic():
    return {"type": "RigidBody", "fields": {"isKinematic": True}}


def knocker(name, position, scale, colour=KNOCK, mesh="box", rotation=None):
    """A solid piece of a moving obstacle: knocks runners over on touch (the "Rotator" tag)."""
    return obj(name, position, scale, rotation=rotation, tag="Rotator", layer="Obstacles",
               components=[box_collider(), renderer(colour, mesh)])


def volume(name, position, size, **fields):
    """A bot trigger volume (JumpTriggers); fields as the component's."""
    return obj(name, position, size, components=[box_collider(trigger=True),
                                                 {"type": "JumpTriggers", "fields": fields}])


def target(name, position):
    return obj(name, position)


def disc_collider(sides=24, radius=0.5, height=1.0):
    """A convex prism close to the cylinder mesh (radius 0.5, height 1 along local y)."""
    vertices = []
    for i in range(sides):
        a = 2 * math.pi * i / sides
        for y in (-height / 2, height / 2):
            vertices.append([round(radius * math.cos(a), 5), y, round(radius * math.sin(a), 5)])
    return {"type": "MeshCollider", "fields": {"convex": True, "vertices": vertices}}


def finish(z, width, y=0.0):
    """The finish strip, its arch and banner; returns the objects (the strip is "FinishLine")."""
    checks = [decor("Check %d" % i, [-width / 2 + 1 + 2 * i, y + 0.035, z + (0.4 if i % 2 else -0.4)],
                    [2, 0.02, 0.8], "#222222") for i in range(int(width // 2))]
    arch = obj("FinishDecor", children=checks + [
        decor("ArchLeft", [-width / 2 + 0.6, y + 3.5, z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("ArchRight", [width / 2 - 0.6, y + 3.5, z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("Banner", [0, y + 7.4, z], [width, 1.4, 0.4], "#ff5fa2"),
        decor("BannerStripe", [0, y + 7.4, z - 0.25], [width - 2, 0.5, 0.1], "#ffffff"),
    ])
    line = obj("FinishLine", [0, y + 0.02, z], [width, 0.03, 1.6], components=[renderer("#ffffff")])
    return [arch, line]


def death_net(y=-24, z=50):
    # Solid: the feet find it by touching it, as they find any floor.
    return obj("DeathCollider", [0, y, z], [2000, 10, 2000], tag="DeathCollider", components=[box_collider()])


def checkpoints(points):
    cps = [obj("CheckPoint %d" % i, p) for i, p in enumerate(points)]
    return obj("CheckPoints", children=cps), ["CheckPoints/CheckPoint %d" % i for i in range(len(points))]


def walls(width, z0, z1, height=3.0, y=0.0, colour=WALL):
    mid, length = (z0 + z1) / 2, z1 - z0
    return [solid("WallLeft %g" % z0, [-width / 2 - 0.5, y + height / 2 - 1, mid], [1, height + 2, length], colour),
            solid("WallRight %g" % z0, [width / 2 + 0.5, y + height / 2 - 1, mid], [1, height + 2, length], colour)]


def course_fly_over(length, height=0.0):
    """The door levels' circling camera, over the middle of a course of this length and far enough out."""
    pivot = fly_over()
    pivot["position"] = [0, round(height / 2, 4), round(length / 2 - 6, 4)]
    camera = pivot["children"][0]
    k = max(1.0, length / 118.0)
    camera["position"] = [round(v * k, 4) for v in camera["position"]]
    return pivot


def race_level(key, kind, name, seats, level_class, children, checkpoint_paths, length, height=0.0,
               enemy_speed=11.0):
    fields = level_fields(kind, name, checkpoint_paths)
    fields["fields"]["_QualificationSeats"] = seats
    fields["fields"]["EnemySpeed"] = enemy_speed
    return obj(key, components=[fields, {"type": level_class, "fields": {"FinalLine": "FinishLine"}}],
               children=children + [course_fly_over(length, height)])


# ---------------------------------------------------------------- the hit parade

HP_WIDTH = 20.0
HP_FINISH = 126.0
HP_END = 134.0


def sweeper(name, z, arm, speed, colour, x=0.0, height=0.7):
    """A bar turning flat about a post, at knee height: jump it or be knocked over."""
    return obj(name, [x, 0, z], children=[
        decor("Post", [0, 0.6, 0], [1.4, 1.2, 1.4], "#ffffff", mesh="cylinder"),
        obj("Arms", [0, height, 0], layer="Obstacles", components=[
            kinematic(), {"type": "HurdlesRotations", "fields": {"RotateSpeed": speed, "IsYAxesRotation": True}}],
            children=[knocker("Arm", [0, 0, 0], [arm, 0.5, 0.5], colour),
                      decor("Band", [0, 0.26, 0], [arm * 0.6, 0.02, 0.52], "#ffffff")]),
    ])


def puncher(name, z, side, speed, depth, colour):
    """A block that shoots out of a side wall across the course and back. Its parent is turned so that the
    mover's z runs across the course, out of the wall."""
    yaw = 90 if side < 0 else -90
    wall_x = side * HP_WIDTH / 2
    return obj(name, [wall_x, 0, z], rotation=[0, yaw, 0], children=[
        obj("Punch", [0, 1.3, 0], components=[
            kinematic(), {"type": "PunchPlatform", "fields": {"Zmin": -3.5, "Zmax": depth, "isGoingIn": False,
                                                              "moveSpeed": speed}}],
            layer="Obstacles", children=[
                obj("Face", [0, 0, 0], [4, 2.6, 7], layer="Obstacles", components=[box_collider(),
                                                                                   renderer(colour)]),
                decor("Band", [0, 0.8, 3.52], [4.02, 0.4, 0.02], "#ffffff")]),
    ])


def slider(name, z, width, low, high, speed, right, colour):
    return obj(name, [0, 0, z], children=[
        obj("Block", [0, 1.25, 0], layer="Obstacles", components=[
            kinematic(), box_collider(), renderer(colour),
            {"type": "SlidingHurdle", "fields": {"minX": low, "maxX": high, "isMoveRight": right,
                                                 "moveSpeed": speed}}],
            children=[decor("Band", [0, 0.2, -0.52], [1, 0.15, 0.02], "#ffffff")]),
    ])


def hit_parade():
    children = [spawns(), solid("Floor", [0, -2, (HP_END - 6) / 2], [HP_WIDTH, 4, HP_END + 6], "#b8f2e6", tag="Ground")]
    children += walls(HP_WIDTH, -6, HP_END)
    children.append(solid("WallBack", [0, 0.5, -6.5], [HP_WIDTH + 2, 5, 1], WALL))
    children.append(solid("WallEnd", [0, 0.5, HP_END + 0.5], [HP_WIDTH + 2, 5, 1], WALL))
    # Bands across the floor between the sections.
    for i, (a, b) in enumerate([(14, 36), (62, 90)]):
        children.append(decor("Band %d" % i, [0, 0.005, (a + b) / 2], [HP_WIDTH, 0.01, b - a], "#ffe8a3"))
    obstacles = [
        sweeper("Sweeper 0", 20, 16, 80, PALETTE[2]),
        sweeper("Sweeper 1", 31, 16, -95, PALETTE[3]),
        puncher("Puncher 0", 42, -1, 0.14, 9.5, PALETTE[0]),
        puncher("Puncher 1", 49, 1, 0.17, 9.5, PALETTE[4]),
        puncher("Puncher 2", 56, -1, 0.2, 9.5, PALETTE[5]),
        slider("Slider 0", 68, 7, -6.5, 6.5, 7, True, PALETTE[6]),
        slider("Slider 1", 76, 7, -6.5, 6.5, 9, False, PALETTE[1]),
        slider("Slider 2", 84, 7, -6.5, 6.5, 8, True, PALETTE[7]),
        sweeper("Sweeper 2", 97, 17, 110, PALETTE[2]),
        puncher("Puncher 3", 106, 1, 0.16, 9.5, PALETTE[3]),
        puncher("Puncher 4", 112, -1, 0.19, 9.5, PALETTE[6]),
        sweeper("Sweeper 3", 119, 16, -100, PALETTE[4]),
    ]
    # The sliding blocks are 7 wide.
    for o in obstacles:
        if o["name"].startswith("Slider"):
            o["children"][0]["scale"] = [7, 2.5, 1]
    children.append(obj("Obstacles", children=obstacles))
    # Jump volumes just before each sweeper: bots hop the bar as it comes.
    vols = [volume("Hop %d" % i, [0, 1, z - 2.5], [HP_WIDTH, 2, 1.5]) for i, z in enumerate([20, 31, 97, 119])]
    children.append(obj("BotVolumes", children=vols))
    children += finish(HP_FINISH, HP_WIDTH)
    children.append(death_net())
    cps, paths = checkpoints([[0, 0.5, 4], [0, 0.5, 37], [0, 0.5, 62], [0, 0.5, 90], [0, 0.5, 102]])
    children.append(cps)
    return race_level("Hit_Parade", 11, "Strike March", 10, "HitParadeLevel", children, paths, HP_END)


# ---------------------------------------------------------------- the whirlygig

WG_WIDTH = 22.0
WG_FINISH = 222.0
WG_END = 230.0
# The windmills of a pair stand this far either side of the middle, their blades' reach overlapping there,
# and a little apart along the course so that the blades pass each other.
WG_PAIR = 3.0
WG_STAGGER = 0.8
# Stretches of plain floor after the windmills and discs, (from z, to z), where the bots are turned
# straight up the course again. More of them make the bots faster (and the weak ones less slow).
WG_STRAIGHTEN = [(38, 42.5), (62, 65.5), (94.5, 100.5), (119, 123), (152, 155.5), (192, 193.5), (210, 220)]
# A blade flings whoever it catches; a net this high over the side walls keeps them on the course. Its
# top is out of reach: a body flung onto the edge of a lower one was seen shot up out of the world.
WG_NET = 40.0


def turntable(name, x, z, radius, speed, most, colour, riders=None):
    """A low spinning disc on the floor, a step up: it carries whoever stands on it round. Its object is
    turned so that its own z, which the mover turns about, points up."""
    table = obj(name, [x, 0.1, z], rotation=[-90, 0, 0], layer="Ground", tag="Ground", components=[
        kinematic(), {"type": "PhysicallyRotation", "fields": {"RotateSpeed": speed, "MaxRotateSpeed": most}}],
        children=[obj("Disc", [0, 0, 0], [2 * radius, 0.2, 2 * radius], rotation=[90, 0, 0], layer="Ground",
                      tag="Ground", components=[disc_collider(), renderer(colour, "cylinder")]),
                  obj("Rim", [0, 0, 0.02], [2 * radius * 0.55, 0.2, 2 * radius * 0.55], rotation=[90, 0, 0],
                      components=[renderer("#ffffff", "cylinder")]),
                  decor("Spoke", [0, 0, 0.12], [2 * radius * 0.9, 0.7, 0.02], "#ff9f1c")]
        + (riders or []))
    return table


def windmill(name, x, z, blade, speed, colour):
    """Two blades turning upright across the course about an axle along it: pass while they are up."""
    hub_y = blade / 2 + 0.3
    return obj(name, [x, 0, z], children=[
        solid("Mast", [0, hub_y / 2 - 0.5, 1.2], [0.8, hub_y + 1, 0.8], "#6a4cff"),
        obj("Rotor", [0, hub_y, 0], layer="Obstacles", components=[
            kinematic(), {"type": "HurdlesRotations", "fields": {"RotateSpeed": speed, "IsYAxesRotation": False}}],
            children=[knocker("Blade", [0, 0, 0], [blade, 0.7, 0.5], colour),
                      decor("Cap", [0, 0, -0.3], [1.2, 1.2, 0.2], "#ffffff", mesh="cylinder", rotation=[90, 0, 0])]),
    ])


def side_nets(drawn=6.0):
    """Invisible walls from the top of the side walls up to the net's height (not on "Ground": neither the
    bots' wall ray nor the camera heeds them). Only its foot is drawn, as a fence of posts and a rail: posts
    as high as the net would stripe the course with their shadows."""
    height = WG_NET - 3
    nets, posts = [], []
    for side in (-1, 1):
        x = side * (WG_WIDTH / 2 + 0.5)
        nets.append(obj("Net %d" % side, [x, 3 + height / 2, (WG_END - 6) / 2], [1, height, WG_END + 6],
                        components=[box_collider()]))
        posts.append(decor("Rail %d" % side, [x, drawn, (WG_END - 6) / 2], [0.3, 0.3, WG_END + 6], "#ffffff"))
        for i, z in enumerate(range(0, int(WG_END), 12)):
            posts.append(decor("Post %d %d" % (side, i), [x, (3 + drawn) / 2, z], [0.25, drawn - 3, 0.25], "#ffffff"))
    return [obj("Nets", children=nets + posts)]


def whirlygig():
    children = [spawns(), solid("Floor", [0, -2, (WG_END - 6) / 2], [WG_WIDTH, 4, WG_END + 6], "#e8f7ff", tag="Ground")]
    children += walls(WG_WIDTH, -6, WG_END)
    children += side_nets()
    children.append(solid("WallBack", [0, 0.5, -6.5], [WG_WIDTH + 2, 5, 1], WALL))
    children.append(solid("WallEnd", [0, 0.5, WG_END + 0.5], [WG_WIDTH + 2, 5, 1], WALL))
    # An arm riding on the big disc: it turns with the disc, a hurdle that moves under your feet.
    arm = obj("Sweep", [0, 0, 0.7], layer="Obstacles", children=[
        knocker("Arm", [0, 0, 0], [15, 0.5, 0.5], "#f25f5c", rotation=[90, 0, 0])])
    things = [
        turntable("Turntable 0", 0, 22, 8.5, 0.6, 1.6, PALETTE[5]),
        windmill("Windmill 0", -WG_PAIR, 35 - WG_STAGGER, 10, 120, PALETTE[2]),
        windmill("Windmill 1", WG_PAIR, 35 + WG_STAGGER, 10, -140, PALETTE[3]),
        turntable("Turntable 1", -5.5, 48, 5, -0.9, 1.8, PALETTE[0]),
        turntable("Turntable 2", 5.5, 48, 5, 0.9, 1.8, PALETTE[6]),
        windmill("Windmill 2", 0, 60, 12, 100, PALETTE[4]),
        turntable("Turntable 3", 0, 76, 9.5, -0.5, 1.4, PALETTE[1], riders=[arm]),
        windmill("Windmill 3", -WG_PAIR, 92 - WG_STAGGER, 10, -150, PALETTE[7]),
        windmill("Windmill 4", WG_PAIR, 92 + WG_STAGGER, 10, 130, PALETTE[2]),
        turntable("Turntable 4", -6, 106, 4.5, 1.0, 1.8, PALETTE[3]),
        turntable("Turntable 5", 0, 114, 4.5, -1.0, 1.8, PALETTE[4]),
        turntable("Turntable 6", 6, 106, 4.5, 1.0, 1.8, PALETTE[5]),
        windmill("Windmill 5", 0, 126, 12, -110, PALETTE[0]),
        turntable("Turntable 7", 0, 142, 9.5, 0.6, 1.5, PALETTE[6], riders=[dict(arm, name="Sweep 2")]),
        windmill("Windmill 6", -WG_PAIR, 158 - WG_STAGGER, 10, 140, PALETTE[3]),
        windmill("Windmill 7", WG_PAIR, 158 + WG_STAGGER, 10, -120, PALETTE[7]),
        windmill("Windmill 8", 0, 168, 12, 90, PALETTE[1]),
        turntable("Turntable 8", 0, 182, 9.5, -0.6, 1.5, PALETTE[2], riders=[dict(arm, name="Sweep 3")]),
        windmill("Windmill 9", -WG_PAIR, 196 - WG_STAGGER, 10, -130, PALETTE[5]),
        windmill("Windmill 10", WG_PAIR, 196 + WG_STAGGER, 10, 150, PALETTE[0]),
        windmill("Windmill 11", 0, 208, 12, -100, PALETTE[6]),
    ]
    children.append(obj("Whirls", children=things))
    # Plain jump volumes in front of the windmills: bots inside keep hopping (this round's volumes do).
    vols = [volume("Hop %d" % i, [0, 1, z - 2], [WG_WIDTH, 2, 1.2])
            for i, z in enumerate([35, 60, 92, 126, 158, 168, 196, 208])]
    # Steering volumes: a bot that turned aside from a blade heads up the course again here (while short of
    # the volume's far end) instead of wandering on across to a wall.
    for i, (z0, z1) in enumerate(WG_STRAIGHTEN):
        vols.append(target("Ahead %d" % i, [0, 0, z1]))
        vols.append(volume("Straighten %d" % i, [0, 1, (z0 + z1) / 2], [WG_WIDTH, 2, z1 - z0], IsDirectionalOnly=True,
                           isStraightForward=True, _target="BotVolumes/Ahead %d" % i, directionIndex=0))
    children.append(obj("BotVolumes", children=vols))
    children += finish(WG_FINISH, WG_WIDTH)
    children.append(death_net())
    cps, paths = checkpoints([[0, 0.5, 4], [0, 0.5, 40], [0, 0.5, 64], [0, 0.5, 88], [0, 0.5, 120],
                              [0, 0.5, 154], [0, 0.5, 174], [0, 0.5, 200]])
    children.append(cps)
    return race_level("The_Whirlygig", 12, "Pinwheel Party", 5, "TheWhirlygigLevel", children, paths, WG_END,
                      enemy_speed=12)


# ---------------------------------------------------------------- the see-saws

SS_FINISH = 196.0
BOARD_LENGTH = 14.0


def board(name, x, z0, width, colour):
    """A see-saw board along the course, hinged through its middle line: the feet on it tip it toward
    their side, up to 20 degrees. Authored at 270 degrees about x and turned round, so that its up axis,
    the hinge, runs along the course."""
    z = z0 + BOARD_LENGTH / 2
    return obj(name, [x, -0.25, z], rotation=[270, 180, 0], tag="SeeSawPlatform", layer="Ground", components=[
        {"type": "BoxCollider", "fields": {"size": [width, BOARD_LENGTH, 0.5]}},
        {"type": "RigidBody", "fields": {"mass": 200, "angularDrag": 1.5, "useGravity": False}},
        {"type": "ConfigurableJoint", "fields": {"axis": [0, 1, 0], "angularXMotion": 1, "angularYMotion": 0,
                                                 "angularZMotion": 0, "lowAngularXLimit": -20,
                                                 "highAngularXLimit": 20}},
        {"type": "SeeSawPlatform", "fields": {}},
    ], children=[
        obj("Top", [0, 0, 0], [width, BOARD_LENGTH, 0.5], components=[renderer(colour)]),
        decor("Stripe", [0, 0, 0.26], [0.4, BOARD_LENGTH, 0.02], "#ffffff"),
    ])


def pad(name, z0, z1, width, colour="#ffe8a3", x=0.0):
    return solid(name, [x, -2, (z0 + z1) / 2], [width, 4, z1 - z0], colour, tag="Ground")


def pivot_block(name, x, z0):
    """The post under a board's middle, drawn only."""
    return decor(name, [x, -2.5, z0 + BOARD_LENGTH / 2], [0.8, 4, BOARD_LENGTH - 1], "#6a4cff")


def see_saw():
    children = [spawns(), pad("StartPad", -6, 10, 20)]
    children.append(solid("WallBack", [0, 0.5, -6.5], [22, 5, 1], WALL))
    boards, posts, vols, targets = [], [], [], []
    # z of each board's near end; the pads between them are 4 long.
    single, double = [(0, 12)], [(-4.2, 7.6), (4.2, 7.6)]
    layout = [(10 + 18 * i, row) for i, row in enumerate([single, single, double, single, double, single, single,
                                                           double, single, double])]
    pads = []
    for i, (z0, row) in enumerate(layout):
        for j, (x, width) in enumerate(row):
            n = "Board %d-%d" % (i, j)
            boards.append(board(n, x, z0, width, PALETTE[(i * 2 + j) % len(PALETTE)]))
            posts.append(pivot_block("Post %d-%d" % (i, j), x, z0))
        z1 = z0 + BOARD_LENGTH
        nxt = layout[i + 1][0] if i + 1 < len(layout) else None
        if nxt is not None:
            pads.append(pad("Pad %d" % i, z1, nxt, 12))
        # Over the first half of each board a volume steers bots at the middle of its far end.
        for j, (x, width) in enumerate(row):
            targets.append(target("Aim %d-%d" % (i, j), [x, 0, z1 + 1]))
            vols.append(volume("Steer %d-%d" % (i, j), [x, 1, z0 + 3], [width, 3, 6], IsDirectionalOnly=True,
                               _target="BotVolumes/Aim %d-%d" % (i, j), directionIndex=0))
    pads.append(pad("FinishPad", layout[-1][0] + BOARD_LENGTH, SS_FINISH + 8, 20))
    children += pads + [obj("Boards", children=boards), obj("Posts", children=posts),
                        obj("BotVolumes", children=targets + vols)]
    children.append(solid("WallEnd", [0, 0.5, SS_FINISH + 8.5], [22, 5, 1], WALL))
    # Slime far below, where the fallen go.
    children.append(decor("Slime", [0, -12, 90], [160, 0.2, 300], "#7be03a"))
    children += finish(SS_FINISH, 20)
    children.append(death_net(y=-16))
    cps, paths = checkpoints([[0, 0.5, 4]] + [[0, 0.5, z0 + BOARD_LENGTH + 2] for z0, _ in layout[:-1]])
    children.append(cps)
    return race_level("SeeSaw", 13, "Teeter Totter", 5, "SeeSawLevel", children, paths, SS_FINISH + 8,
                      enemy_speed=15)


# ---------------------------------------------------------------- the slime climb

SC_WIDTH = 22.0
RISE = 3.0  # per ramp
RAMP = 9.0  # run of a ramp along z
TERRACE = 10.0
SC_START_END = 10.0
SC_RAMPS = 8
SLIME_TOP = -8.0
HURDLES = False
BUMPERS = True
BUMPER_WIDTH = 3.0


def slime_climb():
    children = [spawns()]
    pieces, cross = [], []
    pieces.append(solid("Start", [0, -2, (SC_START_END - 6) / 2], [SC_WIDTH + 4, 4, SC_START_END + 6], "#ffe8a3",
                        tag="Ground"))
    z, y = SC_START_END, 0.0
    vols, targets, cps = [], [], [[0, 0.5, 4]]
    slope = math.degrees(math.atan2(RISE, RAMP))
    length = math.hypot(RISE, RAMP)
    for i in range(SC_RAMPS):
        # The ramp: a slab tilted up along +z (turning about x by a negative angle lifts its far end).
        # Thick, so that a crowd cannot push anybody through it into the space below.
        # Floors run on under the side walls: a floor edge flush with a wall's face is a seam that a crowd
        # wedges a body into.
        pieces.append(obj("Ramp %d" % i, [0, y + RISE / 2 - 1.0 * math.cos(math.radians(slope)), z + RAMP / 2],
                          [SC_WIDTH + 2, 2.0, length + 0.3], rotation=[-slope, 0, 0], tag="Ground", layer="Ground",
                          components=[box_collider(), renderer(PALETTE[i % len(PALETTE)])]))
        if i > 0 and BUMPERS:
            # A post on the ramp in line with the gap below: whoever comes through the gap runs into it and
            # must choose a way round, which a careful runner does by leaning forward and a careless one
            # by wandering across.
            bx = (-1 if (i - 1) % 2 == 0 else 1) * (SC_WIDTH - 7.0) / 2
            cross.append(solid("Bumper %d" % i, [bx, y + RISE / 2 + 1.0, z + RAMP / 2], [BUMPER_WIDTH, 4, 1.0],
                               PALETTE[(i + 3) % len(PALETTE)]))
        z += RAMP
        y += RISE
        last = i == SC_RAMPS - 1
        run = TERRACE + (12 if last else 0)
        pieces.append(solid("Terrace %d" % i, [0, y - 2, z + run / 2], [SC_WIDTH + 2, 4, run], "#b8f2e6",
                            tag="Ground"))
        cps.append([0, y + 0.5, z + 1.5])
        if not last:
            # A wall across the terrace with a gap at one side, the other side each time: the zigzag.
            side = -1 if i % 2 == 0 else 1
            gap, wz = 7.0, z + TERRACE / 2
            solid_width = SC_WIDTH - gap
            cx = -side * gap / 2
            # Taller than a jump reaches from the terrace.
            cross.append(solid("Zig %d" % i, [cx, y + 2.5, wz], [solid_width, 5, 0.8], WALL))
            cross.append(decor("ZigBand %d" % i, [cx, y + 4.4, wz - 0.42], [solid_width, 0.3, 0.02], "#ffffff"))
            gx = side * (SC_WIDTH - gap) / 2
            targets.append(target("Gap %d" % i, [gx, y, wz + 1.5]))
            vols.append(volume("Steer %d" % i, [0, y + 1, wz - 2.9], [SC_WIDTH, 3, 5], IsDirectionalOnly=True,
                               _target="BotVolumes/Gap %d" % i, directionIndex=0))
            if i % 2 == 1 and HURDLES:
                # A hurdle sliding across the gap's side of the terrace.
                cross.append(obj("Hurdle %d" % i, [0, y, wz + 3], children=[
                    obj("Bar", [0, 0.5, 0], [4, 1, 0.8], layer="Obstacles", tag="Rotator", components=[
                        kinematic(), box_collider(), renderer("#f25f5c"),
                        {"type": "SlidingHurdle", "fields": {"minX": -5.5, "maxX": 5.5, "isMoveRight": True,
                                                             "moveSpeed": 6}}])]))
        z += run
    finish_z = z - 6
    top = y
    end = z
    walls_ = walls(SC_WIDTH, SC_START_END, end, height=top + 4, y=0)
    for w in walls_:  # from the slime's depth to over the top terrace
        w["position"][1] = (top + 4 + SLIME_TOP - 4) / 2
        w["scale"][1] = top + 8 - SLIME_TOP
    children += pieces + walls_ + cross
    children.append(solid("WallBack", [0, 0.5, -6.5], [SC_WIDTH + 6, 5, 1], WALL))
    children.append(solid("WallEnd", [0, top + 2, end + 0.5], [SC_WIDTH + 2, 8, 1], WALL))
    children.append(obj("BotVolumes", children=targets + vols))
    # The slime: a wide slab whose top starts below the start pad; its parent is turned so that the rising
    # mover's z points up.
    # Only as wide and long as the course: a slab that moves overlaps everything it spans.
    slime = obj("SlimePivot", [0, SLIME_TOP, end / 2], rotation=[-90, 0, 0], children=[
        obj("water", [0, 0, -10], [SC_WIDTH + 12, 20, end + 24], rotation=[90, 0, 0], tag="DeathCollider",
            components=[box_collider(), renderer("#7be03a"), {"type": "WaterRising", "fields": {}}])])
    children.append(slime)
    children += finish(finish_z, SC_WIDTH, y=top)
    children.append(death_net(y=-40))
    cp_obj, paths = checkpoints(cps)
    children.append(cp_obj)
    return race_level("SlimbClimb", 15, "Zigzag Party", 5, "SlimbClimbLevel", children, paths, end, top,
                      enemy_speed=13)


if __name__ == "__main__":
    write("Hit_Parade", hit_parade())
    write("The_Whirlygig", whirlygig())
    write("SeeSaw", see_saw())
    write("SlimbClimb", slime_climb())
