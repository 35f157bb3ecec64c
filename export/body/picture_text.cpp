#include "export/body/picture_text.h"

#include <algorithm>
#include <vector>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/body/picture_walk.h"
#include "export/body/product_chars.h"
#include "export/body/reading_order.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/stretchy/cvariable_element.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

constexpr unsigned k_first_text_char = 0x20;
constexpr unsigned k_last_ascii = 127;
constexpr unsigned k_last_byte_code = 255;
constexpr std::uint32_t k_symbol_area = 0xF000;
constexpr std::uint32_t k_replacement = 0xFFFD;
constexpr unsigned k_hyphen = 45;
// Outside the editor's own faces these two slots are the code page's en and em dash.
constexpr int k_en_dash_slot = 208;
constexpr int k_em_dash_slot = 209;
constexpr int k_en_dash = 150;
constexpr int k_em_dash = 151;

// The integral signs by contour (none, a circle) and count of signs (one to three), as the converters write them.
constexpr std::uint32_t k_integral_signs[2][3] = {{0x222B, 0x222C, 0x222D}, {0x222E, 0x222F, 0x2230}};
// The contour integrals with a circling arrow, turning right (clockwise) and left.
constexpr std::uint32_t k_clockwise_integral = 0x2232;
constexpr std::uint32_t k_anticlockwise_integral = 0x2233;
// The triple bar as a delimiter, as MathML writes it for the triple bar of fences.
constexpr std::uint32_t k_triple_bar = 0x2980;
// The relations a fraction's double and triple bar draw.
constexpr std::uint32_t k_equals = 0x3D;
constexpr std::uint32_t k_identical_to = 0x2261;

std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

bool is_editor_face(std::string_view name) { return name.size() >= 2 && name[0] == 'Q' && name[1] == 'V'; }

// The sign of an integral by its contour (0 none, 1 a circle, 2 and 3 a circling arrow turning right and left)
// and its count of signs; 0 for a count no character has.
std::uint32_t integral_sign(int contour, int count) {
    if (contour == k_contour_right_arrow) return k_clockwise_integral;
    if (contour == k_contour_left_arrow) return k_anticlockwise_integral;
    if (contour < k_contour_none || contour > k_contour_ellipse || count < 1 || count > 3) return 0;
    return k_integral_signs[contour][count - 1];
}

// Whether a bar stands between two parts of its template, one over its middle and one under it (boxes relative to
// the template; a fraction's parts reach a little into its bar's box).
bool between_parts(const ceq& bar) {
    if (bar.parent == nullptr || bar.parent->kind != ceq_kind_template) return false;
    const int middle = (bar.box.top + bar.box.bottom) / 2;
    bool over = false, under = false;
    for (const ceq* part = bar.parent->first_child; part != nullptr; part = part->next) {
        if (part == &bar) continue;
        over = over || part->box.bottom <= middle;
        under = under || part->box.top >= middle;
    }
    return over && under;
}

// What the walk hands a writer, read as text: each glyph's character and each symbol's own, with the reading rank
// of the node it belongs to. The glyphs of a symbol that has its own character carry none.
class text_sink final : public picture_sink {
public:
    text_sink(ceqn& eqn, const reading_order& order) : eqn_(eqn), order_(order) {}

    void begin_entry(const ceq&) override {}
    void colour(std::int32_t) override {}
    void background(double, double, double, double, std::int32_t) override {}
    void background(const qv::platform::draw_path&, double, std::int32_t) override {}
    void fill_path(const qv::platform::draw_path&) override {}
    void fill_polygon(const qv::platform::draw_path&) override {}
    void stroke_path(const qv::platform::draw_path&, double) override {}
    void strokes(std::span<const picture_stroke>) override {}
    void ellipse(const myrect&, double) override {}
    void fill_rect(double, double, double, double) override {}

    void glyph_run(const epsf_t* first, picture_glyph_run run) override {
        for_each_epsf(first, [&](const epsf_t&, const ceq& n) {
            switch (run) {
                case picture_glyph_run::typed: {
                    if (n.kind != ceq_kind_char || n.subkind != ceq_char_typed) return;
                    const picture_typed_glyph glyph = picture_typed_glyph_of(eqn_, n);
                    glyph_text(name_of(eqn_.font_name_ref(&n)), glyph.code);
                    return;
                }
                case picture_glyph_run::symbol: {
                    const std::uint32_t meaning = product_symbol_meaning(n.code);
                    if (picture_text_character(meaning))
                        glyph_text(meaning);
                    else
                        glyph_text(name_of(eqn_.font_name_ref(&n)), n.cell.code);
                    return;
                }
                case picture_glyph_run::two_byte:
                    put(picture_two_byte_character(n));
                    return;
            }
        });
    }
    void piece(const mychar& c, int, int) override { glyph_text(name_of(c.name), c.code & 0xFF); }
    void glyph_in_box(const myrect&, std::string_view font_name, std::int32_t, float, std::uint8_t code) override {
        glyph_text(font_name, code);
    }
    void node_glyph(const ceq& node, double, double, unsigned code) override {
        glyph_text(name_of(eqn_.font_name_ref(&node)), code);
    }

