#!/usr/bin/python3
"""Generate the product's TrueType fonts from free Debian fonts.

Reads glyphs.tsv (sources, faces, glyph sets) and symbols.tsv (the built-in symbol
table) and writes one TrueType font per face and style into the output folder, plus
fonts.conf (a fontconfig snippet naming the folder), faces.tsv (the index the font service
reads instead of opening every file: per file its family, style flags and the design metrics
that text metrics are made of, read back from the saved file) and manifest.tsv (file, family,
style, SHA-256), which is written last and serves as the build's stamp.

Character mapping. The editor asks for glyphs by an 8-bit code (the symbol table's
low 16 bits never exceed 255 for these faces). Every font carries two cmaps that both
reach each code:
  (3,1) Unicode BMP: code c at U+00cc, so a caller that passes the code as a
        character (FT_Get_Char_Index(face, c)) gets the glyph with FreeType's default
        Unicode charmap; the text faces also map the true Unicode values of the
        Windows-1252 codes 128-159 (U+20AC for 128 and so on);
  (3,0) Symbol: code c at U+F000+c, the form that symbol fonts use on Windows, and at c
        itself for PostScript interpreters, which take the first Windows cmap for a font's
        encoding and look plain 8-bit codes up in it.
Glyph names are the PostScript names that the EPS writer uses for the code
(Windows-1252 -> Latin-1 -> Mac OS Roman name, else the Adobe Latin-1 name), so that
glyph-name shows of embedded fonts reach the same glyph.

Output is deterministic for a given set of source fonts: fixed head dates, glyphs in
code order, every table built from sorted input.
"""

import argparse
import hashlib
import os
import sys
from concurrent.futures import ProcessPoolExecutor

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

UNITS_PER_EM = 2048
STYLES = ("Regular", "Bold", "Italic", "Bold Italic")
# 2024-01-01 in seconds since 1904-01-01: a fixed date keeps the output reproducible.
FIXED_FONT_DATE = 3786825600
ITALIC_SLANT = 0.2           # synthetic italic: x += slant * y
FAKE_BOLD_SHIFT_EM = 0.025   # synthetic bold: outline drawn twice, this far apart
CU2QU_MAX_ERR_EM = 0.001
COMBINING_MARGIN_EM = 0.05
FONT_VERSION = "Version 7.500"
SOURCE_DIRS = ("/usr/share/fonts", "/usr/share/texmf/fonts")
# Windows-1252 leaves these undefined; the EPS writer has no name for them.
CP1252_UNDEFINED = {129, 141, 143, 144, 157}

# Mac OS Roman 128-255 glyph names, in code order (the EPS writer's table).
MAC_ROMAN_HIGH_NAMES = """Adieresis Aring Ccedilla Eacute Ntilde Odieresis Udieresis aacute agrave
acircumflex adieresis atilde aring ccedilla eacute egrave ecircumflex edieresis iacute igrave
icircumflex idieresis ntilde oacute ograve ocircumflex odieresis otilde uacute ugrave ucircumflex
udieresis dagger degree cent sterling section bullet paragraph germandbls registered copyright
trademark acute dieresis notequal AE Oslash infinity plusminus lessequal greaterequal yen mu
partialdiff summation product pi integral ordfeminine ordmasculine Omega ae oslash questiondown
exclamdown logicalnot radical florin approxequal Delta guillemotleft guillemotright ellipsis space
Agrave Atilde Otilde OE oe endash emdash quotedblleft quotedblright quoteleft quoteright divide
lozenge ydieresis Ydieresis fraction Euro guilsinglleft guilsinglright fi fl daggerdbl
periodcentered quotesinglbase quotedblbase perthousand Acircumflex Ecircumflex Aacute Edieresis
Egrave Iacute Icircumflex Idieresis Igrave Oacute Ocircumflex apple Ograve Uacute Ucircumflex
Ugrave dotlessi circumflex tilde macron breve dotaccent ring cedilla hungarumlaut ogonek
caron""".split()
assert len(MAC_ROMAN_HIGH_NAMES) == 128


def eps_glyph_name(code):
    """PostScript name the EPS writer gives to an 8-bit code (None when it has none)."""
    if code < 32 or code == 127:
        return None
    if code == 32:
        return "space"
    if code < 127:
        name = UV2AGL.get(code)
        return {39: "quotesingle", 96: "grave"}.get(code, name)
    if code in CP1252_UNDEFINED:
        return None
    uv = ord(bytes([code]).decode("cp1252"))
    try:
        mac = chr(uv).encode("mac_roman")[0]
    except UnicodeEncodeError:
        mac = None
    if mac is not None and mac >= 128:
        return MAC_ROMAN_HIGH_NAMES[mac - 128]
    if mac is not None:
        return eps_glyph_name(mac)
    if uv == 0xAD:
        return "hyphen"
    return UV2AGL.get(uv)


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        for line_no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            yield line_no, line.split("\t")


