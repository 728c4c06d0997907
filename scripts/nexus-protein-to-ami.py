#!/usr/bin/env python3
"""Writes a sequential protein NEXUS matrix (with MATCHCHAR, MISSING and GAP) as an .ami file in
the current ';'-separated layout: the first taxon's state replaces the match character, a
missing state becomes X, a gap stays '-'. Used to make benchmark inputs from public examples.

    nexus-protein-to-ami.py INPUT.nex OUTPUT.ami
"""
import re
import sys


def main(source, target):
    text = open(source, encoding="latin-1").read()
    text = re.sub(r"\[[^\]]*\]", "", text)  # comments
    fmt = re.search(r"format([^;]*);", text, re.I).group(1)
    opt = lambda key, default: (re.search(key + r"\s*=\s*(\S)", fmt, re.I) or [None, default])[1]
    missing, gap, match = opt("missing", "?"), opt("gap", "-"), opt("matchchar", None)
    matrix = re.search(r"matrix(.*?);", text, re.I | re.S).group(1)
    rows = [line.split() for line in matrix.splitlines() if line.strip()]
    first = rows[0][1]
    names, seen = [], set()
    lines = ["  ;1.0", "".join(f"{i};" for i in range(1, len(first) + 1)), "10;" * len(first)]
    for name, states in rows:
        name = re.sub(r"[;> ]", "_", name)[:15]
        base, k = name, 2
        while name in seen:
            suffix = f"_{k}"
            name, k = base[: 15 - len(suffix)] + suffix, k + 1
        seen.add(name)
        out = []
        for i, s in enumerate(states.upper()):
            if match and s == match.upper():
                s = first[i].upper()
            if s == missing:
                s = "X"
            elif s == gap:
                s = "-"
            out.append(s)
        lines += [f">{name};1;;;;;;;", "".join(out)]
    with open(target, "w", encoding="latin-1", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
