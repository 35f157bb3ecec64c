/*
 * Turns colour ids into PostScript colour operators and builds the header's colour comments.
 * `eps_write_color` looks the id up in the equation and picks one of four outputs: the grey of
 * greyscale output, RGB (when the RGB option is on and the colour is not custom), plain grey, or
 * CMYK, optionally named as a custom colour. It then decides overprint from the colour's own
 * option, or from its ink measured against the equation's overprint limit.
 * `eps_write_color_comments` walks the equation's colour table, keeps only the colours in use, ORs
 * together their process-ink bits and writes the custom-colour comments. Both mark the
 * custom-colour block when they write a custom colour.
 */
#include "export/eps/eps_color.h"

#include <algorithm>

#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/eps/eps_text.h"
#include "platform/system/system.h"

namespace {

constexpr std::uint16_t k_kind_custom = 2;
constexpr std::int16_t k_overprint_off = 2;
constexpr std::int16_t k_overprint_on = 3;
constexpr int k_decimals = 3;
constexpr double k_full = color_full_scale;
constexpr double k_percent = 100.0;

bool is_gray(const color_unit_t& c) { return c.space == color_space_gray; }
bool is_custom(const color_unit_t& c) { return c.flag == k_kind_custom; }

// For a grey colour, component 0 is the level that setgray writes, where full scale is white.
// Black ink is therefore full scale minus that level: level 0 gives full black, and a full-scale
// level gives none.
void cmyk_of(const color_unit_t& c, std::uint16_t cmyk[4]) {
    if (c.space == color_space_cmyk) {
        std::copy(c.components, c.components + 4, cmyk);
    } else if (is_gray(c)) {
        cmyk[0] = cmyk[1] = cmyk[2] = 0;
        cmyk[3] = static_cast<std::uint16_t>(color_full_scale - c.components[0]);
    } else {
        color_rgb_to_cmyk(c.components, cmyk);
    }
}

std::string decimal(double v) { return qv::platform::format_decimal(v, k_decimals); }

// Values are separated by single spaces, and each is formatted to `k_decimals` places.
void append_decimals(std::string& out, std::initializer_list<double> values) {
    bool first = true;
    for (const double v : values) {
        if (!first) out.push_back(' ');
        first = false;
        out.append(decimal(v));
    }
}

}  // namespace

void eps_write_color(eps_writer_state& w, std::int32_t color_id, int fallback_gray) {
    std::string& out = w.out;
    color_unit_t c{};
    if (!w.eqn.find_color(color_id, &c)) {
        eps_append_int(out, fallback_gray);
        out.append(" setgray\r");
        return;
    }
    // The limit is stored as a percent, so a spacing of 95 gives a threshold of 0.95.
    const double threshold = w.eqn.spacings[spacing_overprint_black_limit].value / k_percent;
    // The ink that decides automatic overprint: black, or the darkness of a grey or RGB colour.
    double ink = 0.0;
    int black = 0, luminance = 0;
    color_unit_gray_percent(c, &black, &luminance);
    if (w.gray) {
        append_decimals(out, {luminance / k_percent});
        out.append(" setgray\r");
        ink = luminance / k_percent;
    } else if (w.options.EPSRGBColor != 0 && !is_custom(c)) {
        if (is_gray(c)) {
            append_decimals(out, {c.components[0] / k_full});
            out.append(" setgray\r");
            // Ink is the grey's darkness: a level of a quarter of full scale gives an ink of 0.75.
            ink = (k_full - c.components[0]) / k_full;
        } else {
            int r = 0, g = 0, b = 0;
            color_unit_rgb(c, &r, &g, &b);
            append_decimals(out, {r / 255.0, g / 255.0, b / 255.0});
            out.append(" setrgbcolor\r");
            ink = luminance / k_percent;
        }
    } else if (is_gray(c)) {
        append_decimals(out, {c.components[0] / k_full});
        out.append(" setgray\r");
        ink = (k_full - c.components[0]) / k_full;
    } else {
        std::uint16_t cmyk[4];
        cmyk_of(c, cmyk);
        append_decimals(out, {cmyk[0] / k_full, cmyk[1] / k_full, cmyk[2] / k_full, cmyk[3] / k_full});
        if (is_custom(c)) {
            out.push_back(' ');
            eps_append_string_literal(out, c.name);
            out.append(" findcmykcustomcolor 1 setcustomcolor\r");
            w.mark(eps_block::custom_color);
        } else {
            out.append(" setcmykcolor\r");
        }
        // For CMYK and custom colours, only the black component decides automatic overprint.
        ink = cmyk[3] / k_full;
    }
    // A limit of zero or below writes no setoverprint at all, so the interpreter's current setting
    // stays in force.
    if (threshold <= 0) return;
    bool overprint = false;
    // The colour's own option decides first, and custom colours without the on option never
    // overprint. Otherwise the colour overprints when its ink reaches the limit: with a threshold
    // of 0.95, black at full scale overprints and black at 0.9 does not.
    if (c.option == k_overprint_on)
        overprint = true;
    else if (c.option == k_overprint_off || is_custom(c))
        overprint = false;
    else
        overprint = threshold <= ink;
    out.append(overprint ? "true setoverprint\r" : "false setoverprint\r");
}

