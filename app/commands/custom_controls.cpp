/*
 * Implements the window-free logic of the small controls. The font list keeps entries_ sorted by
 * font_name_before, below a recent section that make_recent builds at the front, so find meets a
 * recent copy before the sorted one. The arrowhead preview draws onto a bitmap through a memory
 * DC. The combo-box helpers are pure functions: completion, separator rows, frame look and
 * dropped-list placement.
 */
#include "app/commands/custom_controls.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/draw/memory_dc.h"

namespace qv::app {

namespace {

using platform::pixel_point;
using platform::pixel_rect;

// The char goes to tolower as unsigned char, because a negative value other than EOF is undefined
// behaviour there.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool begins_ignoring_case(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && same_ignoring_case(text.substr(0, start.size()), start);
}

}  // namespace

// ---------------------------------------------------------------------------------------- fonts

bool font_name_before(std::string_view a, std::string_view b) {
    // Names are compared case-folded first; only names that are equal when folded fall back to a
    // case-sensitive compare. So "Arial" comes before "arial", since 'A' (65) < 'a' (97), and the
    // order stays fixed.
    const auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                     [](char x, char y) { return lower(x) < lower(y); });
    if (folded) return true;
    if (same_ignoring_case(a, b)) return a < b;
    return false;
}

void font_list::fill(std::span<const platform::font_service::installed_family> families) {
    // Clearing drops the recent section as well as the families.
    entries_.clear();
    for (const auto& family : families) {
        // Empty names, "@" vertical faces and names already held (compared without case) are
        // skipped, so the first spelling met is kept.
        if (family.name.empty() || family.name.front() == '@' || find(family.name) >= 0) continue;
        // Before the first entry that collates after it.
        const auto at = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const font_list_entry& e) { return font_name_before(family.name, e.name); });
        // Inserting before the first entry that collates after the new name keeps entries_ sorted
        // without a later sort.
        entries_.insert(at, font_list_entry{family.name, family.kind, false});
    }
}

std::optional<platform::font_service::family_kind> font_list::kind_of(std::string_view name) const {
    const int i = find(name);
    if (i < 0) return std::nullopt;
    // When the name is recent, find answers the recent copy at the top; its kind matches the
    // sorted copy, because make_recent copies the whole entry.
    return entries_[static_cast<std::size_t>(i)].kind;
}

int font_list::find(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (same_ignoring_case(entries_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

std::size_t font_list::recent_count() const {
    std::size_t n = 0;
    while (n < entries_.size() && entries_[n].recent) ++n;
    return n;
}

bool font_list::separator_below(std::size_t i) const {
    // With recent entries at 0 and 1 and a sorted one at 2, only separator_below(1) is true.
    return i + 1 < entries_.size() && entries_[i].recent && !entries_[i + 1].recent;
}

void font_list::make_recent(const std::string& name) {
    const int at = find(name);
    if (at < 0) return;
    font_list_entry entry = entries_[static_cast<std::size_t>(at)];
    // find meets the recent copy first, so a font that is already recent loses only its top copy;
    // its sorted copy stays where it is.
    if (entry.recent) {
        // Already in the section: it moves to the top.
        entries_.erase(entries_.begin() + at);
    }
    entry.recent = true;
    entries_.insert(entries_.begin(), entry);
    // A seventh recent entry lands at index 6 and is the oldest, so it is erased; with fewer
    // recent entries, index 6 is a sorted one and stays.
    if (entries_.size() > k_recent_fonts_most && entries_[k_recent_fonts_most].recent) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k_recent_fonts_most));
    }
}

std::string font_list::close_up(std::string_view chosen, std::string_view typed, std::string_view fallback) {
    std::string name(chosen);
    if (name.empty()) {
        const int at = find(typed);
        // Typed text is matched without case, but the box takes the list's spelling; text that
        // names no font gives the fallback.
        name = at >= 0 ? entries_[static_cast<std::size_t>(at)].name : std::string(fallback);
    }
    // The fallback too becomes recent when it is a font of the list.
    make_recent(name);
    return name;
}

// ------------------------------------------------------------------------------ arrowhead preview

