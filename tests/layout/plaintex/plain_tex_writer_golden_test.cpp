// The Plain TeX writer's golden files, tests/data/plaintex/writer/*.test: the same cases as the other
// writers' folders (every template code and every example). Each case's equation ("<<< content" under
// the writers' sample settings, or "<<< example", a file of examples/) is written as Plain TeX
// (">>> plaintex"), with what the writer noted it could not carry (">>> lost"), and the text read back with the
// Plain TeX reader; where the equation read back is not the one written, ">>> reread" shows the QVF content it gave.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/writers/ml_qvf_samples.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/qvf_test_support.h"
#include "support/golden_file.h"

namespace {

std::string equation_text(const qv::test::golden_file& file) {
    if (file.find(true, "content") != nullptr) return ml_sample_qvf(file.input("content"));
    std::string name = file.input("example");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    const std::filesystem::path path =
        std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path() / "examples" / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("no example " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string content_of(ceq* root) {
    ceqn eqn;
    eqn.set_root(root);
    mystring out;
    ceqn_export_mgr::write_content(&eqn, &out);
    eqn.root = nullptr;
    std::string text = qvf_test::text_of(out);
    for (char& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

std::string lines_of(std::string text) {
    for (char& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

class PlainTexWriterGolden : public qvf_test::QvfFixture {
protected:
    std::vector<qv::test::golden_output> write_case(const qv::test::golden_file& file) {
        const std::string text = equation_text(file);
        ceqn eqn;
        std::uint32_t failure = 0;
        // The converters' cases hold a few template items the editor's reader takes only with their
        // parameters; such a case shows that instead of an equation.
        if (!read_equation_text(text.data(), text.size(), eqn, failure))
            return {{"unread", "the editor's QVF reader refuses it (failure " + std::to_string(failure) + ")\n"}};
        std::string written;
        plain_tex_writing notes;
        write_plain_tex(written, eqn.root, false, &notes);
        std::vector<qv::test::golden_output> outputs{{"plaintex", lines_of(written) + "\n"}};
        // What the writer could not carry, which the command line lists with status 3.
        std::string lost;
        for (const std::string& item : notes.lost) lost += item + "\n";
        if (!lost.empty()) outputs.push_back({"lost", lost});
        const std::string original = content_of(eqn.root);
        plain_tex_read_result back = read_plain_tex(written);
        if (back.root == nullptr) {
            outputs.push_back({"reread", "refused: " + std::to_string(back.error.place.line) + ":" +
                                             std::to_string(back.error.place.column) + ": " + back.error.message +
                                             "\n"});
        } else {
            ceqn again;
            again.set_root(back.root);
            const std::string read = content_of(back.root);
            if (read != original) outputs.push_back({"reread", read});
        }
        return outputs;
    }
};

TEST_F(PlainTexWriterGolden, EveryCaseWritesAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/plaintex/writer",
        [this](const qv::test::golden_file& f) { return write_case(f); }, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d Plain TeX writer cases rewritten\n", run.rewritten, run.cases);
}

// A typed percent sign and a typed apostrophe: written bare, the reader would take the one for a
// comment to the end of the line and the other for a prime.
TEST_F(PlainTexWriterGolden, TypedPercentAndApostropheReadBackAsTyped) {
    const std::string text = ml_sample_qvf("\\B{\\C(50%x')}");
    ceqn eqn;
    std::uint32_t failure = 0;
    ASSERT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure));
    std::string written;
    write_plain_tex(written, eqn.root);
    EXPECT_EQ(written, "$$50\\%x\\'$$");
    plain_tex_read_result back = read_plain_tex(written);
    ASSERT_NE(back.root, nullptr) << back.error.message;
    ceqn again;
    again.set_root(back.root);
    EXPECT_EQ(content_of(back.root), content_of(eqn.root));
}

}  // namespace
