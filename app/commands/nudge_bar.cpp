/*
 * Draws the nudge control's picture and computes its buttons' hit regions from one table of button
 * shapes. Both use the same memory_dc fill calls, so the clickable pixels match the painted ones.
 * Every entry point clamps the percent scale to 1..1000 before scaling the table's coordinates,
 * which are given at scale 100. A press is found by nudge_button_at over the regions, can be shown
 * with darken_nudge_button, and is carried out by press_nudge_button, which maps the button to
 * command ids and then redraws. The field helpers filter typed text and parse it for
 * apply_nudge_fields.
 */
#include "app/commands/nudge_bar.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "app/document/quorvelix_doc.h"
#include "platform/draw/memory_dc.h"

namespace qv::app {

namespace {

using platform::pixel_point;
using platform::pixel_rect;
using platform::region;

// Scales are percentages; at 100 the table coordinates are used as they stand.
constexpr int k_percent = 100;
// Every arrow button is a hexagon; the centre entry leaves its points zeroed because it is drawn
// as an ellipse instead.
constexpr int k_polygon_points = 6;
// The field filter looks at no more than this many characters; anything past them counts as
// dropped.
constexpr int k_field_text_most = 63;

// Up to two commands, run in order; a 0 slot is skipped.
struct nudge_button_shape {
    std::array<pixel_point, k_polygon_points> points;
    std::array<int, 2> commands;  // 0: none
};

// At scale 100, relative to the picture's origin; the centre (button 4) is an ellipse.
constexpr std::array<nudge_button_shape, k_nudge_button_count> k_buttons = {{
    {{{{4, 3}, {14, 3}, {19, 8}, {8, 19}, {3, 14}, {3, 4}}}, {cmd::nudge_left, cmd::nudge_up}},
    {{{{31, 0}, {38, 7}, {38, 14}, {21, 14}, {21, 7}, {28, 0}}}, {cmd::nudge_up, 0}},
    {{{{57, 4}, {57, 14}, {52, 19}, {41, 8}, {45, 3}, {56, 3}}}, {cmd::nudge_right, cmd::nudge_up}},
    {{{{0, 29}, {7, 22}, {14, 22}, {14, 39}, {7, 39}, {0, 32}}}, {cmd::nudge_left, 0}},
    {{}, {cmd::nudge_reset, 0}},
    {{{{58, 32}, {51, 39}, {44, 39}, {44, 22}, {51, 22}, {58, 29}}}, {cmd::nudge_right, 0}},
    {{{{2, 56}, {2, 46}, {7, 41}, {18, 52}, {13, 57}, {3, 57}}}, {cmd::nudge_left, cmd::nudge_down}},
    {{{{28, 59}, {21, 52}, {21, 46}, {38, 46}, {38, 52}, {31, 59}}}, {cmd::nudge_down, 0}},
    {{{{56, 57}, {47, 57}, {42, 52}, {53, 41}, {57, 45}, {57, 56}}}, {cmd::nudge_right, cmd::nudge_down}},
}};
// Left, top, right and bottom of the centre button's ellipse at scale 100; the centre dot of the
// picture is placed from it too.
constexpr pixel_rect k_centre = {20, 21, 39, 40};

// The arrows drawn on the buttons: from the button's middle toward its side, at scale 100.
constexpr std::array<std::array<int, 2>, k_nudge_button_count> k_arrow_direction = {{
    {-1, -1},
    {0, -1},
    {1, -1},
    {-1, 0},
    {0, 0},
    {1, 0},
    {-1, 1},
    {0, 1},
    {1, 1},
}};

constexpr platform::rgb_color k_face{0xE4, 0xE4, 0xE4};
constexpr platform::rgb_color k_edge{0x50, 0x50, 0x50};
constexpr platform::rgb_color k_arrow{0x10, 0x10, 0x60};
constexpr platform::rgb_color k_greyed{0xA8, 0xA8, 0xA8};
// Used with the mask_not_pen mix, it clears the high bit of each channel. The face's 0xE4 becomes
// 0x64 and white becomes 0x7F, while a channel already below 0x80 is kept as it is.
constexpr platform::rgb_color k_darkening{128, 128, 128};

// Integer scaling truncates: the 59 x 60 picture at scale 150 becomes 88 x 90.
int scaled(int value, int scale) { return value * scale / k_percent; }

// Keeps scales between 1 and 1000 percent. A scale of 0 or below becomes 1, where each side
// truncates to 0 and is then raised to the 1-pixel minimum.
int checked_scale(int scale) { return std::clamp(scale, 1, 10 * k_percent); }

std::array<pixel_point, k_polygon_points> scaled_points(const nudge_button_shape& shape, int scale) {
    std::array<pixel_point, k_polygon_points> out{};
    for (int i = 0; i < k_polygon_points; ++i) {
        out[i] = {scaled(shape.points[i].x, scale), scaled(shape.points[i].y, scale)};
    }
    return out;
}

// At scale 200 the centre rectangle becomes {40, 42, 78, 80}.
pixel_rect scaled_centre(int scale) {
    return {scaled(k_centre.left, scale), scaled(k_centre.top, scale), scaled(k_centre.right, scale),
            scaled(k_centre.bottom, scale)};
}

// Paints one button's shape with the brush (no outline): the pixels its region holds.
void fill_button(platform::memory_dc& dc, int button, int scale) {
    // Shared by the mask and the picture, so both use the same ellipse and the same alternate
    // filling.
    if (button == k_nudge_centre_button) {
        dc.ellipse(scaled_centre(scale));
    } else {
        const auto points = scaled_points(k_buttons[static_cast<std::size_t>(button)], scale);
        dc.polygon(points, platform::fill_mode::alternate);
    }
}

// The pixels of a mask painted white on black, as a region.
region white_pixels(const platform::bitmap& mask, int width, int height) {
    // Scans each row for runs of white pixels and makes one rectangle per run, one pixel high with
    // an exclusive right edge: white at x 3..7 in row y gives {3, y, 8, y + 1}.
    std::vector<pixel_rect> runs;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && mask.pixel(x, y) != platform::rgb_white) ++x;
            const int start = x;
            while (x < width && mask.pixel(x, y) == platform::rgb_white) ++x;
            // A row that ends in black leaves an empty final run, which is skipped.
            if (x > start) runs.push_back({start, y, x, y + 1});
        }
    }
    return region::from_rects(runs);
}

