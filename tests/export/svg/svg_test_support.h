#pragma once
// What the SVG tests share: equations read from QVF text, options and program settings set for a
// test and restored afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "platform/fonts/display_dc.h"
#include "support/environment.h"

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
        saved_date_ = ceqn_writer_env().current_date;
        ceqn_writer_env().current_date = fixed_date;
        impexp_options().m_options = impexp_options_t();
    }
    void TearDown() override {
        impexp_options().m_options = saved_options_;
        ceqn_program() = saved_program_;
        ceqn_writer_env().current_date = saved_date_;
    }

    impexp_options_t& options() { return impexp_options().m_options; }

private:
    impexp_options_t saved_options_;
    ceqn_program_values saved_program_;
    std::string (*saved_date_)() = nullptr;
};

}  // namespace qv::test
