#!/usr/bin/python3
"""Turns the model's table files into C++ initialisers and the names code uses for the model's numbers.

    make_model_tables.py SYMBOLS_TSV TABLES_DIR OUT_DIR

reads SYMBOLS_TSV and, from TABLES_DIR, spacing.tsv, spacing_pages.tsv, spacing_classes.tsv, templates.tsv and
stretchy.tsv, and writes into OUT_DIR:
  ceqn_symbol_rows.inc      one brace initialiser per symbol row
  ceqn_symbol_ids.inc       the enumerators ceqn_symbol_<TeX name> = index
  ceqn_spacing_rows.inc     one initialiser per spacing index
  ceqn_spacing_pages.inc    page titles with their index lists
  ceqn_vocabulary_ids.inc   the enums of spacing classes, spacing indices, template and stretchy codes and their
                            families, with their counts
  ceqn_vocabulary_rows.inc  the spacing-class labels and the traits rows of the template and stretchy codes
Every file is checked as it is read; any defect stops the build with a message naming file and line.
"""

import os
import re
import sys

SYMBOL_COUNT = 716
SPACING_COUNT = 140
SPACING_CLASS_COUNT = 11
TEMPLATE_COUNT = 64
STRETCHY_COUNT = 63
SLOT_COUNT = 16
UNITS = {0, 1, 2, 3, 4, 5, 6}
INNER_RULES = {"none": ("false", "false"), "last": ("false", "true"), "both": ("true", "true")}
SHAPES = {"A": "ctempl_shape_a", "B": "ctempl_shape_b", "C": "ctempl_shape_c", "D": "ctempl_shape_d",
          "E": "ctempl_shape_e", "F": "ctempl_shape_f"}
SIZE_FORMS = {"s%d" % n: "ctempl_size_form_s%d" % n for n in range(1, 10)}
SIZE_FORMS["own"] = "ctempl_size_form_own"
ALIGN_DEFAULTS = {name: "ctempl_align_default_" + name for name in ("none", "ralign", "valign", "lopalign", "sbalign")}
# Where a script template's scripts stand: (upper, lower, before the base).
SCRIPT_SIDES = {"-": (False, False, False), "up": (True, False, False), "down": (False, True, False),
                "both": (True, True, False), "left_up": (True, False, True), "left_down": (False, True, True),
                "left_both": (True, True, True)}
YES_NO = {"yes": "true", "no": "false"}

# A name becomes part of a C++ identifier: lower-case words (symbols keep their TeX spelling).
NAME = re.compile(r"[a-z][a-z0-9_]*\Z")
TEX_NAME = re.compile(r"\\[A-Za-z][A-Za-z0-9_]*\Z")


def fail(path, line, message):
    sys.exit("%s:%d: %s" % (path, line, message))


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


def columns_of(path, wanted, exact=True):
    """(line number, {column: text}) of every row, found by the header's names. With exact, every row has
    as many fields as the header; otherwise missing trailing fields read as empty."""
    header, table = table_of(path)
    missing = [c for c in wanted if c not in header]
    if missing:
        fail(path, 0, "header lacks the columns %s" % ", ".join(missing))
    at = {c: header.index(c) for c in wanted}
    rows = []
    for line, fields in table:
        if len(fields) > len(header) or (exact and len(fields) != len(header)):
            fail(path, line, "expected %d columns (%s)" % (len(header), ", ".join(header)))
        fields = fields + [""] * (len(header) - len(fields))
        rows.append((line, {c: fields[i] for c, i in at.items()}))
    return rows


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


def in_order(number, rows, path, line, what):
    if number != len(rows):
        fail(path, line, "%s %d out of order (expected %d)" % (what, number, len(rows)))


def check_count(rows, expected, path, what):
    if len(rows) != expected:
        fail(path, 0, "%d %s rows, expected %d" % (len(rows), what, expected))