void run_and_show(CQuorvelixDoc& doc) {
    // Every node's place may have moved: the whole tree is laid out again.
    view_refresh(doc);
    // Runs after both button presses and Apply, whether or not the document calls reported a
    // change.
    report_change(doc);
}

}  // namespace

// The scale is clamped first, then the side is truncated, then raised to at least one pixel.
int nudge_picture_width(int scale) { return std::max(1, scaled(k_nudge_picture_width, checked_scale(scale))); }
int nudge_picture_height(int scale) { return std::max(1, scaled(k_nudge_picture_height, checked_scale(scale))); }

// In a 100 x 80 control at scale 100, the picture starts at (20, 10).
pixel_point nudge_picture_origin(int client_width, int client_height, int scale) {
    return {(client_width - nudge_picture_width(scale)) / 2, (client_height - nudge_picture_height(scale)) / 2};
}

std::array<region, k_nudge_button_count> nudge_button_regions(int scale) {
    scale = checked_scale(scale);
    const int width = nudge_picture_width(scale);
    const int height = nudge_picture_height(scale);
    platform::bitmap mask(width, height);
    platform::memory_dc dc;
    dc.select_bitmap(&mask);
    dc.keep_drawn_area(false);
    // With the null pen only the fill is painted, so a button's region holds its face but not the
    // outline the picture draws around it.
    platform::scoped_pen no_pen(dc, {platform::pen_style::null, 0, platform::rgb_black});
    platform::scoped_brush white(dc, {platform::brush_style::solid, platform::rgb_white});
    std::array<region, k_nudge_button_count> out;
    for (int b = 0; b < k_nudge_button_count; ++b) {
        // One mask serves all nine buttons. It is cleared to black before each one, so a region
        // holds only that button's pixels.
        mask.fill(platform::rgb_black);
        fill_button(dc, b, scale);
        mask.flush();
        out[static_cast<std::size_t>(b)] = white_pixels(mask, width, height);
    }
    // The local mask is deselected before the device context and the bitmap go out of scope.
    dc.select_bitmap(nullptr);
    return out;
}

