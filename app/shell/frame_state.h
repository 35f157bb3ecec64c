// Where the main frame and its bars stood when it last closed: section "window size" ("rect",
// "icon", "max") and the bar keys of "QVSetting". The frame reads them once when it is created and
// writes them once when it closes; the values are plain here so that the round trip is tested
// without a window.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

namespace qv::app {

struct frame_rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const frame_rect&) const = default;
};

inline constexpr frame_rect k_default_frame_rect = {1, 1, 1000, 700};

struct window_placement {
    frame_rect normal = k_default_frame_rect;  // the rectangle of the window when neither state holds
    bool minimized = false;
    bool maximized = false;  // also: minimized from maximized, restored maximized
    bool operator==(const window_placement&) const = default;
};

// "%04d %04d %04d %04d", read back as four numbers; nullopt for text that does not hold four.
std::string format_frame_rect(const frame_rect& r);
std::optional<frame_rect> parse_frame_rect(std::string_view text);

// The rectangle moved, and made smaller where it must, to lie whole within `area` (the screen's
// work area): a window stored on a screen that is gone, or with its title bar above the screen's
// top, comes back whole. A rectangle already inside stays as it is.
frame_rect fit_within(const frame_rect& rect, const frame_rect& area);

// `fallback`: the rectangle of a window with no usable stored placement.
window_placement read_window_placement(qv::platform::profile_store& store,
                                       const frame_rect& fallback = k_default_frame_rect);
void write_window_placement(qv::platform::profile_store& store, const window_placement& placement);

// The docking side a bar keeps while it floats: the control-bar alignment flags of top and bottom.
inline constexpr int k_dock_side_top = 10240;
inline constexpr int k_dock_side_bottom = 33280;

enum class frame_bar {
    clips,
    color,
    size,
    nudge,
    template_bar,
    symbol,
    user_item,
    edit,
};
inline constexpr std::size_t k_frame_bar_count = 8;
// Whether a bar has anything in it: an empty window is neither shown nor offered. Every bar has
// its contents now; the frame keeps the check for a bar added before its contents.
bool frame_bar_has_contents(frame_bar bar);

// The keys of one bar and their defaults; an empty key is a value the bar does not keep.
struct frame_bar_keys {
    frame_bar bar;
    const char* caption;
    std::string_view x_key, y_key;
    int x_default, y_default;
    std::string_view shown_key;
    std::string_view floating_key;  // empty: the bar always floats
    std::string_view side_key;      // empty: the bar has no docking side
    bool position_only_while_floating;
};
const frame_bar_keys& frame_bar_keys_of(frame_bar bar);
// The bars that dock beside the equations (on the right at a first start) rather than above them.
bool frame_bar_docks_beside(frame_bar bar);

struct frame_bar_state {
    int x = 0, y = 0;  // screen position of the bar's top-left corner
    bool shown = true;
    bool floating = false;
    int side = k_dock_side_top;
    bool operator==(const frame_bar_state&) const = default;
};

// The clips bar also keeps its size ("rMx2", "rMy2"), at least 160 pixels each way when stored.
inline constexpr int k_clips_least_stored_side = 160;
inline constexpr int k_clips_default_height = 550;

struct frame_bars_state {
    std::array<frame_bar_state, k_frame_bar_count> bars{};
    int clips_width = 0;  // 0: the bar's minimum width
    int clips_height = k_clips_default_height;
    frame_bar_state& operator[](frame_bar b) { return bars[static_cast<std::size_t>(b)]; }
    const frame_bar_state& operator[](frame_bar b) const { return bars[static_cast<std::size_t>(b)]; }
    bool operator==(const frame_bars_state&) const = default;
};

frame_bars_state read_frame_bars(qv::platform::profile_store& store);
// Writes what the frame writes at its close: positions (those of bars that keep a position only
// while floating, only then), shown and floating keys, a docking side only while the bar is docked,
// the clips bar's size while it floats, and "OtherSize" 0.
void write_frame_bars(qv::platform::profile_store& store, const frame_bars_state& state);

}  // namespace qv::app
