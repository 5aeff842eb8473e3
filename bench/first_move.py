#!/usr/bin/env python3
"""First move after start-up: in each fresh process, the first search on a
short clock against the same search after "ucinewgame" in the same process.
Both should reach the same depth (give or take a ply) within the clock.
Usage: bench/first_move.py [ENGINE] [RUNS] [CLOCK_MS]  (default build/tarn, 6, 1000)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"


def send(p, text):
    p.stdin.write(text.encode() + b"\n")
    p.stdin.flush()


def wait_for(p, prefix):
    while True:
        line = p.stdout.readline()
        if not line:
            raise SystemExit("engine ended early")
        if line.startswith(prefix):
            return line


def search(p, clock):
    """Depth of the last "info depth" line and the ms from "go" to "bestmove"."""
    send(p, f"position fen {FEN}")
    t0 = time.perf_counter()
    send(p, f"go wtime {clock} btime {clock}")
    depth = 0
    while True:
        line = p.stdout.readline()
        if not line:
            raise SystemExit("engine ended during a search")
        words = line.split()
        if line.startswith(b"info") and b"depth" in words:
            depth = max(depth, int(words[words.index(b"depth") + 1]))
        if line.startswith(b"bestmove"):
            return depth, (time.perf_counter() - t0) * 1000


def one_run(engine, clock):
    with tempfile.TemporaryDirectory() as folder:
        p = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, bufsize=0)
        send(p, "uci")
        wait_for(p, b"uciok")
        send(p, "setoption name OwnBook value false")
        send(p, "isready")
        wait_for(p, b"readyok")
        first = search(p, clock)
        send(p, "ucinewgame")
        send(p, "isready")
        wait_for(p, b"readyok")
        later = search(p, clock)
        send(p, "quit")
        p.stdin.close()
        p.wait()
        return first, later


def main():
    engine = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tarn")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    clock = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    one_run(engine, clock)  # warm the page cache
    results = [one_run(engine, clock) for _ in range(runs)]
    for (fd, ft), (ld, lt) in results:
        print(f"first: depth {fd:2d} in {ft:6.1f} ms   after ucinewgame: depth {ld:2d} in {lt:6.1f} ms")
    gaps = [ld - fd for (fd, _), (ld, _) in results]
    print(f"{runs} fresh processes, {clock} ms clock: first search median depth "
          f"{statistics.median(r[0][0] for r in results)}, later {statistics.median(r[1][0] for r in results)}; "
          f"largest shortfall {max(gaps)} plies; slowest first move {max(r[0][1] for r in results):.1f} ms")


if __name__ == "__main__":
    main()
