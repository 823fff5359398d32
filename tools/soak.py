#!/usr/bin/env python3
"""A long session in one process: plays the whole-session autoplayer for ROUNDS rounds and checks it holds up.

Runs `wobble --headless --autoplay --session ROUNDS --seed S` in a fresh data folder (the autoplayer goes
through the splash screen, the menu, map levels and tournaments, the results, as a player would) and
reports crashes, characters whose bodies left the numbers, characters stuck in the air, the resident
memory after every 10 rounds and the largest growth between two of those. It fails on a crash, a
session that did not finish, any non-finite body or stuck character, or resident memory after the last
round more than 10 % above that after round 20.

    tools/soak.py [--wobble build/wobble] [--rounds 200] [--seed 1] [--json FILE]
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The rounds a player can be given: every level template of the catalogue.
LEVELS = ["DoorDash-Level", "Gate_Crash", "Hexa-Level", "Tip_ToeLevel", "Fruit_Chute", "FallMountain", "DizzyHeights",
          "Fall_Ball", "Block_Party", "JumpClub-Level", "JumpShowdown", "RollOut", "Hit_Parade", "The_Whirlygig",
          "SeeSaw", "SlimbClimb"]
SAMPLE_EVERY = 10
BASELINE_ROUND = 20
GROWTH_LIMIT = 0.10


def run_session(wobble, rounds, seed):
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    with tempfile.TemporaryDirectory(prefix="wobble-soak-") as data:
        cmd = [wobble, "--headless", "--autoplay", "--session", str(rounds), "--seed", str(seed), "--data-dir", data]
        start = time.monotonic()
        out = subprocess.run(cmd, capture_output=True, text=True, env=env)
        wall = time.monotonic() - start
    report = None
    for line in reversed(out.stdout.splitlines()):
        if line.startswith("{"):
            try:
                report = json.loads(line)
            except ValueError:
                pass
            break
    return out, report, wall


def describe_exit(code):
    if code < 0:
        try:
            return "killed by %s" % signal.Signals(-code).name
        except ValueError:
            return "killed by signal %d" % -code
    return "exit %d" % code


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wobble", default=os.path.join(ROOT, "build", "wobble"))
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--json", help="write the figures to this file")
    args = parser.parse_args()
    if args.rounds < BASELINE_ROUND:
        parser.error("--rounds must be at least %d (the memory baseline is round %d)" % (BASELINE_ROUND, BASELINE_ROUND))

    out, report, wall = run_session(args.wobble, args.rounds, args.seed)
    problems = []
    if out.returncode != 0:
        problems.append("the game ended with %s" % describe_exit(out.returncode))
    if report is None:
        problems.append("no session report on the last line")
        tail = "\n".join(out.stderr.splitlines()[-15:])
        print("soak: %s\n%s" % ("; ".join(problems), tail), file=sys.stderr)
        return 1
    rounds = report.get("rounds", [])
    if not report.get("finished"):
        problems.append("the session did not finish (%d of %d rounds)" % (len(rounds), args.rounds))

    nonfinite = [(i + 1, r["level"], r["nonfinite_bodies"]) for i, r in enumerate(rounds) if r["nonfinite_bodies"]]
    stuck = [(i + 1, r["level"], r["stuck_in_air"]) for i, r in enumerate(rounds) if r["stuck_in_air"]]
    for n, level, count in nonfinite:
        problems.append("round %d (%s): %d non-finite bodies" % (n, level, count))
    for n, level, count in stuck:
        problems.append("round %d (%s): %d characters stuck in the air" % (n, level, count))

    samples = [(n, rounds[n - 1]["rss_kb"]) for n in range(SAMPLE_EVERY, len(rounds) + 1, SAMPLE_EVERY)]
    growth = max(((b[1] - a[1], a[0], b[0]) for a, b in zip(samples, samples[1:])), default=(0, 0, 0))
    baseline = rounds[BASELINE_ROUND - 1]["rss_kb"] if len(rounds) >= BASELINE_ROUND else None
    last = rounds[-1]["rss_kb"] if rounds else None
    ratio = (last / baseline - 1) if baseline and last else None
    if ratio is not None and ratio > GROWTH_LIMIT:
        problems.append("resident memory after round %d is %.1f %% above round %d (limit %d %%)" %
                        (len(rounds), ratio * 100, BASELINE_ROUND, GROWTH_LIMIT * 100))

    played = {}
    for r in rounds:
        played[r["level"]] = played.get(r["level"], 0) + 1
    unplayed = [level for level in LEVELS if level not in played]

    print("soak: %d rounds with seed %d in %.0f s (%s), %s" %
          (len(rounds), args.seed, wall, describe_exit(out.returncode),
           "finished" if report.get("finished") else "NOT finished"))
    print("  levels: %s" % ", ".join("%s %d" % (k, played[k]) for k in sorted(played)))
    if unplayed:
        print("  never drawn: %s" % ", ".join(unplayed))
    print("  non-finite bodies: %d, characters stuck in the air: %d" %
          (sum(c for _, _, c in nonfinite), sum(c for _, _, c in stuck)))
    print("  resident memory (MB) after every %d rounds: %s" %
          (SAMPLE_EVERY, " ".join("%d:%.1f" % (n, kb / 1024) for n, kb in samples)))
    print("  largest growth between samples: %+.1f MB (rounds %d to %d)" % (growth[0] / 1024, growth[1], growth[2]))
    if ratio is not None:
        print("  round %d against round %d: %+.1f %%" % (len(rounds), BASELINE_ROUND, ratio * 100))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"seed": args.seed, "rounds": len(rounds), "wall_seconds": round(wall, 1),
                       "exit": out.returncode, "finished": report.get("finished"), "levels": played,
                       "nonfinite": nonfinite, "stuck": stuck, "rss_samples_kb": samples,
                       "largest_growth_kb": growth[0], "last_vs_baseline": ratio}, f, indent=1)
    for p in problems:
        print("soak: FAIL: %s" % p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
