#!/usr/bin/env python3
"""Makes the traits tables of the woodmouse and pdH1N1_HA_collapsed examples.

woodmouse_traits.csv: the sample series read from the woodmouse names (No305 -> "No3xx",
No0906S -> "No09xx", ...), one group per sequence.

pdH1N1_HA_collapsed_traits.csv: for each haplotype of pdH1N1_HA_collapsed.rdf the number of
its copies in pdH1N1_HA.rdf sampled in each region; the region comes from the copy's
"lon X lat Y" information (Geography), the copies from identical states.

Usage: scripts/make_trait_tables.py [DATA_DIR [OUT_DIR]]
"""
import collections
import csv
import os
import sys

data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "data")
out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "traits")


def taxa(path):
    """(header fields, states) of every taxon of an rdf file."""
    with open(path, encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    result = []
    for i, line in enumerate(lines):
        if line.startswith(">"):
            result.append((line[1:].split(";"), lines[i + 1]))
    return result


def region(geography):
    words = geography.split()
    lon, lat = float(words[1]), float(words[3])
    if lon < -30:
        return "North America" if lat > 12 else "South America"
    if lon < 60:
        return "Europe" if lat > 35 else "Africa and Middle East"
    return "Asia" if lat > 0 else "Oceania"


def woodmouse():
    rows = []
    for header, _ in taxa(os.path.join(data, "real", "woodmouse_cytb.rdf")):
        name = header[0]
        number = name[2:].rstrip("S")
        series = "No" + number[:-2] + "xx" if len(number) == 4 else "No" + number[0] + "xx"
        rows.append((name, series))
    with open(os.path.join(out, "woodmouse_traits.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name", "series"])
        w.writerows(rows)


def pandemic():
    collapsed = taxa(os.path.join(data, "real", "pdH1N1_HA_collapsed.rdf"))
    names = {states: header[0] for header, states in collapsed}
    frequency = {header[0]: int(header[1]) for header, _ in collapsed}
    counts = collections.OrderedDict((header[0], collections.Counter()) for header, _ in collapsed)
    regions = []
    for header, states in taxa(os.path.join(data, "real", "pdH1N1_HA.rdf")):
        r = region(header[3])
        if r not in regions:
            regions.append(r)
        counts[names[states]][r] += 1
    for name, c in counts.items():
        assert sum(c.values()) == frequency[name], name
    with open(os.path.join(out, "pdH1N1_HA_collapsed_traits.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["name"] + regions)
        for name, c in counts.items():
            w.writerow([name] + [c[r] for r in regions])


os.makedirs(out, exist_ok=True)
woodmouse()
pandemic()
