#!/usr/bin/env python3
"""Writes the falling-object round templates assets/templates/Fruit_Chute.json, FallMountain.json and
DizzyHeights.json.

All three courses run along +z from twenty spawn points to a finish line, with death colliders that catch
whatever is thrown: a pit behind the start of the two slopes, a wide net under everything. The objects
thrown are kept as inactive prototypes under "Prototypes" in each level; the level copies them. Run from
anywhere:

    python3 tools/falling_levels/make_falling_levels.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door_levels"))
from make_door_levels import box_collider, decor, obj, renderer, solid, write  # noqa: E402
from make_door_levels import level_fields as door_level_fields  # noqa: E402

PALETTE = ["#ffd23f", "#3bceac", "#ff6b9d", "#7b6cff", "#ff9f1c", "#5ad2f4", "#9be564", "#f25f5c"]
HAZARD_LAYER = "Obstacles"


def rigid_body(mass, drag=0.0, extra=None):
    fields = {"mass": mass, "drag": drag, "collisionDetectionMode": 1}
    fields.update(extra or {})
    return {"type": "RigidBody", "fields": fields}


def sphere_collider(radius):
    return {"type": "SphereCollider", "fields": {"radius": radius}}


def slope_frame(z0, y0, angle):
    """Point on a slope that starts at (z0, y0) and rises at angle degrees: (along, up) -> (y, z)."""
    a = math.radians(angle)

    def at(along, up=0.0):
        return (y0 + along * math.sin(a) + up * math.cos(a), z0 + along * math.cos(a) - up * math.sin(a))
    return at


def slab(name, z0, y0, angle, length, width, colour, tag, x=0.0, thickness=2.0, height=None, layer="Ground"):
    """A box lying on a slope from along = 0 to length, its top face on the slope (or height above it)."""
    at = slope_frame(z0, y0, angle)
    h = thickness if height is None else height
    up = -thickness / 2 if height is None else height / 2
    y, z = at(length / 2, up)
    return obj(name, [x, y, z], [width, h, length], rotation=[-angle, 0, 0], tag=tag, layer=layer,
               components=[box_collider(), renderer(colour)])


def spawn_grid(surface_y, z0=1.0):
    """Four rows of five, 4 across and 2.5 apart, just above the floor at each point."""
    points = []
    for row in range(4):
        for col in range(5):
            z = z0 + 2.5 * row
            points.append(obj("Spawn %d" % (row * 5 + col), [-8 + 4 * col, surface_y(z) + 0.2, z]))
    return obj("Spawns", children=points)


def checkpoints(points):
    return obj("CheckPoints", children=[obj("CheckPoint %d" % i, p) for i, p in enumerate(points)])


def fly_over(centre, radius, height):
    """A camera circling the course, slowing to a stop behind the start."""
    start = -55.0
    pitch = math.degrees(math.atan2(height, radius))
    a = math.radians(start)
    camera = obj("IntroCamera", [-radius * math.sin(a), height, -radius * math.cos(a)], rotation=[pitch, start, 0],
                 components=[
                     {"type": "Camera", "fields": {"fieldOfView": 55}},
                     {"type": "RotateAroundParent", "fields": {
                         "rotationAngleSpeed": 0.45, "direction": 1, "destroyAfterLoop": True, "destroyTime": 1.5}},
                 ])
    return obj("CamPivot", centre, children=[camera])


def finish(z, y, width):
    """The white line the finish rule reads, a checker strip and an arch over it."""
    checker = [decor("Check %d" % i, [-width / 2 + 1 + 2 * i, y + 0.035, z + (0.4 if i % 2 else -0.4)],
                     [2, 0.02, 0.8], "#222222") for i in range(int(width / 2))]
    arch = [
        decor("ArchLeft", [-width / 2 + 0.6, y + 3.5, z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("ArchRight", [width / 2 - 0.6, y + 3.5, z], [1.2, 7, 1.2], "#ffd23f", mesh="cylinder"),
        decor("Banner", [0, y + 7.4, z], [width, 1.4, 0.4], "#ff5fa2"),
        decor("BannerStripe", [0, y + 7.4, z - 0.25], [width - 2, 0.5, 0.1], "#ffffff"),
    ]
    return [obj("FinishDecor", children=checker + arch),
            obj("FinishLine", [0, y + 0.02, z], [width, 0.03, 1.6], components=[renderer("#ffffff")])]


def death(name, position, size):
    # Solid, since the feet find it by touching it as they find any floor, and thick enough that a fast fall
    # never steps through it.
    return obj(name, position, size, tag="DeathCollider", components=[box_collider()])


def slope_net(z0, y0, angle, length):
    """A death collider lying 10 under a slope and far wider, from 40 behind its foot to its top."""
    at = slope_frame(z0, y0, angle)
    y, z = at((length - 40) / 2, -15)
    return obj("SlopeNet", [0, y, z], [300, 10, length + 40], rotation=[-angle, 0, 0], tag="DeathCollider",
               components=[box_collider()])


def safety_net(z):
    return death("DeathCollider", [0, -45, z], [2000, 10, 2000])


def level_fields(kind, name, description, cps, speeds):
    """The descriptor, with the player's and the bots' walking speeds of this course."""
    fields = door_level_fields(kind, name, ["CheckPoints/CheckPoint %d" % i for i in range(len(cps))])
    fields["fields"]["LevelDescriptionString"] = description
    fields["fields"]["PlayerSpeed"], fields["fields"]["EnemySpeed"] = speeds
    return fields


def big_ball(name, colour):
    """Launched at scale 1 and grown to 4 in flight: 4 across, heavy enough to roll on at 10 m/s."""
    return obj(name, [0, 0, 0], tag="Fruit", layer=HAZARD_LAYER, components=[
        rigid_body(30, 0.05, {"angularDrag": 0.2, "maxAngularVelocity": 20}), sphere_collider(0.5),
        renderer(colour, "sphere"), {"type": "Ball"}], children=[
        decor("Stripe", [0, 0, 0], [1.02, 0.2, 1.02], "#ffffff", mesh="sphere")])


def ball_level(key, kind, name, description, cps, speeds, launchers, children):
    """The root of a ball-throwing course: its descriptor and its level class (the same fields in both)."""
    return obj(key, components=[
        level_fields(kind, name, description, cps, speeds),
        {"type": key, "fields": {
            "FinalLine": "FinishLine",
            "SpawnPoints": ["Launchers/BallSpawn %d" % i for i in range(launchers)],
            "Ball": "Prototypes/Ball",
        }},
    ], children=children)


# ---------------------------------------------------------------- the fruit chute

CHUTE_WIDTH = 20.0
CHUTE_ANGLE = 7.0
CHUTE_LENGTH = 150.0
CHUTE_START = -4.0  # where the sliding floor begins, over the pit
# The player's and the bots' speeds: bots dodging fruit and edges lose time, so they walk faster.
CHUTE_SPEEDS = (8.5, 14)
CHUTE_WALL = 5.0  # how high over the floor the fruit pots stand
TOP_LENGTH = 22.0


def fruit(name, colour, radius, mass, stalk=None):
    """A fruit thrown at scale 1 and shrunk to 0.6 in flight."""
    children = [decor("Skin", [0, 0, 0], [2 * radius] * 3, colour, mesh="sphere")]
    if stalk:
        children.append(decor("Stalk", [0, radius, 0], [0.15, 0.5, 0.15], stalk, mesh="cylinder"))
    return obj(name, [0, 0, 0], tag="Fruit", layer=HAZARD_LAYER, components=[
        rigid_body(mass, 0.05), sphere_collider(radius), {"type": "Fruit"}], children=children)


def fruit_chute():
    a = math.radians(CHUTE_ANGLE)
    surface = lambda z: z * math.tan(a)  # noqa: E731
    top_z = CHUTE_LENGTH * math.cos(a) + CHUTE_START
    top_y = surface(top_z)
    along = CHUTE_LENGTH
    floor_y0 = surface(CHUTE_START)
    children = [spawn_grid(surface, 2.0)]
    course = [slab("Chute", CHUTE_START, floor_y0, CHUTE_ANGLE, along, CHUTE_WIDTH, "#b8f2e6", "SlidingBack")]
    # Bands across the chute in a second colour, so that the climb reads.
    at = slope_frame(CHUTE_START, floor_y0, CHUTE_ANGLE)
    for i in range(1, int(along / 10), 2):
        y, z = at(10 * i + 5, 0.01)
        course.append(decor("Band %d" % i, [0, y, z], [CHUTE_WIDTH, 0.01, 10], "#ffe8a3", rotation=[-CHUTE_ANGLE, 0, 0]))
    # No side walls: the chute's edges drop into the void, which a careless runner finds. Posts along the
    # edges only mark them.
    for i in range(int(along / 10) + 1):
        for side, x in (("Left", -CHUTE_WIDTH / 2), ("Right", CHUTE_WIDTH / 2)):
            y, z = at(10 * i, 0.6)
            course.append(decor("Post%s %d" % (side, i), [x, y, z], [0.4, 1.2, 0.4], PALETTE[i % len(PALETTE)],
                                mesh="cylinder"))
    course.append(solid("Top", [0, top_y - 1, top_z + TOP_LENGTH / 2], [CHUTE_WIDTH, 2, TOP_LENGTH], "#ffe8a3",
                        tag="Ground"))
    course.append(solid("TopWall", [0, top_y + CHUTE_WALL / 2, top_z + TOP_LENGTH + 0.5],
                        [CHUTE_WIDTH + 2, CHUTE_WALL, 1], "#ff5fa2"))
    finish_z = top_z + 8
    course += finish(finish_z, top_y, CHUTE_WIDTH)
    # The pit behind the start takes the fruit and the logs that roll off the bottom of the chute.
    course.append(slope_net(CHUTE_START, floor_y0, CHUTE_ANGLE, along))
    course.append(safety_net(top_z / 2))

    # Fruit is thrown across the chute from the wall tops, from both sides in turn up the slope.
    throws = []
    for i in range(7):
        z = 14 + 19 * i
        left = i % 2 == 0
        x = -CHUTE_WIDTH / 2 - 1.5 if left else CHUTE_WIDTH / 2 + 1.5
        throws.append(obj("FruitSpawn %d" % i, [x, surface(z) + CHUTE_WALL + 1.5, z],
                          rotation=[12, 90 if left else -90, 0]))
    # Pots on the wall tops mark where fruit comes from.
    pots = []
    for i, t in enumerate(throws):
        x, y, z = t["position"]
        pots.append(decor("Pot %d" % i, [x, y - 1.0, z], [1.6, 0.5, 1.6], PALETTE[i % len(PALETTE)], mesh="cylinder"))
        pots.append(decor("Stand %d" % i, [x, (y - 1.5 - 14) / 2, z], [0.6, (y + 12.5) / 2, 0.6], "#ffffff",
                          mesh="cylinder"))
    log_spawn = obj("LogSpawnPoint", [1.5, top_y + 2.5, top_z - 3])
    log_dir = obj("LogForceDirection", [0, top_y, top_z], rotation=[0, 180, 0])
    prototypes = obj("Prototypes", active=False, children=[
        fruit("Apple", "#f25f5c", 0.8, 1.5, "#6b4226"),
        fruit("Orange", "#ff9f1c", 0.8, 1.5),
        fruit("Lime", "#9be564", 0.7, 1.2),
        fruit("Plum", "#7b6cff", 0.7, 1.2, "#6b4226"),
        obj("Log", [0, 0, 0], tag="Fruit", layer=HAZARD_LAYER, components=[
            rigid_body(40, 0.4, {"angularDrag": 0.1}),
            {"type": "CapsuleCollider", "fields": {"radius": 0.55, "height": 7, "direction": 0}},
            {"type": "Log"}], children=[
            decor("Bark", [0, 0, 0], [1.1, 3.5, 1.1], "#a0522d", mesh="capsule", rotation=[0, 0, 90]),
            decor("RingLeft", [-3.0, 0, 0], [1.15, 0.3, 1.15], "#ffd23f", mesh="cylinder", rotation=[0, 0, 90]),
            decor("RingRight", [3.0, 0, 0], [1.15, 0.3, 1.15], "#ffd23f", mesh="cylinder", rotation=[0, 0, 90]),
        ]),
    ])
    # Close together: a fall off an edge costs a short climb.
    cps = [[0, 1.5, 4]] + [[0, surface(z) + 1.5, z] for z in range(20, int(top_z), 15)]
    children += course + [obj("Throws", children=throws), obj("Pots", children=pots), log_spawn, log_dir,
                          prototypes, checkpoints(cps), fly_over([0, top_y / 2, top_z / 2], 95, 55)]
    return obj("Fruit_Chute", components=[
        level_fields(6, "FRUIT HILL", "Climb the chute through the fruit", cps, CHUTE_SPEEDS),
        {"type": "FruitChute", "fields": {
            "FinalLine": "FinishLine",
            "SpawnPoints": ["Throws/FruitSpawn %d" % i for i in range(len(throws))],
            "Fruits": ["Prototypes/Apple", "Prototypes/Orange", "Prototypes/Lime", "Prototypes/Plum"],
            "Log": "Prototypes/Log",
            "LogForceDirectionTrans": "LogForceDirection",
            "LogSpawnPoint": "LogSpawnPoint",
        }},
    ], children=children)


# ---------------------------------------------------------------- the mountain

MOUNTAIN_WIDTH = 30.0
MOUNTAIN_ANGLE = 11.0
MOUNTAIN_LENGTH = 200.0
MOUNTAIN_STRAIGHT = 16.0  # the last stretch, after which bots head straight for the line
MOUNTAIN_START = -4.0
MOUNTAIN_SPEEDS = (11, 11.8)
# Boulders on the slope (x, distance up the slope, radius): they split the way up into lanes.
BOULDERS = [(-9, 30, 2.2), (2, 36, 2.6), (11, 46, 2.0), (-4, 58, 2.4), (7, 70, 2.8), (-11, 78, 2.0),
            (0, 88, 2.4), (10, 98, 2.2), (-7, 104, 2.6), (4, 116, 2.4), (-10, 126, 2.2), (11, 134, 2.6),
            (-2, 142, 2.8), (8, 152, 2.0), (-8, 160, 2.4), (1, 170, 2.6)]


def fall_mountain():
    a = math.radians(MOUNTAIN_ANGLE)
    surface = lambda z: z * math.tan(a)  # noqa: E731
    y0 = surface(MOUNTAIN_START)
    at = slope_frame(MOUNTAIN_START, y0, MOUNTAIN_ANGLE)
    top_y, top_z = at(MOUNTAIN_LENGTH)
    lower = MOUNTAIN_LENGTH - MOUNTAIN_STRAIGHT
    ys, zs = at(lower)
    children = [spawn_grid(surface, 2.0)]
    course = [
        slab("Slope", MOUNTAIN_START, y0, MOUNTAIN_ANGLE, lower, MOUNTAIN_WIDTH, "#c7f9cc", "Ground"),
        slab("Summit", zs, ys, MOUNTAIN_ANGLE, MOUNTAIN_STRAIGHT, MOUNTAIN_WIDTH, "#fff3b0", "StraightToEnd"),
        solid("Top", [0, top_y - 1, top_z + 12], [MOUNTAIN_WIDTH, 2, 24], "#fff3b0", tag="Ground"),
        solid("TopWall", [0, top_y + 2.5, top_z + 24.5], [MOUNTAIN_WIDTH + 2, 5, 1], "#7b6cff"),
    ]
    for i in range(1, int(lower / 12), 2):
        y, z = at(12 * i + 6, 0.01)
        course.append(decor("Band %d" % i, [0, y, z], [MOUNTAIN_WIDTH, 0.01, 12], "#80ed99",
                            rotation=[-MOUNTAIN_ANGLE, 0, 0]))
    for side, x in (("Left", -MOUNTAIN_WIDTH / 2 - 0.5), ("Right", MOUNTAIN_WIDTH / 2 + 0.5)):
        course.append(slab("Wall" + side, MOUNTAIN_START, y0, MOUNTAIN_ANGLE, MOUNTAIN_LENGTH + 30, 1.0, "#7b6cff",
                           None, x=x, height=4))
    rocks = []
    for i, (x, s, r) in enumerate(BOULDERS):
        y, z = at(s, r * 0.6)
        rocks.append(obj("Boulder %d" % i, [x, y, z], [2 * r] * 3, layer="Ground", tag="Ground",
                         components=[sphere_collider(0.5), renderer(PALETTE[i % len(PALETTE)], "sphere")]))
    finish_z = top_z + 6
    course += finish(finish_z, top_y, MOUNTAIN_WIDTH)
    course.append(slope_net(MOUNTAIN_START, y0, MOUNTAIN_ANGLE, MOUNTAIN_LENGTH))
    course.append(safety_net(top_z / 2))
    # Cannons on the summit, behind the line, launching down the slope.
    launchers, cannons = [], []
    for i, x in enumerate((-10.5, -3.5, 3.5, 10.5)):
        launchers.append(obj("BallSpawn %d" % i, [x, top_y + 3, top_z + 16], rotation=[8, 180, 0]))
        cannons.append(decor("Cannon %d" % i, [x, top_y + 1.2, top_z + 18], [2.4, 1.2, 2.4], "#333a56",
                             mesh="cylinder"))
    prototypes = obj("Prototypes", active=False, children=[big_ball("Ball", "#ff6b9d")])
    cps = [[0, 1.5, 4]] + [[0, at(s)[0] + 1.5, at(s)[1]] for s in (40, 80, 120, 160)]
    children += course + [obj("Boulders", children=rocks), obj("Launchers", children=launchers),
                          obj("Cannons", children=cannons), prototypes, checkpoints(cps),
                          fly_over([0, top_y / 2, top_z / 2], 95, 60)]
    return ball_level("FallMountain", 7, "SUMMIT CLIMB", "Climb to the summit past the rolling balls", cps, MOUNTAIN_SPEEDS,
                      len(launchers), children)


# ---------------------------------------------------------------- the dizzy heights

HEIGHT = 12.0  # of the course above the ground far below
DIZZY_WIDTH = 20.0
RAIL = 1.2
DIZZY_SPEEDS = (10.5, 12.5)
# Platforms (z from, z to, width) joined by bridges (z from, z to, x, width), in course order.
PLATFORMS = [(-3, 24, DIZZY_WIDTH), (36, 70, DIZZY_WIDTH), (82, 116, DIZZY_WIDTH), (128, 156, DIZZY_WIDTH),
             (168, 196, DIZZY_WIDTH)]
BRIDGES = [[(24, 36, 0, 7)], [(70, 82, -6, 5), (70, 82, 6, 5)], [(116, 128, 0, 6)], [(156, 168, -5, 5), (156, 168, 5, 5)]]


def dizzy_heights():
    y = HEIGHT
    children = [spawn_grid(lambda z: y, 1.0)]
    course, volumes, targets = [], [], []
    for i, (z0, z1, w) in enumerate(PLATFORMS):
        course.append(solid("Platform %d" % i, [0, y - 1, (z0 + z1) / 2], [w, 2, z1 - z0],
                            ["#b8f2e6", "#ffe8a3"][i % 2], tag="Ground"))
        for side, x in (("Left", -w / 2 + 0.25), ("Right", w / 2 - 0.25)):
            course.append(solid("Rail %d%s" % (i, side), [x, y + RAIL / 2, (z0 + z1) / 2], [0.5, RAIL, z1 - z0],
                                "#ff5fa2"))
        if i == len(PLATFORMS) - 1:
            course.append(solid("EndWall", [0, y + 2, z1 - 0.25], [w, 4, 0.5], "#ff5fa2"))
    for li, lane in enumerate(BRIDGES):
        z0, z1 = lane[0][0], lane[0][1]
        # The platform's front edge is walled but for the bridges' mouths, the walls slanted so that whoever
        # runs along one is led into a mouth.
        edges = sorted([-DIZZY_WIDTH / 2] + [b[2] + s * b[3] / 2 for b in lane for s in (-1, 1)] + [DIZZY_WIDTH / 2])
        for e in range(0, len(edges), 2):
            a, b = edges[e], edges[e + 1]
            if b - a < 0.1:
                continue
            if a <= -DIZZY_WIDTH / 2:
                pieces = [((a, z0 - (b - a)), (b, z0))]
            elif b >= DIZZY_WIDTH / 2:
                pieces = [((a, z0), (b, z0 - (b - a)))]
            else:
                apex = ((a + b) / 2, z0 - (b - a) / 2)
                pieces = [((a, z0), apex), (apex, (b, z0))]
            for pi, ((xa, za), (xb, zb)) in enumerate(pieces):
                length = math.hypot(xb - xa, zb - za)
                course.append(obj("Lip %d-%d-%d" % (li, e, pi), [(xa + xb) / 2, y + RAIL / 2, (za + zb) / 2],
                                  [0.5, RAIL, length + 0.5], rotation=[0, math.degrees(math.atan2(xb - xa, zb - za)), 0],
                                  layer="Ground", components=[box_collider(), renderer("#ff5fa2")]))
        for bi, (bz0, bz1, x, w) in enumerate(lane):
            course.append(solid("Bridge %d-%d" % (li, bi), [x, y - 0.5, (bz0 + bz1) / 2], [w, 1, bz1 - bz0],
                                PALETTE[(li + bi) % len(PALETTE)], tag="Ground"))
            # Bots near a bridge's mouth are led across it, to a point on the next platform.
            target = obj("Target %d-%d" % (li, bi), [x, y, bz1 + 3])
            targets.append(target)
            volumes.append(obj("Guide %d-%d" % (li, bi), [x, y + 1.2, (bz0 - 2 + bz1) / 2], tag=None, components=[
                {"type": "BoxCollider", "fields": {"size": [w + 1, 2.4, bz1 - bz0 + 2], "isTrigger": True}},
                {"type": "JumpTriggers", "fields": {"IsDirectionalOnly": True, "IsJumpDirectional": False,
                                                    "_target": "Targets/" + target["name"],
                                                    "isStraightForward": False, "directionIndex": 0}}]))
    # Spinning sweepers on the middle platforms, low enough to be jumped, slow enough to be read.
    sweepers = []
    for i, (z0, z1, _) in enumerate(PLATFORMS[1:3]):
        sweepers.append(obj("Sweeper %d" % i, [0, y, (z0 + z1) / 2], children=[
            decor("Hub", [0, 0.6, 0], [1.6, 1.2, 1.6], "#ffffff", mesh="cylinder"),
            obj("Arms", [0, 0.5, 0], layer=HAZARD_LAYER, components=[
                {"type": "HurdlesRotations", "fields": {"RotateSpeed": 40 + 15 * i, "IsYAxesRotation": True}}],
                children=[obj("Arm", [0, 0, 0], [16, 0.4, 0.4], layer=HAZARD_LAYER, components=[
                    {"type": "RigidBody", "fields": {"isKinematic": True}}, box_collider(),
                    renderer("#f25f5c")])]),
        ]))
    last = PLATFORMS[-1]
    finish_z = last[0] + 14
    course += finish(finish_z, y, DIZZY_WIDTH)
    # Close under the course: a fall is over before it reads as hanging in the air.
    course.append(death("DeathCollider", [0, y - 18, 95], [2000, 10, 2000]))
    launchers, puffs = [], []
    for i, x in enumerate((-5.0, 5.0, 0.0)):
        launchers.append(obj("BallSpawn %d" % i, [x, y + 3.5, last[1] - 3], rotation=[0, 180, 0]))
        puffs.append(decor("Chimney %d" % i, [x, y + 1.2, last[1] - 1.5], [2.2, 1.2, 2.2], "#333a56",
                           mesh="cylinder"))
    # Pillars holding the course up, down to the ground far below.
    # (The cylinder mesh is 2 high, so its y scale is half the height.)
    pillars = [decor("Pillar %d" % i, [0, (y - 41) / 2, (z0 + z1) / 2], [4, (y + 39) / 2, 4], "#d0c4f7",
                     mesh="cylinder") for i, (z0, z1, _) in enumerate(PLATFORMS)]
    ground = [decor("Ground", [0, -40, 95], [400, 0.2, 400], "#8fd3ff")]
    prototypes = obj("Prototypes", active=False, children=[big_ball("Ball", "#5ad2f4")])
    cps = [[0, y + 1.5, 4]] + [[0, y + 1.5, p[0] + 3] for p in PLATFORMS[1:]]
    children += course + [obj("Guides", children=volumes), obj("Targets", children=targets),
                          obj("Sweepers", children=sweepers), obj("Launchers", children=launchers),
                          obj("Chimneys", children=puffs), obj("Pillars", children=pillars + ground), prototypes,
                          checkpoints(cps), fly_over([0, y, 95], 115, 60)]
    return ball_level("DizzyHeights", 14, "Wobbly Turf", "Cross the heights before the balls knock you off", cps,
                      DIZZY_SPEEDS, len(launchers), children)


if __name__ == "__main__":
    write("Fruit_Chute", fruit_chute())
    write("FallMountain", fall_mountain())
    write("DizzyHeights", dizzy_heights())
