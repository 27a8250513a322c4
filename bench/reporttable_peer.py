#!/usr/bin/env python3
"""Python's csv module writing the cells of bench_reporttable's table (20,000 rows of 8
columns) into a string, as the reference of the table's text form; prints the median
milliseconds of the repeats as JSON.

    bench/reporttable_peer.py [repeats]
"""
import csv
import io
import json
import statistics
import sys
import time

ROWS, COLUMNS = 20000, 8


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    cells = [["%.4f" % (r * 0.001 + c) for c in range(COLUMNS)] for r in range(ROWS)]
    heading = ["Column %d" % c for c in range(COLUMNS)]
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow(heading)
        writer.writerows(cells)
        text = out.getvalue()
        times.append((time.perf_counter() - start) * 1000.0)
    print(json.dumps({"ms": statistics.median(times), "chars": len(text)}))


main()
