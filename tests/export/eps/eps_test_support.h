#pragma once
// What the EPS tests share: equations read from QVF text, an EPS written with chosen options and
// program settings (restored afterwards), its lines, and scripted message boxes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/options/impexp_options.h"
#include "layout/paint/equation_render.h"
#include "platform/fonts/display_dc.h"
#include "platform/ui_services/ui_services.h"
#include "support/environment.h"
#include "support/scripted_ui.h"

namespace qv::test {

// QVF text of an equation with the built-in settings around the content of its root box.
inline std::string qvf_of_content(std::string_view content, std::string_view settings = {}) {
    return "\\INFORMATION{}\\SETTING{" + std::string(settings) + "}\\CONTENT{\\B{" + std::string(content) + "}}";
}

inline std::unique_ptr<ceqn> read_qvf(const std::string& text) {
    auto eqn = std::make_unique<ceqn>();
    std::uint32_t failure = 0;
    EXPECT_TRUE(read_equation_text(text.data(), text.size(), *eqn, failure)) << "failure " << failure;
    return eqn;
}

// The lines of an EPS (every one ended by a carriage return alone).
inline std::vector<std::string> eps_lines(const std::string& eps) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < eps.size()) {
        std::size_t end = eps.find('\r', start);
        if (end == std::string::npos) end = eps.size();
        lines.emplace_back(eps.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The first line beginning with the prefix; empty when none does.
inline std::string line_starting(const std::string& eps, std::string_view prefix) {
    for (const std::string& line : eps_lines(eps))
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

// Options, program settings, the QVF writer's date and message boxes as the EPS tests want them,
// restored at the end of each test.
class eps_test : public ::testing::Test {
protected:
    void SetUp() override {
        saved_options_ = impexp_options().m_options;
        saved_program_ = ceqn_program();
        impexp_options().m_options = impexp_options_t();
        eps_set_color_mode(2);
    }
    void TearDown() override {
        impexp_options().m_options = saved_options_;
        ceqn_program() = saved_program_;
    }

    impexp_options_t& options() { return impexp_options().m_options; }

    std::string write_eps(ceqn& eqn, std::string* body_out = nullptr) {
        std::string eps, body;
        EXPECT_TRUE(eps_write(&eqn, eps, body));
        if (body_out != nullptr) *body_out = body;
        return eps;
    }
    std::string write_eps(const std::string& qvf) {
        auto eqn = read_qvf(qvf);
        return write_eps(*eqn);
    }

    scripted_ui_services ui_;
    qv::platform::scoped_ui_services installed_{ui_};

private:
    impexp_options_t saved_options_;
    ceqn_program_values saved_program_;
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
};

}  // namespace qv::test