class Table:
    """glyphs.tsv: sources, faces and glyph sets."""

    def __init__(self, path):
        self.sources = {}
        self.faces = []
        self.sets = {}
        for line_no, cols in read_rows(path):
            kind = cols[0]
            if kind == "source" and len(cols) == 6:
                self.sources[cols[1]] = dict(zip(STYLES, cols[2:]))
            elif kind == "face" and len(cols) == 4:
                styles = cols[3].split(",")
                bad = [s for s in styles if s not in STYLES]
                if bad:
                    sys.exit("%s:%d: unknown style %s" % (path, line_no, bad))
                self.faces.append((cols[1], cols[2], styles))
            elif kind == "glyph" and len(cols) == 6:
                glyph_set = self.sets.setdefault(cols[1], {})
                code = int(cols[2])
                if not 0 <= code <= 255 or code in glyph_set:
                    sys.exit("%s:%d: bad or repeated code %d" % (path, line_no, code))
                if cols[3] not in self.sources:
                    sys.exit("%s:%d: unknown source %s" % (path, line_no, cols[3]))
                scale = [float(v) for v in cols[5].split(",")]
                if len(scale) == 1:
                    scale *= 2
                glyph_set[code] = (cols[3], cols[4], tuple(scale))
            else:
                sys.exit("%s:%d: malformed row" % (path, line_no))
        for family, set_name, _ in self.faces:
            if set_name not in self.sets:
                sys.exit("face %s names unknown glyph set %s" % (family, set_name))


def find_source_files(names):
    """Finds each source by file name, or by "folder/file" where packages ship files of one name
    (fonts-liberation and fonts-liberation2 both install LiberationSerif-Regular.ttf, and only the
    second has every glyph we copy)."""
    found = {}
    for top in SOURCE_DIRS:
        for root, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                qualified = os.path.basename(root) + "/" + name
                for key in (qualified, name):
                    if key in names and key not in found:
                        found[key] = os.path.join(root, name)
    missing = sorted(set(names) - set(found))
    if missing:
        sys.exit("source fonts not installed: %s (see scripts/packages.txt)" % ", ".join(missing))
    return found


class Source:
    """One loaded source font file."""

    def __init__(self, path):
        self.font = TTFont(path, lazy=True)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.upem = self.font["head"].unitsPerEm
        self.is_cff = "glyf" not in self.font

    def glyph_name(self, spec):
        if spec.startswith("U+"):
            return self.cmap.get(int(spec[2:], 16))
        return spec if spec in self.glyphs else None

    def licence(self):
        name = self.font["name"]
        return tuple((name.getDebugName(i) or "").strip() for i in (0, 13, 14))


