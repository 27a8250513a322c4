#!/usr/bin/env python3
"""Prints the settings line of a new console access code.

The code is read from the terminal without echo (or from standard input when that is not
a terminal), padded with blanks to the console's 20-character field, and hashed with
PBKDF2-HMAC-SHA-256 under a fresh random salt. Put the printed line into the controller's
settings file in place of the old one; the code itself is stored nowhere.
"""
import getpass
import hashlib
import os
import sys

ITERATIONS = 20000
WIDTH = 20


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("service", "qualitytest"):
        sys.exit("usage: make_access_code.py service|qualitytest")
    if sys.stdin.isatty():
        code = getpass.getpass("New code: ")
        if getpass.getpass("Again: ") != code:
            sys.exit("the two entries differ")
    else:
        code = sys.stdin.readline().rstrip("\n")
    if not code or len(code) > WIDTH or code != code.strip():
        sys.exit("the code must be 1 to 20 characters without leading or trailing blanks")
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", code.ljust(WIDTH).encode("latin-1"), salt, ITERATIONS)
    print("access.%s = pbkdf2-sha256$%d$%s$%s" % (sys.argv[1], ITERATIONS, salt.hex(), digest.hex()))


if __name__ == "__main__":
    main()