    bool wants_records(const ceq&) const override { return true; }
    void begin_record(const epsf_t& r) override {
        rank_ = order_.rank_of(r.node);
        const std::uint32_t character = picture_symbol_character(*r.node);
        if (character == 0) return;
        put(character);
        replaced_ = true;
    }
    void end_record(const epsf_t&) override { replaced_ = false; }

    std::u32string text() {
        std::stable_sort(texts_.begin(), texts_.end(),
                         [](const ranked& a, const ranked& b) { return a.rank < b.rank; });
        std::u32string out;
        out.reserve(texts_.size());
        for (const ranked& t : texts_) out.push_back(t.character);
        return out;
    }

private:
    struct ranked {
        std::uint32_t rank;
        char32_t character;
    };

    void put(std::uint32_t character) {
        if (picture_text_character(character)) texts_.push_back({rank_, static_cast<char32_t>(character)});
    }
    void glyph_text(std::uint32_t character) {
        if (!replaced_) put(character);
    }
    void glyph_text(std::string_view font_name, unsigned code) {
        if (!replaced_) put(picture_glyph_character(font_name, code));
    }

    ceqn& eqn_;
    const reading_order& order_;
    std::vector<ranked> texts_;
    std::uint32_t rank_ = 0;
    bool replaced_ = false;
};

}  // namespace

bool picture_text_character(std::uint32_t c) {
    return c >= k_first_text_char && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

std::uint32_t picture_code_character(bool product_face, unsigned code) {
    if (code >= k_first_text_char && code <= k_last_ascii) return code;  // the same in every face
    if (product_face || code < k_first_text_char) return code < k_first_text_char ? k_symbol_area + code : code;
    const int mapped = qv::platform::map_c1_char(static_cast<int>(code));
    // The five codes the code page leaves undefined keep their own value.
    return mapped > 0 ? static_cast<std::uint32_t>(mapped) : code;
}

std::uint32_t picture_glyph_character(std::string_view font_name, unsigned code) {
    const std::uint32_t* shows = product_char_table(font_name);
    if (shows != nullptr && code <= k_last_byte_code && picture_text_character(shows[code])) return shows[code];
    return picture_code_character(shows != nullptr, code);
}

picture_typed_glyph picture_typed_glyph_of(ceqn& eqn, const ceq& node) {
    const mystring& font = eqn.font_name_ref(&node);
    if (mychar_is_widened_dash(node.code, font)) return {true, k_hyphen};
    int code = node.code;
    if (!is_editor_face(name_of(font))) {
        if (code == k_en_dash_slot) code = k_en_dash;
        if (code == k_em_dash_slot) code = k_em_dash;
    }
    return {false, static_cast<unsigned>(code & 0xFFFF)};
}

std::uint32_t picture_two_byte_character(const ceq& node) {
    const auto code = static_cast<std::uint16_t>(node.code);
    if (code >= k_first_text_char && code <= k_last_ascii) return code;
    return code < k_first_text_char || (code >= 0xD800 && code < 0xE000) ? k_replacement : code;
}

std::uint32_t picture_symbol_character(const ceq& node) {
    if (node.kind == ceq_kind_integral) return integral_sign(node.subkind, glyph_sign_count(&node));
    if (node.kind != ceq_kind_stretchy) return 0;
    switch (node.subkind) {
        case cvariable_code_integral:
            return integral_sign(k_contour_none, cvariable_element::sign_count(&node));
        case cvariable_code_ointegral:
            return integral_sign(k_contour_ellipse, cvariable_element::sign_count(&node));
        case cvariable_code_vertical_triple_line:
            return k_triple_bar;
        case cvariable_code_horizontal_double_line:
            return between_parts(node) ? k_equals : 0;
        case cvariable_code_horizontal_triple_line:
            return between_parts(node) ? k_identical_to : 0;
        default:
            return product_stretchy_meaning(node.subkind);
    }
}

std::u32string picture_reading_text(ceqn& eqn, const picture_records& records) {
    const reading_order order(eqn.root);
    text_sink sink(eqn, order);
    walk_picture(eqn, records, sink);
    return sink.text();
}
