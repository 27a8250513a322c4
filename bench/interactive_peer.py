#!/usr/bin/env python3
"""matplotlib's Agg canvas drawing bench_interactive's graphs into 450 x 310 buffers from the
same arrays: the trend page's volume of 999 cycles with 25 overlay samples (each a smoothed
line with markers, the excluded cycles as crosses), mean, reference, sigma and limit lines,
and its range graph of every cycle; the foam page's graph of the same curve. The volumes come
from the bench's pressure rule (cell 12.5, expansion 8.75 cm3). Prints the median
milliseconds of each page's repeats as JSON; nothing is encoded.

    bench/interactive_peer.py [repeats]
"""
import json
import statistics
import sys
import time

import matplotlib
matplotlib.use("Agg")
from matplotlib.backends.backend_agg import FigureCanvasAgg  # noqa: E402
from matplotlib.figure import Figure  # noqa: E402
import numpy as np  # noqa: E402
from scipy.interpolate import Akima1DInterpolator  # noqa: E402

CYCLES, OVERLAYS, WIDTH, HEIGHT = 999, 25, 450, 310


def volumes(k):
    i = np.arange(CYCLES)
    p1 = 18.0 + 0.01 * ((i * 7 + k * 3) % 11)
    p2 = 6.5 + 0.005 * ((i * 5 + k) % 7)
    return 12.5 - 8.75 / (p1 / p2 - 1.0)


def smoothed(ax, x, y, columns):
    xs = np.linspace(x[0], x[-1], columns)
    ax.plot(xs, Akima1DInterpolator(x, y)(xs), linewidth=1)
    ax.plot(x, y, linestyle="none", marker="o", markersize=4, fillstyle="none")


def figure():
    fig = Figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    return fig, FigureCanvasAgg(fig), fig.add_axes((0.15, 0.15, 0.8, 0.75))


def trend(samples, x, excluded):
    fig, canvas, ax = figure()
    columns = int(WIDTH * 0.8)
    for y in samples:
        keep = ~excluded
        smoothed(ax, x[keep], y[keep], columns)
        ax.plot(x[excluded], y[excluded], linestyle="none", marker="x", markersize=4)
    first = samples[0][~excluded]
    mean, sigma = first.mean(), first.std()
    for level in (mean, mean - 2 * sigma, mean + 2 * sigma, mean, first.min(), first.max()):
        ax.axhline(level, linewidth=1)
    canvas.draw()
    rng_fig, rng_canvas, rng_ax = figure()
    smoothed(rng_ax, x, samples[0], columns)
    rng_canvas.draw()
    return memoryview(canvas.buffer_rgba()).nbytes + memoryview(rng_canvas.buffer_rgba()).nbytes


def foam(y, x):
    fig, canvas, ax = figure()
    smoothed(ax, x, y, int(WIDTH * 0.8))
    canvas.draw()
    return memoryview(canvas.buffer_rgba()).nbytes


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    x = np.arange(1, CYCLES + 1, dtype=float)
    excluded = np.arange(CYCLES) % 50 == 0
    samples = [volumes(k) for k in range(OVERLAYS + 1)]
    times = {"trend_ms": [], "foam_ms": []}
    for _ in range(repeats):
        start = time.perf_counter()
        trend(samples, x, excluded)
        times["trend_ms"].append((time.perf_counter() - start) * 1000.0)
        start = time.perf_counter()
        foam(samples[0], x)
        times["foam_ms"].append((time.perf_counter() - start) * 1000.0)
    print(json.dumps({k: statistics.median(v) for k, v in times.items()}))


main()
