#pragma once
// The palette-group handlers: one per group of the template and symbol palettes, each performing
// the cells of its group (palette_groups.h) at its editor's caret and describing the change in the
// palette command's do-record. The editor owns them (template_groups, symbol_groups).
//
// A few cells open a dialog: the frame, the matrix size, the spacing preferences. Code below the
// GUI asks for them through ceqn_palette_dialogs, which the GUI installs; without it every dialog
// counts as cancelled and those cells insert nothing.

#include <array>
#include <cstdint>
#include <string_view>

#include "editing/editor/ceqn_do.h"
#include "editing/palette/palette_groups.h"

class ceqn_editor;

struct ceqn_frame_choice {
    int frame_type = 0;
    // "Change the current Frame": change the frame of the box holding the caret instead of inserting.
    bool change_current = false;
};

// A rule line the matrix dialog draws between rows or columns, over the cells `from` to `to` (in
// either order) across it; its pen style (0 solid to 4 dash-dot-dot) is the dialog's own picture.
inline constexpr int k_matrix_choice_rules = 32;
inline constexpr int k_matrix_rule_styles = 5;
struct ceqn_matrix_rule {
    bool present = false;
    int style = 0;
    int from = 0;
    int to = k_matrix_choice_rules - 1;
};

struct ceqn_matrix_choice {
    int columns = 0;
    int rows = 0;
    int column_align = 0;
    int row_align = 0;
    bool same_width = false;
    std::uint8_t second_flag = 0;  // carried from the matrix the dialog was opened on
    // Vertical rule j lies right of column j, horizontal rule i below row i.
    std::array<ceqn_matrix_rule, k_matrix_choice_rules> vertical{};
    std::array<ceqn_matrix_rule, k_matrix_choice_rules> horizontal{};
};

class ceq;
// Gives a new matrix the choice's flags and the rules that lie inside its grid (those whose lower
// cell is inside the grid across them), each from its lower cell to its higher.
void add_matrix_choice_rules(ceq* matrix, const ceqn_matrix_choice& choice);

class ceqn_palette_dialogs {
public:
    virtual ~ceqn_palette_dialogs() = default;
    // The frame dialog, opened on a frame type; `inside_box` offers changing the current frame.
    // False when cancelled.
    virtual bool choose_frame(int initial_type, bool inside_box, ceqn_frame_choice& choice) = 0;
    // The matrix dialog, opened with a size. False when cancelled.
    virtual bool choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) = 0;
    // The active document's preferences on the page of the space settings; returns once closed
    // (at once when no document is open).
    virtual void open_shape_preferences() = 0;
};

// The dialogs in use (null: none, every dialog cancelled); the GUI sets them at start.
ceqn_palette_dialogs* palette_dialogs();
void set_palette_dialogs(ceqn_palette_dialogs* dialogs);

// The message an item number beyond its group's cells shows.
inline constexpr std::string_view k_item_not_supported = "This item is not supported.";

// A group's handler: reads the cell's row and performs it.
class cdo_group : public ceqn_do {
public:
    cdo_group(ceqn_editor* editor, palette_family family, int group);
    bool insert_item(ceqn_do_record& record, int item) override { return insert_chosen_item(record, item, 0); }
    bool insert_chosen_item(ceqn_do_record& record, int item, unsigned flags) override;

    palette_family family;
    int group;
};

// Gives the editor its 18 template and 18 symbol handlers (replacing any it has).
void ceqn_install_palette_groups(ceqn_editor& editor);
