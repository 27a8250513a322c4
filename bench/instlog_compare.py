#!/usr/bin/env python3
"""Runs bench_instlog and its Python peer over one instrument log of 12,000 entries and
prints their times side by side. Not part of the tests; build the benchmarks first
(tools/bench, or a release build with -DVTR_BENCH=ON).

    bench/instlog_compare.py [path of bench_instlog] [python repeats]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(HERE, "..", "build", "release", "bench", "bench_instlog")


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_BINARY
    repeats = sys.argv[2] if len(sys.argv) > 2 else "5"
    if not os.access(binary, os.X_OK):
        sys.exit("no benchmark program at %s; build it first" % binary)
    with tempfile.TemporaryDirectory(prefix="vtrinstlog") as folder:
        log = os.path.join(folder, "B1.log")
        env = dict(os.environ, VTR_INSTLOG_FILE=log)
        out = subprocess.run([binary, "--benchmark_format=json"], env=env, check=True,
                             capture_output=True, text=True).stdout
        ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out)["benchmarks"]}
        peer = {}
        for case in ("read", "prune"):
            lines = subprocess.run([sys.executable, os.path.join(HERE, "instlog_peer.py"), log,
                                    case, repeats], check=True, capture_output=True,
                                   text=True).stdout.split("\n")
            runs = [json.loads(line) for line in lines if line.strip()]
            if any(r["entries"] != 12000 for r in runs):
                sys.exit("the peer read %s entries" % [r["entries"] for r in runs])
            peer[case] = statistics.median(r["ms"] for r in runs)
    print("%-8s %14s %14s %8s" % ("case", "C++ (ms)", "Python (ms)", "ratio"))
    for case, name in (("read", "BM_ReadAll"), ("prune", "BM_Prune")):
        if name in ours:
            print("%-8s %14.1f %14.1f %8.2f" % (case, ours[name], peer[case], peer[case] / ours[name]))


if __name__ == "__main__":
    main()
