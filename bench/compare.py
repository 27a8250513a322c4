#!/usr/bin/env python3
"""Runs the benchmarks that have a reference beside them and prints one table: each
measurement, its reference from the same run, the ratio, the goal and whether it holds.
Not part of the tests; build first (tools/bench).

    bench/compare.py [--build DIR] [--cpus LIST] [--repetitions N] [--idle] [--growth]
                     [--json]

--cpus pins every program to those cores (taskset), the idle system's too, so that a
shared machine disturbs the two sides alike; --repetitions runs each benchmark program N
times and takes the median of each side; --idle adds the idle system (bench/idle_cpu.py,
on 3 and 6 modules, then on 3 with the desktop program connected: about four minutes);
--growth adds how three costs grow with the work, each at 1x, 10x and 100x: a folder
listed, a container written and read, a report's cycle table built and written (a few
minutes, and 4.4 GB of disk for the folder of 100,000).
"""
import argparse
import json
import math
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# The peers' numpy, scipy and matplotlib are the system's packages (tools/setup), which
# another python3 first on the PATH may lack.
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable

# (row, program, measured, reference, what the ratio is, goal, "<=" or ">=")
# "time": measured time / reference time; "speed": reference time / measured time;
# "rate": measured bytes per second / reference bytes per second.
ROWS = [
    # The formatter's own output type is a wide string: to_chars laid into one is the
    # reference, under one locale with grouping off (/0) and on (/1).
    ("TFormatter Format / to_chars into wstring", "bench_formatters",
     "BM_FormatterFormat/0/iterations:1000000", "BM_ToCharsWide/0/iterations:1000000",
     "time", 1.2, "<="),
    ("  the same, grouping by threes", "bench_formatters",
     "BM_FormatterFormat/1/iterations:1000000", "BM_ToCharsWide/1/iterations:1000000",
     "time", 1.2, "<="),
    ("TFormatter Format / snprintf", "bench_formatters",
     "BM_FormatterFormat/0/iterations:1000000", "BM_Snprintf/iterations:1000000",
     "time", 1.5, "<="),
    ("TFormattedNumeric SetValue and text / snprintf", "bench_formatters",
     "BM_FormattedNumericSetValueAndText/iterations:1000000", "BM_Snprintf/iterations:1000000",
     "time", 2.5, "<="),
    ("  the same, values beyond the limits", "bench_formatters",
     "BM_FormattedNumericSetValueOutside/iterations:1000000", "BM_Snprintf/iterations:1000000",
     "time", 2.5, "<="),
    # Beside each container row, committing where the container commits (the same promise
    # to a crash): LMDB, SQLite in WAL mode with synchronous FULL and with its rollback
    # journal; the bare writes and flushes of the container's commits (the bound its format
    # sets on this disk); and SQLite in one transaction, which flushes a few times only and
    # so promises less, without a goal.
] + [row for size, commits, work, per in (
         ("10,000 x 1 KB", "every 64 KB", "10000x1KB", "CommitPer64KB"),
         ("100 x 1 MB", "each record", "100x1MB", "CommitEach"))
     for mine, lmdb in [("BM_Container_" + work, "BM_Lmdb_%s_%s" % (work, per))]
     for row in (
         ("container %s / LMDB %s" % (size, commits), "bench_container", mine, lmdb, "time",
          1.0, "<="),
         ("  / SQLite WAL, sync FULL, " + commits, "bench_container", mine,
          "BM_SqliteWal_%s_%s" % (work, per), "time", 1.0, "<="),
         ("  / SQLite rollback journal, " + commits, "bench_container", mine,
          "BM_Sqlite_%s_%s" % (work, per), "time", 1.0, "<="),
         ("  its commits' bare syscalls / LMDB", "bench_container", "BM_CommitFloor_" + work,
          lmdb, "time", 1.0, "<="),
         ("  / SQLite in one transaction", "bench_container", mine, "BM_Sqlite_" + work, "time",
          None, "<="))] + [
    ("channel round trip 16 B / TCP echo", "bench_linkserver",
     "BM_LinkRoundTrip/16", "BM_TcpEchoRoundTrip/16", "time", 1.3, "<="),
    ("channel round trip 1 KB / TCP echo", "bench_linkserver",
     "BM_LinkRoundTrip/1024", "BM_TcpEchoRoundTrip/1024", "time", 1.3, "<="),
    ("1 MB on one channel / TCP transfer", "bench_linkserver",
     "BM_LinkTransfer/1048576", "BM_TcpTransfer/1048576", "rate", 0.2, ">="),
    # The fastest a user could pick: blocking sockets without poll (TCP /1, a UNIX socket
    # pair /0); the socket pair's rows have no goal and only show the distance.
    ("channel round trip 16 B / blocking TCP", "bench_linkserver",
     "BM_LinkRoundTrip/16", "BM_BlockingEchoRoundTrip/16/1", "time", 1.2, "<="),
    ("channel round trip 1 KB / blocking TCP", "bench_linkserver",
     "BM_LinkRoundTrip/1024", "BM_BlockingEchoRoundTrip/1024/1", "time", 1.2, "<="),
    ("  16 B / a UNIX socket pair", "bench_linkserver",
     "BM_LinkRoundTrip/16", "BM_BlockingEchoRoundTrip/16/0", "time", None, "<="),
    ("1 MB on one channel / blocking TCP", "bench_linkserver",
     "BM_LinkTransfer/1048576", "BM_BlockingTransfer/1048576/1/real_time", "rate", 0.6, ">="),
    ("  / a UNIX socket pair", "bench_linkserver",
     "BM_LinkTransfer/1048576", "BM_BlockingTransfer/1048576/0/real_time", "rate", None, ">="),
    # The desktop's own link (bench_desktoplink) to the controller's in a process of its
    # own, beside blocking TCP to a process of its own moving the same bytes.
    ("desktop link, round trip 16 B / TCP, 2 procs", "bench_desktoplink",
     "BM_DesktopLinkRoundTrip/16/real_time", "BM_TwoProcessTcpRoundTrip/16/real_time", "time",
     1.2, "<="),
    ("  round trip 1 KB / TCP, 2 processes", "bench_desktoplink",
     "BM_DesktopLinkRoundTrip/1024/real_time", "BM_TwoProcessTcpRoundTrip/1024/real_time",
     "time", 1.2, "<="),
    ("  1 MB on one channel / TCP, 2 processes", "bench_desktoplink",
     "BM_DesktopLinkTransfer/1048576/real_time", "BM_TwoProcessTcpTransfer/1048576/real_time",
     "rate", 0.6, ">="),
    # A service-test run's 1,000,000 points merged in 80-point blocks (run mode), alone and
    # read back whole after every 100th merge, beside an SQLite table (WAL, synchronous
    # FULL) committing where the collected data saves.
    ("collected table 1,000,000 points / SQLite table", "bench_scrcollected",
     "BM_MergeCollected/0/iterations:1", "BM_MergeSqlite/0/iterations:1", "time", 1.0, "<="),
    ("  read back every 100th merge / SQLite", "bench_scrcollected",
     "BM_MergeCollected/1/iterations:1", "BM_MergeSqlite/1/iterations:1", "time", 1.0, "<="),
    ("formula evaluation, speed / muparser", "bench_formula",
     "BM_FormulaEvaluate", "BM_MuparserEvaluate", "speed", 1.0, ">="),
]

