#!/usr/bin/python3
"""Writes QVTestSymbol.ttf: a tiny symbol-encoded face standing in for a product font in the font tests.

Glyphs are rectangles with distinct advances so that a test can tell which glyph was measured.
Run with Debian's /usr/bin/python3 (python3-fonttools); the output is committed beside this script.
"""
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

UPEM = 1000
SYMBOL_BASE = 0xF000
# name, 8-bit code, advance, ink (x0, y0, x1, y1) or None for a blank glyph
GLYPHS = [
    (".notdef", None, 600, (50, 0, 550, 700)),
    ("space", 0x20, 250, None),
    ("hyphen", 0x2D, 333, (40, 220, 293, 280)),
    ("zero", 0x30, 550, (40, -10, 510, 710)),
    ("A", 0x41, 700, (10, 0, 690, 700)),
    ("M", 0x4D, 900, (30, 0, 870, 700)),
    ("n", 0x6E, 500, (20, 0, 480, 460)),
    ("endash", 0x96, 500, (0, 230, 500, 270)),
]


def rect(box):
    pen = TTGlyphPen(None)
    if box:
        x0, y0, x1, y1 = box
        pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def main():
    order = [g[0] for g in GLYPHS]
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf({name: rect(box) for name, _, _, box in GLYPHS})
    fb.setupHorizontalMetrics({name: (adv, box[0] if box else 0) for name, _, adv, box in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90)
    fb.setupNameTable({"familyName": "QVTest Symbol", "styleName": "Regular"})
    fb.setupOS2(usWinAscent=800, usWinDescent=200, sTypoAscender=800, sTypoDescender=-200,
                sTypoLineGap=90, xAvgCharWidth=500, ulCodePageRange1=1 << 31)
    fb.setupPost()
    sub = cmap_format_4(4)
    sub.platformID, sub.platEncID, sub.language = 3, 0, 0
    sub.cmap = {SYMBOL_BASE + code: name for name, code, _, _ in GLYPHS if code is not None}
    fb.font["cmap"].tables = [sub]
    fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "QVTestSymbol.ttf"))


if __name__ == "__main__":
    main()
