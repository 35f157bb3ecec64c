#pragma once
// One equation: the root of its node tree and every setting that layout, drawing and QVF text
// depend on. A new equation starts from the user's default-settings file in the style-set folder
// when there is one and a reader for it is installed, else from the built-in tables.

#include <cstddef>
#include <cstdint>

#include "core/base/cunit.h"
#include "core/base/myfont.h"
#include "core/base/myrect.h"
#include "core/base/mystring.h"
#include "core/model/ceq.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_values.h"
#include "core/tables/ceqn_tables.h"

inline constexpr const char* ceqn_default_settings_file = "DefaultSetting7.5.qvd";
// A default-settings file holds a header and one settings block; anything larger is not one.
inline constexpr std::size_t ceqn_default_settings_max_bytes = 4u << 20;

// Bit 0 of the gap value at row 11, column 10: the integral sizes 8 and 9 read their own entries.
inline constexpr int ceqn_gap_flag_row = 11;
inline constexpr int ceqn_gap_flag_column = 10;
inline constexpr int ceqn_gap_flag_integral_sizes = 0x1;

class ceqn;

// The built-in settings of the tables, made once: new equations and the QVF reader start from them.
// Its names are frozen (mystring::freeze), so that the copies equations and readers hold share them.
struct ceqn_builtin_settings {
    ceqn_style styles[ceqn_style_count];
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    mystring font_names[ceqn_font_slot_count];
    // The names as they would be read from a file into their slots (ceqn_fix_variable_font_name).
    mystring read_font_names[ceqn_font_slot_count];
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    float root_params[ceqn_root_param_count] = {};
};
const ceqn_builtin_settings& ceqn_builtin();

// The seam through which the QVF reader fills a new equation's settings from the default-settings
// file: given the whole file, it sets the styles, sizes, spacings, font names, SUM and INT
// choices, background colour, arrowheads and gap table it reads (the equation already holds the
// built-in values, so a damaged file leaves the rest built-in), never the title, colours or root.
// Until one is installed, every new equation takes the built-in tables.
using ceqn_default_settings_reader = void (*)(ceqn& equation, const char* data, std::size_t length);
ceqn_default_settings_reader ceqn_set_default_settings_reader(ceqn_default_settings_reader reader);

class ceqn {
public:
    ceqn();
    ceqn(const ceqn&) = delete;
    ceqn& operator=(const ceqn&) = delete;
    // Frees the tree; the last equation also releases the shared table handle.
    virtual ~ceqn();

    void set_root(ceq* node) { root = node; }
    // The size of a level; levels 8 and 9 read levels 3 and 4 unless the gap flag is set.
    cunit* size_unit(int level);
    cunit* size_unit_raw(int level);
    cunit* spacing_unit(int i);
    ceqn_style* style_entry(int i);
    mystring* font_name_slot(int i);
    // The accessors above answer null outside their tables.

    void set_builtin_defaults();

    int sum_choice() const { return sum_choice_; }
    int int_choice() const { return int_choice_; }
    // Choices outside the SUM (1-6) and INT (1-3) tables become the factory choices.
    void set_sum_choice(int choice) { sum_choice_ = ceqn_checked_sum_choice(choice); }
    void set_int_choice(int choice) { int_choice_ = ceqn_checked_int_choice(choice); }

    bool find_color(std::int32_t id, color_unit_t* out) const { return colors.find_id(id, out, nullptr); }
    // Takes over every entry of other; an empty other leaves only the default colour.
    void set_color_table(const ceqn_color_table& other);
    // Brings the colours a pasted subtree uses from its own list into this equation's, giving the
    // subtree the ids they have here.
    void merge_colors(ceqn_color_table& source, ceq* subtree);

    // The living equations and whether the shared table handle exists (for tests).
    static int living_count();
    static bool table_exists();

    // Layout services (core/services/ceqn_layout.cpp): fonts, sizes and fixed lengths of nodes, conversions
    // into layout units (points x scale / 100), absolute positions and bounds, and the dirty marks
    // that tell the next layout where to start.
    float to_layout(float points) const;
    float cunit_to_layout(const cunit& length, float base) const;
    float base_size_pt() const;
    float scale_by_base_size(float value, float factor) const;
    // A fixed layout length of kind 0-29 at a font size in layout units.
    float dimension(int kind, float size) const;
    void font_name_for_node(const ceq* node, mystring& out) const;
    // The same without a copy; valid until the settings or the node change.
    const mystring& font_name_ref(const ceq* node) const;
    std::int32_t face_for_node(const ceq* node) const;
    float font_size_pt_for_node(const ceq* node) const;
    float font_size_for_node(const ceq* node) const;
    void font_for_node(const ceq* node, myfont& font) const;
    int node_center_y(ceq* node) const;
    int fraction_level_of_ancestors(const ceq* node) const;
    bool is_greek_node(const ceq* node) const;
    int int_sign_advance(const ceq* node) const;
    float fence_content_height_percent(const ceq* node) const;
    void absolute_boxes(const ceq* node, myrect& box_out, myrect& extent_out) const;
    void absolute_boxes_nudged(const ceq* node, myrect& box_out, myrect& extent_out) const;
    void total_bounds(myrect& box_out, myrect& extent_out) const;
    // Whether a node of the nudge list stands in the tree, nudged: the list keeps a nudged node an
    // edit took out (its undo step holds it, to put it back, or has freed it since), which is neither
    // drawn, nor met, nor measured.
    bool nudged_in_tree(const ceq* node) const;
    void range_bounds(const ceq* first, const ceq* last, myrect& box_out, myrect& extent_out) const;
    // Clearing CEQ_LAID_OUT also marks the nodes to be laid out again and changed.
    void set_flag_recursive(ceq* node, std::uint32_t bits, bool on);
    // Marks the node and everything in it changed (ceq::mark_changed).
    void mark_changed_recursive(ceq* node);
    void mark_dirty_upwards(ceq* node);

    // The layout pass (core/services/ceqn_layout_pass.cpp, through the element tables): one node, or a
    // subtree again after an edit (incrementally while layout_scale equals scale, else fully), or
    // always fully. Both invalidations leave layout_scale at the scale they laid out with.
    void layout_node(ceq* node);
    void invalidate_node(ceq* node);
    void invalidate_node_forced(ceq* node);

    ceq* root = nullptr;
    std::uint32_t scale = 0;
    // The scale the tree was last laid out at.
    int layout_scale = 0;
    myrect bounds;
    ceqn_nudge_list nudges;
    int background_color = 0;
    mystring title;
    ceqn_style styles[ceqn_style_count];
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    mystring font_names[ceqn_font_slot_count];
    ceqn_color_table colors;
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    ceqn_glyph arrow_left;
    ceqn_glyph arrow_right;

private:
    void load_default_settings();

    int sum_choice_ = ceqn_default_sum_choice;
    int int_choice_ = ceqn_default_int_choice;
};

// In a font name read from a file into slot `slot`, the F of "VariableF" becomes the letter of
// that slot's Variable font (A-D for slots 12-15, 28-31, 44-47); other names and slots are left.
void ceqn_fix_variable_font_name(mystring& name, int slot);
