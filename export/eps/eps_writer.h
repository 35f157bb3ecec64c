// The EPS writer: one laid-out equation as Encapsulated PostScript that also carries the equation
// itself. The plug-in places the picture by its "%%BoundingBox:" and shifts it by its
// "%%Baseline:"; the packed native block in the header comments opens the picture again as an
// editable equation; the PDF writer reads the text again.
//
// Every line ends with a carriage return alone. Coordinates are points (layout units of the scale
// 3200 layout times 0.03125) with three decimals; the body draws with y downward, which the
// header's "1 -1 ... translate scale" turns onto the page.
#pragma once

#include <string>

#include "core/base/myrect.h"

class ceqn;

inline constexpr const char* k_eps_creator_version = "v7.74";

// What only the caller knows: whether a MathML copy of the equation may go into the header (there
// is an active document and the program is not in single-frame mode), and the message the writer
// shows when it had to compose PostScript names.
struct eps_write_context {
    bool mathml_allowed = false;
    bool warn_composed_fonts = true;
    // The QVF text the equation was read from, when the caller has it: the picture carries it as it
    // stands instead of writing the equation again (null: written now).
    const std::string* qvf = nullptr;
};

// Writes the whole EPS of the equation into `out` (cleared first) and its body into `body` as well
// (the PDF writer reads it). The equation is laid out at the export scale while it is written and
// at its own scale again afterwards. False for a null equation (out untouched) or when the drawing
// records cannot be made (out empty).
bool eps_write(ceqn* eqn, std::string& out, std::string& body, const eps_write_context& context = {});

// The warning text naming the fonts whose PostScript names were composed, after "\n\n".
inline constexpr const char* k_eps_composed_fonts_message =
    "Could not get the PostScript name from a font used in the equation.\nQuorvelix will compose the Postscript "
    "name but the EPS file may not be displayed/printed correctly.\nPlease see if it has the used face(Bold or "
    "Italic) and use with caution.";
