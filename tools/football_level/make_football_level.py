#!/usr/bin/env python3
"""Writes the football round's template, assets/templates/Fall_Ball.json.

A raised pitch along z with boards round it, the blue side's net at -z (tagged "BlueGoal") and the red
side's at +z ("RedGoal"), two balls on their spots either side of the centre, twenty spawn points (0..9 on
the blue half, where the player and the blue bots start; 10..19 on the red half), a death collider below
that catches a ball kicked over the boards so it is put back, and an intro fly-over. The pieces are those
of the door levels. Run from anywhere and commit the output:

    python3 tools/football_level/make_football_level.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "door_levels"))
from make_door_levels import box_collider, decor, fly_over, obj, renderer, solid, write  # noqa: E402

HALF_WIDTH = 28.0     # the boards' inner faces at x = +-28
HALF_LENGTH = 32.0    # the goal lines at z = +-32
BOARD_HEIGHT = 2.0    # a rolling ball stays in; a lofted kick may clear them
BOARD_THICK = 0.6
GOAL_HALF_WIDTH = 9.0
GOAL_HEIGHT = 4.5
GOAL_DEPTH = 4.0
ROOF_SLOPE = 20.0     # degrees
BANK_WIDTH = 3.0      # the floor rises along the boards over this width
BANK_SLOPE = 14.0     # degrees: steep enough to roll a ball off, easy to run up
BALL_RADIUS = 1.4
BALL_SPOTS = [(-6.0, 0.0), (6.0, 0.0)]

GRASS = ["#3fcf5a", "#5ee06f"]
LINE = "#ffffff"
BOARD = "#ffd23f"
BANK = "#2fb84a"
BLUE = "#2f7bff"
RED = "#ff3b4e"


def board(name, x0, x1, z0, z1):
    """A solid board on "Ground": what a bot bumps into is tagged "Platform" and sends it back to the middle."""
    return solid(name, [(x0 + x1) / 2, BOARD_HEIGHT / 2 - 1, (z0 + z1) / 2],
                 [x1 - x0, BOARD_HEIGHT + 2, z1 - z0], BOARD, tag="Platform")


def goal(side):
    """The frame and back of one net, its trigger volume and the point a character who ran in comes back to."""
    sign = -1 if side == "Blue" else 1
    colour = BLUE if side == "Blue" else RED
    line = sign * HALF_LENGTH
    back = sign * (HALF_LENGTH + GOAL_DEPTH)
    mid = (line + back) / 2
    t = 0.5
    # The roof slopes down to the back, so a ball lofted onto it rolls off behind the net into the void.
    drop = GOAL_DEPTH * math.tan(math.radians(ROOF_SLOPE))
    back_height = GOAL_HEIGHT - drop
    parts = [
        solid("Floor", [0, -1, (line + back + sign * t) / 2], [2 * GOAL_HALF_WIDTH + 2 * t, 2, GOAL_DEPTH + t],
              GRASS[0], tag="Ground"),
        solid("Back", [0, back_height / 2, back + sign * t / 2], [2 * GOAL_HALF_WIDTH + 2 * t, back_height, t],
              colour, tag="Platform"),
        solid("SideLeft", [-GOAL_HALF_WIDTH - t / 2, GOAL_HEIGHT / 2, mid], [t, GOAL_HEIGHT, GOAL_DEPTH], colour,
              tag="Platform"),
        solid("SideRight", [GOAL_HALF_WIDTH + t / 2, GOAL_HEIGHT / 2, mid], [t, GOAL_HEIGHT, GOAL_DEPTH], colour,
              tag="Platform"),
        obj("Roof", [0, GOAL_HEIGHT + t / 2 - drop / 2, mid], [2 * GOAL_HALF_WIDTH + 2 * t, t, GOAL_DEPTH / math.cos(
            math.radians(ROOF_SLOPE)) + t], rotation=[sign * ROOF_SLOPE, 0, 0], layer="Ground",
            components=[box_collider(), renderer(LINE)]),
        solid("Crossbar", [0, GOAL_HEIGHT + t / 2, line], [2 * GOAL_HALF_WIDTH + 2 * t, t, t], LINE),
        decor("Mouth", [0, 0.03, mid], [2 * GOAL_HALF_WIDTH, 0.02, GOAL_DEPTH], colour),
    ]
    # Past the line by more than the ball's radius, so a ball that touches it has all but crossed.
    trigger_near = line + sign * (BALL_RADIUS + 0.2)
    net = obj("%sNet" % side, [0, GOAL_HEIGHT / 2, (trigger_near + back) / 2],
              [2 * GOAL_HALF_WIDTH, GOAL_HEIGHT, abs(back - trigger_near)], tag="%sGoal" % side, components=[
                  box_collider(trigger=True),
                  {"type": "FootBallNet", "fields": {"CharecterResetPoint": "%sGoal/ResetPoint" % side}},
              ])
    # A character is put back 10 below this point: on its own side's half of the pitch, a metre up.
    reset = obj("ResetPoint", [0, 11.5, sign * (HALF_LENGTH - 14)])
    return obj("%sGoal" % side, children=parts + [net, reset])


def bank(name, centre_xz, along_x, rise_sign, length):
    """A strip of floor rising toward a board: a ball left against the board rolls back into play."""
    theta = math.radians(BANK_SLOPE)
    half = BANK_WIDTH / 2
    thick = 1.0
    # The top face's middle, then the box's centre half a thickness below it along the face's normal.
    top_y = half * math.tan(theta)
    if along_x:  # along a side board: it rises across x
        normal = (-rise_sign * math.sin(theta), math.cos(theta), 0.0)
        rotation = [0, 0, rise_sign * BANK_SLOPE]
        scale = [BANK_WIDTH / math.cos(theta) + 0.6, thick, length]
    else:  # along an end board: it rises across z
        normal = (0.0, math.cos(theta), -rise_sign * math.sin(theta))
        rotation = [-rise_sign * BANK_SLOPE, 0, 0]
        scale = [length, thick, BANK_WIDTH / math.cos(theta) + 0.6]
    x, z = centre_xz
    centre = [x - normal[0] * thick / 2, top_y - normal[1] * thick / 2, z - normal[2] * thick / 2]
    return obj(name, centre, scale, rotation=rotation, tag="Ground", layer="Ground",
               components=[box_collider(), renderer(BANK)])


def banks():
    w, l = HALF_WIDTH, HALF_LENGTH
    out = [bank("BankLeft", (-w + BANK_WIDTH / 2, 0), True, -1, 2 * l),
           bank("BankRight", (w - BANK_WIDTH / 2, 0), True, 1, 2 * l)]
    # Beside each net only: the mouth stays level, so a ball rolls in as it rolls anywhere.
    part = w - GOAL_HALF_WIDTH - 0.5
    for side, sign in (("Blue", -1), ("Red", 1)):
        z = sign * (l - BANK_WIDTH / 2)
        for end, sx in (("Left", -1), ("Right", 1)):
            out.append(bank("Bank%s%s" % (side, end), (sx * (w - part / 2), z), False, sign, part))
    return out


def pitch():
    # It ends at the boards: a ball that clears them falls, and only the nets reach further.
    length = 2 * (HALF_LENGTH + BOARD_THICK)
    children = [solid("Pitch", [0, -1, 0], [2 * HALF_WIDTH, 2, length], GRASS[0], tag="Ground")]
    # Mown stripes across the pitch, the halfway line, the centre circle and the penalty boxes.
    stripes = 10
    step = 2 * HALF_LENGTH / stripes
    for i in range(1, stripes, 2):
        children.append(decor("Stripe %d" % i, [0, 0.005, -HALF_LENGTH + step * (i + 0.5)],
                              [2 * HALF_WIDTH, 0.01, step], GRASS[1]))
    children += [
        decor("HalfwayLine", [0, 0.02, 0], [2 * HALF_WIDTH, 0.02, 0.35], LINE),
        decor("CentreCircle", [0, 0.015, 0], [16, 0.02, 16], LINE, mesh="cylinder"),
        decor("CentreCircleInner", [0, 0.018, 0], [15.3, 0.02, 15.3], GRASS[1], mesh="cylinder"),
    ]
    for side, sign, colour in (("Blue", -1, BLUE), ("Red", 1, RED)):
        line = sign * HALF_LENGTH
        children += [
            decor("%sGoalLine" % side, [0, 0.02, line], [2 * HALF_WIDTH, 0.02, 0.35], LINE),
            decor("%sBoxFront" % side, [0, 0.02, line - sign * 10], [26, 0.02, 0.35], LINE),
            decor("%sBoxLeft" % side, [-13, 0.02, line - sign * 5], [0.35, 0.02, 10], LINE),
            decor("%sBoxRight" % side, [13, 0.02, line - sign * 5], [0.35, 0.02, 10], LINE),
            decor("%sHalf" % side, [0, 0.012, sign * 6], [3, 0.02, 3], colour, mesh="cylinder"),
        ]
    # The boards: the two sides, and the goal lines either side of each net.
    w, l, t = HALF_WIDTH, HALF_LENGTH, BOARD_THICK
    children += [
        board("BoardLeft", -w - t, -w, -l - t, l + t),
        board("BoardRight", w, w + t, -l - t, l + t),
    ]
    for side, sign in (("Blue", -1), ("Red", 1)):
        z0, z1 = sorted((sign * l, sign * (l + t)))
        children += [board("Board%sLeft" % side, -w - t, -GOAL_HALF_WIDTH - 0.5, z0, z1),
                     board("Board%sRight" % side, GOAL_HALF_WIDTH + 0.5, w + t, z0, z1)]
    children += banks()
    # Bobbing knobs along the boards' tops, in the two sides' colours.
    for k in range(8):
        z = -l + 5 + k * (2 * l - 10) / 7
        colour = BLUE if z < 0 else RED
        for sx in (-1, 1):
            children.append(decor("Knob %d %d" % (k, sx), [sx * (w + t / 2), BOARD_HEIGHT - 1 + 0.7, z],
                                  [1.1, 1.1, 1.1], colour, mesh="sphere"))
    return children


def balls():
    out, spots = [], []
    for i, (x, z) in enumerate(BALL_SPOTS):
        spots.append(obj("Spot %d" % i, [x, BALL_RADIUS + 0.05, z]))
        out.append(obj("Ball %d" % i, [x, BALL_RADIUS + 0.05, z], [2 * BALL_RADIUS] * 3, tag="FootBall",
                       components=[
                           {"type": "RigidBody", "fields": {"mass": 2, "drag": 0.3, "angularDrag": 0.6,
                                                            "collisionDetectionMode": 2}},
                           {"type": "SphereCollider", "fields": {"radius": 0.5, "bounciness": 0.4}},
                           renderer("#ffffff", mesh="sphere"),
                           {"type": "FootBall", "fields": {"BallResetPoint": "BallSpots/Spot %d" % i}},
                       ], children=[
                           decor("Patch %d" % k, [0.36 * dx, 0.36 * dy, 0.36 * dz], [0.32, 0.32, 0.32],
                                 "#ff8a1f" if k % 2 else "#222a3a", mesh="sphere")
                           for k, (dx, dy, dz) in enumerate([(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0),
                                                             (0, 0, 1), (0, 0, -1)])
                       ]))
    return obj("BallSpots", children=spots), obj("Balls", children=out)


def spawns():
    # 0..9 on the blue half (the player starts on one of them), 10..19 on the red half.
    points = []
    for side in (-1, 1):
        for row, z in enumerate((14.0, 21.0)):
            for col in range(5):
                points.append([-16 + 8 * col + (4 if row else 0) - 2, 0.1, side * z])
    return obj("Spawns", children=[obj("Spawn %d" % i, p) for i, p in enumerate(points)])


def checkpoints():
    # A character that fell off comes back at the nearest of these behind where it fell.
    points = [[x, 0.5, z] for z in (-26.0, -13.0, 0.0, 13.0) for x in (-14.0, 0.0, 14.0)]
    return obj("CheckPoints", children=[obj("CheckPoint %d" % i, p) for i, p in enumerate(points)])


def intro():
    """The door levels' circling camera, about the centre spot: it comes to rest behind the blue half."""
    pivot = fly_over()
    pivot["position"] = [0, 0, 0]
    return pivot