def check_name(name, seen, path, line, what, pattern=NAME):
    """A name that code spells as part of an identifier: well formed and not given twice in its table."""
    if not pattern.match(name):
        fail(path, line, "%s %r is not a lower-case name (letters, digits, underscores)" % (what, name))
    if name in seen:
        fail(path, line, "%s %r already on line %d" % (what, name, seen[name]))
    seen[name] = line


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
    rows = []
    names = {}
    for line, col in columns_of(path, SYMBOL_COLUMNS):
        index = to_int(col["index"], path, line, "index")
        name = col["name"]
        slot = to_int(col["slot"], path, line, "slot")
        cls = to_int(col["class"], path, line, "class")
        code = to_int(col["code"], path, line, "code")
        in_order(index, rows, path, line, "index")
        # The name without its backslash names the symbol in code (ceqn_symbol_plus), so it must make an
        # identifier and be the only one of its spelling.
        if not TEX_NAME.match(name):
            fail(path, line, "name must be a backslash, letters, digits and underscores: %r" % name)
        if name in names:
            fail(path, line, "name %r already on line %d" % (name, names[name]))
        names[name] = line
        if not 0 <= slot < SLOT_COUNT:
            fail(path, line, "font slot %d outside 0-%d" % (slot, SLOT_COUNT - 1))
        if not 0 <= cls < SPACING_CLASS_COUNT:
            fail(path, line, "spacing class %d outside 0-%d" % (cls, SPACING_CLASS_COUNT - 1))
        if not 0 <= code <= 0xFFFF:
            fail(path, line, "code %d outside 0-65535" % code)
        # source names the glyph the fonts copy (a character or a named glyph); unicode is the meaning, kept as
        # data for the converters' check and not compiled into the model.
        if not (col["source"].startswith("@") and len(col["source"]) > 1):
            if code_point(col["source"], path, line, "source") == 0:
                fail(path, line, "source must be U+XXXX or @glyph: %r" % col["source"])
        code_point(col["unicode"], path, line, "unicode")
        rows.append((index, slot, cls, code, c_string(name, path, line), name[1:]))
    check_count(rows, SYMBOL_COUNT, path, "symbol")
    return rows


def read_spacing(path):
    rows = []
    ids = {}
    for line, col in columns_of(path, ("index", "id", "unit", "value", "label"), exact=False):
        index = to_int(col["index"], path, line, "index")
        unit = to_int(col["unit"], path, line, "unit")
        value = col["value"]
        in_order(index, rows, path, line, "index")
        check_name(col["id"], ids, path, line, "id")
        if unit not in UNITS:
            fail(path, line, "unknown unit %d" % unit)
        try:
            float(value)
        except ValueError:
            fail(path, line, "value is not a number: %r" % value)
        literal = value if "." in value else value + ".0"
        rows.append((index, unit, literal + "f", c_string(col["label"], path, line), line, col["id"]))
    check_count(rows, SPACING_COUNT, path, "spacing")
    return rows


def read_pages(path, spacing):
    pages = []
    seen = {}
    for line, fields in table_of(path)[1]:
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
    for index, _unit, _value, label, line, _id in spacing:
        if label != '""' and index not in seen:
            fail(path, 0, "labelled spacing index %d is on no page" % index)
    return pages


def read_spacing_classes(path):
    rows = []
    names = {}
    for line, col in columns_of(path, ("class", "name", "label")):
        number = to_int(col["class"], path, line, "class")
        in_order(number, rows, path, line, "class")
        check_name(col["name"], names, path, line, "name")
        if not col["label"]:
            fail(path, line, "class %d has no label" % number)
        rows.append((col["name"], c_string(col["label"], path, line)))
    check_count(rows, SPACING_CLASS_COUNT, path, "spacing class")
    return rows


def spacing_class_of(text, classes, path, line, what):
    if text not in classes:
        fail(path, line, "%s %r is no spacing class (%s)" % (what, text, ", ".join(classes)))
    return "spacing_class_" + text


