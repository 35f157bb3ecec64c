// Make Default: the document's settings written as the default-settings file new equations start from.
#include "app/document/doc_save.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_vocabulary.h"
#include "doc_test_support.h"

namespace {

using namespace qv::app;
namespace fs = std::filesystem;

class MakeDefault : public qv::test::document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        ASSERT_EQ(doc_.LoadNativeStream(in), 1);
        std::string folder;
        ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
        file_ = fs::path(folder) / ceqn_default_settings_file;
    }
    void TearDown() override {
        ceqn_set_default_settings_reader(nullptr);
        document_test::TearDown();
    }

    CQuorvelixDoc doc_;
    fs::path file_;
};

TEST_F(MakeDefault, NewEquationsStartFromTheSavedSettingsWithoutTheContent) {
    doc_.sizes[0] = cunit(cunit::unit_point, 17.0f);
    doc_.spacings[spacing_max_equation_width] = cunit(cunit::unit_point, 300.0f);
    doc_.gap[2][3] = 5;
    ASSERT_TRUE(save_default_settings(doc_));
    const std::string written = qv::test::read_bytes(file_);
    EXPECT_NE(written.find("\\SETTING"), std::string::npos);
    EXPECT_EQ(written.find("\\CONTENT"), std::string::npos);

    ceqn_install_default_settings_reader();
    ceqn fresh;
    EXPECT_FLOAT_EQ(fresh.sizes[0].value, 17.0f);
    EXPECT_FLOAT_EQ(fresh.spacings[spacing_max_equation_width].value, 300.0f);
    EXPECT_EQ(fresh.gap[2][3], 5);
    EXPECT_TRUE(ui_.messages().empty());

    // Saved again, the file is replaced.
    doc_.sizes[0] = cunit(cunit::unit_point, 9.0f);
    ASSERT_TRUE(save_default_settings(doc_));
    ceqn again;
    EXPECT_FLOAT_EQ(again.sizes[0].value, 9.0f);
}

// A file that cannot be replaced (here a folder stands under its name, which no user can replace
// with a file) is reported, and Make Default fails.
TEST_F(MakeDefault, ASettingsFileThatCannotBeWrittenIsReported) {
    fs::create_directories(file_ / "kept");
    EXPECT_FALSE(save_default_settings(doc_));
    EXPECT_TRUE(fs::is_directory(file_ / "kept"));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_NE(ui_.messages()[0].request.text.find(ceqn_default_settings_file), std::string::npos);
}

}  // namespace
