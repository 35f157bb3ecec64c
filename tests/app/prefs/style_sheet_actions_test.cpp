// The preferences sheet's buttons over a document: Preview shows and Cancel takes back everything
// (equation, space codes, stored settings), OK is one undo step back to the settings at opening,
// Make Default writes the file new equations start from, and the user's defaults read back.
#include "app/prefs/style_sheet_actions.h"

#include <gtest/gtest.h>

#include "../document/doc_test_support.h"
#include "app/document/doc_save.h"
#include "core/model/ceqn_program_values.h"
#include "platform/settings/settings.h"

namespace {

using namespace qv::app;
namespace fs = std::filesystem;

class StyleSheetActions : public qv::test::document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        saved_program_ = ceqn_program();
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        ASSERT_EQ(doc_.LoadNativeStream(in), 1);
        // The settings live in a file, so that what a button leaves in it can be compared byte for byte.
        auto storage = std::make_shared<qv::platform::file_profile_storage>(dir_ / "settings");
        profile_.emplace(std::make_unique<qv::platform::profile_store>("Quorvelix", storage));
        ASSERT_TRUE(qv::platform::profile().write_int(qv::platform::k_section_settings, "Space2", 5));
        settings_file_ = storage->path_for("Quorvelix");
        std::string folder;
        ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
        default_file_ = fs::path(folder) / ceqn_default_settings_file;
    }
    void TearDown() override {
        profile_.reset();
        ceqn_program() = saved_program_;
        document_test::TearDown();
    }

    // Changes one setting of every kind in the working copy.
    static void change_everything(style_sheet_settings& s) {
        s.sizes[0] = cunit(cunit::unit_point, 18.0f);
        s.sizes[9] = cunit(cunit::unit_mm, 3.0f);
        s.styles[13] = ceqn_style("Courier New", 3);
        s.spacings[57] = cunit(cunit::unit_point, 9.0f);
        s.spacings[121] = cunit(s.spacings[121].unit, 5.0f);
        s.font_names[20] = "Other Symbols";
        s.gap[2][3] = 4;
        s.gap[ceqn_gap_flag_row][ceqn_gap_flag_column] ^= ceqn_gap_flag_integral_sizes;
        s.sum_shape = 4;
        s.integral_shape = 3;
        s.space_bar_code = 9;
        s.shift_space_code = 10;
        s.left_arrowhead.set_left_arrowhead(40, 90, 20, 10, 100);
        s.right_arrowhead.set_right_arrowhead(41, 91, 21, 11, 101);
    }

    std::string equation_text() { return qv::test::qvf_text_of(doc_); }

    ceqn_program_values saved_program_;
    CQuorvelixDoc doc_;
    std::optional<qv::platform::scoped_profile> profile_;
    fs::path settings_file_;
    fs::path default_file_;
};

TEST_F(StyleSheetActions, PreviewThenCancelLeavesEquationSpaceCodesAndSettingsFileAsTheyWere) {
    const std::string equation = equation_text();
    const std::string stored = qv::test::read_bytes(settings_file_);
    ASSERT_FALSE(stored.empty());
    const int space_bar = ceqn_program().space2;
    const int shift_space = ceqn_program().space_shift;

    style_sheet_session sheet(doc_);
    change_everything(sheet.working());
    sheet.preview();
    EXPECT_NE(equation_text(), equation);
    EXPECT_FLOAT_EQ(doc_.sizes[0].value, 18.0f);
    EXPECT_EQ(doc_.gap[2][3], 4);
    EXPECT_EQ(doc_.sum_choice(), 4);
    EXPECT_EQ(ceqn_program().space2, 9);
    EXPECT_EQ(ceqn_program().space_shift, 10);
    // A preview is no undo step and stores nothing.
    EXPECT_FALSE(doc_.action_mgr.can_undo());
    EXPECT_EQ(qv::test::read_bytes(settings_file_), stored);

    sheet.cancel();
    EXPECT_EQ(equation_text(), equation);
    EXPECT_TRUE(doc_.arrow_left.same_as(sheet.at_open().left_arrowhead));
    EXPECT_EQ(ceqn_program().space2, space_bar);
    EXPECT_EQ(ceqn_program().space_shift, shift_space);
    EXPECT_EQ(qv::test::read_bytes(settings_file_), stored);
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_FALSE(fs::exists(default_file_));
}