def read_codes(path, count, what, extra, classes):
    """The rows of a code table (templates.tsv, stretchy.tsv): code in order, a unique name, a family and the
    two spacing classes, then the columns `extra` names, each checked by its function."""
    rows = []
    names = {}
    families = []
    for line, col in columns_of(path, ("code", "name", "family", "left", "right") + tuple(extra)):
        code = to_int(col["code"], path, line, "code")
        in_order(code, rows, path, line, "code")
        check_name(col["name"], names, path, line, "name")
        family = col["family"]
        if not NAME.match(family):
            fail(path, line, "family %r is not a lower-case name" % family)
        if family not in families:
            families.append(family)
        row = {
            "line": line,
            "name": col["name"],
            "family": family,
            "left": spacing_class_of(col["left"], classes, path, line, "left"),
            "right": spacing_class_of(col["right"], classes, path, line, "right"),
        }
        for column, check in extra.items():
            row[column] = check(col[column], path, line)
        rows.append(row)
    check_count(rows, count, path, what)
    return rows, families


def inner_rule(text, path, line):
    if text not in INNER_RULES:
        fail(path, line, "inner must be one of %s: %r" % (", ".join(INNER_RULES), text))
    return INNER_RULES[text]


def one_of(column, choices):
    """A column check: the text must be one of the choices' keys; answers its C++ name."""
    def check(text, path, line):
        if text not in choices:
            fail(path, line, "%s must be one of %s: %r" % (column, ", ".join(choices), text))
        return choices[text]
    return check


def variant_slot(text, path, line):
    slot = to_int(text, path, line, "variant_slot")
    if not 0 <= slot < SLOT_COUNT:
        fail(path, line, "font slot %d outside 0-%d" % (slot, SLOT_COUNT - 1))
    return str(slot)


STRETCHY_RECORDS = ("none", "stretch", "boxstyle")
STRETCHY_PARAMETERS = ("none", "count", "frame_type")


def stretchy_record(text, path, line):
    if text not in STRETCHY_RECORDS:
        fail(path, line, "record must be one of %s: %r" % (", ".join(STRETCHY_RECORDS), text))
    return "cvariable_record::" + text


def stretchy_parameter(text, path, line):
    if text not in STRETCHY_PARAMETERS:
        fail(path, line, "parameter must be one of %s: %r" % (", ".join(STRETCHY_PARAMETERS), text))
    return "cvariable_parameter::" + text


def stretchy_instance(text, path, line):
    if text != "-" and not NAME.match(text):
        fail(path, line, "instance %r is neither - nor a code name" % text)
    return text


def resolve_instances(rows, path):
    """Turns each row's instance into the code whose class serves it. A row served by another names a row that
    serves itself, so that a lookup never goes round."""
    codes = {row["name"]: code for code, row in enumerate(rows)}
    for code, row in enumerate(rows):
        name = row["instance"]
        if name == "-":
            row["instance"] = str(code)
            continue
        if name not in codes:
            fail(path, row["line"], "instance %r names no code" % name)
        target = rows[codes[name]]
        if target["instance"] not in ("-", str(codes[name])):
            fail(path, row["line"], "instance %r is itself served by another class" % name)
        row["instance"] = str(codes[name])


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


