// The SVG golden files, tests/data/svg/*.test: each case's equation ("<<< qvf") is written as SVG
// with the options of its "<<< options" section (lines "Name=value": import/export options, the
// display setting SColorInGray and ExportRate) and compared with its ">>> svg". Glyphs are measured
// with the made-up fonts of support/formula_fonts.h (outlined as their ink boxes), so the numbers do
// not depend on the machine's fonts. QV_UPDATE_GOLDEN=1 writes the outputs into the files for a reviewer to read.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "core/base/myvm.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/svg/svg_writer.h"
#include "support/formula_fonts.h"
#include "support/golden_file.h"
#include "svg_test_support.h"

namespace {

using namespace qv::test;

class SvgGolden : public svg_test {
protected:
    void SetUp() override {
        svg_test::SetUp();
        install_outlined_formula_fonts();
    }
    void TearDown() override {
        the_vm.set_display_dc(nullptr);
        svg_test::TearDown();
    }
};

TEST_F(SvgGolden, EveryCaseWritesAsItsFileSays) {
    const bool update = golden_update_requested();
    const auto run = run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/svg",
        [&](const golden_file& file) {
            impexp_options().m_options = impexp_options_t();
            ceqn_program().color_in_gray = 0;
            svg_write_context context;
            if (const golden_section* options = file.find(true, "options")) {
                std::istringstream lines(options->text);
                std::string line;
                while (std::getline(lines, line)) {
                    const std::size_t eq = line.find('=');
                    if (line.empty() || eq == std::string::npos) continue;
                    const std::string name = line.substr(0, eq);
                    const int value = std::stoi(line.substr(eq + 1));
                    if (!apply_svg_option(name, value)) throw std::runtime_error("unknown option " + name);
                }
            }
            const std::string& text = file.input("qvf");
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure))
                throw std::runtime_error("the QVF text does not read (failure " + std::to_string(failure) + ")");
            std::string svg;
            if (!svg_write(&eqn, svg, context)) throw std::runtime_error("svg_write failed");
            return std::vector<golden_output>{{"svg", svg}};
        },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d SVG cases rewritten\n", run.rewritten, run.cases);
}

}  // namespace