bool paint_arrow_preview(platform::bitmap& picture, const arrow_preview_values& v) {
    // A head height of -1 is the unset marker.
    if (v.head_height == -1 || !picture.is_valid()) return false;
    const int a = v.head_height;
    const int b = v.joint_x;
    const int c = v.back_x;
    const int t = v.shaft;
    platform::memory_dc dc;
    dc.select_bitmap(&picture);
    dc.keep_drawn_area(false);
    {
        platform::scoped_pen pen(dc, {platform::pen_style::solid, 0, k_arrow_preview_ink});
        platform::scoped_brush brush(dc, {platform::brush_style::solid, k_arrow_preview_ink});
        // The outline runs lower joint, lower back corner, tip at (0, a/2), upper back corner,
        // upper joint. For example, a=20 and t=4 put the joints at y 12 and 8 and the tip at y 10.
        const std::array<pixel_point, 5> head = {pixel_point{b, (a + t) / 2}, pixel_point{c, a}, pixel_point{0, a / 2},
                                                 pixel_point{c, 0}, pixel_point{b, (a - t) / 2}};
        dc.polygon(head, platform::fill_mode::alternate);
        // The shaft starts two thirds of the way to the joint, inside the head, and runs to the
        // picture's right edge.
        dc.fill_rect({2 * b / 3, (a - t) / 2, picture.width(), (a + t) / 2},
                     {platform::brush_style::solid, k_arrow_preview_ink});
    }
    // The null brush makes the frame and the point marks outlines, not filled boxes.
    platform::scoped_brush hollow(dc, {platform::brush_style::null, platform::rgb_white});
    {
        platform::scoped_pen axis(dc, {platform::pen_style::solid, 0, k_arrow_preview_axis});
        dc.move_to({0, a / 2});
        dc.line_to({k_arrow_preview_axis_length, a / 2});
    }
    {
        platform::scoped_pen frame(dc, {platform::pen_style::solid, 0, k_arrow_preview_frame});
        // The frame spans the head up to the farther of the joint and back x.
        dc.rectangle({0, 0, std::max(b, c) + 1, a});
    }
    platform::scoped_pen marks(dc, {platform::pen_style::solid, 0, k_arrow_preview_marks});
    // Each 3x3 square marks one of the three points set by the values: the two joints and the
    // lower back corner.
    for (const pixel_point p : {pixel_point{b, (a + t) / 2}, pixel_point{c, a}, pixel_point{b, (a - t) / 2}}) {
        dc.rectangle({p.x - 1, p.y - 1, p.x + 2, p.y + 2});
    }
    dc.select_bitmap(nullptr);
    picture.flush();
    return true;
}

// ---------------------------------------------------------------------------------- combo boxes

completion complete_text(std::span<const std::string> entries, std::string_view typed, int selection_start,
                         int selection_end) {
    const int n = static_cast<int>(typed.size());
    completion out{std::string(typed), -1, selection_start, selection_end};
    // Empty text completes nothing: entry stays -1 and the selection is unchanged.
    if (typed.empty()) return out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!begins_ignoring_case(entries[i], typed)) continue;
        out.text = entries[i];
        out.entry = static_cast<int>(i);
        break;
    }
    if (out.entry < 0) return out;
    const bool no_selection = selection_start == selection_end;
    // The tail is selected only when nothing was selected or the selection reached the end. For
    // example, typed "ar" at 2..2 with "Arial" gives "Arial" selected 2..5.
    if (no_selection || selection_end >= n) {
        out.selection_start = n;
        out.selection_end = static_cast<int>(out.text.size());
    }
    return out;
}

std::vector<int> separator_rows(std::span<const int> positions, int count) {
    std::vector<int> rows;
    for (int p : positions) {
        // A negative position counts from the end: with count 5, -1 becomes row 3. Rows outside
        // 0..count-2 are dropped, because no line goes below the last entry.
        const int row = p < 0 ? p + count - 1 : p;
        if (row >= 0 && row < count - 1) rows.push_back(row);
    }
    return rows;
}

flat_frame flat_frame_look(bool pressed, bool over, bool focused) {
    // A press outranks hover and focus.
    if (pressed) return flat_frame::pressed;
    return over || focused ? flat_frame::raised : flat_frame::normal;
}

dropped_list_place status_list_place(int length, int count, int item_height, int space_above, int space_below) {
    constexpr int k_least_items = 2;
    const int items = std::max(length > 0 ? length : count, k_least_items);
    // The item height is clamped to at least 1. For example, 5 entries at height 16 give (5+2)*16
    // = 112.
    dropped_list_place place{(items + 2) * std::max(item_height, 1), false};
    if (length > 0 || place.height <= space_below) return place;
    place.above = space_above > space_below;
    const int room = std::max(place.above ? space_above : space_below, 0);
    // Room is rounded down to whole items: 100 pixels at height 16 leaves 96.
    const int fit = room / std::max(item_height, 1) * std::max(item_height, 1);
    if (fit < place.height) place.height = fit;
    return place;
}

}  // namespace qv::app
