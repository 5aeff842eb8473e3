#!/usr/bin/env python3
"""Search speed as a GUI sees it: one engine process, 1 thread, Hash 64 MB, no
book and no learning, four positions searched for a fixed time each; prints
each search's nodes per second from its last "info" line and their mean.
Usage: bench/uci_nps.py [ENGINE] [MOVETIME_MS]  (default build/tarn, 2000)."""
import os
import subprocess
import sys
import tempfile

POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "8/5pk1/6p1/3R4/7P/6P1/r4P1K/8 w - - 0 40",
]


def main():
    engine = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tarn")
    movetime = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    with tempfile.TemporaryDirectory() as folder:
        p = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, bufsize=1)

        def send(line):
            p.stdin.write(line + "\n")
            p.stdin.flush()

        def wait_for(prefix):
            last_info = None
            for line in p.stdout:
                if line.startswith("info") and " nps " in line:
                    last_info = line
                if line.startswith(prefix):
                    return last_info
            raise SystemExit("engine ended early")

        send("uci")
        wait_for("uciok")
        for option in ("Hash value 64", "Threads value 1", "OwnBook value false", "Learning value false"):
            send("setoption name " + option)
        send("isready")
        wait_for("readyok")
        rates = []
        for fen in POSITIONS:
            send("ucinewgame")
            send("position fen " + fen)
            send(f"go movetime {movetime}")
            info = wait_for("bestmove").split()
            nps = int(info[info.index("nps") + 1])
            nodes = int(info[info.index("nodes") + 1])
            rates.append(nps)
            print(f"{nps / 1e6:6.2f} M nodes/s  {nodes:>10} nodes  {fen}")
        send("quit")
        p.wait()
    print(f"mean {sum(rates) / len(rates) / 1e6:.2f} M nodes/s over {len(rates)} positions, {movetime} ms each")


if __name__ == "__main__":
    main()