class Builder:
    def __init__(self, table, files):
        self.table = table
        self.files = files
        self.loaded = {}

    def source(self, key, style):
        """The source file for a style, and what has to be synthesised."""
        file = self.table.sources[key].get(style, "-")
        if file != "-":
            return self.load(file), False, False
        regular = self.load(self.table.sources[key]["Regular"])
        if style == "Bold Italic":
            bold = self.table.sources[key]["Bold"]
            if bold != "-":
                return self.load(bold), False, True
        return regular, "Bold" in style, "Italic" in style

    def load(self, file):
        if file not in self.loaded:
            self.loaded[file] = Source(self.files[file])
        return self.loaded[file]

    def draw(self, src, name, scale, fake_bold, slant):
        """TrueType glyph and advance (in output units) of one source glyph."""
        glyph = src.glyphs[name]
        k = UNITS_PER_EM / src.upem
        sx, sy = scale[0] * k, scale[1] * k
        bounds_pen = BoundsPen(src.glyphs)
        glyph.draw(bounds_pen)
        bounds = bounds_pen.bounds
        # Scaled variants grow about the middle of the ink, so they stay on the math axis.
        dy = 0.0
        if bounds and scale[1] != 1.0:
            mid = (bounds[1] + bounds[3]) / 2
            dy = mid * k - mid * sy
        advance = glyph.width * sx
        x0 = 0.0
        if bounds and advance <= 0:
            # Combining marks (used as accents) have no advance in their source: give them their
            # ink width and a margin on both sides, so that the editor can measure and place them.
            margin = COMBINING_MARGIN_EM * UNITS_PER_EM
            x0 = margin - bounds[0] * sx
            advance = (bounds[2] - bounds[0]) * sx + 2 * margin
        recorded = DecomposingRecordingPen(src.glyphs)
        glyph.draw(recorded)
        tt_pen = TTGlyphPen(None)
        shifts = (0.0, FAKE_BOLD_SHIFT_EM * UNITS_PER_EM) if fake_bold else (0.0,)
        for dx in shifts:
            # Cubic (CFF) sources are converted to quadratic curves and turned to TrueType direction.
            target = (Cu2QuPen(tt_pen, CU2QU_MAX_ERR_EM * UNITS_PER_EM, reverse_direction=True)
                      if src.is_cff else tt_pen)
            recorded.replay(TransformPen(target, (sx, 0, slant * sy, sy, x0 + dx, dy)))
        advance = round(advance + shifts[-1])
        return tt_pen.glyph(), advance

    def build_set(self, set_name, style):
        """Glyph outlines, advances and the sources used for one glyph set in one style."""
        entries = self.table.sets[set_name]
        outlines = {}
        used = set()
        for code in sorted(entries):
            key, spec, scale = entries[code]
            src, fake_bold, synth_italic = self.source(key, style)
            name = src.glyph_name(spec)
            if name is None:
                # The style's file lacks the glyph: take the regular one and synthesise.
                src = self.load(self.table.sources[key]["Regular"])
                fake_bold, synth_italic = "Bold" in style, "Italic" in style
                name = src.glyph_name(spec)
            if name is None:
                sys.exit("glyph set %s code %d: %s %s not found" % (set_name, code, key, spec))
            slant = ITALIC_SLANT if synth_italic else 0.0
            glyph, advance = self.draw(src, name, scale, fake_bold, slant)
            outlines[code] = (glyph, advance)
            used.add(src)
        return outlines, used


def notdef_glyph():
    pen = TTGlyphPen(None)
    left, bottom, right, top, stroke = 128, 0, 896, 1434, 128
    for rect in ((left, bottom, right, top), (left + stroke, bottom + stroke, right - stroke, top - stroke)):
        x0, y0, x1, y1 = rect
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if rect[0] != left:
            pts.reverse()
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph(), 1024


def glyph_names(codes):
    names, taken = {}, {".notdef"}
    for code in codes:
        name = eps_glyph_name(code) or "c%03d" % code
        while name in taken:
            name += ".alt"
        taken.add(name)
        names[code] = name
    return names


def ps_name(family, style):
    base = family.replace(" ", "")
    return base if style == "Regular" else base + "-" + style.replace(" ", "")


def file_name(family, style):
    return family.replace(" ", "") + "-" + style.replace(" ", "") + ".ttf"


