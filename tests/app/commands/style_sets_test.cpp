// Style sets: a set written from one equation brings its settings (not its colours) to another,
// names that would be refused, and the default settings of new equations.
#include "app/commands/style_sets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/document/quorvelix_doc.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_vocabulary.h"
#include "support/scripted_ui.h"

namespace {

class StyleSets : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() / ("qv_stylesets_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::filesystem::path m_folder;
    qv::test::scripted_ui_services m_ui;
    qv::platform::scoped_ui_services m_installed{m_ui};
};

TEST_F(StyleSets, ASetCarriesTheSettingsButNotTheColours) {
    qv::app::CQuorvelixDoc from;
    from.spacings[spacing_fence_height_increment] = cunit(cunit::unit_point, 7.5f);
    from.sizes[0] = cunit(cunit::unit_point, 18.0f);
    from.styles[3].value = 3;
    from.background_color = 5;
    ASSERT_TRUE(qv::app::write_style_set(from, qv::app::style_set_file(m_folder, "Big")));
    EXPECT_EQ(qv::app::list_style_sets(m_folder), std::vector<std::string>{"Big"});

    qv::app::CQuorvelixDoc to;
    const int background = to.background_color;
    const std::string before = qv::app::style_set_text(to);
    ASSERT_TRUE(qv::app::apply_style_set_file(to, qv::app::style_set_file(m_folder, "Big")));
    EXPECT_EQ(to.spacings[spacing_fence_height_increment].unit, cunit::unit_point);
    EXPECT_FLOAT_EQ(to.spacings[spacing_fence_height_increment].value, 7.5f);
    EXPECT_FLOAT_EQ(to.sizes[0].value, 18.0f);
    EXPECT_EQ(to.styles[3].value, 3);
    EXPECT_EQ(to.background_color, background);
    EXPECT_TRUE(to.IsModified());
    // The text taken before puts everything back (what Cancel does).
    qv::app::apply_style_set_text(to, before);
    EXPECT_EQ(qv::app::style_set_text(to), before);
    EXPECT_FALSE(qv::app::apply_style_set_file(to, qv::app::style_set_file(m_folder, "Missing")));
}

TEST_F(StyleSets, NamesThatAreRefused) {
    const std::vector<std::string> names{"Book", "Paper"};
    const std::pair<std::string, std::string> cases[] = {
        {"", qv::app::k_style_set_name_missing},
        {"Paper", qv::app::k_style_set_name_taken},
        {"../x", qv::app::k_style_set_name_bad},
        {".hidden", qv::app::k_style_set_name_bad},
        {"paper", ""},
        {"Slides", ""},
    };
    for (const auto& [name, problem] : cases) EXPECT_EQ(qv::app::style_set_name_problem(name, names), problem) << name;
    // Renaming an entry to its own name is no clash.
    EXPECT_EQ(qv::app::style_set_name_problem("Paper", names, 1), "");
}

TEST_F(StyleSets, MakeDefaultCopiesTheSetForNewEquations) {
    qv::app::CQuorvelixDoc doc;
    ASSERT_TRUE(qv::app::write_style_set(doc, qv::app::style_set_file(m_folder, "Book")));
    ASSERT_TRUE(qv::app::make_default_style_set(m_folder, "Book"));
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(m_folder / ceqn_default_settings_file), bytes(qv::app::style_set_file(m_folder, "Book")));
    EXPECT_FALSE(qv::app::make_default_style_set(m_folder, "None"));
}

}  // namespace
