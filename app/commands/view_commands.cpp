// The view and display commands: fixed and relative zooms, the ladder steps, and the switches of
// the marks the painter draws. Nine switches are stored settings (section "QVSetting"); the
// others belong to the editor or to the running program.
#include "app/commands/view_commands.h"

#include <algorithm>
#include <iterator>

#include "app/commands/command_ids.h"
#include "app/program_settings.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

bool g_magic_apps_key = true;

struct fixed_zoom {
    int id;
    int rate;
};
constexpr fixed_zoom k_fixed_zooms[] = {
    {cmd::zoom_100, 100}, {cmd::zoom_150, 150}, {cmd::zoom_200, 200},   {cmd::zoom_300, 300},   {cmd::zoom_400, 400},
    {cmd::zoom_600, 600}, {cmd::zoom_800, 800}, {cmd::zoom_1600, 1600}, {cmd::zoom_3200, 3200},
};

// The rate of a fixed-zoom item.
int fixed_rate(int id) {
    for (const fixed_zoom& z : k_fixed_zooms)
        if (z.id == id) return z.rate;
    return k_zoom_least;
}

int rate_of(const CQuorvelixDoc& doc) { return static_cast<int>(doc.scale); }

template <int Id>
void on_fixed_zoom(command_context& c) {
    set_zoom(c, fixed_rate(Id));
}
template <int Id>
void update_fixed_zoom(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.checked = rate_of(c.doc) == fixed_rate(Id);
}

// Relative zooms: the step and the rates at which the item is enabled.
struct relative_zoom {
    int id;
    int step;
    int enabled_from;
    int enabled_to;
};
constexpr relative_zoom k_relative_zooms[] = {
    {cmd::zoom_minus_100, -100, 200, k_zoom_most},
    {cmd::zoom_plus_100, 100, k_zoom_least, 3100},
    {cmd::zoom_plus_10, 10, k_zoom_least, 3190},
    {cmd::zoom_plus_1, 1, k_zoom_least, k_zoom_most - 1},
};
const relative_zoom& relative(int id) {
    return *std::find_if(std::begin(k_relative_zooms), std::end(k_relative_zooms),
                         [id](const relative_zoom& z) { return z.id == id; });
}
template <int Id>
void on_relative_zoom(command_context& c) {
    const relative_zoom& z = relative(Id);
    set_zoom(c, std::clamp(rate_of(c.doc) + z.step, k_zoom_least, k_zoom_most));
}
template <int Id>
void update_relative_zoom(command_context& c, command_ui& ui) {
    const relative_zoom& z = relative(Id);
    ui.enabled = rate_of(c.doc) >= z.enabled_from && rate_of(c.doc) <= z.enabled_to;
}

void on_step_in(command_context& c) { zoom_step(c, true); }
void on_step_out(command_context& c) { zoom_step(c, false); }
void on_refresh(command_context& c) { view_refresh(c.doc); }

// The stored switches, by command.
struct stored_switch {
    int id;
    program_flag flag;
};
constexpr stored_switch k_stored_switches[] = {
    {cmd::show_bounds, program_flag::show_bounds},
    {cmd::show_center_lines, program_flag::show_center_line},
    {cmd::show_master_center_line, program_flag::show_multiline_center_line},
    {cmd::show_nesting_level, program_flag::show_nesting_level},
    {cmd::show_baselines, program_flag::show_baseline},
    {cmd::show_master_baseline, program_flag::show_multiline_baseline},
    {cmd::insert_baseline, program_flag::show_root_baseline},
    {cmd::color_in_gray, program_flag::color_in_gray},
    {cmd::show_nudged_parts, program_flag::show_nudged_parts},
};
program_flag flag_of(int id) {
    return std::find_if(std::begin(k_stored_switches), std::end(k_stored_switches),
                        [id](const stored_switch& s) { return s.id == id; })
        ->flag;
}
int flag_value(program_flag flag) {
    const ceqn_program_values& v = ceqn_program();
    switch (flag) {
        case program_flag::show_bounds:
            return v.show_bounds;
        case program_flag::show_center_line:
            return v.show_center_line;
        case program_flag::show_multiline_center_line:
            return v.show_multiline_center_line;
        case program_flag::show_nesting_level:
            return v.show_nesting_level;
        case program_flag::show_baseline:
            return v.show_baseline;
        case program_flag::show_multiline_baseline:
            return v.show_multiline_baseline;
        case program_flag::show_root_baseline:
            return v.show_root_baseline;
        case program_flag::color_in_gray:
            return v.color_in_gray;
        case program_flag::show_nudged_parts:
            return v.show_nudged_parts;
        default:
            return 0;
    }
}
template <int Id>
void on_stored_switch(command_context& c) {
    toggle_program_flag(qv::platform::profile(), ceqn_program(), flag_of(Id));
    view_refresh(c.doc);
}
template <int Id>
void update_stored_switch(command_context&, command_ui& ui) {
    ui.checkable = true;
    ui.checked = flag_value(flag_of(Id)) != 0;
}

void on_show_controls(command_context& c) {
    c.doc.draw_invisible_marks = c.doc.draw_invisible_marks != 0 ? 0 : 1;
    c.doc.mark_changed_recursive(c.doc.root);
    if (document_view* view = c.doc.GetFirstView()) {
        view->repaint();
        view->show_on_window();
    }
}
void update_show_controls(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.checked = c.doc.draw_invisible_marks != 0;
}
void on_show_empty_slots(command_context& c) {
    if (c.doc.GetFirstView() == nullptr) return;
    c.doc.show_empty_slots = c.doc.show_empty_slots != 0 ? 0 : 1;
    view_refresh(c.doc);
}
void update_show_empty_slots(command_context& c, command_ui& ui) {
    ui.checkable = true;
    ui.checked = c.doc.show_empty_slots != 0;
}

