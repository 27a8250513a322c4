#!/usr/bin/env python3
"""matplotlib's Agg canvas drawing bench_graphdraw's graph into a 1200 x 800 buffer: 10,000
points as a straight line, as a curve smoothed by scipy's Akima interpolator evaluated at
each pixel column of the plot, and as markers; nothing is encoded. Prints the median
milliseconds of the repeats as JSON.

    bench/graphdraw_peer.py [repeats]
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

POINTS, WIDTH, HEIGHT = 10000, 1200, 800


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    i = np.arange(POINTS)
    x = i * 0.01
    y = np.sin(i * 0.01) + 0.1 * np.sin(i * 0.37)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fig = Figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
        canvas = FigureCanvasAgg(fig)
        ax = fig.add_axes((0.08, 0.1, 0.85, 0.8))
        ax.plot(x, y, linewidth=1)
        # The smoothed curve at each pixel column the plot spans, as the graph window does.
        columns = int(WIDTH * 0.85)
        xs = np.linspace(x[0], x[-1], columns)
        ax.plot(xs, Akima1DInterpolator(x, y + 3.0)(xs), linewidth=1)
        ax.plot(x, y + 6.0, linestyle="none", marker="o", markersize=4, fillstyle="none")
        canvas.draw()
        buffer = canvas.buffer_rgba()
        times.append((time.perf_counter() - start) * 1000.0)
    print(json.dumps({"ms": statistics.median(times), "bytes": memoryview(buffer).nbytes}))


main()