def make_font(family, style, set_name, outlines, metrics, licence, text_codes):
    codes = sorted(outlines)
    names = glyph_names(codes)
    order = [".notdef"] + [names[c] for c in codes]
    glyphs = {".notdef": notdef_glyph()[0]}
    advances = {".notdef": (notdef_glyph()[1], 0)}
    for c in codes:
        glyph, advance = outlines[c]
        glyphs[names[c]] = glyph
        advances[names[c]] = (advance, 0)

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    unicode_map = {c: names[c] for c in codes}
    if text_codes:
        for c in codes:
            if 128 <= c <= 159:
                unicode_map[ord(bytes([c]).decode("cp1252"))] = names[c]
    fb.setupCharacterMap(unicode_map)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics_table = {}
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        lsb = getattr(g, "xMin", 0) if g.numberOfContours else 0
        metrics_table[name] = (advances[name][0], lsb)
    fb.setupHorizontalMetrics(metrics_table)
    ascent, descent, line_gap = metrics["ascent"], metrics["descent"], metrics["line_gap"]
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=line_gap)
    bold, italic = "Bold" in style, "Italic" in style
    copyright, licence_text, licence_url = licence
    fb.setupNameTable({
        "copyright": copyright,
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": "QuorvelixPro: %s %s" % (family, style),
        "fullName": family if style == "Regular" else family + " " + style,
        "version": FONT_VERSION,
        "psName": ps_name(family, style),
        "licenseDescription": licence_text,
        "licenseInfoURL": licence_url,
        "typographicFamily": family,
        "typographicSubfamily": style,
    }, mac=False)
    fs_selection = (1 << 5 if bold else 0) | (1 << 0 if italic else 0)
    if not bold and not italic:
        fs_selection |= 1 << 6
    fb.setupOS2(
        usWeightClass=700 if bold else 400,
        fsSelection=fs_selection,
        sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=line_gap,
        usWinAscent=ascent, usWinDescent=descent,
        xAvgCharWidth=metrics["avg_width"], sxHeight=metrics["x_height"], sCapHeight=metrics["cap_height"],
        version=4,
        achVendID="QVPR",
        ulCodePageRange1=(1 << 0) if text_codes else ((1 << 0) | (1 << 31)),
        ulUnicodeRange1=1 if text_codes else 0,
    )
    fb.setupPost(keepGlyphNames=True, italicAngle=-11.0 if italic else 0.0)
    head = fb.font["head"]
    head.created = head.modified = FIXED_FONT_DATE
    head.macStyle = (1 if bold else 0) | (2 if italic else 0)
    head.fontRevision = 7.5
    # A symbol cmap beside the Unicode one: code c at U+F000 + c, and at c itself. PostScript
    # interpreters that load the font by name (Ghostscript reading an EPS) take the first Windows
    # cmap, this one, and look the plain 8-bit codes of a shown string up in it.
    symbol = cmap_format_4(4)
    symbol.platformID, symbol.platEncID, symbol.language = 3, 0, 0
    symbol.cmap = {0xF000 + c: names[c] for c in codes}
    symbol.cmap.update({c: names[c] for c in codes})
    cmap = fb.font["cmap"]
    cmap.tables.append(symbol)
    cmap.tables.sort(key=lambda t: (t.platformID, t.platEncID, t.format))
    return fb.font


def set_metrics(builder, set_name):
    """Line metrics of a glyph set: those of its most used source, scaled to the output em."""
    counts = {}
    for key, _, _ in builder.table.sets[set_name].values():
        counts[key] = counts.get(key, 0) + 1
    key = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))[0][0]
    src = builder.load(builder.table.sources[key]["Regular"])
    k = UNITS_PER_EM / src.upem
    hhea, os2 = src.font["hhea"], src.font["OS/2"]
    # The Windows ascent and descent (what GDI-style text metrics report) are the hhea ones, so
    # that every backend sees one line height; some math sources give far taller Windows values.
    return {"ascent": round(hhea.ascent * k), "descent": round(-hhea.descent * k),
            "line_gap": round(hhea.lineGap * k), "avg_width": round(os2.xAvgCharWidth * k),
            "x_height": round(getattr(os2, "sxHeight", 0) * k),
            "cap_height": round(getattr(os2, "sCapHeight", 0) * k)}


def combined_licence(sources):
    parts = sorted({s.licence() for s in sources})
    copyright = "Generated for QuorvelixPro from: " + " | ".join(p[0] for p in parts if p[0])
    text = " | ".join(p[1] or ("See " + p[2]) for p in parts)
    url = " ".join(sorted({p[2] for p in parts if p[2]}))
    return copyright, text, url


def build_job(args):
    table_path, files, set_name, style, families, out_dir = args
    builder = Builder(Table(table_path), files)
    outlines, used = builder.build_set(set_name, style)
    metrics = set_metrics(builder, set_name)
    licence = combined_licence(used)
    results = []
    for family in families:
        font = make_font(family, style, set_name, outlines, metrics, licence, set_name == "text")
        path = os.path.join(out_dir, file_name(family, style))
        font.save(path)
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        results.append((file_name(family, style), family, style, digest, face_index_row(path)))
    return results


FACE_INDEX_COLUMNS = ("file", "face", "family", "bold", "italic", "units_per_em", "win_ascent", "win_descent",
                      "hhea_ascent", "hhea_descent", "line_gap", "avg_width", "max_advance")


def face_index_row(path):
    """The index row of a saved font, from the tables as a reader finds them: the family a reader
    reports (typographic family first), bold and italic as the OS/2 selection flags give them."""
    font = TTFont(path)
    name = font["name"]
    family = name.getDebugName(16) or name.getDebugName(1)
    os2, hhea, head = font["OS/2"], font["hhea"], font["head"]
    bold = 1 if os2.fsSelection & (1 << 5) else 0
    italic = 1 if os2.fsSelection & ((1 << 0) | (1 << 9)) else 0
    return (os.path.basename(path), 0, family, bold, italic, head.unitsPerEm, os2.usWinAscent, os2.usWinDescent,
            hhea.ascent, hhea.descent, hhea.lineGap, os2.xAvgCharWidth, hhea.advanceWidthMax)


