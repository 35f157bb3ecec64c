#!/usr/bin/python3
"""Turns the model's table files into C++ initialisers.

    make_model_tables.py SYMBOLS_TSV SPACING_TSV SPACING_PAGES_TSV OUT_DIR

writes OUT_DIR/ceqn_symbol_rows.inc (one brace initialiser per symbol row), OUT_DIR/ceqn_spacing_rows.inc
(one per spacing index) and OUT_DIR/ceqn_spacing_pages.inc (page titles with their index lists).
Every file is checked as it is read; any defect stops the build with a message naming file and line.
"""

import sys

SYMBOL_COUNT = 716
SPACING_COUNT = 140
SLOT_COUNT = 16
CLASS_COUNT = 11
UNITS = {0, 1, 2, 3, 4, 5, 6}


def fail(path, line, message):
    sys.exit("%s:%d: %s" % (path, line, message))


def rows_of(path):
    """(line number, fields) of every row after the header, skipping comments."""
    _header, rows = table_of(path)
    return rows


def table_of(path):
    """The header's column names and (line number, fields) of the rows after it, skipping comments."""
    header = None
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.rstrip("\n")
            if not text or text.startswith("#"):
                continue
            if header is None:
                header = text.split("\t")
                continue
            rows.append((number, text.split("\t")))
    return header or [], rows


def c_string(text, path, line):
    out = []
    for ch in text:
        code = ord(ch)
        if code < 0x20 or code > 0x7E:
            fail(path, line, "character outside printable ASCII in %r" % text)
        if ch in "\\\"":
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def to_int(text, path, line, what):
    try:
        return int(text)
    except ValueError:
        fail(path, line, "%s is not an integer: %r" % (what, text))


SYMBOL_COLUMNS = ("index", "name", "slot", "class", "code", "source", "unicode")
UNICODE_MAX = 0x10FFFF


def code_point(text, path, line, what):
    """U+XXXX as a number; "0" (no character) only where allowed by the caller."""
    if text == "0":
        return 0
    if not text.startswith("U+") or not 4 <= len(text) - 2 <= 6:
        fail(path, line, "%s must be U+XXXX: %r" % (what, text))
    try:
        value = int(text[2:], 16)
    except ValueError:
        fail(path, line, "%s must be U+XXXX: %r" % (what, text))
    if not 0 < value <= UNICODE_MAX:
        fail(path, line, "%s %r outside Unicode" % (what, text))
    return value


def read_symbols(path):
    header, table = table_of(path)
    missing = [c for c in SYMBOL_COLUMNS if c not in header]
    if missing:
        fail(path, 0, "header lacks the columns %s" % ", ".join(missing))
    at = {c: header.index(c) for c in SYMBOL_COLUMNS}
    rows = []
    for line, fields in table:
        if len(fields) != len(header):
            fail(path, line, "expected %d columns (%s)" % (len(header), ", ".join(header)))
        col = {c: fields[i] for c, i in at.items()}
        index = to_int(col["index"], path, line, "index")
        name = col["name"]
        slot = to_int(col["slot"], path, line, "slot")
        cls = to_int(col["class"], path, line, "class")
        code = to_int(col["code"], path, line, "code")
        if index != len(rows):
            fail(path, line, "index %d out of order (expected %d)" % (index, len(rows)))
        if not name.startswith("\\") or len(name) < 2:
            fail(path, line, "name must be a backslash and letters: %r" % name)
        if not 0 <= slot < SLOT_COUNT:
            fail(path, line, "font slot %d outside 0-%d" % (slot, SLOT_COUNT - 1))
        if not 0 <= cls < CLASS_COUNT:
            fail(path, line, "spacing class %d outside 0-%d" % (cls, CLASS_COUNT - 1))
        if not 0 <= code <= 0xFFFF:
            fail(path, line, "code %d outside 0-65535" % code)
        # source names the glyph the fonts copy (a character or a named glyph); unicode is the meaning, kept as
        # data for the converters' check and not compiled into the model.
        if not (col["source"].startswith("@") and len(col["source"]) > 1):
            if code_point(col["source"], path, line, "source") == 0:
                fail(path, line, "source must be U+XXXX or @glyph: %r" % col["source"])
        code_point(col["unicode"], path, line, "unicode")
        rows.append((index, slot, cls, code, c_string(name, path, line)))
    if len(rows) != SYMBOL_COUNT:
        fail(path, 0, "%d symbol rows, expected %d" % (len(rows), SYMBOL_COUNT))
    return rows


