#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor.

The folders are floors; each may include only its own folder and the floors
below it. tests/ sits above everything and may include anything. One upward
include is allowed, and it must carry a comment on its line saying why.
"""
import pathlib
import re
import sys

# Top to bottom.
FLOORS = ["bench", "frontend", "search", "book", "eval", "board", "platform", "core"]
RANK = {name: len(FLOORS) - i for i, name in enumerate(FLOORS)}

# (including file, included header): the search reads commands while it runs.
ALLOWED = {("search/time_control.cpp", "frontend/command_reader.h")}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"(.*)$')


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    allowed_seen = []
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
                if "/" not in header or target not in RANK:
                    faults.append(f"{rel}:{number}: includes \"{header}\", which names no floor")
                    continue
                if RANK[target] <= RANK[floor]:
                    continue
                if (rel, header) in ALLOWED and "//" in match.group(2):
                    allowed_seen.append(f"{rel}:{number}: {header} (allowed)")
                    continue
                faults.append(f"{rel}:{number}: {floor}/ includes {header} from a higher floor")
    for line in allowed_seen:
        print(line)
    for line in faults:
        print(line)
    if faults:
        print(f"check_layers: {len(faults)} upward include(s)")
        return 1
    print(f"check_layers: ok, {len(allowed_seen)} allowed exception(s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