def enum_lines(type_name, prefix, names, count_name):
    lines = ["enum %s : std::int32_t {\n" % type_name]
    lines += ["    %s%s = %d,\n" % (prefix, name, number) for number, name in enumerate(names)]
    lines.append("};\n")
    if count_name:
        lines.append("inline constexpr int %s = %d;\n" % (count_name, len(names)))
    return lines


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    symbols_path, tables_dir, out_dir = argv[1:]
    table = lambda name: os.path.join(tables_dir, name)
    classes = read_spacing_classes(table("spacing_classes.tsv"))
    class_names = [name for name, _label in classes]
    symbols = read_symbols(symbols_path)
    spacing = read_spacing(table("spacing.tsv"))
    pages = read_pages(table("spacing_pages.tsv"), spacing)
    template_columns = {"inner": inner_rule, "shape": one_of("shape", SHAPES),
                        "size_form": one_of("size_form", SIZE_FORMS),
                        "align_default": one_of("align_default", ALIGN_DEFAULTS),
                        "scripts": one_of("scripts", SCRIPT_SIDES)}
    templates, template_families = read_codes(table("templates.tsv"), TEMPLATE_COUNT, "template", template_columns,
                                              class_names)
    stretchy, stretchy_families = read_codes(table("stretchy.tsv"), STRETCHY_COUNT, "stretchy",
                                             {"variant_slot": variant_slot, "record": stretchy_record,
                                              "parameter": stretchy_parameter, "instance": stretchy_instance,
                                              "over_text": one_of("over_text", YES_NO)},
                                             class_names)
    resolve_instances(stretchy, table("stretchy.tsv"))

    write(out_dir + "/ceqn_symbol_rows.inc",
          ["{%d, %d, %d, %d, %s},\n" % row[:5] for row in symbols])
    write(out_dir + "/ceqn_symbol_ids.inc",
          ["ceqn_symbol_%s = %d,\n" % (row[5], row[0]) for row in symbols])
    write(out_dir + "/ceqn_spacing_rows.inc",
          ["{%d, %s, %s},\n" % (unit, value, label) for _i, unit, value, label, _l, _id in spacing])
    lines = []
    for number, (_title, indices) in enumerate(pages):
        lines.append("inline constexpr int k_spacing_page_%d[] = {%s};\n" % (number, ", ".join(map(str, indices))))
    lines.append("inline constexpr ceqn_spacing_page k_spacing_pages[] = {\n")
    for number, (title, indices) in enumerate(pages):
        lines.append("    {%s, k_spacing_page_%d, %d},\n" % (title, number, len(indices)))
    lines.append("};\n")
    write(out_dir + "/ceqn_spacing_pages.inc", lines)

    lines = enum_lines("spacing_class", "spacing_class_", class_names, "spacing_class_count")
    lines += enum_lines("spacing_index", "spacing_", [row[5] for row in spacing], None)
    lines += enum_lines("ctempl_code", "ctempl_code_", [row["name"] for row in templates], "ctempl_code_count")
    lines += enum_lines("ctempl_family", "ctempl_family_", template_families, None)
    lines += enum_lines("cvariable_code", "cvariable_code_", [row["name"] for row in stretchy], "cvariable_code_count")
    lines += enum_lines("cvariable_family", "cvariable_family_", stretchy_families, None)
    write(out_dir + "/ceqn_vocabulary_ids.inc", lines)

    lines = ["inline constexpr const char* k_spacing_class_labels[] = {\n"]
    lines += ["    %s,\n" % label for _name, label in classes]
    lines.append("};\n")
    lines.append("inline constexpr ctempl_traits k_template_traits[] = {\n")
    for row in templates:
        first, last = row["inner"]
        lines.append('    {"%s", ctempl_family_%s, %s, %s, %s, %s, %s, %s, %s},\n' %
                     (row["name"], row["family"], row["left"], row["right"], first, last, row["shape"],
                      row["size_form"], row["align_default"]))
    lines.append("};\n")
    lines.append("inline constexpr ctempl_script_sides k_template_script_sides[] = {\n")
    for row in templates:
        lines.append("    {%s},\n" % ", ".join("true" if side else "false" for side in row["scripts"]))
    lines.append("};\n")
    lines.append("inline constexpr cvariable_traits k_stretchy_traits[] = {\n")
    for row in stretchy:
        lines.append('    {"%s", cvariable_family_%s, %s, %s, %s, %s, %s, %s},\n' %
                     (row["name"], row["family"], row["left"], row["right"], row["variant_slot"], row["record"],
                      row["parameter"], row["instance"]))
    lines.append("};\n")
    lines.append("inline constexpr bool k_stretchy_over_text[] = {%s};\n" %
                 ", ".join(row["over_text"] for row in stretchy))
    write(out_dir + "/ceqn_vocabulary_rows.inc", lines)


if __name__ == "__main__":
    main(sys.argv)
