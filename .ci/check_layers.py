#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor.

The folders are floors; each may include only its own folder and the floors
below it. tests/ sits above everything and may include anything. One upward
include is allowed, and it must carry a comment on its line saying why.

Inside a folder, the files (a header with its .cpp counts as one) must not
include each other in a circle either; the circles listed in KNOWN_CIRCLES are
printed on every run and may only shrink.
"""
import pathlib
import re
import sys

# Top to bottom.
FLOORS = ["bench", "frontend", "search", "book", "eval", "board", "platform", "core"]
RANK = {name: len(FLOORS) - i for i, name in enumerate(FLOORS)}

# (including file, included header): the search reads commands while it runs.
ALLOWED = {("search/time_control.cpp", "frontend/command_reader.h")}

# Circles inside a folder that untying would take more than a move: the
# search's driver, thread pool, time control and result lines call each other;
# the position record's routines and its keys and attacks.
KNOWN_CIRCLES = [
    {"search/helper_search", "search/result_lines", "search/root_driver", "search/search", "search/thread_pool",
     "search/time_control"},
    {"board/attacks", "board/position", "board/zobrist"},
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"(.*)$')


def circles(edges):
    """The strongly connected groups of more than one file (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.add(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(group)

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    allowed_seen = []
    edges = {}
    for floor in FLOORS:
        folder = root / floor
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                target = header.split("/", 1)[0]
                unit, included = rel.rsplit(".", 1)[0], header.rsplit(".", 1)[0]
                if target == floor and included != unit:
                    edges.setdefault(unit, set()).add(included)
                if "/" not in header or target not in RANK:
                    faults.append(f"{rel}:{number}: includes \"{header}\", which names no floor")
                    continue
                if RANK[target] <= RANK[floor]:
                    continue
                if (rel, header) in ALLOWED and "//" in match.group(2):
                    allowed_seen.append(f"{rel}:{number}: {header} (allowed)")
                    continue
                faults.append(f"{rel}:{number}: {floor}/ includes {header} from a higher floor")
    known_seen = []
    for group in circles(edges):
        names = " <-> ".join(sorted(group))
        if any(group <= known for known in KNOWN_CIRCLES):
            known_seen.append(f"{names} (known circle)")
        else:
            faults.append(f"{names}: include each other in a circle")
    for line in allowed_seen:
        print(line)
    for line in known_seen:
        print(line)
    for line in faults:
        print(line)
    if faults:
        print(f"check_layers: {len(faults)} fault(s)")
        return 1
    print(f"check_layers: ok, {len(allowed_seen)} allowed exception(s), {len(known_seen)} known circle(s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