int eps_write_color_comments(eps_writer_state& w, std::string& header) {
    const ceqn& eqn = w.eqn;
    if (eqn.root == nullptr) return 0;
    // The tree's colours are gathered only for a colour neither the background nor the root has:
    // most equations use the one colour their root has.
    myarray<unsigned long> ids;
    bool gathered = false;
    // A colour is used when it is the background or the root's colour. Any other id triggers a
    // single walk of the tree, and the ids from that walk are reused for every later lookup.
    auto used = [&](std::int32_t id) {
        if (id == eqn.background_color || id == eqn.root->color) return true;
        if (!gathered) {
            ceq_collect_color_ids(eqn.root, ids);
            gathered = true;
        }
        for (std::uint32_t i = 0; i < ids.count(); ++i) {
            unsigned long v = 0;
            if (ids.get(i, &v) && v == static_cast<unsigned long>(id)) return true;
        }
        return false;
    };
    int inks = 0;
    bool first = true;
    std::string pending;
    for (std::uint32_t i = 0; i < eqn.colors.count(); ++i) {
        color_unit_t c{};
        if (!eqn.colors.get(i, &c) || !used(c.id)) continue;
        std::uint16_t cmyk[4];
        cmyk_of(c, cmyk);
        // Each non-zero component adds its ink bit, so a custom colour also contributes its
        // process inks.
        if (cmyk[0] != 0) inks |= k_eps_ink_cyan;
        if (cmyk[1] != 0) inks |= k_eps_ink_magenta;
        if (cmyk[2] != 0) inks |= k_eps_ink_yellow;
        if (cmyk[3] != 0) inks |= k_eps_ink_black;
        if (!is_custom(c)) continue;
        w.mark(eps_block::custom_color);
        // The `DocumentCustomColors` lines go into `header` at once, while the `CMYKCustomColor`
        // lines wait in `pending`. That way each `%%+` line continues its own group rather than
        // the other one.
        header.append(first ? "%%DocumentCustomColors: " : "%%+ ");
        eps_append_string_literal(header, c.name);
        header.push_back('\r');
        pending.append(first ? "%%CMYKCustomColor: " : "%%+ ");
        append_decimals(pending, {cmyk[0] / k_full, cmyk[1] / k_full, cmyk[2] / k_full, cmyk[3] / k_full});
        pending.push_back(' ');
        eps_append_string_literal(pending, c.name);
        pending.push_back('\r');
        first = false;
    }
    header.append(pending);
    return inks;
}