int nudge_button_at(std::span<const region> regions, int x, int y) {
    for (std::size_t b = 0; b < regions.size(); ++b) {
        // The first region in index order wins; -1 also covers points outside the picture.
        if (regions[b].contains(x, y)) return static_cast<int>(b);
    }
    return -1;
}

platform::bitmap nudge_picture(int scale, bool enabled) {
    scale = checked_scale(scale);
    platform::bitmap picture(nudge_picture_width(scale), nudge_picture_height(scale));
    platform::memory_dc dc;
    dc.select_bitmap(&picture);
    dc.keep_drawn_area(false);
    // The white ground comes first, because the faces are filled over it and the arrows over the
    // faces.
    picture.fill(platform::rgb_white);
    const platform::rgb_color edge = enabled ? k_edge : k_greyed;
    const platform::rgb_color mark = enabled ? k_arrow : k_greyed;
    // The outline grows with the scale: it is 1 pixel wide up to scale 199 and 2 pixels from scale
    // 200.
    const int line = std::max(1, scaled(1, scale));
    {
        platform::scoped_pen outline(dc, {platform::pen_style::solid, line, edge});
        platform::scoped_brush face(dc, {platform::brush_style::solid, enabled ? k_face : platform::rgb_white});
        for (int b = 0; b < k_nudge_button_count; ++b) fill_button(dc, b, scale);
    }
    // Each arrow: a small triangle in its button's middle, pointing away from the centre; the
    // centre has a dot.
    platform::scoped_pen no_pen(dc, {platform::pen_style::null, 0, platform::rgb_black});
    platform::scoped_brush ink(dc, {platform::brush_style::solid, mark});
    // The arrow size is 3 at scale 100 and never below 2; at scale 50 it is 2.
    const int half = std::max(2, scaled(3, scale));
    for (int b = 0; b < k_nudge_button_count; ++b) {
        if (b == k_nudge_centre_button) {
            // At scale 100 the centre is (29, 30) and half is 3, so the dot's box is {27, 28, 31,
            // 32}.
            const int cx = scaled((k_centre.left + k_centre.right) / 2, scale);
            const int cy = scaled((k_centre.top + k_centre.bottom) / 2, scale);
            dc.ellipse({cx - half / 2 - 1, cy - half / 2 - 1, cx + half / 2 + 1, cy + half / 2 + 1});
            continue;
        }
        const auto points = scaled_points(k_buttons[static_cast<std::size_t>(b)], scale);
        int sx = 0;
        int sy = 0;
        for (const pixel_point& p : points) {
            sx += p.x;
            sy += p.y;
        }
        // The centroid of the six scaled corners, truncated. For the up button at scale 100, the
        // sums 177 and 42 give (29, 7).
        const int cx = sx / k_polygon_points;
        const int cy = sy / k_polygon_points;
        // Diagonal directions are not normalised, so diagonal arrows reach farther than straight
        // ones.
        const auto [dx, dy] = k_arrow_direction[static_cast<std::size_t>(b)];
        // The tip lies ahead, the base's two corners behind it across the direction.
        const pixel_point tip{cx + dx * half, cy + dy * half};
        const pixel_point back{cx - dx * half / 2, cy - dy * half / 2};
        // The base's corners lie across the direction, as far out as the tip lies ahead.
        const pixel_point across{-dy * half, dx * half};
        // For the up button at scale 100: the tip is (29, 4), back is (29, 8) and across is (3,
        // 0), so the base corners are (32, 8) and (26, 8).
        const std::array<pixel_point, 3> triangle = {tip, pixel_point{back.x + across.x, back.y + across.y},
                                                     pixel_point{back.x - across.x, back.y - across.y}};
        dc.polygon(triangle, platform::fill_mode::alternate);
    }
    // The bitmap is deselected from the local device context before it is flushed and returned by
    // value.
    dc.select_bitmap(nullptr);
    picture.flush();
    return picture;
}

// Works on the picture in place. Darkening the same button twice changes nothing more, since the
// high bits are already cleared.
void darken_nudge_button(platform::bitmap& picture, const region& button) {
    platform::memory_dc dc;
    dc.select_bitmap(&picture);
    dc.keep_drawn_area(false);
    platform::scoped_rop2 mix(dc, platform::rop2::mask_not_pen);
    dc.fill_region(button, {platform::brush_style::solid, k_darkening});
    dc.select_bitmap(nullptr);
    picture.flush();
}

