#pragma once
// Program-wide values that the equation model, its readers and writers and the painter read. The
// application loads them from the program settings at start-up and keeps them current when the
// user changes them (app/program_settings); the core only reads them, so that it does not depend
// on the application. The defaults are the settings' own defaults. The font quality
// ("AntiAliasingOFF") is kept by the font layer (font_quality in core/base/myfont.h).

#include <cstdint>
#include <string>

#include "core/model/ceqn_color.h"

struct ceqn_program_values {
    // "Western": new vertical fractions and buildrel templates, and ceq_first_box, enter the
    // second box when 1.
    int western = 1;
    // "SInsBaseLine": the root baseline mark.
    int show_root_baseline = 0;
    // "AlertDiffFormat" and the QVF reader's version checks it switches on.
    int alert_diff_format = 0;
    int check_older = 0;
    int check_newer = 0;
    // "CheckMissingFont": the QVF reader checks that the fonts it reads are installed.
    int check_missing_font = 1;
    // "AutoStyle_Function", "AutoStyle_Variable", "AutoStyle_Number".
    int auto_style_function = 1;
    int auto_style_variable = 1;
    int auto_style_number = 1;
    // Display flags "SBound", "SBaseLine", "SCenterLine", "SMBaseLine", "SMCenterLine",
    // "SNestingLevel", "SNudgedParts".
    int show_bounds = 0;
    int show_baseline = 0;
    int show_center_line = 0;
    int show_multiline_baseline = 0;
    int show_multiline_center_line = 0;
    int show_nesting_level = 0;
    int show_nudged_parts = 0;
    // Caret drawn as an underline (flipped by a view command).
    int caret_underline = 1;
    // "SColorInGray": colours are painted as their grey.
    int color_in_gray = 0;
    // The user's own style-set folder when the import/export options choose it; empty otherwise.
    std::string styleset_user_folder;
    // "ralign": the vertical alignment (0 baseline, 1 centre, 2 bottom) new templates of the
    // aligned classes take; rewritten by the template alignment dialog's "&Make Default".
    int template_valign_setting = 0;
    // "KeepSelection": a template inserted over a selection takes the selection into its entry box
    // instead of deleting it.
    int keep_selection = 1;
    // "Space2" and "SpaceShift": the fixed-space codes typed with the space bar, without and with
    // Shift.
    int space2 = 5;
    int space_shift = 6;
    // The user's default colour; counts as set when its name is not empty.
    color_unit_t default_color{};
    // "GoogleEqTooLong": copying a Google Docs equation of 200 characters or more says it may not show.
    int google_eq_too_long = 1;
    // "SizeUnit": the unit in which the editor shows sizes.
    int size_unit = 2;
    // Set while the program runs as an embedding server (no start-up font warnings then).
    int embedded_mode = 0;
};

ceqn_program_values& ceqn_program();
