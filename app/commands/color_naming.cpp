/*
 * Holds the colour naming dialog's values and converts them between the dialog's modes and the
 * colour record. Record components run 0-65535 and dialog values 0-255 or 0-100, so each
 * conversion scales and rounds half up. Every setter ends the same way: in web mode
 * `follow_web_list` matches the values to a list entry, and `rename` rewrites the name while
 * automatic naming is on. The web list is parsed once, from embedded text, on the first call to
 * `web_colors`.
 */
#include "app/commands/color_naming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

std::string_view qv_web_colors_text();

namespace qv::app {

namespace {

// Full scale of a record component; dialog values are scaled against it.
constexpr double k_full = 65535.0;

// Rounds halves up: 2.5 gives 3, and -2.5 gives -2.
int round_to_int(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Scales a dialog value of range `full` to 0-65535. For example, 128 of 255 gives 128 * 257 =
// 32896.
std::uint16_t to_component(unsigned value, double full) {
    return static_cast<std::uint16_t>(round_to_int(value / full * k_full));
}

// Texts longer than 95 characters are cut off by snprintf.
std::string format(const char* pattern, auto... values) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Blank lines and lines starting with '#' are skipped. Each other line is a number, a one-word
// name and a hex value; stoul throws when the hex field is not hex. For example, "00FFFF" gives r
// 0, g 255, b 255.
std::vector<web_color> parse_web_colors() {
    std::vector<web_color> colors;
    std::istringstream in{std::string(qv_web_colors_text())};
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        web_color c;
        std::string hex;
        fields >> c.number >> c.name >> hex;
        const unsigned long value = std::stoul(hex, nullptr, 16);
        c.r = static_cast<int>((value >> 16) & 0xFF);
        c.g = static_cast<int>((value >> 8) & 0xFF);
        c.b = static_cast<int>(value & 0xFF);
        colors.push_back(c);
    }
    return colors;
}

// Web mode keeps R, G, B in 0-255 like RGB.
bool is_rgb_mode(int mode) { return mode == color_mode_rgb || mode == color_mode_web; }

// Only web mode tracks the list entry. `last_web_pick` is passed so that a value with two names
// keeps the one the user chose.
void follow_web_list(color_naming& s) {
    if (s.mode != color_mode_web) return;
    s.web_index = web_color_index(static_cast<int>(s.values[0]), static_cast<int>(s.values[1]),
                                  static_cast<int>(s.values[2]), s.last_web_pick);
}

// While automatic naming is off, the typed name stays.
void rename(color_naming& s) {
    if (s.auto_name) s.name = automatic_color_name(s);
}

}  // namespace

// A function-local static, so the text is parsed once, on the first call.
std::span<const web_color> web_colors() {
    static const std::vector<web_color> colors = parse_web_colors();
    return colors;
}

int web_color_index(int r, int g, int b, int preferred) {
    const auto list = web_colors();
    const auto same = [&](const web_color& c) { return c.r == r && c.g == g && c.b == b; };
    // `preferred` is checked at position preferred - 1, so this relies on each entry's number
    // being its place in the list.
    if (preferred > 0 && preferred <= static_cast<int>(list.size()) && same(list[preferred - 1])) return preferred;
    for (const web_color& c : list) {
        // Returns the first entry with these values; 0 when none matches.
        if (same(c)) return c.number;
    }
    return 0;
}

std::string web_color_note(int r, int g, int b) {
    std::vector<const web_color*> named;
    for (const web_color& c : web_colors()) {
        if (c.r == r && c.g == g && c.b == b) named.push_back(&c);
    }
    if (named.size() < 2) return {};
    // Only the first two names are used, even if more entries share the value.
    return "(" + named[0]->name + " =\n " + named[1]->name + ")";
}

color_naming color_naming_new() { return {}; }

color_naming color_naming_of(const color_unit_t& colour) {
    color_naming s;
    s.name = s.kept_name = colour.name;
    // Colour spaces 1-4 map to modes 0-3. Any other space is read as RGB.
    s.mode = colour.space >= 1 && colour.space <= 4 ? colour.space - 1 : color_mode_rgb;
    s.spot = colour.flag == 2 ? 1 : 0;
    // Options 2 and 3 become overprint 1 and 2. Every other option becomes 0 (default).
    s.overprint = colour.option > 1 && colour.option <= 3 ? colour.option - 1 : 0;
    const auto scaled = [&](int i, double full) {
        return static_cast<unsigned>(round_to_int(colour.components[i] / k_full * full));
    };
    switch (s.mode) {
        case color_mode_cmyk:
            for (int i = 0; i < 4; ++i) s.values[i] = scaled(i, 100);
            break;
        case color_mode_gray:
            // Component 0 holds brightness, so the shown black is its complement. For example,
            // component 65535 scales to 100 and gives black 0.
            s.values[0] = 100 - scaled(0, 100);
            break;
        default:
            for (int i = 0; i < 3; ++i) s.values[i] = scaled(i, 255);
            break;
    }
    return s;
}

unsigned color_value_limit(int mode, int field) {
    // The fourth field has a limit of 255 only in RGB mode; in web mode it is 100.
    if (field == 3) return mode == color_mode_rgb ? 255 : 100;
    return is_rgb_mode(mode) ? 255 : 100;
}

bool set_color_value(color_naming& s, int field, unsigned value) {
    if (field < 0 || field > 3 || value > color_value_limit(s.mode, field)) return false;
    s.values[field] = value;
    // In grey mode, typing black keeps the brightness field its complement: black 30 gives
    // brightness 70.
    if (s.mode == color_mode_gray && field == 0) s.values[1] = 100 - value;
    // Field 3 takes no part in the R, G, B that choose a web entry.
    if (field < 3) follow_web_list(s);
    rename(s);
    return true;
}

void color_naming_to_record(const color_naming& s, color_unit_t& c) {
    c.space = static_cast<std::uint16_t>(s.mode + 1);
    c.flag = static_cast<std::uint16_t>(s.spot + 1);
    c.rgb = color_naming_rgb(s);
    c.option = static_cast<std::int16_t>(s.overprint + 1);
    color_unit_set_name(c, s.name.c_str());
    // The `id`, tint and other fields of `c` are not touched, so the caller's values stay.
    switch (s.mode) {
        case color_mode_cmyk:
            for (int i = 0; i < 4; ++i) c.components[i] = to_component(s.values[i], 100);
            break;
        case color_mode_gray:
            // Stores brightness, not black, clamped to 100. For example, black 30 gives 70 / 100 *
            // 65535 = 45874.5, which rounds to 45875.
            c.components[0] = to_component(100 - std::min(s.values[0], 100u), 100);
            c.components[1] = c.components[2] = c.components[3] = 0;
            // Grey records always carry flag 0, whatever `spot` holds.
            c.flag = 0;
            break;
        default:
            for (int i = 0; i < 3; ++i) c.components[i] = to_component(s.values[i], 255);
            break;
    }
}

void change_color_mode(color_naming& s, int mode) {
    color_unit_t record{};
    // The record is built before `s.mode` changes, so it holds the colour as shown in the old
    // mode.
    color_naming_to_record(s, record);
    // A mode outside 0-3 falls back to RGB.
    s.mode = mode >= color_mode_rgb && mode <= color_mode_web ? mode : color_mode_rgb;
    // Starts at zero, so fields the new mode does not use become 0.
    int v[4] = {0, 0, 0, 0};
    switch (s.mode) {
        case color_mode_cmyk:
            color_unit_cmyk_percent(record, &v[0], &v[1], &v[2], &v[3]);
            break;
        case color_mode_gray:
            color_unit_gray_percent(record, &v[0], &v[1]);
            break;
        default:
            color_unit_rgb(record, &v[0], &v[1], &v[2]);
            break;
    }
    for (int i = 0; i < 4; ++i) s.values[i] = static_cast<unsigned>(v[i]);
    follow_web_list(s);
    rename(s);
}

void pick_web_color(color_naming& s, int index) {
    s.web_index = s.last_web_pick = index;
    const auto list = web_colors();
    // Index 0, or one out of range, keeps the values but still sets `web_index` and
    // `last_web_pick` to it.
    if (index > 0 && index <= static_cast<int>(list.size())) {
        const web_color& c = list[index - 1];
        s.values[0] = static_cast<unsigned>(c.r);
        s.values[1] = static_cast<unsigned>(c.g);
        s.values[2] = static_cast<unsigned>(c.b);
    }
    // A round trip through the record in the same mode. It rebuilds the values, the web entry and
    // the automatic name from the picked R, G, B.
    change_color_mode(s, s.mode);
}

void pick_screen_color(color_naming& s, int r, int g, int b) {
    switch (s.mode) {
        case color_mode_cmyk: {
            // The 8-bit screen values are scaled to 16 bits for `color_rgb_to_cmyk`. The result is
            // brought back to percent.
            const std::uint16_t rgb[3] = {to_component(static_cast<unsigned>(r), 255),
                                          to_component(static_cast<unsigned>(g), 255),
                                          to_component(static_cast<unsigned>(b), 255)};
            std::uint16_t cmyk[4];
            color_rgb_to_cmyk(rgb, cmyk);
            for (int i = 0; i < 4; ++i) s.values[i] = static_cast<unsigned>(round_to_int(cmyk[i] / k_full * 100));
            break;
        }
        case color_mode_gray: {
            // A weighted brightness in percent. For example, (255, 0, 0) gives 30, so black is 70.
            const int brightness = round_to_int((0.30 * r + 0.59 * g + 0.11 * b) / 255.0 * 100);
            s.values[0] = static_cast<unsigned>(100 - brightness);
            s.values[1] = static_cast<unsigned>(brightness);
            break;
        }
        default:
            s.values[0] = static_cast<unsigned>(r);
            s.values[1] = static_cast<unsigned>(g);
            s.values[2] = static_cast<unsigned>(b);
            break;
    }
    follow_web_list(s);
    rename(s);
}

void set_spot(color_naming& s, int spot) {
    // Any nonzero value means spot.
    s.spot = spot != 0 ? 1 : 0;
    rename(s);
}

void set_auto_name(color_naming& s, bool on) {
    // Setting the same state again changes nothing, so `kept_name` is not overwritten.
    if (on == s.auto_name) return;
    s.auto_name = on;
    if (on) {
        // The typed name is kept so that turning automatic naming off brings it back.
        s.kept_name = s.name;
        rename(s);
    } else {
        s.name = s.kept_name;
    }
}

std::string automatic_color_name(const color_naming& s) {
    const unsigned* v = s.values;
    std::string name;
    switch (s.mode) {
        case color_mode_cmyk:
            name = format("C=%u M=%u Y=%u K=%u", v[0], v[1], v[2], v[3]);
            break;
        case color_mode_gray:
            // Grey names never get the "SPOT " prefix.
            return format("Gray=%u", v[0]);
        case color_mode_web:
            // Upper-case hex: (255, 128, 0) gives "Web #FF8000".
            name = format("Web #%02X%02X%02X", v[0], v[1], v[2]);
            break;
        default:
            name = format("R=%u G=%u B=%u", v[0], v[1], v[2]);
            break;
    }
    return s.spot != 0 ? "SPOT " + name : name;
}

std::uint32_t color_naming_rgb(const color_naming& s) {
    // Red in the low byte, blue in bits 16-23.
    const auto pack = [](int r, int g, int b) {
        return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
               (static_cast<std::uint32_t>(b) << 16);
    };
    switch (s.mode) {
        case color_mode_cmyk: {
            std::uint16_t cmyk[4];
            // Values are clamped to 100 before conversion, so out-of-range input cannot overflow a
            // component.
            for (int i = 0; i < 4; ++i) cmyk[i] = to_component(std::min(s.values[i], 100u), 100);
            std::uint16_t rgb[3];
            color_cmyk_to_rgb(cmyk, rgb);
            return pack(round_to_int(rgb[0] / k_full * 255), round_to_int(rgb[1] / k_full * 255),
                        round_to_int(rgb[2] / k_full * 255));
        }
        case color_mode_gray: {
            // Black 30 gives 70 * 255 / 100 = 178.5, which rounds to 179 for each channel.
            const int level = round_to_int((100 - static_cast<int>(std::min(s.values[0], 100u))) * 255 / 100.0);
            return pack(level, level, level);
        }
        default:
            return pack(static_cast<int>(std::min(s.values[0], 255u)), static_cast<int>(std::min(s.values[1], 255u)),
                        static_cast<int>(std::min(s.values[2], 255u)));
    }
}

}  // namespace qv::app
