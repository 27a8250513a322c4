#!/usr/bin/env python3
"""The peer of bench_instlog: an instrument log file read, and pruned, in plain Python with
the struct module.

    instlog_peer.py FILE read|prune [REPEATS]

read: every entry of FILE decoded (version, text, category, time stamp), newest first in
a list. prune: the same, then the newest 10,000 kept and the older ones by category and
age (the default retention days), written to a copy that is flushed and renamed over a
scratch copy of FILE. Prints one JSON line per repeat: {"case", "entries", "ms"}.
"""
import calendar
import json
import os
import shutil
import struct
import sys
import time

KEEP = 10000
DAYS = {0: 60, 1: 90, 2: 60, 3: 60, 4: 90}


def read(data):
    entries = []
    pos, end = 0, len(data)
    while pos < end:
        if pos + 2 > end:
            break
        (version,) = struct.unpack_from("<H", data, pos)
        p = pos + 2
        if version > 2:
            break
        if version == 1:
            (n,) = struct.unpack_from("<H", data, p)
            text = data[p + 2:p + 2 + n].decode("cp1252", "replace")
            p += 2 + n
        else:
            if p + 7 > end or data[p] != 0xE0:
                break
            (n,) = struct.unpack_from("<I", data, p + 3)
            raw = data[p + 7:p + 7 + n]
            text = raw[:-2].decode("utf-16-le", "replace") if n else ""
            p += 7 + n
        if p + 20 > end:
            break
        (category,) = struct.unpack_from("<H", data, p)
        tm = struct.unpack_from("<9h", data, p + 2)
        p += 20
        entries.append((text, category, tm))
        pos = p
    entries.reverse()
    return entries, pos


def stamp_time(tm):
    sec, mnt, hour, mday, mon, year = tm[:6]
    return time.mktime((year + 1900, mon + 1, mday, hour, mnt, sec, 0, 0, -1))


def write_entry(out, text, category, tm):
    out.append(struct.pack("<H", 2))
    if text:
        body = text.encode("utf-16-le") + b"\0\0"
        out.append(struct.pack("<BHI", 0xE0, 1, len(body)) + body)
    else:
        out.append(struct.pack("<BHI", 0xE0, 1, 0))
    out.append(struct.pack("<H", category) + struct.pack("<9h", *tm))


def prune(path):
    with open(path, "rb") as f:
        data = f.read()
    entries, _ = read(data)
    now = time.time()
    kept = []
    for i, (text, category, tm) in enumerate(entries):
        if i < KEEP or (category in DAYS and stamp_time(tm) >= now - DAYS[category] * 86400):
            kept.append((text, category, tm))
    out = []
    for e in reversed(kept):
        write_entry(out, *e)
    tmp = path + ".TMP"
    with open(tmp, "wb") as f:
        f.write(b"".join(out))
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
    return len(entries)


def main():
    path, case = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    scratch = path + ".peer"
    for _ in range(repeats):
        if case == "prune":
            shutil.copyfile(path, scratch)
            start = time.perf_counter()
            count = prune(scratch)
        else:
            start = time.perf_counter()
            with open(path, "rb") as f:
                count = len(read(f.read())[0])
        ms = (time.perf_counter() - start) * 1000.0
        print(json.dumps({"case": case, "entries": count, "ms": ms}))
    if os.path.exists(scratch):
        os.remove(scratch)


if __name__ == "__main__":
    main()
