#include "app/values/program_helpers.h"

#include <gtest/gtest.h>

#include "../document/doc_test_support.h"
#include "app/document/active_document.h"
#include "convert/tables/ml_entity_set.h"
#include "core/base/cunit.h"

namespace {

using namespace qv::app;

class ProgramHelpers : public qv::test::document_test {};

TEST_F(ProgramHelpers, ImportedSettingsByMask) {
    // A reader that read settings unlike the built-in ones.
    ceqn_import_mgr reader;
    reader.spacings[5] = cunit(cunit::unit_point, 9.5f);
    reader.sizes[1] = cunit(cunit::unit_point, 31.0f);
    reader.font_names[7].assign("Some Face");
    reader.background_color = 4;
    reader.gap[2][3] = 77;
    ceqn plain;
    ASSERT_TRUE(apply_imported_settings(plain, reader, 0));
    EXPECT_NE(plain.spacings[5].value, 9.5f);
    EXPECT_NE(plain.sizes[1].value, 31.0f);
    EXPECT_STREQ(plain.font_names[7].c_str(), "Some Face");
    EXPECT_EQ(plain.background_color, 4);
    EXPECT_EQ(plain.gap[2][3], 77);
    ceqn all;
    ASSERT_TRUE(apply_imported_settings(all, reader, k_settings_all));
    EXPECT_EQ(all.spacings[5].value, 9.5f);
    EXPECT_EQ(all.sizes[1].value, 31.0f);
    ceqn sizes_only;
    apply_imported_settings(sizes_only, reader, k_settings_sizes);
    EXPECT_EQ(sizes_only.sizes[1].value, 31.0f);
    EXPECT_NE(sizes_only.spacings[5].value, 9.5f);
}

TEST_F(ProgramHelpers, ProbingANativeFile) {
    bool empty = false;
    EXPECT_TRUE(probe_native_file(file("a.qvf", example_), empty));
    EXPECT_FALSE(empty);
    EXPECT_FALSE(probe_native_file(file("b.qvf", "no equation"), empty));
    EXPECT_TRUE(empty);
    EXPECT_FALSE(probe_native_file((dir_ / "missing.qvf").string(), empty));
    EXPECT_TRUE(empty);
    CQuorvelixDoc blank;
    mystring text;
    ceqn_export_mgr::write_equation(&blank, &text);
    EXPECT_TRUE(probe_native_file(file("c.qvf", std::string(text.data(), text.length())), empty));
    EXPECT_TRUE(empty);
}

TEST_F(ProgramHelpers, PictureMarginsTruncateBeforeAndAfterScaling) {
    myrect margins;
    margins.set(1, 1, 1, 1);
    get_picture_margins(margins, cunit::unit_point, 200);
    EXPECT_EQ(margins.left, 0);
    EXPECT_EQ(margins.right, 0);
    EXPECT_EQ(margins.top, 0);
    EXPECT_EQ(margins.bottom, 0);
    CQuorvelixDoc doc;
    doc.spacings[57] = cunit(cunit::unit_point, 3.9f);
    doc.spacings[58] = cunit(cunit::unit_point, 1.0f);
    doc.spacings[59] = cunit(cunit::unit_point, 0.5f);
    doc.spacings[60] = cunit(cunit::unit_inch, 1.0f);
    scoped_active_document active(&doc);
    get_picture_margins(margins, cunit::unit_point, 200);
    EXPECT_EQ(margins.left, 6);
    EXPECT_EQ(margins.right, 2);
    EXPECT_EQ(margins.top, 0);
    EXPECT_EQ(margins.bottom, 144);
}

TEST_F(ProgramHelpers, SettingsThatSizePictures) {
    auto store = qv::platform::make_memory_profile();
    EXPECT_EQ(get_copy_rate(*store), 100);
    EXPECT_EQ(get_export_rate(*store), 200);
    EXPECT_EQ(get_check_auto_recover(*store), 0);
    store->write_int(qv::platform::k_section_settings, "ExportRate", 400);
    EXPECT_EQ(get_export_rate(*store), 400);
}

TEST_F(ProgramHelpers, TheEntityFileIsWrittenOnceAndThenLeftAlone) {
    std::string path;
    ASSERT_TRUE(get_mathml_dtd_path(path));
    EXPECT_EQ(path, (dir_ / "data" / "Quorvelix User Data v7" / "MATHML.DTD").string());
    EXPECT_EQ(qv::test::read_bytes(path), cml_mathml_entity_set());
    qv::test::write_bytes(path, "the user's own");
    ASSERT_TRUE(get_mathml_dtd_path(path));
    EXPECT_EQ(qv::test::read_bytes(path), "the user's own");
}

TEST_F(ProgramHelpers, FormattedMessagesAreNeverCut) {
    const std::string long_name(3000, 'n');
    message_box_printf("Cannot open %s.\n%s", long_name.c_str(), "reason");
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].request.text, "Cannot open " + long_name + ".\nreason");
}

}  // namespace
