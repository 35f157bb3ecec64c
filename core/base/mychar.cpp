#include "core/base/mychar.h"

#include "core/base/myvm.h"
#include "platform/fonts/display_dc.h"

namespace {

// Codes drawn as a minus or dash: measured through the hyphen, then widened to another glyph's width.
constexpr std::uint16_t code_hyphen = 45;
constexpr std::uint16_t code_digit_dash = 301;    // a dash as wide as a digit
constexpr std::uint16_t code_n_dash = 464;        // as wide as "n"
constexpr std::uint16_t code_m_dash = 465;        // as wide as "M"
constexpr std::uint16_t code_en_dash_slot = 208;  // "n"-wide in the editor's own faces
constexpr std::uint16_t code_em_dash_slot = 209;  // "M"-wide in the editor's own faces
constexpr std::uint16_t code_en_dash = 150;       // the code page's en dash
constexpr std::uint16_t code_em_dash = 151;       // the code page's em dash
constexpr std::uint16_t glyph_digit = '0';
constexpr std::uint16_t glyph_n = 'n';
constexpr std::uint16_t glyph_m = 'M';

// Variable pitch, roman family.
constexpr std::uint8_t measuring_pitch_and_family = 18;

// The editor's own faces are named "QV...".
bool is_editor_face(const mystring& name) {
    return name.length() >= 2 && name.char_at(0) == 'Q' && name.char_at(1) == 'V';
}

std::uint16_t measured_code(std::uint16_t code, bool editor_face) {
    switch (code) {
        case code_digit_dash:
        case code_n_dash:
        case code_m_dash:
            return code_hyphen;
        case code_en_dash_slot:
            return editor_face ? code_hyphen : code_en_dash;
        case code_em_dash_slot:
            return editor_face ? code_hyphen : code_em_dash;
        default:
            return code;
    }
}

// The glyph whose width a dash takes, or 0 for codes drawn at their own width.
std::uint16_t widening_glyph(std::uint16_t code, bool editor_face) {
    switch (code) {
        case code_digit_dash:
            return glyph_digit;
        case code_n_dash:
            return glyph_n;
        case code_m_dash:
            return glyph_m;
        case code_en_dash_slot:
            return editor_face ? glyph_n : 0;
        case code_em_dash_slot:
            return editor_face ? glyph_m : 0;
        default:
            return 0;
    }
}

}  // namespace

bool mychar_is_widened_dash(std::int32_t code, const mystring& font_name) {
    return code >= 0 && code <= 0xFFFF &&
           widening_glyph(static_cast<std::uint16_t>(code), is_editor_face(font_name)) != 0;
}

bool mychar::copy_to(mychar& other) const {
    other.code = code;
    other.advance = advance;
    other.origin_x = origin_x;
    other.box = box;
    return myfont::copy_to(other);
}

void mychar::assign(const mychar& other) { other.copy_to(*this); }

void mychar::set_box(const myrect& r) { box = r; }

void mychar::set_box_coords(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    box.set(left, top, right, bottom);
}

namespace {

// Glyph metrics of recent cells: layout measures the same few glyphs again and again (every cell,
// every stretchy symbol's variants), and a hit skips building and hashing a font request.
struct glyph_memo_entry {
    std::uint16_t code = 0;
    std::uint8_t quality = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    float leading = 0;
    std::int32_t advance = 0;
    std::int32_t origin_x = 0;
    myrect box;
};
constexpr std::uint32_t glyph_memo_size = 1024;  // a power of two
// Two entries for each slot: with one, two glyphs an equation uses that met in a slot pushed each
// other out at every layout, and each such glyph was measured afresh every time.
constexpr std::uint32_t glyph_memo_ways = 2;
constexpr std::uint32_t glyph_memo_sets = glyph_memo_size / glyph_memo_ways;

}  // namespace

void mychar::measure(float scale) {
    struct entry : measured_font, glyph_memo_entry {};
    thread_local entry memo[glyph_memo_size];
    if (!measured_font::can_hold(*this)) {
        measure_afresh(scale);
        return;
    }
    const std::uint32_t generation = the_vm.display_dc_generation();
    const std::uint8_t quality = font_quality();
    std::uint32_t h = measured_font::slot_hash(*this, scale) * 31u + code;
    h ^= h >> 11;
    entry* set = &memo[(h & (glyph_memo_sets - 1)) * glyph_memo_ways];
    for (std::uint32_t way = 0; way < glyph_memo_ways; ++way) {
        const entry& e = set[way];
        if (e.code == code && e.quality == quality && e.same(*this, scale, generation)) {
            ascent = e.ascent;
            descent = e.descent;
            leading = e.leading;
            advance = e.advance;
            origin_x = e.origin_x;
            box = e.box;
            return;
        }
    }
    measure_afresh(scale);
    // The newest first; the older of the two goes.
    for (std::uint32_t way = glyph_memo_ways - 1; way > 0; --way) set[way] = set[way - 1];
    entry& e = set[0];
    e.take(*this, scale, generation);
    e.code = code;
    e.quality = quality;
    e.ascent = ascent;
    e.descent = descent;
    e.leading = leading;
    e.advance = advance;
    e.origin_x = origin_x;
    e.box = box;
}

void mychar::measure_afresh(float scale) {
    qv::platform::logical_font lf = logical_font_at(scale);
    lf.quality = font_quality();
    lf.pitch_and_family = measuring_pitch_and_family;

    qv::platform::display_dc& dc = *the_vm.display_dc();
    qv::platform::scoped_font_selection selection(dc, lf);
    const auto tm = dc.get_text_metrics();
    ascent = tm.ascent;
    descent = tm.descent;
    leading = static_cast<float>(tm.external_leading);

    const bool editor_face = is_editor_face(name);
    const auto gm = dc.get_glyph_outline_metrics(measured_code(code, editor_face));
    if (!gm) {
        advance = tm.ave_char_width;
        origin_x = 0;
        box.set(0, 0, tm.ave_char_width, tm.height - tm.internal_leading);
    } else if (gm->is_blank()) {
        advance = gm->cell_inc_x;
        origin_x = 0;
        box.set(0, 0, tm.ave_char_width, tm.ascent);
    } else {
        advance = gm->cell_inc_x;
        origin_x = gm->origin_x;
        box.set(0, gm->origin_y - static_cast<std::int32_t>(gm->black_box_y),
                static_cast<std::int32_t>(gm->black_box_x), gm->origin_y);
    }

    if (std::uint16_t wide = widening_glyph(code, editor_face)) {
        if (const auto w = dc.get_glyph_outline_metrics(wide)) {
            advance = w->cell_inc_x;
            origin_x = w->origin_x;
            box.right = static_cast<std::int32_t>(w->black_box_x);
        }
    }
}
