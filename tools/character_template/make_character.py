#!/usr/bin/env python3
"""Writes the character templates assets/templates/Player.json and Bot.json.

Thirteen parts, each a rigid body with a collider and a configurable joint (the root's to the world), laid
out flat under the character object so that the layer switch reaches every part. Every part draws through a
child "Look" object, so that the drawn shapes never scale the colliders. Run from anywhere:

    python3 tools/character_template/make_character.py
"""
import colorsys
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "templates"))

INF = "Infinity"
ROOT_SPRING, CORE_SPRING, LIMB_SPRING = 5000, 1500, 500

# The upper arms turn about the axis pointing backwards with the character's left as secondary axis: the
# arm poses written as raw quaternions (jump and reach) then lift both arms forwards, mirrored.
ARM_AXIS, ARM_SECONDARY = [0, 0, -1], [-1, 0, 0]

# One foot a little ahead of the other, the centre of mass between them: standing still asks for no step.
RIGHT_Z, LEFT_Z = 0.02, -0.14

# name, connected part, collider, position above the feet, mass, spring, anchor in the part's frame
PARTS = [
    ("Root", None, ("box", [0.5, 0.28, 0.32]), [0, 0.9, 0], 5, ROOT_SPRING, [0, 0, 0]),
    ("Body", "Root", ("capsule", 0.3, 0.74), [0, 1.36, 0], 5, CORE_SPRING, [0, -0.36, 0]),
    ("Head", "Body", ("sphere", 0.3), [0, 2.02, 0], 4, LIMB_SPRING, [0, -0.3, 0]),
    ("UpperRightArm", "Body", ("capsule", 0.1, 0.4), [0.44, 1.45, 0], 2, LIMB_SPRING, [0, 0.2, 0]),
    ("LowerRightArm", "UpperRightArm", ("capsule", 0.1, 0.38), [0.44, 1.1, 0], 1.5, LIMB_SPRING, [0, 0.18, 0]),
    ("UpperLeftArm", "Body", ("capsule", 0.1, 0.4), [-0.44, 1.45, 0], 2, LIMB_SPRING, [0, 0.2, 0]),
    ("LowerLeftArm", "UpperLeftArm", ("capsule", 0.1, 0.38), [-0.44, 1.1, 0], 1.5, LIMB_SPRING, [0, 0.18, 0]),
    ("UpperRightLeg", "Root", ("capsule", 0.13, 0.42), [0.16, 0.71, RIGHT_Z], 3.5, LIMB_SPRING, [0, 0.21, 0]),
    ("LowerRightLeg", "UpperRightLeg", ("capsule", 0.12, 0.4), [0.16, 0.32, RIGHT_Z], 2.5, LIMB_SPRING, [0, 0.2, 0]),
    ("UpperLeftLeg", "Root", ("capsule", 0.13, 0.42), [-0.16, 0.71, LEFT_Z], 3.5, LIMB_SPRING, [0, 0.21, 0]),
    ("LowerLeftLeg", "UpperLeftLeg", ("capsule", 0.12, 0.4), [-0.16, 0.32, LEFT_Z], 2.5, LIMB_SPRING, [0, 0.2, 0]),
    ("RightFoot", "LowerRightLeg", ("box", [0.24, 0.12, 0.36]), [0.16, 0.06, RIGHT_Z + 0.06], 1, LIMB_SPRING,
     [0, 0.06, -0.06]),
    ("LeftFoot", "LowerLeftLeg", ("box", [0.24, 0.12, 0.36]), [-0.16, 0.06, LEFT_Z + 0.06], 1, LIMB_SPRING,
     [0, 0.06, -0.06]),
]


def obj(name, position=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if position is not None:
        o["position"] = position
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(mesh, color, shadows=True):
    fields = {"mesh": mesh, "color": color}
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def look(name, mesh, color, position, scale, rotation=None, shadows=True, children=None):
    o = obj(name, position, [renderer(mesh, color, shadows)], children)
    o["scale"] = scale
    if rotation:
        o["rotation"] = rotation
    return o


def hexcolor(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c * 255))) for c in rgb)


