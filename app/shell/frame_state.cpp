/*
 * Turns the frame's window placement and bar states into profile keys and back. Rectangles are
 * stored as text through format_frame_rect and parse_frame_rect. k_bars names each bar's keys and
 * defaults, and read_frame_bars and write_frame_bars walk it in enum order. Each write collects
 * every value first and stores them in a single write_values call per section.
 */
#include "app/shell/frame_state.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace qv::app {

namespace {

using qv::platform::k_section_settings;
using qv::platform::k_section_window_size;
using qv::platform::profile_value;

constexpr std::string_view k_rect_key = "rect";
constexpr std::string_view k_icon_key = "icon";
constexpr std::string_view k_max_key = "max";

// The bars in the order of frame_bar. The clips bar always floats; the colour, size and nudge bars
// dock beside the equations unless the user floats them. The clips and colour bars keep a position
// only while they float.
constexpr frame_bar_keys k_bars[k_frame_bar_count] = {
    {frame_bar::clips, "Clips", "TLx", "TLy", 740, 80, "MShow", "", "", true},
    {frame_bar::color, "Color", "CLx", "CLy", 600, 270, "CShow", "ColorFloating", "", true},
    {frame_bar::size, "Size", "SzBx", "SzBy", 670, 80, "SizeBarShow", "SizeBarFloating", "", false},
    {frame_bar::nudge, "Nudge", "NzBx", "NzBy", 600, 80, "NudgeBarShow", "NudgeBarFloating", "", false},
    {frame_bar::template_bar, "Template", "Trx", "Try", 30, 250, "TShow", "TempFloating", "CPTemp", false},
    {frame_bar::symbol, "Symbol", "Srx", "Sry", 30, 305, "SShow", "SymbolFloating", "CPSybl", false},
    {frame_bar::user_item, "UserItem", "Urx", "Ury", 30, 360, "UShow", "UserFloating", "CurPos", false},
    {frame_bar::edit, "Main Toolbar", "Erx", "Ery", 30, 30, "EShow", "EditFloating", "", false},
};

// Reads one signed decimal after blanks or tabs and leaves pos after it. At most nine digits keep
// the value within int, and no digits at all fails.
bool read_number(std::string_view text, std::size_t& pos, int& out) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    long value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (++digits > 9) return false;
        value = value * 10 + (text[pos++] - '0');
    }
    if (digits == 0) return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
}

// Any stored side other than bottom reads as top.
int side_or_top(int side) { return side == k_dock_side_bottom ? k_dock_side_bottom : k_dock_side_top; }

}  // namespace

// Indexes k_bars by the enum value, which holds only while the table lists the bars in frame_bar
// order.
const frame_bar_keys& frame_bar_keys_of(frame_bar bar) { return k_bars[static_cast<std::size_t>(bar)]; }

bool frame_bar_docks_beside(frame_bar bar) {
    return bar == frame_bar::color || bar == frame_bar::size || bar == frame_bar::nudge;
}

bool frame_bar_has_contents(frame_bar) { return true; }

frame_rect fit_within(const frame_rect& rect, const frame_rect& area) {
    // An empty or inverted area leaves the rectangle as it is. It also keeps the clamp bounds
    // below from crossing.
    if (area.width() <= 0 || area.height() <= 0) return rect;
    const int width = std::clamp(rect.width(), 1, area.width());
    const int height = std::clamp(rect.height(), 1, area.height());
    // Width is at most the area's, so area.right - width is never below area.left. Example: {-50,
    // -20, 950, 680} in {0, 0, 1920, 1040} keeps its 1000 by 700 size and becomes {0, 0, 1000,
    // 700}.
    const int left = std::clamp(rect.left, area.left, area.right - width);
    const int top = std::clamp(rect.top, area.top, area.bottom - height);
    return {left, top, left + width, top + height};
}

std::string format_frame_rect(const frame_rect& r) {
    char text[64];
    // Each field is padded to four digits, e.g. "0001 0001 1000 0700". A negative value prints
    // with its sign and reads back the same.
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
    return text;
}

