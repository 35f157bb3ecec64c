#!/usr/bin/env python3
"""Writes tex_words.txt: every control word of letters alone that plain `tex` knows once the dialect's macro file
(quorvelix.tex, beside this script) is read, as tex itself answers for each.

    python3 resources/plaintex/make_tex_words.py [OUT]    (default: tex_words.txt beside this script)

Run it again whenever quorvelix.tex defines another word of letters alone, or for another TeX. It needs `tex` and
`kpsewhich` (TeX Live).

TeX cannot list what it knows, so the words asked about are every name that can be defined there:
- TeX's primitives: the names tex is built with are strings in the program, each followed by a zero byte, the
  linker keeping a name that ends another as that one's tail ("chardef" in "mathchardef"), so the letters that end
  each string of the program and every tail of them are asked about;
- the control words the files of the plain format and the macro file name (plain.tex, hyphen.tex, amssym.tex,
  amssym.def, quorvelix.tex), with the words \\newif makes for each of their conditionals (\\iffoo: \\footrue,
  \\foofalse);
- every word of one or two letters.
tex then reads the macro file and tells each word from a word nothing defines (\\ifx); the words it knows are
written one a line, in byte order, after the comment lines (beginning with %) that say where they come from.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MACRO_FILE = os.path.join(HERE, "quorvelix.tex")
# Words asked about in one run of tex: each one it reads takes a place in its table of names.
CHUNK = 5000


def program_words(path):
    words = set()
    with open(path, "rb") as f:
        data = f.read()
    for run in re.findall(rb"[\x20-\x7e]+", data):
        tail = re.search(rb"[A-Za-z]+$", run)
        if tail is None:
            continue
        letters = tail.group(0).decode("ascii")
        for start in range(len(letters)):
            words.add(letters[start:])
    return words


def source_words(paths):
    words = set()
    for path in paths:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        for word in re.findall(r"\\([A-Za-z]+)", text):
            words.add(word)
            if word.startswith("if") and len(word) > 2:
                words.add(word[2:] + "true")
                words.add(word[2:] + "false")
    return words


def short_words():
    letters = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)]
    return set(letters) | {a + b for a in letters for b in letters}


def known_to_tex(tex, words):
    known = []
    with tempfile.TemporaryDirectory() as work:
        for first in range(0, len(words), CHUNK):
            chunk = words[first:first + CHUNK]
            lines = [
                "\\input quorvelix",
                # A name of the run's own, which nothing defines: "@" is a letter only from here on.
                "\\catcode`\\@=11",
                "\\immediate\\openout15=known.txt",
            ]
            for word in chunk:
                lines.append("\\ifx\\%s\\qv@nothing\\else\\immediate\\write15{%s}\\fi" % (word, word))
            lines += ["\\immediate\\closeout15", "\\end", ""]
            with open(os.path.join(work, "ask.tex"), "w", encoding="ascii") as f:
                f.write("\n".join(lines))
            env = dict(os.environ, TEXINPUTS=HERE + ":")
            run = subprocess.run([tex, "-interaction=nonstopmode", "-halt-on-error", "ask.tex"], cwd=work, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if run.returncode != 0:
                sys.exit("tex stopped:\n" + run.stdout.decode("latin-1")[-2000:])
            with open(os.path.join(work, "known.txt"), encoding="ascii") as f:
                known += [line.strip() for line in f if line.strip()]
    return known


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "tex_words.txt")
    tex = shutil.which("tex")
    if tex is None:
        sys.exit("tex is not installed (Debian package texlive-binaries)")
    tex = os.path.realpath(tex)
    sources = [subprocess.run(["kpsewhich", name], stdout=subprocess.PIPE, check=True).stdout.decode().strip()
               for name in ("plain.tex", "hyphen.tex", "amssym.tex", "amssym.def")]
    if not all(sources):
        sys.exit("kpsewhich does not find the plain format's files")
    words = sorted(program_words(tex) | source_words(sources + [MACRO_FILE]) | short_words())
    known = sorted(set(known_to_tex(tex, words)))
    version = subprocess.run([tex, "--version"], stdout=subprocess.PIPE).stdout.decode().splitlines()[0]
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("% The control words of letters alone that plain tex knows once quorvelix.tex is read: the Plain TeX\n")
        f.write("% writer writes none of them for letters in function style. Made by make_tex_words.py with\n")
        f.write("%% %s, which was asked about %d words.\n" % (version, len(words)))
        for word in known:
            f.write(word + "\n")
    print("%d of %d words known to tex, written to %s" % (len(known), len(words), out))


if __name__ == "__main__":
    main()
