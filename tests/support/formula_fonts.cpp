/*
 * Computes the made-up text and glyph metrics the header describes, and installs them as the
 * core's display context.
 */
#include "support/formula_fonts.h"

#include <memory>

#include "core/base/myvm.h"
#include "platform/fonts/display_dc.h"

namespace qv::test {

namespace {

constexpr int k_default_pixels = 16;

}  // namespace

int formula_fonts::pixels(const qv::platform::logical_font& f) {
    // A height of -20 gives 20 pixels, and a height of 0 gives 16.
    return f.height < 0 ? -f.height : (f.height != 0 ? f.height : k_default_pixels);
}

qv::platform::text_metrics formula_fonts::measure_text(const qv::platform::logical_font& f) {
    const int px = pixels(f);
    qv::platform::text_metrics m;
    m.ascent = px * 8 / 10;
    m.descent = px * 2 / 10;
    m.height = m.ascent + m.descent;
    m.internal_leading = px / 10;
    m.ave_char_width = px / 2;
    m.max_char_width = px;
    return m;
}

std::optional<qv::platform::glyph_metrics> formula_fonts::measure_glyph(const qv::platform::logical_font& f,
                                                                        std::uint16_t code) {
    const int px = pixels(f);
    qv::platform::glyph_metrics g;
    if (code == ' ') {
        g.black_box_x = 1;
        g.black_box_y = 1;
        g.cell_inc_x = px / 4;
        return g;
    }
    // With px 16 and code 65: the width is 16*46/100 = 7 and the height 16*70/100 = 11. The code
    // is odd, so origin x is 16/25 = 0. 65 % 5 is 0, so origin y is 11 - 1 = 10. The advance is 7
    // + 1 = 8.
    g.black_box_x = static_cast<unsigned>(px * (30 + (code % 7) * 8) / 100);
    g.black_box_y = static_cast<unsigned>(px * (50 + (code % 3) * 10) / 100);
    g.origin_x = (code % 2) != 0 ? px / 25 : -px / 40;
    g.origin_y = static_cast<int>(g.black_box_y) - ((code % 5) == 0 ? px / 10 : 0);
    g.cell_inc_x = static_cast<int>(g.black_box_x) + px / 12;
    return g;
}

void install_formula_fonts() {
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<formula_fonts>()));
}

}  // namespace qv::test