bool has_max_width(const CQuorvelixDoc& doc) { return doc.spacings[spacing_max_equation_width].value > 0; }
void on_show_max_width(command_context& c) {
    c.doc.show_max_width = c.doc.show_max_width != 0 ? 0 : 1;
    view_refresh(c.doc);
}
void update_show_max_width(command_context& c, command_ui& ui) {
    ui.checkable = true;
    if (!has_max_width(c.doc)) c.doc.show_max_width = 0;
    ui.enabled = has_max_width(c.doc);
    ui.checked = c.doc.show_max_width == 1;
}

void on_show_cursor(command_context& c) {
    int& flag = ceqn_program().caret_underline;
    flag = flag != 0 ? 0 : 1;
    view_refresh(c.doc);
}
void update_show_cursor(command_context&, command_ui& ui) {
    ui.checkable = true;
    ui.checked = ceqn_program().caret_underline != 0;
}
void on_magic_key(command_context&) { g_magic_apps_key = !g_magic_apps_key; }
void update_magic_key(command_context&, command_ui& ui) {
    ui.checkable = true;
    ui.checked = g_magic_apps_key;
}

#define QV_FIXED(id, text) \
    { id, text, on_fixed_zoom<id>, update_fixed_zoom<id> }
#define QV_RELATIVE(id, text) \
    { id, text, on_relative_zoom<id>, update_relative_zoom<id> }
#define QV_STORED(id, text) \
    { id, text, on_stored_switch<id>, update_stored_switch<id> }

constexpr command_entry k_view_commands[] = {
    {cmd::refresh, "&Refresh", on_refresh, nullptr},
    QV_FIXED(cmd::zoom_100, "&100%"),
    QV_FIXED(cmd::zoom_150, "1&50%"),
    QV_FIXED(cmd::zoom_200, "&200%"),
    QV_FIXED(cmd::zoom_300, "&300%"),
    QV_FIXED(cmd::zoom_400, "&400%"),
    QV_FIXED(cmd::zoom_600, "&600%"),
    QV_FIXED(cmd::zoom_800, "&800%"),
    QV_FIXED(cmd::zoom_1600, "&1600%"),
    QV_FIXED(cmd::zoom_3200, "&3200%"),
    QV_RELATIVE(cmd::zoom_minus_100, "- 1&00%"),
    QV_RELATIVE(cmd::zoom_plus_100, "+ 1&00%"),
    QV_RELATIVE(cmd::zoom_plus_10, "+ 1&0%"),
    QV_RELATIVE(cmd::zoom_plus_1, "+ &1%"),
    {cmd::zoom_step_in, "Zoom In", on_step_in, nullptr},
    {cmd::zoom_step_out, "Zoom Out", on_step_out, nullptr},
    {cmd::show_controls, "Show &Controls", on_show_controls, update_show_controls},
    {cmd::show_empty_slots, "Show Empty &Slots", on_show_empty_slots, update_show_empty_slots},
    QV_STORED(cmd::show_nesting_level, "Show &Nesting Level"),
    QV_STORED(cmd::show_master_baseline, "Show &Master Baseline"),
    QV_STORED(cmd::show_baselines, "Show &Baselines"),
    QV_STORED(cmd::show_bounds, "Show B&ounds"),
    QV_STORED(cmd::show_master_center_line, "Show M&aster Center Line"),
    QV_STORED(cmd::show_center_lines, "Show C&enter Lines"),
    QV_STORED(cmd::show_nudged_parts, "Show N&udged Parts"),
    {cmd::show_max_width_margin, "Show Max. Width Mar&gin", on_show_max_width, update_show_max_width},
    {cmd::show_cursor, "Show Curso&r", on_show_cursor, update_show_cursor},
    QV_STORED(cmd::insert_baseline, "Insert Baseline when E&xporting"),
    QV_STORED(cmd::color_in_gray, "Show Color in &Gray"),
    {cmd::magic_apps_key, "Use Magic Application &key", on_magic_key, update_magic_key},
};

#undef QV_FIXED
#undef QV_RELATIVE
#undef QV_STORED

}  // namespace

std::optional<int> zoom_step_in(int rate) {
    if (rate == 150) return 200;
    for (std::size_t i = 0; i + 1 < std::size(k_zoom_ladder); ++i)
        if (k_zoom_ladder[i] == rate) return k_zoom_ladder[i + 1];
    return std::nullopt;
}

std::optional<int> zoom_step_out(int rate) {
    if (rate == 200) return 100;
    for (std::size_t i = 1; i < std::size(k_zoom_ladder); ++i)
        if (k_zoom_ladder[i] == rate) return k_zoom_ladder[i - 1];
    return std::nullopt;
}

void set_zoom(command_context& c, int rate) {
    c.doc.cmd_viewrate(rate);
    c.doc.scroll_to_cursor();
    c.services.show_zoom(rate_of(c.doc));
    view_refresh(c.doc);
}

void zoom_step(command_context& c, bool in) {
    const std::optional<int> next = in ? zoom_step_in(rate_of(c.doc)) : zoom_step_out(rate_of(c.doc));
    if (!next) {
        qv::platform::ui().beep(qv::platform::message_icon::error);
        return;
    }
    ceqn_set_scale(c.doc, static_cast<std::uint32_t>(*next), false);
    c.services.show_zoom(*next);
    view_refresh(c.doc);
}

bool magic_apps_key_enabled() { return g_magic_apps_key; }

std::span<const command_entry> view_commands() { return k_view_commands; }

}  // namespace qv::app
