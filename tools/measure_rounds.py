#!/usr/bin/env python3
"""Plays every round whose template exists headless over seeds and difficulties and prints a summary table.

Each run is `wobble --headless --level KEY --autoplay --seed N --difficulty P` in a fresh data folder, so
that a seed always plays the same round (and, with --stand, the autoplayer only presses play so that the
bots race alone). A level whose template is not in assets/templates/ is skipped.

    tools/measure_rounds.py [--wobble build/wobble] [--seeds 10] [--first-seed 1] [--jobs 4] [--stand]
                            [--skill S] [--levels A,B] [--json FILE]
"""
import argparse
import concurrent.futures
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile

LEVELS = ["DoorDash-Level", "Gate_Crash", "Hexa-Level", "Tip_ToeLevel", "Fruit_Chute", "FallMountain", "DizzyHeights",
          "Fall_Ball", "Block_Party", "JumpClub-Level", "JumpShowdown", "RollOut", "Hit_Parade", "The_Whirlygig",
          "SeeSaw", "SlimbClimb"]
DIFFICULTIES = [100, 0]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_one(wobble, level, seed, difficulty, stand, skill):
    cmd = [wobble, "--headless", "--level", level, "--autoplay", "--seed", str(seed), "--difficulty",
           str(difficulty)]
    if stand:
        cmd.append("--stand")
    if skill is not None:
        cmd += ["--skill", str(skill)]
    # A fresh player each run: the play count in the store feeds the generator, and runs side by side must
    # not share one store.
    try:
        with tempfile.TemporaryDirectory(prefix="wobble-measure-") as data:
            out = subprocess.run(cmd + ["--data-dir", data], capture_output=True, text=True, timeout=600)
    except subprocess.TimeoutExpired:
        return {"level": level, "seed": seed, "difficulty": difficulty, "error": "timeout"}
    lines = [l for l in out.stdout.splitlines() if l.strip()]
    if out.returncode != 0 or not lines:
        return {"level": level, "seed": seed, "difficulty": difficulty,
                "error": "exit %d" % out.returncode}
    try:
        report = json.loads(lines[-1])
    except json.JSONDecodeError:
        return {"level": level, "seed": seed, "difficulty": difficulty, "error": "no JSON line"}
    report.update(seed=seed, difficulty=difficulty)
    return report


def positions_ok(r):
    p = sorted(r.get("positions", []))
    if is_match(r) and len(p) != (10 if r.get("result") == "win" else 20):
        return False  # a won match keeps the blue side's ten, a lost one all twenty
    return p == list(range(1, len(p) + 1))


def is_match(r):
    return "goals" in r


def play_limit(r):
    # A race is given 180 s; a match ends by its clock, a frame after it runs out.
    return max(180, r.get("match_seconds", 0) + 1)


def finite(r):
    return all(isinstance(r.get(k), (int, float)) and math.isfinite(r[k])
               for k in ("game_seconds", "realtime_factor"))


def summarize(runs):
    ok = [r for r in runs if "error" not in r]
    n = len(runs)
    by_rule = [r for r in ok if r.get("ended_by_rule") and r["game_seconds"] <= play_limit(r)]
    seats = [r for r in ok if r.get("seats", 0) > 0 and r["bots_qualified"] >= r["seats"]]
    elim = [r for r in ok if r.get("elimination_limit", 0) > 0 and r["seats"] == 0]
    ends = [r["game_seconds"] for r in by_rule]
    # When the bots cross: the first of each round, and every crossing (older builds report none).
    crossings = [r["bot_qualify_seconds"] for r in ok if r.get("bot_qualify_seconds")]
    firsts = [c[0] for c in crossings]
    every = [t for c in crossings for t in c]
    return {
        "runs": n,
        "errors": n - len(ok),
        "by_rule": len(by_rule),
        "wins": sum(r["result"] == "win" for r in ok),
        "seats_by_bots": len(seats),
        "bots_qualified": statistics.mean([r["bots_qualified"] for r in ok]) if ok else 0,
        "bots_eliminated": statistics.mean([r["bots_eliminated"] for r in ok]) if ok else 0,
        "end_s": statistics.median(ends) if ends else float("nan"),
        "max_end_s": max(ends) if ends else float("nan"),
        "first_qual_s": statistics.median(firsts) if firsts else float("nan"),
        "qual_s": statistics.median(every) if every else float("nan"),
        "rt_min": min((r["realtime_factor"] for r in ok), default=0),
        "rt_median": statistics.median([r["realtime_factor"] for r in ok]) if ok else 0,
        "positions_ok": sum(positions_ok(r) for r in ok),
        "finite": sum(finite(r) and r.get("nonfinite_bodies", 0) == 0 for r in ok),
        "stuck": sum(r.get("stuck_in_air", 0) for r in ok),
        "elimination_round": bool(elim),
        "match": any(is_match(r) for r in ok),
    }