def write_face_index(out_dir, rows):
    path = os.path.join(out_dir, "faces.tsv")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("# " + "\t".join(FACE_INDEX_COLUMNS) + "\n")
        for row in sorted(rows):
            f.write("\t".join(str(v) for v in row) + "\n")
    os.replace(path + ".tmp", path)


def check_symbols(table, symbols_path):
    """Every symbol's slot and code must name a glyph of the faces behind that slot."""
    slot_sets = {0: ["text"], 1: ["text"], 3: ["text"], 2: ["qvgreek", "greek"], 4: ["qvgreek", "greek"],
                 5: ["arrow"], 6: ["binary"], 7: ["negate"], 8: ["relation"], 9: ["variable2"],
                 10: ["etc"], 11: ["extra"], 12: ["variableA"], 13: ["variableB"], 14: ["variableC"],
                 15: ["variableD"]}
    remap = symbol_remap()
    header = None
    for line_no, cols in read_rows(symbols_path):
        if header is None:  # the first row names the columns
            header = cols
            missing = {"name", "slot", "code"} - set(header)
            if missing:
                sys.exit("%s:%d: header lacks %s" % (symbols_path, line_no, ", ".join(sorted(missing))))
            continue
        row = dict(zip(header, cols))
        slot, code = int(row["slot"]), int(row["code"])
        for set_name in slot_sets[slot]:
            c = remap.get(code, code) if set_name == "greek" else code
            if c not in table.sets[set_name]:
                sys.exit("%s:%d: %s has no glyph at %d in %s" % (symbols_path, line_no, row["name"], c, set_name))


def symbol_remap():
    """Greek codes of the QVGreek layout -> positions in a Symbol-layout font."""
    pairs = ((67, 71), (70, 90), (71, 72), (72, 81), (74, 75), (75, 76), (76, 77), (77, 78), (78, 88),
             (81, 82), (82, 83), (83, 84), (84, 85), (85, 70), (86, 67), (87, 89), (88, 87), (89, 161),
             (90, 85), (91, 98), (92, 107), (93, 121), (99, 103), (102, 101), (103, 122), (105, 113),
             (106, 74), (107, 105), (108, 107), (109, 108), (110, 109), (111, 110), (112, 120),
             (113, 111), (114, 112), (115, 118), (116, 114), (117, 182), (118, 115), (119, 86),
             (120, 116), (121, 117), (122, 102), (123, 106), (124, 99), (125, 121), (126, 119))
    return dict(pairs)


def write_fonts_conf(out_dir):
    with open(os.path.join(out_dir, "fonts.conf"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                "<fontconfig>\n"
                "  <!-- The generated product fonts, found before the system's. -->\n"
                "  <dir>%s</dir>\n"
                "  <cachedir>%s</cachedir>\n"
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                "</fontconfig>\n" % (os.path.abspath(out_dir), os.path.join(os.path.abspath(out_dir), ".fccache")))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--glyphs", default=os.path.join(here, "glyphs.tsv"))
    parser.add_argument("--symbols", default=os.path.join(here, "symbols.tsv"))
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("out_dir")
    args = parser.parse_args()

    table = Table(args.glyphs)
    check_symbols(table, args.symbols)
    wanted = set()
    for src in table.sources.values():
        wanted.update(f for f in src.values() if f != "-")
    files = find_source_files(wanted)
    os.makedirs(args.out_dir, exist_ok=True)
    manifest = os.path.join(args.out_dir, "manifest.tsv")
    if os.path.exists(manifest):
        os.remove(manifest)

    jobs = {}
    for family, set_name, styles in table.faces:
        for style in styles:
            jobs.setdefault((set_name, style), []).append(family)
    work = [(args.glyphs, files, s, st, fams, args.out_dir) for (s, st), fams in sorted(jobs.items())]
    if args.jobs > 1:
        with ProcessPoolExecutor(args.jobs) as pool:
            results = [r for batch in pool.map(build_job, work) for r in batch]
    else:
        results = [r for w in work for r in build_job(w)]

    write_fonts_conf(args.out_dir)
    write_face_index(args.out_dir, [r[4] for r in results])
    with open(manifest + ".tmp", "w", encoding="utf-8") as f:
        f.write("# file\tfamily\tstyle\tsha256\n")
        for row in sorted(results):
            f.write("\t".join(row[:4]) + "\n")
    os.replace(manifest + ".tmp", manifest)


if __name__ == "__main__":
    main()