// Button 0 gives {nudge_left, nudge_up}, the centre gives {nudge_reset}, and -1 or 9 give nothing.
std::vector<int> nudge_button_commands(int button) {
    if (button < 0 || button >= k_nudge_button_count) return {};
    std::vector<int> out;
    for (int id : k_buttons[static_cast<std::size_t>(button)].commands) {
        if (id != 0) out.push_back(id);
    }
    return out;
}

bool press_nudge_button(CQuorvelixDoc& doc, int button) {
    const std::vector<int> commands = nudge_button_commands(button);
    // A number that is no button runs nothing and does not redraw.
    if (commands.empty()) return false;
    // The results of the individual document calls are not checked; the redisplay follows whenever
    // at least one command exists.
    for (int id : commands) {
        switch (id) {
            case cmd::nudge_left:
                doc.cmd_nudgeleft();
                break;
            case cmd::nudge_right:
                doc.cmd_nudgeright();
                break;
            case cmd::nudge_up:
                doc.cmd_nudgeup();
                break;
            case cmd::nudge_down:
                doc.cmd_nudgedown();
                break;
            // Only nudge_reset reaches here from the table; it sets the offset to 0, 0.
            default:
                doc.cmd_nudge_set(0, 0);
                break;
        }
    }
    run_and_show(doc);
    return true;
}

bool apply_nudge_fields(CQuorvelixDoc& doc, std::string_view x_text, std::string_view y_text) {
    // Each field is parsed on its own, so an empty or non-numeric field sets that axis to 0.
    const bool ran = doc.cmd_nudge_set(nudge_field_value(x_text), nudge_field_value(y_text));
    // The redisplay runs even when setting the offset failed; the set's own result is returned.
    run_and_show(doc);
    return ran;
}

// Trace for "1a2" with caret 2: '1' is kept, 'a' is dropped, the caret's old place maps to kept
// length 1, then '2' is kept; the result is "12" with caret 1. A minus is kept only while nothing
// is kept yet, so "a-5" gives "-5" but "5-" gives "5".
std::optional<nudge_field_fix> filter_nudge_field(std::string_view text, int caret) {
    const std::size_t looked = std::min<std::size_t>(text.size(), k_field_text_most);
    // A negative caret is treated as position 0.
    const std::size_t old_caret = static_cast<std::size_t>(std::max(caret, 0));
    std::string kept;
    bool dropped = looked < text.size();
    int new_caret = -1;
    for (std::size_t i = 0; i < looked; ++i) {
        if (i == old_caret) new_caret = static_cast<int>(kept.size());
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty())) {
            kept.push_back(c);
        } else {
            dropped = true;
        }
    }
    if (!dropped) return std::nullopt;
    // Text with nothing usable, such as "abc", becomes "0".
    if (kept.empty()) kept = "0";
    // A caret at the old text's end stays at the end.
    if (new_caret < 0) new_caret = static_cast<int>(kept.size());
    new_caret = std::min(new_caret, static_cast<int>(kept.size()));
    return nudge_field_fix{kept, new_caret};
}

// Skips spaces and tabs, reads one optional sign, then digits up to the first non-digit. So "
// -12x" gives -12, "+" gives 0, and "99999999999" gives INT_MAX.
int nudge_field_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The sign is noted before it is skipped.
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Capping at INT_MAX + 1 on each digit keeps the long long from overflowing on long digit
        // runs, and still lets "-2147483648" reach INT_MIN exactly.
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (!any) return 0;
    if (negative) return static_cast<int>(std::max<long long>(-value, INT_MIN));
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

nudge_bar_state nudge_bar_state_of(CQuorvelixDoc* doc) {
    nudge_bar_state state;
    if (doc == nullptr) {
        state.clear_fields = true;
        return state;
    }
    // Enabled comes from selection_active alone. The offset is filled only when selection_nudge
    // returns true; otherwise it stays empty.
    state.enabled = doc->selection_active != 0;
    mypoint offset;
    if (doc->selection_nudge(offset)) state.offset = std::array<int, 2>{offset.x, offset.y};
    return state;
}

}  // namespace qv::app
