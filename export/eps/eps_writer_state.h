// The state of one EPS export, which every part of the body writes through: the equation (laid out
// at the export scale), the body text, the procedure blocks used, the fonts named (for the header's
// "%%DocumentFonts:" and the warning about composed names), the options read at the start, and the
// font selected last. One object per export, so that exports do not share anything but the
// colour mode and the installed-font scanner.
#pragma once

#include <string>
#include <vector>

#include "export/body/picture_records.h"
#include "export/eps/eps_procset.h"
#include "export/eps/eps_type42.h"
#include "export/options/impexp_options.h"

class ceq;
class ceqn;

// A font whose PostScript name had to be composed: its name in the equation, the name composed and
// its face bits (1 bold, 2 italic).
struct epsf_fontname_t {
    std::string font_name;
    std::string composed_name;
    int face = 0;
};

class eps_writer_state {
public:
    eps_writer_state(ceqn& eqn_, std::string& out_, const impexp_options_t& options_);

    void mark(eps_block b) { used.mark(b); }
    // Records a PostScript name for the header, once.
    void note_document_font(const std::string& name);
    // Records a byte code shown through the encoding, or a glyph shown by name, in current_font:
    // the fonts the picture carries hold those glyphs.
    void note_shown_code(unsigned code) { shown_in_current_font().note_code(code); }
    void note_shown_name(std::string_view name) { shown_in_current_font().note_name(name); }

    ceqn& eqn;
    std::string& out;
    impexp_options_t options;
    eps_block_set used;
    // PostScript names the body selected, in order of first use.
    std::vector<std::string> document_fonts;
    std::vector<epsf_fontname_t> composed_fonts;
    // The PostScript name selected last: glyph names of characters shown by name are that font's.
    std::string current_font;
    // The family and face current_font was found for (eps_select_font), once one was.
    bool font_selected = false;
    std::string current_family;
    int current_face = 0;
    // Colours are written as their grey (the "SColorInGray" display setting).
    bool gray = false;
    // Characters that had no glyph name (each beeped).
    int unnamed_glyphs = 0;
    // What was shown in each font, in order of first use.
    std::vector<eps_shown_glyphs> shown;

private:
    eps_shown_glyphs& shown_in_current_font();
    std::size_t shown_current_ = 0;
};

// The colour mode every EPS writer sets before writing (2: CMYK and custom colours).
void eps_set_color_mode(int mode);
int eps_color_mode();
