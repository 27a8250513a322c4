#!/usr/bin/env python3
"""The peer of bench_compressibility: the same sweep of 10,000 neighbouring points on the
same 40 x 30 grid through scipy's RegularGridInterpolator (method "linear", fill_value None),
evaluated in one vectorised call.

    compressibility_peer.py [REPEATS]

Prints one JSON line per repeat: {"points", "ms", "sum"}.
"""
import json
import sys
import time

import numpy as np
from scipy.interpolate import RegularGridInterpolator

PRESSURES, TEMPERATURES, POINTS = 40, 30, 10000


def grid():
    P = np.array([0.1 * 1.15 ** i for i in range(PRESSURES)])
    T = np.array([70.0 + 8.0 * j for j in range(TEMPERATURES)])
    p, t = np.meshgrid(P, T, indexing="ij")
    return P, T, 1.0 - p * (0.012 - 0.9 / t) / 3.0 + 0.0004 * p * p


def sweep(P, T):
    k = np.arange(POINTS)
    f = np.where(k < POINTS // 2, 2.0 * k / POINTS, 2.0 - 2.0 * k / POINTS)
    return np.column_stack((P[0] + (P[-1] - P[0]) * f, T[0] + (T[-1] - T[0]) * f))


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    P, T, Z = grid()
    points = sweep(P, T)
    for _ in range(repeats):
        start = time.perf_counter()
        interp = RegularGridInterpolator((P, T), Z, method="linear", bounds_error=False,
                                         fill_value=None)
        values = interp(points)
        ms = (time.perf_counter() - start) * 1000.0
        print(json.dumps({"points": POINTS, "ms": ms, "sum": float(values.sum())}))


if __name__ == "__main__":
    main()