# The disk's flush latency drifts by about two times within a run: the container's
# benchmarks, its floor and its references run in rounds of one repetition each (in an
# order shuffled every round), and each side takes the median of its rounds.
PROGRAM_FLAGS = {
    "bench_container": ["--benchmark_enable_random_interleaving=true",
                        "--benchmark_repetitions=7", "--benchmark_min_time=0.1"],
    # Two processes a side: the scheduler's wake-ups drift as much on a shared machine.
    "bench_desktoplink": ["--benchmark_enable_random_interleaving=true",
                          "--benchmark_repetitions=5", "--benchmark_min_time=0.2"],
}


def run_json(command, cpus):
    if cpus:
        command = ["taskset", "-c", cpus] + command
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def benchmark_times(binary, cpus, repetitions):
    """name -> (median real time in ns, median bytes per second or None)."""
    runs = {}
    for _ in range(repetitions):
        flags = PROGRAM_FLAGS.get(os.path.basename(binary), [])
        data = run_json([binary, "--benchmark_format=json"] + flags, cpus)
        for b in data["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            runs.setdefault(b["name"], []).append(
                (b["real_time"] * scale, b.get("bytes_per_second")))
    out = {}
    for name, values in runs.items():
        rates = [r for _, r in values if r is not None]
        out[name] = (statistics.median(t for t, _ in values),
                     statistics.median(rates) if rates else None)
    return out