def print_matches(results, levels):
    """Goals per side of the match levels, the difficulties side by side."""
    rows = []
    for level in levels:
        runs = {d: sorted((r for r in results if r["level"] == level and r["difficulty"] == d and is_match(r)),
                          key=lambda r: r["seed"]) for d in DIFFICULTIES}
        if not any(runs.values()):
            continue
        row = [level]
        for d in DIFFICULTIES:
            goals = [r["goals"] for r in runs[d]]
            row += ["%d-%d" % (sum(g[0] for g in goals), sum(g[1] for g in goals)),
                    " ".join("%d-%d" % tuple(g) for g in goals),
                    "%d/%d" % (sum(r["result"] == "win" for r in runs[d]), len(runs[d])),
                    str(sum(r.get("balls_lost", 0) for r in runs[d])),
                    str(sum(r.get("balls_idle", 0) for r in runs[d]))]
        rows.append(row)
    if not rows:
        return
    head = ["match"]
    for d in DIFFICULTIES:
        head += ["goals blue-red at %d" % d, "per seed", "blue wins", "balls lost", "idle 60 s"]
    print()
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(head)]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)))


def print_falls(results, levels):
    """Falls off the course of the race levels that respawn, the difficulties side by side: per run, the
    bots' falls, how many bots fell at all and the median of their first falls, and the player's falls."""
    rows = []
    for level in levels:
        runs = {d: [r for r in results if r["level"] == level and r["difficulty"] == d and "bot_falls" in r]
                for d in DIFFICULTIES}
        if not any(r["bot_falls"] or r["player_falls"] for d in DIFFICULTIES for r in runs[d]):
            continue
        row = [level]
        for d in DIFFICULTIES:
            firsts = [t for r in runs[d] for t in r["bot_first_fall_seconds"]]
            n = max(len(runs[d]), 1)
            row += ["%.1f" % (sum(r["bot_falls"] for r in runs[d]) / n),
                    "%.1f" % (len(firsts) / n),
                    "%.1f" % statistics.median(firsts) if firsts else "-",
                    "%.1f" % (sum(r["player_falls"] for r in runs[d]) / n)]
        rows.append(row)
    if not rows:
        return
    head = ["falls"]
    for d in DIFFICULTIES:
        head += ["bot falls at %d" % d, "bots fell", "1st fall s med", "player falls"]
    print()
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(head)]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--wobble", default=os.path.join(ROOT, "build", "wobble"))
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--stand", action="store_true", help="the player only presses play; the bots race alone")
    ap.add_argument("--skill", type=float, help="the autoplayer's skill, 0..1 (the game's own default if not given)")
    ap.add_argument("--levels", default=",".join(LEVELS), help="comma-separated level keys")
    ap.add_argument("--json", help="also write every run's report to this file")
    args = ap.parse_args()
    if args.skill is not None and not 0 <= args.skill <= 1:
        ap.error("--skill takes a number from 0 to 1")

    if not os.access(args.wobble, os.X_OK):
        sys.exit("measure_rounds: no game at %s (build it first)" % args.wobble)
    levels = []
    for level in args.levels.split(","):
        if os.path.exists(os.path.join(ROOT, "assets", "templates", level + ".json")):
            levels.append(level)
        else:
            print("measure_rounds: skipping %s, no template yet" % level, file=sys.stderr)

    jobs = [(level, seed, d) for level in levels for d in DIFFICULTIES
            for seed in range(args.first_seed, args.first_seed + args.seeds)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, args.wobble, l, s, d, args.stand, args.skill) for l, s, d in jobs]
        for f in concurrent.futures.as_completed(futures):
            results.append(f.result())
    if args.json:
        with open(args.json, "w") as out:
            json.dump(sorted(results, key=lambda r: (r["level"], -r["difficulty"], r["seed"])), out, indent=1)

    player = "standing" if args.stand else "autoplayed" + ("" if args.skill is None else " at skill %g" % args.skill)
    print("Rounds over %d seeds per difficulty, player %s, %d runs at a time" % (args.seeds, player, args.jobs))
    head = ("level", "diff", "runs", "by rule", "wins", "seats by bots", "bots qual", "bots elim",
            "end s med", "end s max", "1st qual s", "qual s med", "rt min", "rt med", "pos ok", "finite", "stuck in air", "errors")
    rows = []
    for level in levels:
        for d in DIFFICULTIES:
            s = summarize([r for r in results if r["level"] == level and r["difficulty"] == d])
            seats = "-" if s["elimination_round"] or s["match"] else "%d/%d" % (s["seats_by_bots"], s["runs"])
            rows.append((level, str(d), str(s["runs"]), "%d/%d" % (s["by_rule"], s["runs"]),
                         str(s["wins"]), seats, "%.1f" % s["bots_qualified"], "%.1f" % s["bots_eliminated"],
                         "%.1f" % s["end_s"], "%.1f" % s["max_end_s"], "%.1f" % s["first_qual_s"],
                         "%.1f" % s["qual_s"], "%.1f" % s["rt_min"],
                         "%.1f" % s["rt_median"], "%d/%d" % (s["positions_ok"], s["runs"]), "%d/%d" % (s["finite"], s["runs"]),
                         str(s["stuck"]), str(s["errors"])))
    widths = [max(len(h), *(len(r[i]) for r in rows)) if rows else len(h) for i, h in enumerate(head)]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)))
    print_matches(results, levels)
    print_falls(results, levels)
    errors = [r for r in results if "error" in r]
    for r in errors:
        print("error: %s seed %d difficulty %d: %s" % (r["level"], r["seed"], r["difficulty"], r["error"]))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
