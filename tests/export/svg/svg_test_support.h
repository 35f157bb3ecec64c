#pragma once
// What the SVG tests share: equations read from QVF text, options and program settings set for a
// test and restored afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/base/myvm.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "platform/fonts/display_dc.h"
#include "support/environment.h"
#include "support/formula_fonts.h"

namespace qv::test {

// QVF text of an equation with the built-in settings around the content of its root box.
inline std::string svg_qvf_of_content(std::string_view content, std::string_view settings = {}) {
    return "\\INFORMATION{}\\SETTING{" + std::string(settings) + "}\\CONTENT{\\B{" + std::string(content) + "}}";
}

inline std::unique_ptr<ceqn> svg_read_qvf(const std::string& text) {
    auto eqn = std::make_unique<ceqn>();
    std::uint32_t failure = 0;
    EXPECT_TRUE(read_equation_text(text.data(), text.size(), *eqn, failure)) << "failure " << failure;
    return eqn;
}

// The made-up fonts of support/formula_fonts.h with outlines: each glyph's ink box as a rectangle,
// so that the SVG tests see glyphs drawn from their definitions.
class outlined_formula_fonts : public formula_fonts {
public:
    std::optional<qv::platform::glyph_outline> outline_glyph(const qv::platform::logical_font& f,
                                                             std::uint16_t code) override {
        const auto g = measure_glyph(f, code);
        if (!g) return std::nullopt;
        qv::platform::glyph_outline o;
        if (g->is_blank()) return o;
        using step = qv::platform::glyph_outline::step;
        const double l = g->origin_x, r = l + g->black_box_x, t = g->origin_y, b = t - g->black_box_y;
        o.segments = {{step::move, {{l, b}}},
                      {step::line, {{r, b}}},
                      {step::line, {{r, t}}},
                      {step::line, {{l, t}}},
                      {step::close, {}}};
        return o;
    }
};

inline void install_outlined_formula_fonts() {
    the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<outlined_formula_fonts>()));
}

// Sets an import/export option or display setting by name; false for a name it does not know.
inline bool apply_svg_option(const std::string& name, int value) {
    impexp_options_t& o = impexp_options().m_options;
    if (name == "SVGExportEmbedQVFonts")
        o.SVGExportEmbedQVFonts = value;
    else if (name == "SVGExportXMLHeader")
        o.SVGExportXMLHeader = value;
    else if (name == "MathMLImpIndentOutput")
        o.MathMLImpIndentOutput = value;
    else if (name == "SColorInGray")
        ceqn_program().color_in_gray = value;
    else
        return false;
    return true;
}

// Options, program settings and the QVF writer's date as the SVG tests want them, restored at the
// end of each test.
class svg_test : public ::testing::Test {
protected:
    void SetUp() override {
        saved_options_ = impexp_options().m_options;
        saved_program_ = ceqn_program();
        impexp_options().m_options = impexp_options_t();
    }
    void TearDown() override {
        impexp_options().m_options = saved_options_;
        ceqn_program() = saved_program_;
    }

    impexp_options_t& options() { return impexp_options().m_options; }

private:
    impexp_options_t saved_options_;
    ceqn_program_values saved_program_;
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
};

}  // namespace qv::test