# (what grows, program or None for the folder listing, benchmark name with %d for the size,
# sizes, unit). The exponent between two sizes is log(t2 / t1) / log(n2 / n1): 1 is linear.
GROWTH = [
    ("folder listing, cold cache", None, "cold", (1000, 10000, 100000), "documents"),
    ("folder listing, warm cache", None, "warm", (1000, 10000, 100000), "documents"),
    ("container, 256 B records", "bench_container", "BM_ContainerRecords/%d",
     (1000, 10000, 100000), "records"),
    ("report's cycle table", "bench_collecteddata", "BM_CycleTableBuiltAndWritten/%d",
     (100, 999, 10000), "rows"),
]
GROWTH_GOAL = 1.15


def fmt_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns


def fmt_rate(bps):
    for unit, scale in (("GB/s", 1e9), ("MB/s", 1e6)):
        if bps >= scale:
            return "%.3g %s" % (bps / scale, unit)
    return "%.3g B/s" % bps


def peer_rows(binary, peer_command, cases, cpus, repetitions):
    """Rows of a bench binary's cases beside a peer script's times of the same work: cases
    are (benchmark name, the peer's key in ms, label); none when the binary is not built."""
    if not os.access(binary, os.X_OK):
        return []
    ours = benchmark_times(binary, cpus, repetitions)
    peer = run_json(peer_command, cpus)
    rows = []
    for name, key, label in cases:
        if name in ours:
            ms = ours[name][0] / 1e6
            rows.append((label, fmt_time(ours[name][0]), fmt_time(peer[key] * 1e6),
                         ms / peer[key], None, "<="))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--cpus", default="", help="cores for taskset, e.g. 2,3")
    parser.add_argument("--repetitions", type=int, default=1)
    parser.add_argument("--idle", action="store_true", help="measure the idle system too")
    parser.add_argument("--growth", action="store_true",
                        help="measure the growth of three costs with the work too")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    bench = os.path.join(os.path.abspath(args.build), "bench")

    results = []
    cache = {}
    for row, program, measured, reference, kind, goal, sense in ROWS:
        binary = os.path.join(bench, program)
        if not os.access(binary, os.X_OK):
            sys.exit("no benchmark program at %s; build it first (tools/bench)" % binary)
        if program not in cache:
            cache[program] = benchmark_times(binary, args.cpus, args.repetitions)
        times = cache[program]
        if measured not in times or reference not in times:
            results.append((row, "-", "-", None, goal, sense))
            continue
        (t, r), (t_ref, r_ref) = times[measured], times[reference]
        if kind == "time":
            results.append((row, fmt_time(t), fmt_time(t_ref), t / t_ref, goal, sense))
        elif kind == "speed":
            results.append((row, fmt_time(t), fmt_time(t_ref), t_ref / t, goal, sense))
        else:
            results.append((row, fmt_rate(r), fmt_rate(r_ref), r / r_ref, goal, sense))

    # A goal of its own rather than a reference: the report of 999 cycles in 1.5 ms.
    if "bench_collecteddata" not in cache:
        cache["bench_collecteddata"] = benchmark_times(
            os.path.join(bench, "bench_collecteddata"), args.cpus, args.repetitions)
    table = cache["bench_collecteddata"].get("BM_CycleTableBuiltAndWritten/999")
    if table:
        results.append(("cycle table of 999 rows built and written, ms", fmt_time(table[0]),
                        "-", table[0] / 1e6, 1.5, "<="))

    filelist = [os.path.join(HERE, "filelist_compare.py"), os.path.join(bench, "bench_filelist"),
                "3", "--json"]
    listing = run_json([PYTHON] + filelist, args.cpus)
    for case, label, goal in (("cold", "folder of 10,000, cold cache / Python", 1.0),
                              ("warm", "folder of 10,000, warm cache / Python", 0.6)):
        if case in listing:
            c = listing[case]
            results.append((label, fmt_time(c["cpp_ms"] * 1e6), fmt_time(c["python_ms"] * 1e6),
                            c["ratio"], goal, "<="))

    # Beside a Python peer run in the same call: the table pane's text form of 20,000 rows
    # of 8 columns and Python's csv module writing the same cells; a graph of 10,000 points
    # as a line, a smoothed curve and markers drawn into a 1200 x 800 image, and
    # matplotlib's Agg canvas with scipy's Akima interpolator; the SPC reports of 10,000
    # records (the tabular one and 12 graph sets) and numpy on the same records from CSV.
    for label, program, name, script in (
            ("table text form 20,000 x 8 / Python csv", "bench_reporttable",
             "BM_TableCopyAsText/iterations:5", "reporttable_peer.py"),
            ("graph of 10,000 points, 1200 x 800 / matplotlib Agg", "bench_graphdraw",
             "BM_GraphDrawnIntoAnImage/iterations:5", "graphdraw_peer.py"),
            ("SPC reports of 10,000 records, 13 pages / numpy", "bench_spcreports",
             "BM_SpcReportsGenerated/iterations:5", "spcreports_peer.py")):
        binary = os.path.join(bench, program)
        if not os.access(binary, os.X_OK):
            continue
        ours = benchmark_times(binary, args.cpus, args.repetitions).get(name)
        peer = run_json([PYTHON, os.path.join(HERE, script), "5"], args.cpus)
        if ours:
            ms = ours[0] / 1e6
            results.append((label, fmt_time(ours[0]), fmt_time(peer["ms"] * 1e6),
                            ms / peer["ms"], None, "<="))

    # A service-test item's statistics of 1,000,000 points, beside numpy and scipy on the
    # same values (bench/scrstatistics_peer.py); the peer's 2-D side is linregress, np.cov,
    # the deviations and the extremes, as the first fit gives them.
    results += peer_rows(
        os.path.join(bench, "bench_scrstatistics"),
        [PYTHON, os.path.join(HERE, "scrstatistics_peer.py"), "10"],
        (("BM_Scr1DStatistics/iterations:10", "1d_ms",
          "1-D statistics of 1,000,000 points / numpy"),
         ("BM_Scr2DFirstFit/iterations:10", "2d_ms",
          "2-D first fit of 1,000,000 points / scipy")),
        args.cpus, args.repetitions)

    # One regeneration of each interactive report page on 999 cycles (the trend page with
    # 25 overlay files) beside matplotlib's Agg drawing of the same graphs from the same
    # arrays (bench/interactive_peer.py).
    results += peer_rows(
        os.path.join(bench, "bench_interactive"),
        [PYTHON, os.path.join(HERE, "interactive_peer.py"), "5"],
        (("BM_TrendPageRegeneration/iterations:5", "trend_ms",
          "trend page regenerated, 999 cycles, 25 overlays / matplotlib Agg"),
         ("BM_FoamPageRegeneration/iterations:5", "foam_ms",
          "foam page regenerated, 999 cycles / matplotlib Agg")),
        args.cpus, args.repetitions)

    if args.idle:
        # Pinned as the rest: the system and its floor share the same cores, and the
        # processes it starts inherit them.
        idle = run_json([PYTHON, os.path.join(HERE, "idle_cpu.py"), "--build",
                         os.path.abspath(args.build), "--json"], args.cpus)
        # And with the desktop program connected, on 3 modules.
        connected = run_json([PYTHON, os.path.join(HERE, "idle_cpu.py"), "--build",
                              os.path.abspath(args.build), "--modules", "3", "--desktop",
                              "--json"], args.cpus)
        for n, desktop, data in [(n, False, idle[n]) for n in sorted(idle, key=int)] + [
                (n, True, connected[n]) for n in sorted(connected, key=int)]:
            # The reference is a bare loop waking 250 times a second, about as often as the
            # simulator does (twice per query of the chain).
            floor = data["floor"].get("250")
            shown_floor = "%.2f %%" % floor if floor is not None else "-"
            for side in ("controller", "simulator"):
                label = ("  with the desktop: " + side if desktop else
                         "idle, %s modules: %s, %% of a core" % (n, side))
                results.append((label, "%.2f %%" % data[side], shown_floor, data[side], 1.0,
                                "<"))
            if desktop and data.get("console") is not None:
                results.append(("  with the desktop: console, %.0f wake-ups/s"
                                % data["console_wakeups"], "%.2f %%" % data["console"],
                                shown_floor, data["console"], 0.3, "<"))

    growth = []
    if args.growth:
        listings = {10000: listing}
        for name, program, bench_name, sizes, unit in GROWTH:
            times = []
            for n in sizes:
                if program is None:
                    if n not in listings:
                        listings[n] = run_json([PYTHON] + filelist + ["--files", str(n)],
                                               args.cpus)
                    case = listings[n].get(bench_name)
                    times.append(case["cpp_ms"] * 1e6 if case else None)
                    continue
                if program not in cache:
                    cache[program] = benchmark_times(os.path.join(bench, program), args.cpus,
                                                     args.repetitions)
                measured = cache[program].get(bench_name % n)
                times.append(measured[0] if measured else None)
            for i, (n, t) in enumerate(zip(sizes, times)):
                exponent = None
                if i > 0 and t and times[i - 1]:
                    exponent = math.log(t / times[i - 1]) / math.log(n / sizes[i - 1])
                growth.append((name if i == 0 else "", "{:,} {}".format(n, unit), t, exponent))

    if args.json:
        print(json.dumps([{"row": r[0], "measured": r[1], "reference": r[2], "ratio": r[3],
                           "goal": r[4], "sense": r[5]} for r in results] +
                         [{"growth": g[0], "work": g[1], "ns": g[2], "exponent": g[3],
                           "goal": GROWTH_GOAL} for g in growth]))
        return
    print("%-44s %12s %12s %8s %8s  %s" % ("benchmark", "measured", "reference", "ratio",
                                           "goal", "holds"))
    for row, measured, reference, ratio, goal, sense in results:
        shown_goal = sense + " %g" % goal if goal is not None else "-"
        if ratio is None:
            print("%-44s %12s %12s %8s %8s  %s" % (row, measured, reference, "-", shown_goal,
                                                   "not measured"))
            continue
        if goal is None:
            print("%-44s %12s %12s %8.3g %8s  %s" % (row, measured, reference, ratio, "-",
                                                     "reference only"))
            continue
        held = ratio <= goal if sense == "<=" else ratio < goal if sense == "<" else ratio >= goal
        print("%-44s %12s %12s %8.3g %8s  %s" % (row, measured, reference, ratio, shown_goal,
                                                 "held" if held else "not held"))
    if growth:
        print()
        print("%-28s %18s %10s %12s %9s %8s  %s" % ("growth with the work", "work", "time",
                                                   "per item", "exponent", "goal", "holds"))
        for name, work, t, exponent in growth:
            n = int(work.split()[0].replace(",", ""))
            shown = fmt_time(t) if t else "-"
            per = fmt_time(t / n) if t else "-"
            if exponent is None:
                print("%-28s %18s %10s %12s %9s %8s" % (name, work, shown, per, "-", "-"))
                continue
            print("%-28s %18s %10s %12s %9.2f %8s  %s" % (
                name, work, shown, per, exponent, "<= %g" % GROWTH_GOAL,
                "held" if exponent <= GROWTH_GOAL else "not held"))


if __name__ == "__main__":
    main()