std::optional<frame_rect> parse_frame_rect(std::string_view text) {
    frame_rect r;
    std::size_t pos = 0;
    // Text after the fourth number is ignored.
    if (!read_number(text, pos, r.left) || !read_number(text, pos, r.top) || !read_number(text, pos, r.right) ||
        !read_number(text, pos, r.bottom)) {
        return std::nullopt;
    }
    return r;
}

window_placement read_window_placement(qv::platform::profile_store& store, const frame_rect& fallback) {
    window_placement p;
    p.normal = fallback;
    const std::string rect = store.get_string(k_section_window_size, k_rect_key, "");
    // An empty or unreadable rectangle, or one with no area, gives the default window.
    if (auto r = parse_frame_rect(rect); r && r->width() > 0 && r->height() > 0) p.normal = *r;
    // Only a stored 1 sets either state; both may be set at once.
    p.minimized = store.get_int(k_section_window_size, k_icon_key, 0) == 1;
    p.maximized = store.get_int(k_section_window_size, k_max_key, 0) == 1;
    return p;
}

void write_window_placement(qv::platform::profile_store& store, const window_placement& placement) {
    store.write_values(k_section_window_size, {{std::string(k_rect_key), format_frame_rect(placement.normal)},
                                               {std::string(k_icon_key), placement.minimized ? 1 : 0},
                                               {std::string(k_max_key), placement.maximized ? 1 : 0}});
}

frame_bars_state read_frame_bars(qv::platform::profile_store& store) {
    frame_bars_state state;
    for (const auto& keys : k_bars) {
        frame_bar_state& bar = state[keys.bar];
        bar.x = store.get_int(k_section_settings, keys.x_key, keys.x_default);
        bar.y = store.get_int(k_section_settings, keys.y_key, keys.y_default);
        // A missing key reads as 1, so every bar is shown at a first start.
        bar.shown = store.get_int(k_section_settings, keys.shown_key, 1) == 1;
        // A bar with no floating key always reads as floating; the others float only when the key
        // holds 1.
        bar.floating = keys.floating_key.empty() || store.get_int(k_section_settings, keys.floating_key, 0) == 1;
        if (!keys.side_key.empty()) {
            bar.side = side_or_top(store.get_int(k_section_settings, keys.side_key, k_dock_side_top));
        }
    }
    state.clips_width = store.get_int(k_section_settings, "rMx2", 0);
    state.clips_height = store.get_int(k_section_settings, "rMy2", k_clips_default_height);
    return state;
}

void write_frame_bars(qv::platform::profile_store& store, const frame_bars_state& state) {
    std::vector<std::pair<std::string, profile_value>> values;
    for (const auto& keys : k_bars) {
        const frame_bar_state& bar = state[keys.bar];
        // The clips and colour bars write x and y only while floating, so a docked colour bar
        // leaves its last floating position stored.
        if (!keys.position_only_while_floating || bar.floating) {
            values.emplace_back(keys.x_key, bar.x);
            values.emplace_back(keys.y_key, bar.y);
        }
        values.emplace_back(keys.shown_key, bar.shown ? 1 : 0);
        if (!keys.floating_key.empty()) values.emplace_back(keys.floating_key, bar.floating ? 1 : 0);
        // A floating bar keeps the side it was docked at.
        if (!keys.side_key.empty() && !bar.floating) values.emplace_back(keys.side_key, side_or_top(bar.side));
    }
    if (state[frame_bar::clips].floating) {
        // A width of 0, the default, is stored as 160, so a stored size never reads back below
        // 160.
        values.emplace_back("rMx2", std::max(state.clips_width, k_clips_least_stored_side));
        values.emplace_back("rMy2", std::max(state.clips_height, k_clips_least_stored_side));
    }
    values.emplace_back("OtherSize", 0);
    store.write_values(k_section_settings, values);
}

}  // namespace qv::app
