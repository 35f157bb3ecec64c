#pragma once
// Made-up fonts for tests, benchmarks and fuzz targets: metrics follow from the character code and
// the requested size alone, so that layouts are the same on every machine and expected values can
// be worked out by hand. Every face answers alike and is "installed".
//
// For a request of px pixels (the character height of a negative height, else the cell height,
// else 16), with integer division throughout:
//   text:    ascent px*8/10, descent px*2/10, internal leading px/10, average width px/2,
//            maximum width px, external leading 0;
//   a space: the blank glyph (a 1 x 1 black box at origin y 0), advancing px/4;
//   a glyph: black box px*(30 + (code%7)*8)/100 wide and px*(50 + (code%3)*10)/100 high,
//            origin x px/25 for odd codes and -px/40 for even ones, origin y the black box height
//            (less px/10 when code%5 is 0, so the ink dips below the baseline), advance the black
//            box width plus px/12.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/fonts.h"

namespace qv::test {

class formula_fonts : public qv::platform::font_service {
public:
    static int pixels(const qv::platform::logical_font& f);

    qv::platform::text_metrics measure_text(const qv::platform::logical_font& f) override;
    std::optional<qv::platform::glyph_metrics> measure_glyph(const qv::platform::logical_font& f,
                                                             std::uint16_t code) override;
    bool is_font_available(std::string_view) override { return true; }
    std::vector<std::string> installed_families() override { return {}; }
};

// The core measures with formula_fonts from now on (a new display context over them); setting the
// core's display context to null afterwards gives it back the real fonts.
void install_formula_fonts();

}  // namespace qv::test
