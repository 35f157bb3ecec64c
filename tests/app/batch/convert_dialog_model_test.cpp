// The convert-file dialog's logic: the target rows as the file type changes, the enabling rules,
// when Convert may be pressed, and a run with its count message and the choices stored back.
#include "app/batch/convert_dialog_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/document/doc_test_support.h"
#include "export/options/impexp_options.h"

namespace {

using namespace qv::app;
using namespace qv::test;
namespace fs = std::filesystem;

// Each test starts from whatever global import/export options exist and puts them back afterwards,
// because store_options and the tests below write into that global object.
class ConvertDialogModel : public document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        // Taken after the base SetUp, so the copy holds the options as the base fixture leaves
        // them.
        saved_ = impexp_options();
    }
    void TearDown() override {
        // Restored before the base TearDown runs, so the base fixture's cleanup sees the options
        // as they were.
        impexp_options() = saved_;
        document_test::TearDown();
    }
    // Copies each named example file into the test folder and returns the copies' paths in the
    // order given, so a run writes its output next to copies rather than the shared examples.
    std::vector<std::string> examples(const std::vector<const char*>& names) {
        std::vector<std::string> paths;
        for (const char* name : names) {
            const fs::path path = dir_ / name;
            write_bytes(path, read_bytes(example_path(name)));
            paths.push_back(path.string());
        }
        return paths;
    }
    CImportExportOptions saved_;
};

TEST_F(ConvertDialogModel, TheWordTypeRemovesSameFormatAndOtherTypesPutItBack) {
    convert_dialog_model model;
    // With no file type chosen there are 16 target rows, "Same Format" first, and each row's kind
    // equals its index, as row 15 shows.
    ASSERT_EQ(model.targets().size(), 16u);
    EXPECT_STREQ(model.targets()[0].text, "Same Format");
    EXPECT_EQ(model.targets()[15].kind, 15);
    model.target_row = 9;
    // The last file type is the Word type. Choosing it drops "Same Format", leaving 15 rows that
    // start at the QVF row, and moves the chosen row from 9 back to 0.
    model.set_file_type(k_convert_file_type_count - 1);
    EXPECT_TRUE(model.word_mode());
    EXPECT_TRUE(model.word_images_enabled());
    ASSERT_EQ(model.targets().size(), 15u);
    EXPECT_STREQ(model.targets()[0].text, "Quorvelix file(.qvf)");
    EXPECT_EQ(model.target_row, 0u);
    // Choosing the Word type twice removes the row once.
    model.set_file_type(k_convert_file_type_count - 1);
    EXPECT_EQ(model.targets().size(), 15u);
    model.target_row = 4;
    // Type 0 puts the "Same Format" row back, so there are 16 rows again, and resets the chosen
    // row from 4 to 0.
    model.set_file_type(0);
    EXPECT_FALSE(model.word_mode());
    EXPECT_FALSE(model.word_images_enabled());
    ASSERT_EQ(model.targets().size(), 16u);
    EXPECT_EQ(model.targets()[0].kind, 0);
    EXPECT_EQ(model.target_row, 0u);
}

TEST_F(ConvertDialogModel, ControlsAreEnabledByTheirChoices) {
    convert_dialog_model model;
    // Keeping old files is offered only in naming mode 0, the name template only in mode 1.
    model.naming_mode = 0;
    EXPECT_TRUE(model.keep_old_enabled());
    EXPECT_FALSE(model.template_enabled());
    model.naming_mode = 1;
    EXPECT_FALSE(model.keep_old_enabled());
    EXPECT_TRUE(model.template_enabled());
    // The style-set list is enabled only by apply_style_set. The list itself is filled either way,
    // with "Factory Setting" first.
    EXPECT_FALSE(model.style_set_enabled());
    model.apply_style_set = true;
    EXPECT_TRUE(model.style_set_enabled());
    ASSERT_FALSE(model.style_sets.empty());
    EXPECT_EQ(model.style_sets[0], "Factory Setting");
    fs::create_directories(dir_ / "a folder");
    // Neither a folder alone nor an empty list can be converted. One file path beside the folder
    // is enough, even though x.qvf is never created.
    EXPECT_FALSE(convert_dialog_model::can_convert({(dir_ / "a folder").string()}));
    EXPECT_FALSE(convert_dialog_model::can_convert({}));
    EXPECT_TRUE(convert_dialog_model::can_convert({(dir_ / "a folder").string(), (dir_ / "x.qvf").string()}));
}

