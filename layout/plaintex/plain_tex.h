#pragma once
// The program's own Plain TeX dialect: "$$ ... $$" with backslash keywords ("\over", "\sqrt",
// "\left", "\matrix") and the TeX names of the symbol table. The reader builds equation nodes
// directly with the element constructors, through a table-driven LALR(1) parser that GNU Bison
// generates at build time from plain_tex_grammar.y; the writer walks an equation's nodes and writes
// the same dialect back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ceq.h"

// Where a read met text its grammar has no place for, counted from 1.
struct plain_tex_place {
    int line = 0;
    int column = 0;
};

struct plain_tex_problem {
    plain_tex_place place;
    std::string message;
};

struct plain_tex_read_result {
    // The equation's top box (a box or a pile), owned by the caller; null when the read failed.
    ceq* root = nullptr;
    // Why the read failed (root null), with the place it stopped at. A text whose every part went with groups
    // left empty for syntax errors read nothing: it fails with the first of those errors.
    plain_tex_problem error;
    // Syntax errors the reader absorbed: each group that held one reads as an empty box, so a caller
    // that keeps the equation has lost that text and says so.
    std::vector<plain_tex_problem> absorbed;
    // The control words that name nothing the reader knows ("\foo"), read as their letters in function style: once
    // each, without the backslash, in the order met.
    std::vector<std::string> unknown_words;
};

// Reads Plain TeX text: everything before its first "$" is skipped, the rest must be math. On
// success the root has been through plain_tex_fix_tree at size level 0.
plain_tex_read_result read_plain_tex(std::string_view text);

// The size pass: gives every node below `node` the size level its place calls for (scripts one
// step smaller, large-operator signs the symbol size); nodes whose size a prefix fixed keep theirs.
// Answers the last node handled.
ceq* plain_tex_fix_tree(int level, ceq* node);
// The pass for one node of any kind (a pile runs it on each row).
void plain_tex_fix_node(int level, ceq* node);

// What a write could not carry, for the caller to tell the user.
struct plain_tex_writing {
    // Each construct the dialect has no form for, in the order met ("a clockwise contour integral, written as
    // \oint"); the same text once for each place.
    std::vector<std::string> lost;
    // Control words written for letters in function style that spell no function name ("\foo"): the dialect
    // reads them back as those letters, plain TeX knows none of them.
    std::vector<std::string> letter_words;
    // The symbols written by their TeX names ("\\alpha"), once each: plain TeX lacks some of them, which the
    // macro file defines.
    std::vector<std::string> symbol_words;
};

// Writes an equation's root (a box or a pile) in the dialect, "$$ ... $$", appending to out.
// With root_index, a root with an index is written "\sqrt[n]{x}", else "\root{n}\of{x}".
void write_plain_tex(std::string& out, const ceq* root, bool root_index = false, plain_tex_writing* notes = nullptr);

// A document plain `tex` typesets as it stands: the dialect's macros (the text of the macro file the program
// ships, "quorvelix.tex"), a definition for each of the notes' letter words, the written equation and "\bye".
std::string plain_tex_document(std::string_view macros, std::string_view equation, const plain_tex_writing& notes);

// How a standalone document defines a letter word ("\\def\\foo{...}"): as its letters in function style, the meaning
// the reader gives the word, so that a document holding the definition knows the word.
std::string plain_tex_letter_word_definition(std::string_view word);

// The symbol words of a write that the macro file (its text) has no sign for: a document plain tex typesets shows
// their names instead ("\\qv@nosign" marks them there).
std::vector<std::string> plain_tex_signless_symbols(std::string_view macros, const plain_tex_writing& notes);
