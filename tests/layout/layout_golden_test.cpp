// The layout golden files, tests/data/layout/*.test: each case's QVF text ("<<< qvf") is read, laid
// out at 32 units per point with the made-up fonts of support/formula_fonts.h, and its layout dump
// compared with the case's ">>> boxes". A new case needs only a file; QV_UPDATE_GOLDEN=1 writes
// the dumps into the files for a reviewer to read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/paint/equation_render.h"
#include "support/golden_file.h"

namespace {

std::vector<qv::test::golden_output> lay_out(const qv::test::golden_file& file) {
    const std::string& text = file.input("qvf");
    ceqn eqn;
    std::uint32_t failure = 0;
    if (!read_equation_text(text.data(), text.size(), eqn, failure))
        throw std::runtime_error("the QVF text does not read (failure " + std::to_string(failure) + ")");
    eqn.scale = layout_test::test_scale;
    eqn.invalidate_node_forced(eqn.root);
    return {{"boxes", ceqn_layout_dump(eqn.root)}};
}

class LayoutGolden : public layout_test::fixture {};

TEST_F(LayoutGolden, EveryCaseLaysOutAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(std::string(QV_TEST_DATA_DIR) + "/layout", lay_out, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d layout cases rewritten\n", run.rewritten, run.cases);
}

// A full layout starts from what the last one left in the nodes (stretched symbols, widened
// boxes, moved baselines); a second one must settle on the same boxes.
TEST_F(LayoutGolden, EveryCaseLaysOutAlikeASecondTime) {
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/layout",
        [](const qv::test::golden_file& file) {
            const std::string& text = file.input("qvf");
            ceqn eqn;
            std::uint32_t failure = 0;
            if (!read_equation_text(text.data(), text.size(), eqn, failure))
                throw std::runtime_error("the QVF text does not read");
            eqn.scale = layout_test::test_scale;
            eqn.invalidate_node_forced(eqn.root);
            const std::string first = ceqn_layout_dump(eqn.root);
            eqn.invalidate_node_forced(eqn.root);
            const std::string second = ceqn_layout_dump(eqn.root);
            if (second != first) throw std::runtime_error("the second layout differs:\n" + first + "\n---\n" + second);
            return std::vector<qv::test::golden_output>{{"boxes", second}};
        },
        false);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
}

}  // namespace