TEST_F(ConvertDialogModel, ARunCountsItsFilesAndStoresTheNextNumber) {
    // Four example equations plus an RTF file holding the bytes "notes". The RTF file is expected
    // to fail, which gives "4 of 5".
    std::vector<std::string> chosen = examples({"quadratic.qvf", "matrix.qvf", "radicals.qvf", "accents.qvf"});
    chosen.push_back((dir_ / "notes.rtf").string());
    write_bytes(chosen.back(), "notes");
    fs::create_directories(dir_ / "out");
    convert_dialog_model model;
    model.target_row = 9;  // SVG
    model.naming_mode = 1;
    // Template eq{#2} starting at 7 gives two-digit names eq07 to eq10. The failed file does not
    // take a number, so 7 + 4 leaves next_number at 11.
    model.name_template = "eq{#2}";
    model.next_number = 7;
    model.save_log = false;
    std::vector<std::size_t> told;
    const std::string message =
        model.run(chosen, (dir_ / "out").string(), [&](std::size_t done, std::size_t total, const std::string&) {
            EXPECT_EQ(total, 5u);
            told.push_back(done);
            return true;
        });
    EXPECT_EQ(message, "4 of 5 files converted");
    EXPECT_EQ(told, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model.next_number, 11);
    for (const char* name : {"eq07.svg", "eq08.svg", "eq09.svg", "eq10.svg"})
        EXPECT_TRUE(fs::exists(dir_ / "out" / name)) << name;
    // Writes the number, the naming mode (as ConvertFileSaveAsType) and the template into the
    // global options, which TearDown restores.
    model.store_options();
    EXPECT_EQ(impexp_options().ConvertFileNextNumber, 11);
    EXPECT_EQ(impexp_options().ConvertFileSaveAsType, 1);
    EXPECT_EQ(impexp_options().ConvertFileMacroFormat, "eq{#2}");

    // Cancelled after the second file: no third is tried, and the message says how many were left.
    convert_dialog_model again;
    // The callback returns done < 2, so it says stop after the second file. The message counts the
    // two tried and adds how many of the five were left.
    again.target_row = 1;
    const std::string stopped = again.run(chosen, (dir_ / "out").string(),
                                          [](std::size_t done, std::size_t, const std::string&) { return done < 2; });
    EXPECT_EQ(stopped, "2 of 2 files converted\nCancelled: 3 of the 5 files chosen were not converted.");
    // A stop asked after the last file leaves nothing out.
    fs::create_directories(dir_ / "last");
    convert_dialog_model last;
    last.target_row = 3;  // EPS
    // Stopping after the only file leaves nothing unconverted, so no "Cancelled" line is added.
    EXPECT_EQ(last.run({chosen[0]}, (dir_ / "last").string(),
                       [](std::size_t, std::size_t, const std::string&) { return false; }),
              "1 of 1 files converted");
}

// The fifteen file types: every readable kind first (Word documents, AsciiMath and spoken text
// among them), the open dialog's ten, the texts, and the Word type last, whose choice is Word mode.
TEST_F(ConvertDialogModel, TheFifteenFileTypesNameEveryKindTheBatchReads) {
    // A value copy of the global options, so the two changes below reach only the type list built
    // from it.
    impexp_options_t options = impexp_options().GetOptions();
    options.MathMLExpHTMLHeader = 1;
    options.MathMLImpUseMathBlockForMSWord = 0;
    const std::vector<save_filter> types = convert_file_types(options);
    ASSERT_EQ(types.size(), k_convert_file_type_count);
    for (const char* pattern : {"*.qvf", "*.qvc", "*.wmf",   "*.eps", "*.pdf", "*.bmp",    "*.jpg",   "*.jpeg",
                                "*.gif", "*.png", "*.svg",   "*.mml", "*.xml", "*.mathml", "*.html",  "*.htm",
                                "*.tex", "*.lat", "*.latex", "*.txt", "*.doc", "*.docx",   "*.amath", "*.mathtxt"}) {
        // Wrapping both the pattern list and the pattern in ';' matches whole entries only. For
        // example, ";*.htm;" is not found inside ";*.html;", so each pattern must appear in its
        // own right.
        EXPECT_NE((";" + types[0].patterns + ";").find(std::string(";") + pattern + ";"), std::string::npos) << pattern;
    }
    EXPECT_EQ(types[1].description, "Quorvelix file (*.qvf)");
    EXPECT_EQ(types[1].patterns, "*.qvf;*.qvc");
    EXPECT_EQ(types[10].description, "MathML file (*.html, *.htm, *.xml, *.mml, *.mathml)");
    EXPECT_EQ(types[13].patterns, "*.txt;*.mathtxt");
    EXPECT_EQ(types[14].patterns, "*.doc;*.docx");
    convert_dialog_model model;
    // Type 13 is the text type and does not turn on Word mode. Type 14, the last, does.
    model.set_file_type(13);
    EXPECT_FALSE(model.word_mode());
    model.set_file_type(14);
    EXPECT_TRUE(model.word_mode());
}

TEST_F(ConvertDialogModel, TheDefaultFolderIsMadeWhenTheOptionsAskForIt) {
    const std::vector<std::string> chosen = examples({"quadratic.qvf"});
    // With the default-path option on, output goes to DefaultPathConvert instead of dir_. The run
    // makes that folder, which does not exist yet, and accepts an empty progress callback.
    impexp_options().UseDefaultPathConvert = 1;
    impexp_options().DefaultPathConvert = (dir_ / "converted").string();
    convert_dialog_model model;
    model.target_row = 3;  // EPS
    // Naming mode 0 keeps the source name and changes only the extension, giving quadratic.eps.
    model.naming_mode = 0;
    EXPECT_EQ(model.run(chosen, dir_.string(), {}), "1 of 1 files converted");
    EXPECT_TRUE(fs::exists(dir_ / "converted" / "quadratic.eps"));
}

}  // namespace
