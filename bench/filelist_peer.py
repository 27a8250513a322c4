#!/usr/bin/env python3
"""The peer of bench_filelist: the same listing in plain Python, os.scandir plus sqlite3.

    filelist_peer.py FOLDER cold|warm [REPEATS]

Gives, for every container file of FOLDER whose application (attribute 0) is "4170" or
"4175", its name, write time and the attributes 0, 3, 4 and 9, the way the open-file
manager lists them. Its cache is a database of the same two tables, kept outside the
folder so that it never shows up in the C++ listing. cold: the database starts empty and
every file is read (header, directory, attribute segment) and stored, one transaction per
file as the C++ cache does; warm: the rows are loaded from the database and only the
write times are compared. Prints one JSON line per repeat: {"case", "files", "ms"}.
"""
import json
import os
import sqlite3
import struct
import sys
import tempfile
import time

FILTER = {"4170", "4175"}
SKIP = {"VTRDIR.DB3", "CACHE.VTR"}


def read_text(data, pos):
    if pos + 7 > len(data) or data[pos] != 0xE0:
        raise ValueError("text")
    (n,) = struct.unpack_from("<I", data, pos + 3)
    pos += 7
    if pos + n > len(data):
        raise ValueError("text length")
    raw = data[pos:pos + n]
    if raw.endswith(b"\0\0"):
        raw = raw[:-2]
    return raw.decode("utf-16-le"), pos + n


def read_attributes(path):
    """The attribute group of a container file (segment 100), or None."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 32 or data[:12] not in (b"^vVTR##&&FS\0", b"C++ IS GOOD\0"):
        return None
    dir_off, dir_len = struct.unpack_from("<ii", data, 24)
    if dir_off < 32 or dir_len < 3 or dir_off + 18 + dir_len > len(data):
        return None
    pos = dir_off + 18
    _version, count = struct.unpack_from("<BH", data, pos)
    for i in range(min(count, 1410)):
        ident, off, length = struct.unpack_from("<hII", data, pos + 3 + 10 * i)
        if ident != 100:
            continue
        rec = off + 18
        if rec + length > len(data) or length < 8:
            return None
        if data[rec] != 2 or struct.unpack_from("<H", data, rec + 1)[0] != 0xFFFF:
            return None  # the older fixed blocks are not needed here
        _tv, n, _zero = struct.unpack_from("<BHH", data, rec + 3)
        p = rec + 8 + 2
        _default, p = read_text(data, p)
        out = {}
        for _ in range(n):
            (aid,) = struct.unpack_from("<h", data, p)
            out[aid], p = read_text(data, p + 2)
        return out
    return {}


def open_db(path):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode = TRUNCATE")
    db.execute("PRAGMA synchronous = OFF")
    db.execute("CREATE TABLE IF NOT EXISTS Attributes (FileName VARCHAR NOT NULL, "
               "AttributeID INTEGER, Value VARCHAR, PRIMARY KEY(FileName, AttributeID))")
    db.execute("CREATE TABLE IF NOT EXISTS LastModified (FileName VARCHAR NOT NULL, "
               "TimeStamp INTEGER, PRIMARY KEY(FileName, TimeStamp))")
    return db


def stored(name):
    return name.replace("'", "*")


def load(db):
    cache = {}
    for name, aid, value, ts in db.execute(
            "SELECT Attributes.FileName, Attributes.AttributeID, Attributes.Value, "
            "LastModified.TimeStamp FROM Attributes, LastModified WHERE "
            "Attributes.FileName = LastModified.FileName ORDER BY Attributes.FileName"):
        entry = cache.setdefault(name.replace("*", "'"), [ts, {}])
        if aid != 5:
            entry[1][aid] = value
    return cache


def listing(folder, db):
    cache = load(db)
    rows = []
    with os.scandir(folder) as it:
        for e in it:
            if not e.is_file() or e.name in SKIP:
                continue
            mtime = int(e.stat().st_mtime)
            entry = cache.get(e.name)
            if entry is None or entry[0] != mtime:
                try:
                    attrs = read_attributes(e.path)
                except (OSError, ValueError, struct.error):
                    attrs = None
                if attrs is None:
                    continue
                db.execute("BEGIN IMMEDIATE")
                db.execute("DELETE FROM Attributes WHERE FileName = ?", (stored(e.name),))
                db.executemany("INSERT INTO Attributes VALUES (?, ?, ?)",
                               [(stored(e.name), k, v) for k, v in attrs.items()])
                db.execute("DELETE FROM LastModified WHERE FileName = ?", (stored(e.name),))
                db.execute("INSERT INTO LastModified VALUES (?, ?)", (stored(e.name), mtime))
                db.execute("COMMIT")
                entry = cache[e.name] = [mtime, attrs]
            attrs = entry[1]
            if attrs.get(0, "") not in FILTER:
                continue
            rows.append((e.name, folder, attrs.get(4, ""), attrs.get(0, ""), attrs.get(9, ""),
                         mtime, int(attrs.get(3, "0") or 0)))
    rows.sort()
    return rows


def main():
    folder, case = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as tmp:
        db_path = os.path.join(tmp, "peer.db3")
        if case == "warm":
            db = open_db(db_path)
            listing(folder, db)
            db.close()
        for _ in range(repeats):
            if case == "cold" and os.path.exists(db_path):
                os.remove(db_path)
            start = time.perf_counter()
            db = open_db(db_path)
            rows = listing(folder, db)
            db.close()
            ms = (time.perf_counter() - start) * 1000.0
            print(json.dumps({"case": case, "files": len(rows), "ms": round(ms, 2)}))


if __name__ == "__main__":
    main()