# ---------------------------------------------------------------- the 63 looks

PATTERNS = ["Belly", "Stripes", "Spots", "Headband"]
PROPS = ["Crown", "TopHat", "CatEars", "Antenna", "Horns", "Halo", "Bow"]


def skin_looks():
    """Colours, pattern and prop of each look: bright hues, a few two-tone bodies, the heroes 30 to 35 with
    a prop each."""
    looks = []
    for i in range(63):
        hue = (i * 0.381966) % 1.0  # golden-ratio steps keep neighbours apart
        sat = 0.62 if i % 3 else 0.75
        val = 0.98 if i % 2 else 0.9
        body = colorsys.hsv_to_rgb(hue, sat, val)
        limbs = body if i % 4 else colorsys.hsv_to_rgb((hue + 0.08) % 1.0, sat * 0.9, val * 0.85)
        accent = (1, 1, 1) if i % 5 else colorsys.hsv_to_rgb((hue + 0.5) % 1.0, 0.5, 1.0)
        pattern_color = (1, 0.97, 0.9) if i % 2 else colorsys.hsv_to_rgb((hue + 0.5) % 1.0, 0.55, 1.0)
        pattern = [0, 1, 2, 3, 4, 1, 0, 2, 3][i % 9]
        prop = 0
        if 30 <= i <= 35:
            prop = i - 29
        elif i in (12, 44, 57):
            prop = 7
        looks.append((body, limbs, accent, pattern_color, pattern, prop))
    looks[0] = ((0.22, 0.62, 1.0), (0.22, 0.62, 1.0), (1, 1, 1), (1, 0.97, 0.9), 1, 0)  # the classic blue one
    return looks


# ---------------------------------------------------------------- drawn shapes of each part

def part_looks(name, skin):
    body, limbs, accent, *_ = skin
    b, l, a = hexcolor(body), hexcolor(limbs), hexcolor(accent)
    if name == "Root":
        return [look("Look", "sphere", b, [0, 0.04, 0], [0.76, 0.52, 0.66])]
    if name == "Body":
        return [look("Look", "bean", b, [0, 0.06, 0], [0.88, 0.52, 0.74])]
    if name == "Head":
        eye = "#1d1b2e"
        return [
            look("Look", "sphere", b, [0, 0.04, 0], [0.8, 0.74, 0.74]),
            look("EyeRight", "sphere", eye, [0.13, 0.08, 0.34], [0.12, 0.18, 0.06], shadows=False,
                 children=[look("Shine", "sphere", "#ffffff", [0.2, 0.25, 0.4], [0.35, 0.3, 0.4], shadows=False)]),
            look("EyeLeft", "sphere", eye, [-0.13, 0.08, 0.34], [0.12, 0.18, 0.06], shadows=False,
                 children=[look("Shine", "sphere", "#ffffff", [0.2, 0.25, 0.4], [0.35, 0.3, 0.4], shadows=False)]),
            look("CheekRight", "sphere", "#ff8fa3", [0.23, -0.04, 0.29], [0.1, 0.06, 0.04], shadows=False),
            look("CheekLeft", "sphere", "#ff8fa3", [-0.23, -0.04, 0.29], [0.1, 0.06, 0.04], shadows=False),
            look("Mouth", "sphere", "#6b2537", [0, -0.07, 0.355], [0.09, 0.04, 0.03], shadows=False),
        ]
    if name.startswith("Upper") and name.endswith("Arm"):
        return [look("Look", "capsule", l, [0, 0, 0], [0.26, 0.25, 0.26])]
    if name.startswith("Lower") and name.endswith("Arm"):
        return [look("Look", "capsule", l, [0, 0.02, 0], [0.24, 0.22, 0.24]),
                look("Hand", "sphere", a, [0, -0.2, 0.02], [0.28, 0.28, 0.28])]
    if name.startswith("Upper") and name.endswith("Leg"):
        return [look("Look", "capsule", l, [0, 0.02, 0], [0.32, 0.26, 0.32])]
    if name.startswith("Lower") and name.endswith("Leg"):
        return [look("Look", "capsule", l, [0, 0.04, 0], [0.3, 0.24, 0.3])]
    if name.endswith("Foot"):
        return [look("Look", "sphere", a, [0, 0.02, 0.03], [0.32, 0.2, 0.44])]
    raise ValueError(name)


