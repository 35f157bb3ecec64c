#include "export/svg/svg_glyph_defs.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/myvm.h"
#include "export/svg/svg_text.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/fonts.h"

namespace {

// The families the product's font generator writes (resources/fonts/glyphs.tsv).
constexpr std::array<std::string_view, 64> k_product_families = {
    "REVizeruvOdi",     "REDivur",          "QVa Century",     "QVa CenturyS",      "QVa CenturySS",
    "QVCenturyOld",     "QVTextBook",       "QVa TextBook",    "VAVizovarUvoZavez", "RAr Uzoru",
    "RAr UzoruS",       "RAr UzoruSS",      "QVGreek",         "QVArrow",           "QVa Arrow",
    "QVa Arrow S",      "QVa Arrow SS",     "QVBinary",        "QVa Binary",        "QVa Binary S",
    "QVa Binary SS",    "QVNegate",         "QVa Negate",      "QVa Negate S",      "QVa Negate SS",
    "QVRelation",       "QVa Relation",     "QVa Relation S",  "QVa Relation SS",   "QVEtc",
    "QVa Etc",          "QVa Etc S",        "QVa Etc SS",      "QVExtra",           "QVa Extra",
    "QVa Extra S",      "QVa Extra SS",     "QVVariable2",     "QVa Variable2",     "QVa Variable2 S",
    "QVa Variable2 SS", "QVVariable",       "QVa Variable",    "QVVariableA",       "QVa VariableA",
    "QVa VariableA S",  "QVa VariableA SS", "QVVariableB",     "QVa VariableB",     "QVa VariableB S",
    "QVa VariableB SS", "QVVariableC",      "QVa VariableC",   "QVa VariableC S",   "QVa VariableC SS",
    "QVVariableD",      "QVa VariableD",    "QVa VariableD S", "QVa VariableD SS",  "QVVariableF",
    "QVa VariableF",    "QVa Fermat",       "DOr Ududor",      "ZIv Evuzoza",
};

// Outlines are read at one pixel per unit of a 1000-unit em.
constexpr int k_units_per_em = 1000;

struct font_style {
    std::string family;
    bool bold = false;
    bool italic = false;
};

// The family and style of a used-font name ("family", "-bold", "-italic" appended in that order).
font_style style_of(std::string_view name) {
    font_style s;
    if (name.ends_with("-italic")) {
        s.italic = true;
        name.remove_suffix(7);
    }
    if (name.ends_with("-bold")) {
        s.bold = true;
        name.remove_suffix(5);
    }
    s.family = std::string(name);
    return s;
}

// An XML name from a font name: letters, digits, '-' and '.' kept, everything else '_'.
std::string id_of(std::string_view name) {
    std::string id = "font_";
    for (const char c : name) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        id.push_back(keep ? c : '_');
    }
    return id;
}

void append_int(std::string& d, double v) { svg_append_number(d, static_cast<double>(static_cast<long>(v))); }

// The outline in font units with y up, as SVG fonts have it.
std::string outline_data(const qv::platform::glyph_outline& outline) {
    using step = qv::platform::glyph_outline::step;
    std::string d;
    for (const auto& s : outline.segments) {
        switch (s.kind) {
            case step::move:
            case step::line:
                d.push_back(s.kind == step::move ? 'M' : 'L');
                append_int(d, s.p[0][0]);
                d.push_back(' ');
                append_int(d, s.p[0][1]);
                break;
            case step::cubic:
                d.push_back('C');
                for (int i = 0; i < 3; ++i) {
                    if (i > 0) d.push_back(' ');
                    append_int(d, s.p[i][0]);
                    d.push_back(' ');
                    append_int(d, s.p[i][1]);
                }
                break;
            case step::close:
                d.push_back('Z');
                break;
        }
    }
    return d;
}

}  // namespace

bool svg_is_product_family(std::string_view family) {
    return std::find(k_product_families.begin(), k_product_families.end(), family) != k_product_families.end();
}

namespace {

// What a font's definitions are made of, read once per process: the metrics of the font element and
// the "glyph" element of each code (outlines do not change while the program runs).
struct font_definition {
    int ascent = 0, descent = 0, average = 0;
    std::map<std::uint16_t, std::string> glyphs;
};

std::mutex& definitions_lock() {
    static std::mutex m;
    return m;
}
std::map<std::string, font_definition>& definitions() {
    static std::map<std::string, font_definition> d;
    return d;
}

qv::platform::logical_font request_of(const font_style& style) {
    qv::platform::logical_font lf;
    lf.face_name = qv::platform::cut_face_name(style.family);
    lf.height = -k_units_per_em;
    lf.weight = style.bold ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    lf.italic = style.italic;
    return lf;
}

const std::string& glyph_element(qv::platform::display_dc& dc, const font_style& style, font_definition& def,
                                 std::uint16_t code) {
    const auto found = def.glyphs.find(code);
    if (found != def.glyphs.end()) return found->second;
    const qv::platform::scoped_font_selection selection(dc, request_of(style));
    const auto metrics = dc.get_glyph_outline_metrics(code);
    const auto outline = dc.get_glyph_outline(code);
    std::string e = "<glyph unicode=\"&#";
    e += std::to_string(svg_char_value(style.family, code));
    e += ";\" horiz-adv-x=\"";
    e += std::to_string(metrics ? metrics->cell_inc_x : def.average);
    e += '"';
    if (outline && !outline->segments.empty()) {
        e += " d=\"";
        e += outline_data(*outline);
        e += '"';
    }
    e += "/>";
    return def.glyphs.emplace(code, std::move(e)).first->second;
}

}  // namespace

void svg_append_glyph_defs(svg_writer_state& w) {
    qv::platform::display_dc* dc = the_vm.display_dc();
    if (dc == nullptr) return;
    const std::lock_guard<std::mutex> lock(definitions_lock());
    bool opened = false;
    for (const svg_used_font& used : w.used_fonts) {
        const font_style style = style_of(used.name);
        if (!svg_is_product_family(style.family)) continue;
        auto [it, fresh] = definitions().try_emplace(used.name);
        font_definition& def = it->second;
        if (fresh) {
            const qv::platform::scoped_font_selection selection(*dc, request_of(style));
            const qv::platform::text_metrics tm = dc->get_text_metrics();
            def.ascent = tm.ascent;
            def.descent = tm.descent;
            def.average = tm.ave_char_width;
        }
        if (!opened) {
            w.open("defs", 1);
            w.end_start();
            opened = true;
        }
        w.open("font", 2);
        w.attr("id", id_of(used.name));
        w.attr_number("horiz-adv-x", def.average);
        w.end_start();
        w.open("font-face", 3);
        w.attr("font-family", style.family);
        w.attr("font-weight", style.bold ? "bold" : "normal");
        w.attr("font-style", style.italic ? "italic" : "normal");
        w.attr_number("units-per-em", k_units_per_em);
        w.attr_number("ascent", def.ascent);
        w.attr_number("descent", -def.descent);
        w.end_empty();
        w.open("missing-glyph", 3);
        w.attr_number("horiz-adv-x", def.average);
        w.end_empty();
        for (const std::uint16_t code : used.codes) {
            if (w.indent) w.out.append("\n      ");
            w.out.append(glyph_element(*dc, style, def, code));
        }
        w.close("font", 2);
    }
    if (opened) w.close("defs", 1);
}
