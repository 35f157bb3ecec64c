// Every example written as EPS (and as a DOS binary EPS) opens again, by the document's reader of
// EPS files, to the very QVF text of the equation written.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/document/doc_template.h"
#include "doc_test_support.h"
#include "export/eps/eps_dos.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"

namespace {

using namespace qv::app;
using namespace qv::test;

class EpsReadBack : public document_test {};

TEST_F(EpsReadBack, EveryExampleOpensFromItsEpsToTheSameEquation) {
    std::vector<std::filesystem::path> examples;
    for (const auto& e : std::filesystem::directory_iterator(example_path("")))
        if (e.path().extension() == ".qvf") examples.push_back(e.path());
    std::sort(examples.begin(), examples.end());
    ASSERT_GE(examples.size(), 12u);
    eps_set_color_mode(2);
    for (const auto& example : examples) {
        SCOPED_TRACE(example.filename().string());
        const std::string qvf = read_bytes(example);
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(qvf.data(), qvf.size(), eqn, failure)) << failure;
        const std::string expected = qvf_text_of(eqn);
        std::string eps, body;
        ASSERT_TRUE(eps_write(&eqn, eps, body));
        for (const bool dos : {false, true}) {
            const std::filesystem::path path = dir_ / (example.stem().string() + (dos ? "_dos.eps" : ".eps"));
            write_bytes(path, eps);
            if (dos) {
                const std::filesystem::path preview = dir_ / "preview.tif";
                write_bytes(preview, std::string(4000, 'T'));
                ASSERT_TRUE(eps_write_dos_binary(path.c_str(), nullptr, preview.c_str()));
            }
            CQuorvelixDocTemplate documents;
            const std::string name = path.string();
            CQuorvelixDoc* doc = documents.OpenDocumentFile(&name);
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(doc->LastOpenResult(), open_result::loaded);
            EXPECT_EQ(qvf_text_of(*doc), expected);
        }
    }
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front().request.text;
}

}  // namespace
