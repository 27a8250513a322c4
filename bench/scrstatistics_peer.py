#!/usr/bin/env python3
"""The peer of bench_scrstatistics: numpy's one-dimensional statistics (mean, np.std, the
relative deviation, extremes) and scipy's linregress of y on elapsed minutes with
np.cov(bias=True), np.std and the extremes of x and y, on the same 1,000,000 float32
values; prints the median milliseconds of each as JSON.

    bench/scrstatistics_peer.py [repeats]
"""
import json
import statistics
import sys
import time

import numpy as np
from scipy import stats

POINTS = 1000000


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    i = np.arange(POINTS, dtype=np.int64)
    times = 3600000 + 500 * i
    noise = ((i * 7919) % 1000) / 1000.0 - 0.5
    y = (19.5 + 0.002 * (i / 120.0) + 0.05 * noise).astype(np.float32).astype(np.float64)
    one, two = [], []
    for _ in range(repeats):
        start = time.perf_counter()
        m = y.mean()
        sd = y.std()
        _ = (sd / m, y.min(), y.max())
        one.append((time.perf_counter() - start) * 1000.0)
        start = time.perf_counter()
        x = (times - times[0]) / 60000.0
        fit = stats.linregress(x, y)
        _ = (fit.slope, fit.intercept, fit.rvalue, np.cov(x, y, bias=True)[0, 1], x.std(),
             y.std(), x.min(), x.max(), y.min(), y.max())
        two.append((time.perf_counter() - start) * 1000.0)
    print(json.dumps({"1d_ms": statistics.median(one), "2d_ms": statistics.median(two)}))


main()
