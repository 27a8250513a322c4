#!/usr/bin/env python3
"""Runs bench_filelist and its Python peer over one folder of 10,000 sample documents and
prints their times side by side. Not part of the tests; build the benchmarks first
(tools/bench, or a release build with -DVTR_BENCH=ON).

    bench/filelist_compare.py [path of bench_filelist] [python repeats] [--files N] [--json]

The ratio is the C++ time over Python's (below 1: the C++ listing is the faster); --json
prints one object of the times and ratios instead of the table; --files lists a folder of
N documents instead (at most 100,000; about 44 KB each on the disk while it runs).
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(HERE, "..", "build", "release", "bench", "bench_filelist")


def main():
    args = [a for a in sys.argv[1:] if a != "--json"]
    as_json = len(args) != len(sys.argv) - 1
    files = 10000
    if "--files" in args:
        i = args.index("--files")
        files = int(args[i + 1])
        del args[i:i + 2]
    binary = args[0] if len(args) > 0 else DEFAULT_BINARY
    repeats = args[1] if len(args) > 1 else "3"
    if not os.access(binary, os.X_OK):
        sys.exit("no benchmark program at %s; build it first" % binary)
    with tempfile.TemporaryDirectory(prefix="vtrlist") as folder:
        env = dict(os.environ, VTR_FILELIST_DIR=folder, VTR_FILELIST_FILES=str(files))
        out = subprocess.run([binary, "--benchmark_format=json"], env=env, check=True,
                             capture_output=True, text=True).stdout
        ours = {}
        for b in json.loads(out)["benchmarks"]:
            ours[b["name"].split("/")[0]] = b["real_time"]
        peer = {}
        for case in ("cold", "warm"):
            lines = subprocess.run([sys.executable, os.path.join(HERE, "filelist_peer.py"),
                                    folder, case, repeats], check=True, capture_output=True,
                                   text=True).stdout.split("\n")
            runs = [json.loads(line) for line in lines if line.strip()]
            if any(r["files"] != files for r in runs):
                sys.exit("the peer listed %s files" % [r["files"] for r in runs])
            peer[case] = statistics.median(r["ms"] for r in runs)
    if as_json:
        out = {}
        for case, name in (("cold", "BM_ListColdCache"), ("warm", "BM_ListWarmCache")):
            if name in ours:
                out[case] = {"cpp_ms": ours[name], "python_ms": peer[case],
                             "ratio": ours[name] / peer[case], "files": files}
        print(json.dumps(out))
        return
    print("%-10s %14s %14s %8s" % ("cache", "C++ (ms)", "Python (ms)", "ratio"))
    for case, name in (("cold", "BM_ListColdCache"), ("warm", "BM_ListWarmCache")):
        cpp = ours.get(name)
        if cpp is None:
            continue
        print("%-10s %14.1f %14.1f %8.2f" % (case, cpp, peer[case], cpp / peer[case]))
    if "BM_ListHotCache" in ours:
        print("%-10s %14.1f %14s" % ("hot", ours["BM_ListHotCache"], "-"))


if __name__ == "__main__":
    main()
