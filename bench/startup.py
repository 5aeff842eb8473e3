#!/usr/bin/env python3
"""Start-up figure: from spawn to "readyok" and the resident memory at that
moment, before any search, with the default options, each run in a fresh
empty folder. Usage: bench/startup.py [ENGINE] [RUNS]  (default build/tarn, 15)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(engine):
    with tempfile.TemporaryDirectory() as folder:
        t0 = time.perf_counter()
        p = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, bufsize=0)
        p.stdin.write(b"isready\n")
        p.stdin.flush()
        line = b""
        while not line.startswith(b"readyok"):
            line = p.stdout.readline()
            if not line:
                raise SystemExit("engine ended before readyok")
        ms = (time.perf_counter() - t0) * 1000
        rss = 0
        with open(f"/proc/{p.pid}/status") as f:
            for row in f:
                if row.startswith("VmRSS:"):
                    rss = int(row.split()[1]) / 1024
        p.stdin.write(b"quit\n")
        p.stdin.close()
        p.wait()
        return ms, rss


def main():
    engine = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tarn")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    one_run(engine)  # warm the page cache
    results = [one_run(engine) for _ in range(runs)]
    ms = sorted(r[0] for r in results)
    rss = sorted(r[1] for r in results)
    print(f"startup to readyok: median {statistics.median(ms):.1f} ms (min {ms[0]:.1f}, max {ms[-1]:.1f}); "
          f"resident {statistics.median(rss):.1f} MB, {runs} runs")


if __name__ == "__main__":
    main()