def pattern_objects(pattern_color):
    """Shown one at a time by the active look, on the part that carries them."""
    c = hexcolor(pattern_color)
    body = [
        obj("Belly", [0, 0.0, 0.26], [], [look("Patch", "sphere", c, [0, 0, 0], [0.5, 0.56, 0.26], shadows=False)],
            active=False),
        obj("Stripes", [0, 0, 0], [], [
            look("Stripe1", "cylinder", c, [0, 0.02, 0], [0.74, 0.035, 0.62], shadows=False),
            look("Stripe2", "cylinder", c, [0, 0.2, 0], [0.68, 0.035, 0.57], shadows=False),
            look("Stripe3", "cylinder", c, [0, -0.16, 0], [0.72, 0.035, 0.6], shadows=False)], active=False),
        obj("Spots", [0, 0, 0], [], [
            look("Spot1", "sphere", c, [0.14, 0.16, 0.25], [0.12, 0.12, 0.06], shadows=False),
            look("Spot2", "sphere", c, [-0.16, 0.0, 0.26], [0.14, 0.14, 0.06], shadows=False),
            look("Spot3", "sphere", c, [0.08, -0.16, 0.28], [0.1, 0.1, 0.06], shadows=False),
            look("Spot4", "sphere", c, [-0.2, 0.2, -0.2], [0.13, 0.13, 0.06], shadows=False),
            look("Spot5", "sphere", c, [0.22, -0.04, -0.22], [0.12, 0.12, 0.06], shadows=False)], active=False),
    ]
    head = [obj("Headband", [0, 0.24, 0], [],
                [look("Band", "cylinder", c, [0, 0, 0], [0.8, 0.05, 0.76], shadows=False)], active=False)]
    return body, head


def prop_objects():
    gold, dark, pink = "#ffd23f", "#2b2540", "#ff6fb5"
    return [
        obj("Crown", [0, 0.38, 0], [], [
            look("Band", "cylinder", gold, [0, 0, 0], [0.34, 0.06, 0.34]),
            look("Tip1", "sphere", gold, [0, 0.09, 0.14], [0.08, 0.12, 0.08]),
            look("Tip2", "sphere", gold, [0.13, 0.09, -0.06], [0.08, 0.12, 0.08]),
            look("Tip3", "sphere", gold, [-0.13, 0.09, -0.06], [0.08, 0.12, 0.08]),
            look("Gem", "sphere", "#ff3d6e", [0, 0.02, 0.17], [0.06, 0.06, 0.04])], active=False),
        obj("TopHat", [0, 0.38, 0], [], [
            look("Brim", "cylinder", dark, [0, 0, 0], [0.46, 0.02, 0.46]),
            look("Crown", "cylinder", dark, [0, 0.12, 0], [0.3, 0.12, 0.3]),
            look("Ribbon", "cylinder", "#e8394d", [0, 0.04, 0], [0.31, 0.025, 0.31])], active=False),
        obj("CatEars", [0, 0.3, 0], [], [
            look("EarRight", "sphere", dark, [0.15, 0.06, 0], [0.12, 0.2, 0.06], rotation=[0, 0, -25]),
            look("EarLeft", "sphere", dark, [-0.15, 0.06, 0], [0.12, 0.2, 0.06], rotation=[0, 0, 25])],
            active=False),
        obj("Antenna", [0, 0.38, 0], [], [
            look("Stalk", "cylinder", dark, [0, 0.08, 0], [0.03, 0.09, 0.03]),
            look("Ball", "sphere", "#7dff6a", [0, 0.19, 0], [0.1, 0.1, 0.1])], active=False),
        obj("Horns", [0, 0.3, 0], [], [
            look("HornRight", "capsule", "#fff1d6", [0.16, 0.06, 0], [0.07, 0.08, 0.07], rotation=[0, 0, -30]),
            look("HornLeft", "capsule", "#fff1d6", [-0.16, 0.06, 0], [0.07, 0.08, 0.07], rotation=[0, 0, 30])],
            active=False),
        obj("Halo", [0, 0.55, 0], [], [
            look("Ring", "cylinder", "#fff4a8", [0, 0, 0], [0.36, 0.015, 0.36], shadows=False)], active=False),
        obj("Bow", [0.18, 0.34, 0.12], [], [
            look("WingRight", "sphere", pink, [0.07, 0, 0], [0.12, 0.09, 0.05]),
            look("WingLeft", "sphere", pink, [-0.07, 0, 0], [0.12, 0.09, 0.05]),
            look("Knot", "sphere", pink, [0, 0, 0.01], [0.05, 0.05, 0.05])], active=False),
    ]


