// The EPS golden files, tests/data/eps/*.test: each case's equation ("<<< qvf") is written as EPS
// with the options of its "<<< options" section (lines "Name=value": import/export options and the
// display settings SColorInGray and SInsBaseLine) and compared with its ">>> eps". Glyphs are
// measured with the made-up fonts of support/formula_fonts.h, so the numbers do not depend on the
// machine's fonts; line ends are shown as line feeds, the creation date as "(date)" and each font
// the EPS carries as the first and last lines of its resource.
// QV_UPDATE_GOLDEN=1 writes the outputs into the files for a reviewer to read.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "core/base/myvm.h"
#include "eps_test_support.h"
#include "support/formula_fonts.h"
#include "support/golden_file.h"

namespace {

using namespace qv::test;

void apply_option(const std::string& name, int value) {
    impexp_options_t& o = impexp_options().m_options;
    if (name == "EPSByChar")
        o.EPSByChar = value;
    else if (name == "EPSRGBColor")
        o.EPSRGBColor = value;
    else if (name == "EPSUseMinBoundingBox")
        o.EPSUseMinBoundingBox = value;
    else if (name == "SColorInGray")
        ceqn_program().color_in_gray = value;
    else if (name == "SInsBaseLine")
        ceqn_program().show_root_baseline = value;
    else
        throw std::runtime_error("unknown option " + name);
}

// The EPS as a golden text: one line per line, the creation date left out, and each font the EPS
// carries as its resource's first and last lines (the font's own bytes are the build's, and
// EpsType42 checks them).
std::string golden_text(const std::string& eps) {
    std::string out;
    bool in_font = false;
    for (const std::string& line : eps_lines(eps)) {
        if (line.rfind("%%CreationDate: ", 0) == 0) {
            out += "%%CreationDate: (date)\n";
        } else if (line.rfind("%%BeginResource: font ", 0) == 0) {
            out += line + "\n(its Type 42 definition)\n";
            in_font = true;
        } else if (in_font && line != "%%EndResource") {
            continue;
        } else {
            in_font = false;
            out += line + "\n";
        }
    }
    return out;
}

class EpsGolden : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        install_formula_fonts();
    }
    void TearDown() override {
        the_vm.set_display_dc(nullptr);
        eps_test::TearDown();
    }
};

TEST_F(EpsGolden, EveryCaseWritesAsItsFileSays) {
    const bool update = golden_update_requested();
    const auto run = run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/eps",
        [&](const golden_file& file) {
            impexp_options().m_options = impexp_options_t();
            ceqn_program().color_in_gray = 0;
            ceqn_program().show_root_baseline = 0;
            if (const golden_section* options = file.find(true, "options")) {
                std::istringstream lines(options->text);
                std::string line;
                while (std::getline(lines, line)) {
                    const std::size_t eq = line.find('=');
                    if (line.empty() || eq == std::string::npos) continue;
                    apply_option(line.substr(0, eq), std::stoi(line.substr(eq + 1)));
                }
            }
            const std::string& text = file.input("qvf");
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure))
                throw std::runtime_error("the QVF text does not read (failure " + std::to_string(failure) + ")");
            std::string eps, body;
            if (!eps_write(&eqn, eps, body)) throw std::runtime_error("eps_write failed");
            if (eps.find('\n') != std::string::npos) throw std::runtime_error("a line ends with a line feed");
            return std::vector<golden_output>{{"eps", golden_text(eps)}};
        },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d EPS cases rewritten\n", run.rewritten, run.cases);
}

}  // namespace
