// The Plain TeX reader's golden files, tests/data/plaintex/reader/*.test: each case's Plain TeX
// ("<<< plaintex") is read and the equation's QVF content compared with ">>> qvf", or the refusal
// with ">>> error" (its line, column and reason); what the reader absorbed is listed in
// ">>> absorbed". Every equation read must also read back from its own QVF text unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/qvf_test_support.h"
#include "support/golden_file.h"

namespace {

std::string place_text(const plain_tex_problem& p) {
    return std::to_string(p.place.line) + ":" + std::to_string(p.place.column) + ": " + p.message + "\n";
}

// The equation's content as QVF text, and the same after its whole text was read again.
std::string content_of(ceq* root, std::string* whole) {
    ceqn eqn;
    eqn.set_root(root);
    mystring out;
    ceqn_export_mgr::write_content(&eqn, &out);
    if (whole != nullptr) {
        mystring all;
        ceqn_export_mgr::write_equation(&eqn, &all);
        *whole = qvf_test::text_of(all);
    }
    std::string text = qvf_test::text_of(out);
    for (char& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

class PlainTexReaderGolden : public qvf_test::QvfFixture {
protected:
    std::vector<qv::test::golden_output> read_case(const qv::test::golden_file& file) {
        plain_tex_read_result result = read_plain_tex(file.input("plaintex"));
        if (result.root == nullptr) return {{"error", place_text(result.error)}};
        std::vector<qv::test::golden_output> outputs;
        std::string whole;
        outputs.push_back({"qvf", content_of(result.root, &whole)});
        if (!result.absorbed.empty()) {
            std::string absorbed;
            for (const plain_tex_problem& p : result.absorbed) absorbed += place_text(p);
            outputs.push_back({"absorbed", absorbed});
        }
        // The equation the reader built is one the QVF reader takes back as it stands.
        const std::string again = round_trip(whole);
        if (again != whole) {
            const auto content = [](const std::string& t) { return t.substr(std::min(t.size(), t.find("\\CONTENT"))); };
            throw std::runtime_error("its QVF text reads back otherwise:\n" + content(whole) + "\n---\n" +
                                     content(again));
        }
        return outputs;
    }
};

TEST_F(PlainTexReaderGolden, EveryCaseReadsAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/plaintex/reader",
        [this](const qv::test::golden_file& f) { return read_case(f); }, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d Plain TeX reader cases rewritten\n", run.rewritten, run.cases);
}

}  // namespace
