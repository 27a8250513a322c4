#!/usr/bin/env python3
"""Runs bench_compressibility and its Python peer (scipy's grid interpolator on the same
grid and sweep) and prints their times side by side. Not part of the tests; build the
benchmarks first (tools/bench, or a release build with -DVTR_BENCH=ON).

    bench/compressibility_compare.py [path of bench_compressibility] [python repeats] [--json]

The ratio is the C++ time over Python's (below 1: the C++ sweep is the faster). Both sides
report the sum of the values they computed; a difference beyond rounding stops the script.
"""
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(HERE, "..", "build", "release", "bench", "bench_compressibility")


def main():
    args = [a for a in sys.argv[1:] if a != "--json"]
    as_json = len(args) != len(sys.argv) - 1
    binary = args[0] if len(args) > 0 else DEFAULT_BINARY
    repeats = args[1] if len(args) > 1 else "5"
    if not os.access(binary, os.X_OK):
        sys.exit("no benchmark program at %s; build it first" % binary)
    out = subprocess.run([binary, "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    ours = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    lines = subprocess.run([sys.executable, os.path.join(HERE, "compressibility_peer.py"), repeats],
                           check=True, capture_output=True, text=True).stdout.split("\n")
    runs = [json.loads(line) for line in lines if line.strip()]
    peer_ms = statistics.median(r["ms"] for r in runs)
    for name, b in ours.items():
        if abs(b["sum"] - runs[0]["sum"]) > 1e-9 * abs(runs[0]["sum"]):
            sys.exit("%s computed a sum of %r, the peer %r" % (name, b["sum"], runs[0]["sum"]))
    # Google Benchmark reports microseconds here (the benchmarks set the unit).
    rows = [(name, b["real_time"] / 1000.0) for name, b in ours.items()]
    if as_json:
        print(json.dumps({name: {"cpp_ms": ms, "python_ms": peer_ms, "ratio": ms / peer_ms}
                          for name, ms in rows}))
        return
    print("%-32s %12s %14s %8s" % ("sweep of 10,000 points", "C++ (ms)", "Python (ms)", "ratio"))
    for name, ms in rows:
        print("%-32s %12.3f %14.3f %8.3f" % (name, ms, peer_ms, ms / peer_ms))


if __name__ == "__main__":
    main()
