#!/usr/bin/env python3
"""qv_unity_groups.py BATCH SOURCE...: prints "GROUP|SOURCE" lines that put the sources into unity groups.

A unity build compiles several sources as one file, so that the headers they share are read once. Two
sources that each define a helper of the same name in an anonymous namespace (or a struct, a constant,
an alias, a macro) cannot share a file, and the sources change all the time. So the names each source
declares at file scope (the lines that start in the first column) are read here, and a source joins
the first group of fewer than BATCH sources that declares none of its names. A source that changes the
files after it (a macro, a pragma) ends its group. A using-directive is let be: a name it brings in
that meets a later source's own name makes a call ambiguous, which the compiler reports. Reading too much only makes more
groups; a name missed here shows as a redefinition, which a rename mends.
"""
import re
import sys

SKIP_WORDS = {"namespace", "template", "extern", "return", "public", "private", "protected", "friend"}
DECLARED_TYPE = re.compile(r"^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=")
MACRO = re.compile(r"^#\s*define\s+(\w+)")
MACRO_CALL = re.compile(r"^([A-Z][A-Z0-9_]*)\s*\(\s*(\w+)")


def names_of(path):
    names = set()
    closes = False
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return names, True
    for line in lines:
        if not line or line[0] in " \t}/*{)\"'":
            continue
        if line.startswith("#"):
            match = MACRO.match(line)
            if match:
                names.add(match.group(1))
                closes = True
            elif re.match(r"^#\s*(pragma|undef)", line):
                closes = True
            continue
        # Namespaces may be opened again, and an alias repeated; a template's head names only parameters.
        if re.match(r"^(using\s+namespace|namespace|template)\b", line):
            continue
        match = DECLARED_TYPE.match(line) or ALIAS.match(line)
        if match:
            names.add(match.group(1))
            continue
        match = MACRO_CALL.match(line)
        if match:
            # TEST(Suite, Name) and kin: gtest itself refuses a name given twice in one program; the
            # suite name can be shared. Other macros at file scope may define what their argument names.
            if not match.group(1).startswith(("TEST", "TYPED_TEST", "INSTANTIATE_", "REGISTER_")):
                names.add(match.group(2))
            continue
        head = re.split(r"[(=\[{;]", line, maxsplit=1)[0].rstrip()
        # A qualified name (a member defined out of its class) belongs to its class and cannot meet
        # another source's.
        match = re.search(r"(::\s*)?(~?)([A-Za-z_]\w*)$", head)
        if match and not match.group(1) and match.group(3) not in SKIP_WORDS:
            names.add(match.group(3))
    return names, closes


def main():
    batch = max(1, int(sys.argv[1]))
    groups = []  # [names, count, closed]
    for source in sys.argv[2:]:
        names, closes = names_of(source)
        for index, group in enumerate(groups):
            if not group[2] and group[1] < batch and not (group[0] & names):
                break
        else:
            groups.append([set(), 0, False])
            index = len(groups) - 1
        group = groups[index]
        group[0] |= names
        group[1] += 1
        group[2] = closes or group[1] >= batch
        print(f"{index}|{source}")


if __name__ == "__main__":
    main()
