#!/usr/bin/env python3
"""Lists the text frames of ODT files as LibreOffice placed them, and compares two folders.

odt_frames.py list FILE.odt        one line per frame
odt_frames.py compare OLD NEW      counts the frames of OLD/*.odt whose place, size, reference,
                                   wrap and line come back alike in NEW/*.odt (the same name)
Frames are matched by their text, in order."""
import re
import sys
import zipfile
from pathlib import Path
from xml.etree import ElementTree as ET

NS = {
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
UNITS = {"in": 1440.0, "cm": 1440 / 2.54, "mm": 144 / 2.54, "pt": 20.0, "pc": 240.0}
TOLERANCE = 30  # twips


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def twips(value):
    if not value:
        return None
    m = re.match(r"(-?[0-9.]+)([a-z]*)", value)
    return round(float(m.group(1)) * UNITS.get(m.group(2), 1440))


def frames(path):
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    styles = {}
    for st in root.iter(q("style", "style")):
        gp = st.find("style:graphic-properties", NS)
        if gp is not None:
            styles[st.get(q("style", "name"))] = gp.attrib
    out = []
    for fr in root.iter(q("draw", "frame")):
        box = fr.find("draw:text-box", NS)
        if box is None:
            continue
        text = " ".join("".join(p.itertext()).strip() for p in box.iter(q("text", "p"))).strip()
        gp = styles.get(fr.get(q("draw", "style-name")), {})
        height = fr.get(q("svg", "height")) or box.get(q("fo", "min-height")) or gp.get(q("fo", "min-height"))
        border = gp.get(q("fo", "border")) or gp.get(q("fo", "border-left")) or "none"
        out.append({
            "text": text,
            "x": twips(fr.get(q("svg", "x"))) or 0,
            "y": twips(fr.get(q("svg", "y"))) or 0,
            "width": twips(fr.get(q("svg", "width")) or box.get(q("fo", "min-width"))),
            "height": twips(height),
            "autoheight": fr.get(q("svg", "height")) is None,
            "reference": "%s %s/%s" % (fr.get(q("text", "anchor-type")), gp.get(q("style", "horizontal-rel"), "-"),
                                       gp.get(q("style", "vertical-rel"), "-")),
            "wrap": gp.get(q("style", "wrap"), "-"),
            "line": "none" if border == "none" else "line",
        })
    return out


def close(a, b):
    return a is not None and b is not None and abs(a - b) <= TOLERANCE


def main():
    if sys.argv[1] == "list":
        for f in frames(sys.argv[2]):
            print(f)
        return
    old_dir, new_dir = Path(sys.argv[2]), Path(sys.argv[3])
    keys = ["x", "y", "width", "height", "reference", "wrap", "line"]
    kept = dict.fromkeys(keys + ["all"], 0)
    total = 0
    for old in sorted(old_dir.glob("*.odt")):
        new_path = new_dir / old.name
        new = frames(new_path) if new_path.exists() else []
        pool = list(new)
        for f in frames(old):
            total += 1
            match = next((g for g in pool if g["text"] == f["text"]), None)
            if match:
                pool.remove(match)
            same = {}
            for k in keys:
                if match is None:
                    same[k] = False
                elif k == "height":
                    # the same height, and the same choice of growing with the text or not
                    same[k] = close(f[k], match[k]) and f["autoheight"] == match["autoheight"]
                elif k in ("x", "y", "width"):
                    same[k] = close(f[k], match[k])
                else:
                    same[k] = f[k] == match[k]
            for k in keys:
                kept[k] += same[k]
            kept["all"] += all(same.values())
            lost = [k for k in keys if not same[k]]
            if lost:
                print("%s: %r loses %s (was %s, now %s)" % (old.name, f["text"][:30], ",".join(lost),
                      {k: f[k] for k in lost}, {k: match[k] for k in lost} if match else "no frame"))
    print("frames %d; kept: %s" % (total, ", ".join("%s %d" % (k, kept[k]) for k in keys + ["all"])))


if __name__ == "__main__":
    main()
