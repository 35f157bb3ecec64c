// The dialogs the document's commands open. The commands decide what a dialog starts with and
// what its answer does to the equation; the GUI installs the windows (ui/dialogs). Without them (in
// programs without a window) a command that needs one tells the user it is not available.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editing/palette/palette_handlers.h"

class ceq;

namespace qv::app {

class CQuorvelixDoc;

// The dialogs that choose one option among radio buttons, with a preview.
enum class option_dialog {
    fence,           // options 0-5; the default key "valign"
    template_align,  // options 0-2; the default key "ralign"
    large_operator,  // options 0-1; the default key "lopalign"
};

// What the font dialog starts with and answers: a part that is not uniform starts as mixed (an
// empty name, a face or size below 0); after OK each changed flag says whether the user chose it.
struct font_choice {
    std::string name;
    // What the dialog shows for `name`: the program's own faces by their style (font_box_text).
    std::string shown_name;
    int face = -1;      // bit 1 bold, bit 2 italic (the editor's face bits)
    float points = -1;  // the size in points
    bool name_changed = false;
    bool face_changed = false;
    bool size_changed = false;
};

class document_dialogs {
public:
    virtual ~document_dialogs() = default;
    // Opens on `initial`; `preview` applies a choice to the equation while the dialog is open. The
    // choice after OK, nullopt after Cancel (the caller puts the initial option back).
    virtual std::optional<int> choose_option(option_dialog which, int initial,
                                             const std::function<void(int)>& preview) = 0;
    // The script box alignment for a box level (0, 1 or 2): mode 0-5 and shift in percent, in and
    // out. False after Cancel.
    virtual bool choose_script_alignment(int level, int& mode, int& shift,
                                         const std::function<void(int, int)>& preview) = 0;
    // The rows, columns and alignments of a matrix, in and out; false after Cancel.
    virtual bool choose_matrix_layout(ceqn_matrix_choice& layout) = 0;
    // The fence height dialog on the fence around the caret at its step: it applies its choice
    // itself and puts everything back on Cancel.
    virtual void adjust_fence_height(CQuorvelixDoc& doc, ceq* fence, int step) = 0;
    // The leading and trailing space of the caret's line and the gap between lines, likewise.
    virtual void adjust_line_spacing(CQuorvelixDoc& doc) = 0;
    // A point size for the selection; nullopt after Cancel.
    virtual std::optional<float> choose_other_size(CQuorvelixDoc& doc) = 0;
    // The document's size unit (set by the dialog); false after Cancel.
    virtual bool choose_size_unit(CQuorvelixDoc& doc) = 0;
    // The application-wide preferences (written by the dialog on OK).
    virtual void edit_preferences() = 0;
    // The font, face and size; false after Cancel.
    virtual bool choose_font(font_choice& choice) = 0;
    // The style sets: a chosen set is applied to the document by the dialog.
    virtual void choose_style_set(CQuorvelixDoc& doc) = 0;
    // The Equation Preferences sheet on a start page (0 spacing, 1 style, 2 size, 3 shape); it applies
    // its settings itself (OK as one undo step) and puts everything back on Cancel.
    virtual void edit_style_sheet(CQuorvelixDoc& doc, int start_page);
};

// The start pages of the commands that open the Equation Preferences sheet.
inline constexpr int k_style_sheet_spacing_page = 0;
inline constexpr int k_style_sheet_style_page = 1;
inline constexpr int k_style_sheet_size_page = 2;
inline constexpr int k_style_sheet_shape_page = 3;

// The dialogs in use (null: none).
document_dialogs* get_document_dialogs();
void set_document_dialogs(document_dialogs* dialogs);

}  // namespace qv::app