TRAILS = [("Rainbow", "#ff5ea8", "#5ecbff"), ("Fire", "#ffb33b", "#ff3b2f"), ("Ice", "#bff3ff", "#3bb0ff"),
          ("Leaf", "#a6ff6a", "#2fbf5e"), ("Candy", "#ffffff", "#ff6fb5"), ("Night", "#b28cff", "#2b2540")]


def trail_objects():
    out = []
    for name, start, end in TRAILS:
        out.append(obj(name, [0, -0.1, -0.1], [{"type": "TrailRenderer", "fields": {
            "time": 0.45, "startWidth": 0.3, "endWidth": 0, "startColor": start + "e0", "endColor": end + "00"}}],
            active=False))
    return out


# ---------------------------------------------------------------- the character

def contact_components(name, player):
    """Feet land, hands grab; the torso and head take obstacle hits and hard impacts (only they, so that
    every footstep on the floor is not a thud); the root, torso and head push other characters' parts away."""
    me = {"Velk_Player": "."}
    if name.endswith("Foot"):
        return [{"type": "FeetContact", "fields": me}]
    if name in ("LowerRightArm", "LowerLeftArm"):
        return [{"type": "HandContact", "fields": dict(me, Left=(name == "LowerLeftArm"))}]
    out = []
    if name in ("Body", "Head"):
        out.append({"type": "ImpactContact", "fields": me})
    if name in ("Root", "Body", "Head"):
        out.append({"type": "BodyImpact"})
    if name == "Root" and player:
        out.append({"type": "PlayerCollisions"})
    return out


def part_object(part, skin, layer, parts_by_name, body_patterns, head_patterns, props, trails):
    name, connected, collider, position, mass, spring, anchor = part
    comps = []
    kind = collider[0]
    if kind == "box":
        comps.append({"type": "BoxCollider", "fields": {"size": collider[1]}})
    elif kind == "capsule":
        comps.append({"type": "CapsuleCollider", "fields": {"radius": collider[1], "height": collider[2]}})
    else:
        comps.append({"type": "SphereCollider", "fields": {"radius": collider[1]}})
    body = {"mass": mass, "angularDrag": 0.05}
    if name.endswith("Foot"):
        body["solverIterations"] = 30  # light feet buzz at one internal step without them
    comps.append({"type": "RigidBody", "fields": body})
    drive = {"positionSpring": spring, "positionDamper": 0, "maximumForce": INF}
    joint = {"anchor": anchor, "projectionMode": 1, "projectionDistance": 0.03,
             "angularXDrive": drive, "angularYZDrive": drive}
    if connected is None:
        joint.update({"xMotion": 2, "yMotion": 2, "zMotion": 2})
    else:
        joint["connectedBody"] = connected
    if name in ("UpperRightArm", "LowerRightArm", "UpperLeftArm", "LowerLeftArm"):
        joint.update({"axis": ARM_AXIS, "secondaryAxis": ARM_SECONDARY})
    comps.append({"type": "ConfigurableJoint", "fields": joint})
    comps += contact_components(name, layer == 11)
    children = part_looks(name, skin)
    if name == "Body":
        children.append(obj("Patterns", None, [], body_patterns))
    if name == "Head":
        children.append(obj("Patterns", None, [], head_patterns))
        children.append(obj("Props", None, [], props))
    if name == "Root" and trails:
        children.append(obj("Trails", None, [], trails))
    if name == "Root" and layer == 10:
        # What the course's trigger volumes recognise a bot by: two levels below the bot's root object.
        children.append(obj("EnemySensor", None, [{"type": "SphereCollider", "fields": {"radius": 0.12}}],
                            tag="Enemy", layer=layer))
    o = obj(name, position, comps, children, tag="CanBeGrabbed", layer=layer)
    return o


