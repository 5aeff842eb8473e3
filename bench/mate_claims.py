#!/usr/bin/env python3
"""Mate claims that a later line of the same search takes back, in the game
logs of the match tool (its --log folder). A "score mate N" line claims a
forced mate; when a later line of that search scores the side to move lower
(a longer mate, or centipawns), the claim was not what the search had shown.
Usage: bench/mate_claims.py LOG_FOLDER [--show]"""
import os
import re
import sys

LINE = re.compile(r"^\[\s*[\d.]+\]\s+(\S+)\s+([<>])\s+(.*)$")
SCORE = re.compile(r"\bdepth (\d+) .*\bscore (cp|mate) (-?\d+)")


def value(kind, n):
    if kind == "cp":
        return n
    return 32001 - 2 * n if n > 0 else -32000 - 2 * n


def claims(path):
    """(engine, depth, claimed, later line) for each mate claim taken back."""
    found = []
    searches = {}  # engine -> the scored lines of its running search
    with open(path, errors="replace") as f:
        for raw in f:
            m = LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            engine, way, text = m.groups()
            if way == ">":
                if text.startswith("go"):
                    searches[engine] = []
                continue
            if text.startswith("bestmove"):
                searches.pop(engine, None)
                continue
            s = SCORE.search(text)
            if not s or engine not in searches:
                continue
            depth, kind, n = int(s.group(1)), s.group(2), int(s.group(3))
            v = value(kind, n)
            for claim_depth, claim_v, claim_text in searches[engine]:
                if claim_v > 30000 and v < claim_v:
                    found.append((engine, claim_depth, claim_text, text))
            # Only the positive claims are judged: a mate for the side to move.
            searches[engine] = [c for c in searches[engine] if not (c[1] > 30000 and v < c[1])]
            if v > 30000:
                searches[engine].append((depth, v, text))
    return found


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    total = {}
    by_depth = {}
    logs = sorted(n for n in os.listdir(folder) if n.endswith(".log"))
    for name in logs:
        for engine, depth, claim, later in claims(os.path.join(folder, name)):
            # W1 and B2 name the colour and the engine's number in the match.
            number = engine[1:]
            total[number] = total.get(number, 0) + 1
            by_depth.setdefault(number, {})
            by_depth[number][depth] = by_depth[number].get(depth, 0) + 1
            if "--show" in sys.argv:
                print(f"{name} {engine}: {claim}\n    taken back by: {later}")
    print(f"{len(logs)} games")
    for number in ("1", "2"):
        depths = ", ".join(f"depth {d}: {c}" for d, c in sorted(by_depth.get(number, {}).items()))
        print(f"engine {number}: {total.get(number, 0)} mate claims taken back" + (f" ({depths})" if depths else ""))


if __name__ == "__main__":
    main()
