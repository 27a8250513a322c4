#!/usr/bin/env python3
"""numpy doing the work of bench_spcreports' SPC reports on the same 10,000 records, read
from CSV: the tabular report's texts (row numbers both ways, file names, dates) and its
value columns, six control charts (mean, sample SD about the mean, CV, limits at 3 SD, the
cells' texts) and six correlations (slope, intercept, r from deviations about the means),
each in its order; prints the median milliseconds of the repeats (the CSV read apart) as
JSON.

    bench/spcreports_peer.py [repeats]
"""
import json
import os
import statistics
import sys
import tempfile
import time

import numpy as np

RECORDS = 10000


def records():
    """The rule of bench_spcreports.cpp: file names, times, and the variables 105 to 107."""
    i = np.arange(RECORDS)
    x = 2.5 + (i % 97) * 0.01
    return (["S%d.SMP" % (10000 + n) for n in i],
            1700000000 + 3600 * ((i * 7919) % RECORDS),
            np.column_stack([x, 1.0 + 0.5 * x + (i % 13) * 0.001, 10.0 + ((i * 7) % 101) * 0.1]))


def two_pass_mean(v):
    m = v.sum() / v.size
    return m + (v - m).sum() / v.size


def chart(v):
    mean = two_pass_mean(v)
    sd = np.sqrt(((v - mean) ** 2).sum() / (v.size - 1)) if v.size > 1 else 0.0
    cv = sd / mean if mean != 0 else 0.0
    lines = (mean, mean + 3 * sd, mean - 3 * sd)
    cells = ["Mean: %g" % mean, "SD: %g" % sd, "CV: %g" % cv, "Count: %d" % v.size]
    return np.arange(1, v.size + 1, dtype=float), lines, cells


def correlation(x, y):
    dx = x - two_pass_mean(x)
    dy = y - two_pass_mean(y)
    sxx, syy, sxy = (dx * dx).sum(), (dy * dy).sum(), (dx * dy).sum()
    slope = sxy / sxx if sxx > 0 else 0.0
    intercept = two_pass_mean(y) - slope * two_pass_mean(x)
    r = sxy / np.sqrt(sxx * syy) if sxx > 0 and syy > 0 else 0.0
    return ["Slope: %g" % slope, "Intercept: %g" % intercept, "r: %g" % r, "Pairs: %d" % x.size]


def reports(names, times, values):
    by_time = np.argsort(times, kind="stable")
    rank = np.empty(RECORDS, dtype=int)
    rank[by_time] = np.arange(RECORDS)
    table = [[str(n + 1) for n in range(RECORDS)], [str(r + 1) for r in rank[by_time]],
             [names[r] for r in by_time],
             list(np.datetime_as_string(times[by_time].astype("datetime64[s]"), unit="D"))]
    table += [values[by_time, k] for k in range(3)]
    out = [table]
    for s in range(12):
        ordered = values[by_time] if s % 2 == 0 else values
        if s < 6:
            out.append([chart(ordered[:, k]) for k in range(3)])
        else:
            out.append([correlation(ordered[:, 0], ordered[:, k]) for k in (1, 2)])
    return out


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    names, times, values = records()
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "records.csv")
        with open(path, "w") as f:
            f.write("name,time,v105,v106,v107\n")
            for n in range(RECORDS):
                f.write("%s,%d,%r,%r,%r\n" % ((names[n], times[n]) + tuple(values[n])))
        start = time.perf_counter()
        data = np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding="ascii")
        read_ms = (time.perf_counter() - start) * 1000.0
    names = list(data["name"])
    times = data["time"].astype(np.int64)
    values = np.column_stack([data["v105"], data["v106"], data["v107"]])
    times_ms = []
    for _ in range(repeats):
        start = time.perf_counter()
        out = reports(names, times, values)
        times_ms.append((time.perf_counter() - start) * 1000.0)
    print(json.dumps({"ms": statistics.median(times_ms), "read_ms": read_ms,
                      "first_chart": out[1][0][2], "first_fit": out[7][0]}))


main()
