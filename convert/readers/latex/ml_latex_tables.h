// The LaTeX reader's command tables (resources/convert/latex_reader_tables.txt, compiled in): spacing commands,
// commands, environments and bracket pairs, other names of commands, colour names, fences, accents, decorations,
// long arrows and length units.
#pragma once

#include "convert/tables/ml_form_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CMlLatexCommandRow {
    std::string name;
    int optional;
    int required;
    int handler;
};

struct CMlLatexEnvironmentRow {
    std::string opening;
    std::string closing;
    int kind;
};

struct CMlLatexCodeRow {
    std::string name;
    int kind;  // the template kind of a decoration; 0 elsewhere
    int code;
};

struct CMlLatexUnitRow {
    std::string name;
    double factor;
};

const std::vector<CMlLatexCommandRow>& cml_latex_spacing_table();
const std::vector<CMlLatexCommandRow>& cml_latex_command_table();
const std::vector<CMlLatexEnvironmentRow>& cml_latex_environment_table();
const std::vector<CMlLatexUnitRow>& cml_latex_length_units();

// The packed RGB value of a colour name (lower case), or -1.
int cml_latex_colour_by_name(std::string_view name);
// The fence code of a fence text after "\left" or "\right", or -1.
int cml_latex_fence_code(std::string_view fence);
// The accent code of an accent command, or -1.
int cml_latex_accent_code(std::string_view name);
// The template kind and code of a decoration or over/under arrow; false when the name has none.
bool cml_latex_decoration(std::string_view name, int& kind, int& code);
// The character a command spells ("\slash" is "/"), or empty.
std::string cml_latex_character_by_name(std::string_view name);
// The command another name stands for ("\lor" is "\vee"); the name itself when it is no other name.
std::string_view cml_latex_command_alias(std::string_view name);
// The arrow code of a long arrow command, or -1.
int cml_latex_arrow_code(std::string_view name);
// Space units (1/220 em) in one unit of a length; 1 for a unit the table lacks (also the empty unit).
double cml_latex_unit_factor(std::string_view unit);

// The converter tables' integral, big operator, symbol and character of a LaTeX name (or of the command it is
// another name of) for the target, as cml_integral_by_latex, cml_bigop_by_latex, cml_symbol_id_by_latex and
// cml_char_by_latex give them; a name no row has is refused at once.
std::optional<CMlIntegralRow> cml_latex_integral(std::string_view name, int platform, int version);
std::optional<CMlBigopRow> cml_latex_bigop(std::string_view name, int platform, int version);
int32_t cml_latex_symbol_id(std::string_view name);
int32_t cml_latex_character_code(std::string_view text, int platform, int version);

// Whether an array environment opens with this row (array, gathered, aligned, align, cases, matrices).
bool cml_latex_is_array_kind(int kind);

// The text of the tables file.
std::string_view cml_latex_reader_tables_text();