def read_spacing(path):
    rows = []
    for line, fields in rows_of(path):
        if len(fields) < 4:
            fail(path, line, "expected index, unit, value, label")
        index = to_int(fields[0], path, line, "index")
        unit = to_int(fields[1], path, line, "unit")
        value = fields[2]
        label = fields[3]
        if index != len(rows):
            fail(path, line, "index %d out of order (expected %d)" % (index, len(rows)))
        if unit not in UNITS:
            fail(path, line, "unknown unit %d" % unit)
        try:
            float(value)
        except ValueError:
            fail(path, line, "value is not a number: %r" % value)
        literal = value if "." in value else value + ".0"
        rows.append((index, unit, literal + "f", c_string(label, path, line), line))
    if len(rows) != SPACING_COUNT:
        fail(path, 0, "%d spacing rows, expected %d" % (len(rows), SPACING_COUNT))
    return rows


def read_pages(path, spacing):
    pages = []
    seen = {}
    for line, fields in rows_of(path):
        if len(fields) != 2:
            fail(path, line, "expected page title and index list")
        indices = []
        for item in fields[1].split():
            if "-" in item:
                first, last = (to_int(x, path, line, "range") for x in item.split("-", 1))
                if first > last:
                    fail(path, line, "empty range %s" % item)
                indices.extend(range(first, last + 1))
            else:
                indices.append(to_int(item, path, line, "index"))
        for i in indices:
            if not 0 <= i < SPACING_COUNT:
                fail(path, line, "spacing index %d outside 0-%d" % (i, SPACING_COUNT - 1))
            if i in seen:
                fail(path, line, "spacing index %d already on line %d" % (i, seen[i]))
            if spacing[i][3] == '""':
                fail(path, line, "spacing index %d has no label but is on a page" % i)
            seen[i] = line
        pages.append((c_string(fields[0], path, line), indices))
    for index, _unit, _value, label, line in spacing:
        if label != '""' and index not in seen:
            fail(path, 0, "labelled spacing index %d is on no page" % index)
    return pages


def write(path, lines):
    text = "// Generated by make_model_tables.py; edit the .tsv files instead.\n" + "".join(lines)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return  # unchanged: keep the time stamp so nothing recompiles
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    symbols_path, spacing_path, pages_path, out_dir = argv[1:]
    symbols = read_symbols(symbols_path)
    spacing = read_spacing(spacing_path)
    pages = read_pages(pages_path, spacing)

    write(out_dir + "/ceqn_symbol_rows.inc",
          ["{%d, %d, %d, %d, %s},\n" % row for row in symbols])
    write(out_dir + "/ceqn_spacing_rows.inc",
          ["{%d, %s, %s},\n" % (unit, value, label) for _i, unit, value, label, _l in spacing])
    lines = []
    for number, (_title, indices) in enumerate(pages):
        lines.append("inline constexpr int k_spacing_page_%d[] = {%s};\n" % (number, ", ".join(map(str, indices))))
    lines.append("inline constexpr ceqn_spacing_page k_spacing_pages[] = {\n")
    for number, (title, indices) in enumerate(pages):
        lines.append("    {%s, k_spacing_page_%d, %d},\n" % (title, number, len(indices)))
    lines.append("};\n")
    write(out_dir + "/ceqn_spacing_pages.inc", lines)


if __name__ == "__main__":
    main(sys.argv)
