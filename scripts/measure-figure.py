#!/usr/bin/env python3
"""Measures how readable a network picture is, from the SVG that `tessara-cli draw` writes.

Prints: node circles, overlapping pairs of them, labels, labels that overlap another label or
a node circle, the share of the picture covered by the nodes' bounding box, the longest and
the median link (centre to centre) with their ratio, pairs of crossing links, links that pass
through a node's circle that is not one of their ends, the smallest name in points at the
drawing's printed width (its width attribute in mm), and the mutations the picture shows
(positions, counts "(n)" and tick marks of each link's group) against those of the network
(the groups' data-mutations). The legend box is left out.

    scripts/measure-figure.py picture.svg
    scripts/measure-figure.py --max-crossings 0 --max-through 3 --min-name-pt 6 --all-mutations picture.svg
    scripts/measure-figure.py --max-on-links 0 --min-named 1 picture.svg

Labels on links not theirs are names lying across a link that does not end at their node and
mutation labels lying across another link than their own.

With limits given, exits 1 when a picture breaks one of them (each broken limit is printed).
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def text_width(text, size):
    try:
        from PIL import ImageFont
        return ImageFont.truetype(FONT, max(1, int(round(size)))).getlength(text)
    except Exception:
        return 0.55 * size * len(text)


def link_segments(root, ns, nodes):
    """The links as straight segments, as index pairs into the returned points: the node circles
    followed by the ends of links that end at no circle (a run of steps drawn as one line, whose
    undrawn intermediates still join its pieces), which have radius 0. A link is the first line or
    two-point polyline of its group (class "link"; what follows is its break mark); pictures
    without such groups give every line that joins two circles."""
    points = list(nodes)
    grid = {}

    def cell(x, y):
        return int(x // 8), int(y // 8)

    def add_point(x, y, r):
        points.append((x, y, r))
        grid.setdefault(cell(x, y), []).append(len(points) - 1)
        return len(points) - 1

    for k, (x, y, _) in enumerate(nodes):
        grid.setdefault(cell(x, y), []).append(k)

    def point_at(x, y, create):
        cx, cy = cell(x, y)
        for gx in (cx - 1, cx, cx + 1):
            for gy in (cy - 1, cy, cy + 1):
                for k in grid.get((gx, gy), []):
                    if abs(points[k][0] - x) <= 1.5 and abs(points[k][1] - y) <= 1.5:
                        return k
        return add_point(x, y, 0.0) if create else None

    def two_points(element):
        if element.tag.endswith("polyline"):
            pts = [tuple(float(v) for v in q.split(",")) for q in element.get("points").split()]
        else:
            pts = [(float(element.get("x1")), float(element.get("y1"))),
                   (float(element.get("x2")), float(element.get("y2")))]
        return pts if len(pts) == 2 else None

    found = set()
    groups = [g for g in root.iter(ns + "g") if g.get("class") == "link"]
    if groups:
        for g in groups:
            for element in g.iter():
                if element.tag in (ns + "polyline", ns + "line"):
                    pts = two_points(element)
                    if pts:
                        a, b = point_at(*pts[0], True), point_at(*pts[1], True)
                        if a != b:
                            found.add((min(a, b), max(a, b)))
                    break
    else:
        for element in list(root.iter(ns + "polyline")) + list(root.iter(ns + "line")):
            pts = two_points(element)
            if not pts:
                continue
            a, b = point_at(*pts[0], False), point_at(*pts[1], False)
            if a is not None and b is not None and a != b:
                found.add((min(a, b), max(a, b)))
    return sorted(found), points


def crossings_and_through(segments, nodes):
    """Pairs of links that cross (sharing no end), and links that pass through the circle of a
    node that is not one of their ends (by more than a pixel)."""
    def cross(p, q, r, s):
        def orient(a, b, c):
            return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        d1, d2 = orient(r, s, p), orient(r, s, q)
        d3, d4 = orient(p, q, r), orient(p, q, s)
        return d1 * d2 < 0 and d3 * d4 < 0

    pts = [(x, y) for x, y, _ in nodes]
    crossings = 0
    boxes = []
    for a, b in segments:
        (x1, y1), (x2, y2) = pts[a], pts[b]
        boxes.append((min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
    order = sorted(range(len(segments)), key=lambda k: boxes[k][0])
    for i_index, i in enumerate(order):
        for j in order[i_index + 1:]:
            if boxes[j][0] > boxes[i][2]:
                break
            if boxes[j][1] > boxes[i][3] or boxes[j][3] < boxes[i][1]:
                continue
            (a, b), (c, d) = segments[i], segments[j]
            if len({a, b, c, d}) == 4 and cross(pts[a], pts[b], pts[c], pts[d]):
                crossings += 1
    through = 0
    for a, b in segments:
        (x1, y1), (x2, y2) = pts[a], pts[b]
        length2 = (x2 - x1) ** 2 + (y2 - y1) ** 2
        if length2 == 0:
            continue
        for k, (x, y, r) in enumerate(nodes):
            if k in (a, b) or x < min(x1, x2) - r or x > max(x1, x2) + r or y < min(y1, y2) - r or y > max(y1, y2) + r:
                continue
            t = max(0.0, min(1.0, ((x - x1) * (x2 - x1) + (y - y1) * (y2 - y1)) / length2))
            if math.hypot(x1 + t * (x2 - x1) - x, y1 + t * (y2 - y1) - y) < r - 1:
                through += 1
                break
    return crossings, through


def xml_id(name):
    """The id the picture gives an element of this name (as the canvas writes it)."""
    out = "".join(c if c.isalnum() or c in "-_." else "_" for c in name if c != " ")
    return out if out and (out[0].isalpha() or out[0] == "_") else "n" + out


def segment_meets_rect(p, q, rect):
    """Whether the segment p-q passes through the rectangle (x1, y1, x2, y2) (Liang-Barsky)."""
    t0, t1 = 0.0, 1.0
    dx, dy = q[0] - p[0], q[1] - p[1]
    for a, b in ((-dx, p[0] - rect[0]), (dx, rect[2] - p[0]), (-dy, p[1] - rect[1]), (dy, rect[3] - p[1])):
        if a == 0:
            if b < 0:
                return False
        else:
            t = b / a
            if a < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
            if t0 > t1:
                return False
    return True


def labels_on_foreign_links(root, ns, nodes):
    """Labels (names and mutation labels) that a link which is not theirs runs through: a name's
    own links are those of its node, a mutation label's its link. Links count from the rims of
    their end circles, where they are seen; label boxes are shrunk by a pixel."""
    near = {}
    for x, y, r in nodes:
        near.setdefault((round(x), round(y)), (x, y, r))

    def node_near(x, y):
        for ox in (-1, 0, 1):
            for oy in (-1, 0, 1):
                n = near.get((round(x) + ox, round(y) + oy))
                if n and abs(n[0] - x) <= 1.5 and abs(n[1] - y) <= 1.5:
                    return n
        return None

    links = {}
    for g in root.iter(ns + "g"):
        if g.get("data-kind") != "link" or not g.get("id"):
            continue
        pts = []
        for e in list(g.iter(ns + "polyline")) + list(g.iter(ns + "line")):
            if e.tag.endswith("polyline"):
                pts += [tuple(float(v) for v in q.split(",")) for q in e.get("points").split()]
            else:
                pts += [(float(e.get("x1")), float(e.get("y1"))), (float(e.get("x2")), float(e.get("y2")))]
        ends = [n for n in (node_near(*pt) for pt in pts) if n]
        if len(ends) < 2 or ends[0] == ends[-1]:
            continue
        (ax, ay, ar), (bx, by, br) = ends[0], ends[-1]
        length = math.hypot(bx - ax, by - ay)
        if length <= ar + br:
            continue
        ux, uy = (bx - ax) / length, (by - ay) / length
        links[g.get("id")] = ((ax + ux * ar, ay + uy * ar), (bx - ux * br, by - uy * br), (ax, ay), (bx, by))
    centre_of = {}
    for g in root.iter(ns + "g"):
        if g.get("data-kind") in ("node", "median") and g.get("id"):
            for c in g.iter(ns + "circle"):
                centre_of[g.get("id")] = (float(c.get("cx")), float(c.get("cy")))
                break

    def boxes(g):
        for t in g.iter(ns + "text"):
            text = "".join(t.itertext())
            if not text.strip():
                continue
            x, y = float(t.get("x")), float(t.get("y"))
            size = float(t.get("font-size") or 8)
            yield (x + 1, y - 0.905 * size + 1, x + text_width(text, size) - 1, y + 0.212 * size - 1)

    def touches(c, link):
        return any(abs(c[0] - e[0]) <= 1.5 and abs(c[1] - e[1]) <= 1.5 for e in link[2:])

    found = []
    for g in root.iter(ns + "g"):
        kind, gid = g.get("data-kind"), g.get("id") or ""
        if kind == "name":
            centre = centre_of.get(xml_id(gid[len("name-"):]))
            own = (lambda lid, link: centre is not None and touches(centre, link))
        elif kind == "mutations":
            mine = "link-" + gid[len("mutations-"):]
            own = (lambda lid, link: lid == mine)
        else:
            continue
        for box in boxes(g):
            if any(not own(lid, link) and segment_meets_rect(link[0], link[1], box) for lid, link in links.items()):
                found.append(gid)
                break
    return found


def main(path):
    root = ET.parse(path).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    if root.get("viewBox"):
        box = [float(v) for v in root.get("viewBox").split()]
        width, height = box[2], box[3]
    else:
        width = float(re.sub(r"[^0-9.]", "", root.get("width", "0")))
        height = float(re.sub(r"[^0-9.]", "", root.get("height", "0")))
    rects = []
    for r in root.iter(ns + "rect"):
        rects.append(tuple(float(r.get(k, 0)) for k in ("x", "y", "width", "height")))
    # The legend is the smaller of the rectangles (the first is the picture's frame).
    legend = min(rects, key=lambda r: r[2] * r[3]) if len(rects) > 1 else None

    def in_legend(x, y):
        return legend and legend[0] <= x <= legend[0] + legend[2] and legend[1] <= y <= legend[1] + legend[3]

    circles = set()
    for c in root.iter(ns + "circle"):
        x, y, r = float(c.get("cx")), float(c.get("cy")), float(c.get("r"))
        if not in_legend(x, y):
            circles.add((round(x, 1), round(y, 1), round(r, 1)))
    # A node is painted as a white disc and then its colours: one circle a node.
    nodes = {}
    for x, y, r in circles:
        nodes[(x, y)] = max(r, nodes.get((x, y), 0))
    nodes = [(x, y, r) for (x, y), r in nodes.items()]

    labels = []
    for g in root.iter(ns + "g"):
        for t in g.findall(ns + "text"):
            text = "".join(t.itertext())
            if not text.strip():
                continue
            x, y = float(t.get("x")), float(t.get("y"))
            size = float(t.get("font-size") or g.get("font-size") or 8)
            if in_legend(x, y):
                continue
            w = text_width(text, size)
            labels.append((x, y - 0.905 * size, x + w, y + 0.212 * size))

    overlapping = 0
    for i in range(len(nodes)):
        for j in range(i + 1, len(nodes)):
            (x1, y1, r1), (x2, y2, r2) = nodes[i], nodes[j]
            if math.hypot(x1 - x2, y1 - y2) < r1 + r2 - 0.5:
                overlapping += 1

    def rect_overlap(a, b):
        w = min(a[2], b[2]) - max(a[0], b[0])
        h = min(a[3], b[3]) - max(a[1], b[1])
        return w > 1 and h > 1

    def covers(a, node):
        x, y, r = node
        nx, ny = min(max(x, a[0]), a[2]), min(max(y, a[1]), a[3])
        return math.hypot(nx - x, ny - y) < r - 1

    colliding = 0
    for i, a in enumerate(labels):
        if any(rect_overlap(a, b) for j, b in enumerate(labels) if j != i) or any(covers(a, n) for n in nodes):
            colliding += 1

    centres = {(round(x), round(y)) for x, y, _ in nodes}
    lengths = []
    for p in root.iter(ns + "polyline"):
        pts = [tuple(float(v) for v in q.split(",")) for q in p.get("points").split()]
        if len(pts) != 2:
            continue
        (ax, ay), (bx, by) = pts
        near = lambda x, y: any(abs(x - cx) <= 1 and abs(y - cy) <= 1 for cx, cy in centres)
        if near(ax, ay) and near(bx, by):
            lengths.append(math.hypot(ax - bx, ay - by))
    lengths.sort()
    segments, points = link_segments(root, ns, nodes)
    crossings, through = crossings_and_through(segments, points)
    if nodes:
        left = max(0, min(x - r for x, y, r in nodes))
        right = min(width, max(x + r for x, y, r in nodes))
        top = max(0, min(y - r for x, y, r in nodes))
        bottom = min(height, max(y + r for x, y, r in nodes))
        share = (right - left) * (bottom - top) / (width * height)
    else:
        share = 0
    median = lengths[(len(lengths) - 1) // 2] if lengths else 0
    longest = lengths[-1] if lengths else 0
    names = [float(t.get("font-size") or 0) for g in root.iter(ns + "g") if g.get("data-kind") == "name"
             for t in g.iter(ns + "text")]
    width_mm = root.get("width", "")
    name_pt = None
    if names and width_mm.endswith("mm") and width:
        name_pt = min(names) * float(width_mm[:-2]) / width / 25.4 * 72
    shown = wanted = 0
    for g in root.iter(ns + "g"):
        if g.get("data-kind") != "mutations":
            continue
        wanted += int(g.get("data-mutations", "0"))
        for t in g.iter(ns + "text"):
            text = "".join(t.itertext()).strip()
            if re.fullmatch(r"\(\d+\)", text):
                shown += int(text[1:-1])
            elif text:
                shown += 1
        shown += sum(1 for _ in g.iter(ns + "polyline")) + sum(1 for _ in g.iter(ns + "line"))
    on_links = labels_on_foreign_links(root, ns, nodes)
    observed = sum(1 for g in root.iter(ns + "g") if g.get("data-kind") == "node")
    named = sum(1 for g in root.iter(ns + "g") if g.get("data-kind") == "name")
    result = {"overlapping": overlapping, "crossings": crossings, "through": through,
              "name_pt": name_pt, "mutations_shown": shown, "mutations": wanted,
              "colliding": colliding, "labels": len(labels), "on_links": len(on_links),
              "named": named, "observed": observed}
    name_text = f"{name_pt:.1f} pt" if name_pt else "-"
    print(f"{path}: {len(nodes)} nodes, {overlapping} overlapping pairs; {len(labels)} labels, "
          f"{colliding} colliding ({100.0 * colliding / max(1, len(labels)):.1f} %); bounding box "
          f"{100 * share:.0f} % of the picture; {len(lengths)} links, longest {longest:.0f}, median {median:.0f}"
          f" (ratio {longest / median if median else 0:.1f}); {crossings} crossings, {through} links through nodes; names {name_text}; mutations shown {shown} of {wanted}; {named} of {observed} observed nodes named; "
          f"{len(on_links)} labels on links not theirs")
    return result


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--max-crossings", type=int)
    parser.add_argument("--max-overlapping", type=int, default=0,
                        help="pairs of overlapping node circles allowed (dots of a long run of "
                             "intermediates drawn as one link may touch)")
    parser.add_argument("--max-through", type=int)
    parser.add_argument("--min-name-pt", type=float)
    parser.add_argument("--all-mutations", action="store_true")
    parser.add_argument("--max-on-links", type=int)
    parser.add_argument("--min-named", type=float, help="share of observed nodes named, 0 to 1")
    parser.add_argument("pictures", nargs="+")
    options = parser.parse_args()
    broken = []
    for p in options.pictures:
        r = main(p)
        if r["overlapping"] > options.max_overlapping:
            broken.append(f"{p}: {r['overlapping']} overlapping node circles")
        if options.max_crossings is not None and r["crossings"] > options.max_crossings:
            broken.append(f"{p}: {r['crossings']} crossings, more than {options.max_crossings}")
        if options.max_through is not None and r["through"] > options.max_through:
            broken.append(f"{p}: {r['through']} links through nodes, more than {options.max_through}")
        if options.min_name_pt is not None and (r["name_pt"] is None or r["name_pt"] < options.min_name_pt):
            broken.append(f"{p}: names of {r['name_pt']} pt, less than {options.min_name_pt}")
        if options.all_mutations and r["mutations_shown"] != r["mutations"]:
            broken.append(f"{p}: {r['mutations_shown']} of {r['mutations']} mutations shown")
        if options.max_on_links is not None and r["on_links"] > options.max_on_links:
            broken.append(f"{p}: {r['on_links']} labels on links not theirs, more than {options.max_on_links}")
        if options.min_named is not None and r["named"] < options.min_named * r["observed"]:
            broken.append(f"{p}: {r['named']} of {r['observed']} observed nodes named, fewer than "
                          f"{100 * options.min_named:.0f} %")
    for line in broken:
        print("broken: " + line)
    sys.exit(1 if broken else 0)