TEST_F(StyleSheetActions, OkIsOneUndoStepBackToTheSettingsAtOpeningEvenAfterAPreview) {
    const style_sheet_settings before = [&] {
        style_sheet_settings s;
        capture_style_sheet_settings(doc_, s);
        return s;
    }();
    const std::string equation = equation_text();
    style_sheet_session sheet(doc_);
    change_everything(sheet.working());
    sheet.preview();
    // A page that edits the gap table in place leaves it in the document; OK keeps it too.
    doc_.gap[5][5] = 7;
    // A collection starts from that table and from the font names at opening.
    sheet.begin_collection();
    EXPECT_EQ(sheet.working().gap[5][5], 7);
    EXPECT_EQ(mystring_compare(sheet.working().font_names[20], sheet.at_open().font_names[20]), 0);
    sheet.working().gap[2][3] = 4;
    sheet.working().font_names[20] = "Other Symbols";
    ASSERT_TRUE(sheet.ok());
    EXPECT_EQ(doc_.action_mgr.undo_count, 1u);
    EXPECT_EQ(doc_.styles[13].value, 3);
    EXPECT_EQ(doc_.gap[5][5], 7);
    EXPECT_EQ(doc_.int_choice(), 3);
    EXPECT_TRUE(doc_.arrow_right.same_as(sheet.working().right_arrowhead));
    EXPECT_EQ(ceqn_program().space2, 9);
    EXPECT_EQ(qv::platform::profile().get_int(qv::platform::k_section_settings, "Space2", -1), 9);
    EXPECT_EQ(qv::platform::profile().get_int(qv::platform::k_section_settings, "SpaceShift", -1), 10);

    ASSERT_TRUE(doc_.action_mgr.undo());
    for (int i = 0; i < ceqn_size_count; ++i) {
        EXPECT_EQ(doc_.sizes[i].unit, before.sizes[i].unit) << i;
        EXPECT_EQ(doc_.sizes[i].value, before.sizes[i].value) << i;
    }
    for (int i = 0; i < ceqn_style_count; ++i) {
        EXPECT_EQ(mystring_compare(doc_.styles[i].name, before.styles[i].name), 0) << i;
        EXPECT_EQ(doc_.styles[i].value, before.styles[i].value) << i;
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        EXPECT_EQ(doc_.spacings[i].unit, before.spacings[i].unit) << i;
        EXPECT_EQ(doc_.spacings[i].value, before.spacings[i].value) << i;
    }
    for (int r = 0; r < ceqn_gap_rows; ++r)
        for (int c = 0; c < ceqn_gap_columns; ++c) EXPECT_EQ(doc_.gap[r][c], before.gap[r][c]) << r << "," << c;
    // Font names, shapes and arrowheads are not part of the undo step.
    EXPECT_EQ(mystring_compare(doc_.font_names[20], "Other Symbols"), 0);
    EXPECT_NE(equation_text(), equation);
}

TEST_F(StyleSheetActions, MakeDefaultWritesTheCollectedSettingsAndCancelStillPutsTheDocumentBack) {
    const std::string equation = equation_text();
    style_sheet_session sheet(doc_);
    change_everything(sheet.working());
    ASSERT_TRUE(sheet.make_default());
    EXPECT_FALSE(doc_.action_mgr.can_undo());
    // Stored for the next start, not in use before OK.
    EXPECT_EQ(qv::platform::profile().get_int(qv::platform::k_section_settings, "Space2", -1), 9);
    EXPECT_EQ(ceqn_program().space2, sheet.at_open().space_bar_code);
    sheet.cancel();
    EXPECT_EQ(equation_text(), equation);

    style_sheet_settings read;
    ASSERT_TRUE(read_default_style_sheet_settings(read));
    EXPECT_FLOAT_EQ(read.sizes[0].value, 18.0f);
    EXPECT_EQ(read.styles[13].value, 3);
    EXPECT_FLOAT_EQ(read.spacings[57].value, 9.0f);
    EXPECT_EQ(read.gap[2][3], 4);
    EXPECT_EQ(read.sum_shape, 4);
    EXPECT_EQ(read.space_bar_code, 9);
    EXPECT_EQ(read.shift_space_code, 10);
    EXPECT_TRUE(read.left_arrowhead.same_as(sheet.working().left_arrowhead));
}

TEST_F(StyleSheetActions, DefaultsFallBackToTheFactoryWhereTheFileSaysNothing) {
    style_sheet_settings factory;
    factory_style_sheet_settings(factory);
    EXPECT_EQ(factory.space_bar_code, 5);
    EXPECT_EQ(factory.sum_shape, ceqn_default_sum_choice);

    // No file: the factory settings, and false.
    style_sheet_settings read;
    read.sizes[0] = cunit(cunit::unit_point, 99.0f);
    EXPECT_FALSE(read_default_style_sheet_settings(read));
    EXPECT_FLOAT_EQ(read.sizes[0].value, factory.sizes[0].value);

    // A file cut short keeps the factory values for what it no longer holds.
    doc_.sizes[0] = cunit(cunit::unit_point, 17.0f);
    doc_.spacings[139] = cunit(cunit::unit_pica, 2.0f);
    ASSERT_TRUE(save_default_settings(doc_));
    const std::string whole = qv::test::read_bytes(default_file_);
    std::size_t spacings_at = whole.find("\\SPACING(");
    if (spacings_at == std::string::npos) spacings_at = whole.find("\\sp(");
    ASSERT_NE(spacings_at, std::string::npos) << whole.substr(0, 400);
    qv::test::write_bytes(default_file_, whole.substr(0, spacings_at + 12));
    ASSERT_TRUE(read_default_style_sheet_settings(read));
    EXPECT_FLOAT_EQ(read.sizes[0].value, 17.0f);
    EXPECT_EQ(read.spacings[139].unit, factory.spacings[139].unit);
    EXPECT_FLOAT_EQ(read.spacings[139].value, factory.spacings[139].value);

    // A file larger than any settings file is none.
    qv::test::write_bytes(default_file_, whole + std::string(ceqn_default_settings_max_bytes, ' '));
    EXPECT_FALSE(read_default_style_sheet_settings(read));
    EXPECT_FLOAT_EQ(read.sizes[0].value, factory.sizes[0].value);
}

}  // namespace