def character(player):
    looks = skin_looks()
    skin0 = looks[0]
    layer = 11 if player else 10
    body_patterns, head_patterns = pattern_objects(skin0[3])
    props = prop_objects()
    trails = trail_objects() if player else []
    by_name = {p[0]: p for p in PARTS}
    parts = [part_object(p, skin0, layer, by_name, body_patterns, head_patterns, props, trails) for p in PARTS]

    skins = []
    for i, (body, limbs, accent, pattern_color, pattern, prop) in enumerate(looks):
        skins.append(obj("Skin%d" % i, None, [{"type": "SkinLook", "fields": {
            "BodyColor": hexcolor(body), "LimbColor": hexcolor(limbs), "AccentColor": hexcolor(accent),
            "PatternColor": hexcolor(pattern_color), "Pattern": pattern, "Prop": prop}}], active=(i == 0)))

    rig_children = [
        obj("COMP", [0, 1.2, 0], [], [
            obj("NameTag", [0, 1.55, 0], [{"type": "WorldLabel", "fields": {"fontSize": 28}}]),
            obj("PositionTag", [0, 2.1, 0], [{"type": "WorldLabel", "fields": {"fontSize": 34}}]),
        ]),
        obj("Skins", None, [], skins),
    ]
    children = parts + [obj("Rig", None, [], rig_children), obj("TempTrans")]

    refs = {p[0]: p[0] for p in PARTS}
    velk = {"useControls": player, "COMP": "Rig/COMP", "TempTrans": "TempTrans", "SoundSource": "."}
    velk.update(refs)
    look_fields = {
        "BodyRenderers": ["Root/Look", "Body/Look", "Head/Look"],
        "LimbRenderers": ["UpperRightArm/Look", "LowerRightArm/Look", "UpperLeftArm/Look", "LowerLeftArm/Look",
                          "UpperRightLeg/Look", "LowerRightLeg/Look", "UpperLeftLeg/Look", "LowerLeftLeg/Look"],
        "AccentRenderers": ["LowerRightArm/Hand", "LowerLeftArm/Hand", "RightFoot/Look", "LeftFoot/Look"],
        "Patterns": ["Body/Patterns/" + p for p in PATTERNS[:3]] + ["Head/Patterns/Headband"],
        "Props": ["Head/Props/" + p for p in PROPS],
        "Trails": ["Root/Trails/" + t[0] for t in TRAILS] if player else [],
    }
    comps = [
        {"type": "VelkController", "fields": velk},
        {"type": "AudioSource", "fields": {}},
        {"type": "IdCard", "fields": {"_NameText": "Rig/COMP/NameTag", "_PositionText": "Rig/COMP/PositionTag",
                                      "Skins": ["Rig/Skins/Skin%d" % i for i in range(len(looks))]}},
        {"type": "CharacterLook", "fields": look_fields},
    ]
    if not player:
        comps.append({"type": "EnemyController"})
    return obj("Player" if player else "Bot", None, comps, children, tag="Player" if player else "Enemy",
               layer=layer)


def main():
    for player, key in ((True, "Player"), (False, "Bot")):
        path = os.path.join(OUT, key + ".json")
        with open(path, "w") as f:
            json.dump(character(player), f, indent=1)
            f.write("\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
