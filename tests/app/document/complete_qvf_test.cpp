// QVF text the program hands on is complete: what the readers of other notations write (only the settings that
// differ from the built-in ones) is taken in as the editor saves it, so that the converters' QVF parser, which the
// notation writers read with, reads it too; the Word import's equations leave it that way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/complete_qvf.h"
#include "app/document/doc_open.h"
#include "app/document/doc_template.h"
#include "convert/import/word/ml_word_import.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_parser.h"
#include "doc_test_support.h"

namespace {

using namespace qv::app;
using namespace qv::test;

// Whether the converters' parser reads the text, as the writers would.
bool parser_reads(const std::string& qvf) {
    CMlError::GetInstance().Reset();
    const bool compact = qvf.find("\\sz(") != std::string::npos || qvf.find("\\st(") != std::string::npos;
    CMlQvfParser parser("CMlQvfLtx", compact ? 1 : 0);
    return parser.ReadQvf(qvf);
}

class CompleteQvf : public document_test {};

TEST_F(CompleteQvf, AReadersTextIsTakenInAsTheEditorSavesIt) {
    cml_import_settings_t settings;
    settings.version = 774;
    settings.math_index = 1;
    std::string bare;
    bool plain = false;
    std::string plain_text;
    ASSERT_TRUE(cml_latex_to_qvf("$\\frac{a}{b} + x^2$", bare, settings, plain, plain_text));
    std::string complete;
    ASSERT_TRUE(complete_qvf(bare, complete));
    EXPECT_NE(complete.find("\\VERSION("), std::string::npos) << complete;
    EXPECT_TRUE(parser_reads(complete)) << complete;
    // The same equation: taking it in again changes nothing.
    EXPECT_EQ(normalized_qvf(complete), normalized_qvf(bare));
    std::string again;
    ASSERT_TRUE(complete_qvf(complete, again));
    EXPECT_EQ(normalized_qvf(again), normalized_qvf(complete));

    // Text the editor cannot read is refused with where its reader stopped.
    qvf_take_in_problem problem;
    EXPECT_FALSE(complete_qvf("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)", complete, &problem));
    EXPECT_TRUE(complete.empty());
    EXPECT_NE(problem.failure, 0u);
}

// Every equation of every Word fixture is handed on as complete QVF text, which both readers read: the import
// wrote the converters' bare text, which the notation writers refused ("Illegal Qvf format").
TEST_F(CompleteQvf, EveryEquationOfAWordDocumentIsCompleteQvf) {
    int equations = 0;
    for (const char* name : {"latex2.docx", "latex2.lo.docx", "latex2.lo.doc"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = dir_ / name;
        std::filesystem::create_directories(folder);
        word_import_request request;
        request.source = std::string(QV_TEST_DATA_DIR) + "/word/" + name;
        request.output_folder = folder.string() + "/";
        request.picture_folder = folder.string() + "/pictures/";
        request.name = "equation";
        CWordImportStatus status(1);
        std::vector<std::string> files;
        ASSERT_TRUE(import_word_equations(request, &status, &files)) << status.GetErrorText();
        EXPECT_FALSE(files.empty());
        for (const std::string& file : files) {
            const std::string text = read_bytes(file);
            ceqn equation;
            std::uint32_t failure = 0;
            EXPECT_TRUE(read_equation_text(text.data(), text.size(), equation, failure)) << file;
            EXPECT_TRUE(parser_reads(text)) << file << "\n" << CMlError::GetInstance().GetMessage();
            ++equations;
        }
    }
    EXPECT_GE(equations, 30);
}

// The window's notice after opening: each equation that lost something, by its title, each loss once with how
// often; nothing for a file read whole.
TEST_F(CompleteQvf, TheWindowsNoticeNamesEachEquationsLossesOnce) {
    CQuorvelixDocTemplate documents;
    const std::string lossy = file("lossy.tex", "$a \\lorr b \\lorr c \\foo{x}$");
    const std::string whole = file("whole.tex", "$a + b$");
    CQuorvelixDoc* lost = documents.OpenDocumentFile(&lossy);
    CQuorvelixDoc* kept = documents.OpenDocumentFile(&whole);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(import_losses_notice({kept}), "");
    EXPECT_EQ(import_losses_notice({lost, kept}), lossy +
                                                      " lacks what the reader could not keep:\n"
                                                      "  \\lorr: The Command was ignored (2 times)\n"
                                                      "  \\foo: The Command was ignored\n");
}

}  // namespace