def fall_ball():
    spot_group, ball_group = balls()
    cps = checkpoints()
    children = [spawns()] + pitch() + [goal("Blue"), goal("Red"), spot_group, ball_group, cps, intro()]
    # Solid, since the feet and the balls find it by touching it; wide and thick, so nothing passes it.
    children.append(obj("DeathCollider", [0, -14, 0], [2000, 10, 2000], tag="DeathCollider",
                        components=[box_collider()]))
    children.append(decor("Abyss", [0, -8.8, 0], [320, 0.2, 320], "#7a3cff"))
    level = {"type": "Level", "fields": {
        "_Type": 3,
        "_QualificationSeats": 10,   # the blue side: ten go on
        "_EliminationCount": 10,
        "_NormalQualificationSeats": 10,
        "_NormalEliminationCount": 10,
        "_CanResetPlayers": True,
        "CameraFallMinY": -4,
        "LevelEnemySpawnPoints": ["Spawns/Spawn %d" % i for i in range(20)],
        "LevelNameString": "SOCCER PARTY",
        "LevelDescriptionString": "Outscore red in 3 minutes",
        "CheckPoints": ["CheckPoints/" + c["name"] for c in cps["children"]],
        "CamMovementObject": "CamPivot/IntroCamera",
    }}
    match = {"type": "FootBallLevel", "fields": {
        "_FootBalls": ["Balls/Ball %d" % i for i in range(len(BALL_SPOTS))],
        "_GoalNets": ["BlueGoal/BlueNet", "RedGoal/RedNet"],
        "_PlayTime": 180,
    }}
    return obj("Fall_Ball", components=[level, match], children=children)


if __name__ == "__main__":
    write("Fall_Ball", fall_ball())
