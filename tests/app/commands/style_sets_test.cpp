// Style sets: a set written from one equation brings its settings (not its colours) to another,
// names that would be refused, and the default settings of new equations.
#include "app/commands/style_sets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/document/quorvelix_doc.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/tables/ceqn_vocabulary.h"
#include "support/environment.h"
#include "support/scripted_ui.h"
#include "support/without_file_overrides.h"

namespace {

// Fixture giving each test its own empty folder under the system temp directory, named by process
// id so concurrent runs of the suite do not share it. It also holds a fixed date and scripted UI
// services installed for the test's lifetime.
class StyleSets : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() / ("qv_stylesets_" + std::to_string(::getpid()));
        // Removing first clears anything a run with the same process id left there.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::filesystem::path m_folder;
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date m_fixed_date;
    qv::test::scripted_ui_services m_ui;
    // Declared after m_ui, so m_ui is built before it is installed and outlives the installation
    // on destruction.
    qv::platform::scoped_ui_services m_installed{m_ui};
};

// Writes a set from a document with a changed spacing, size, style and background colour, then
// applies it to a fresh document. The three settings arrive, the background colour stays as the
// target had it, and the target is marked modified.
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
    // Taken before applying, this text lets apply_style_set_text restore the target exactly, which
    // the comparison below checks.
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
    // A set that was never written is refused with false.
    EXPECT_FALSE(qv::app::apply_style_set_file(to, qv::app::style_set_file(m_folder, "Missing")));
}

TEST_F(StyleSets, NamesThatAreRefused) {
    // Names already in use; index 1 is Paper, which the last call excludes as the entry being
    // renamed.
    const std::vector<std::string> names{"Book", "Paper"};
    // Each name paired with its expected message, empty meaning accepted. Clashes are
    // case-sensitive, since paper passes beside Paper. Both kinds of slash, a leading dot, two
    // dots anywhere and a tab are all bad. 251 characters pass, 252 are too long.
    const std::pair<std::string, std::string> cases[] = {
        {"", qv::app::k_style_set_name_missing},
        {"Paper", qv::app::k_style_set_name_taken},
        {"../x", qv::app::k_style_set_name_bad},
        {".hidden", qv::app::k_style_set_name_bad},
        {"paper", ""},
        {"Slides", ""},
        {"a/b", qv::app::k_style_set_name_bad},
        {"a\\b", qv::app::k_style_set_name_bad},
        {"..", qv::app::k_style_set_name_bad},
        {"x..y", qv::app::k_style_set_name_bad},
        {"tab\there", qv::app::k_style_set_name_bad},
        {std::string(251, 'n'), ""},
        {std::string(252, 'n'), qv::app::k_style_set_name_long},
    };
    for (const auto& [name, problem] : cases) EXPECT_EQ(qv::app::style_set_name_problem(name, names), problem) << name;
    // Renaming an entry to its own name is no clash.
    EXPECT_EQ(qv::app::style_set_name_problem("Paper", names, 1), "");
}

TEST_F(StyleSets, MakeDefaultCopiesTheSetForNewEquations) {
    qv::app::CQuorvelixDoc doc;
    ASSERT_TRUE(qv::app::write_style_set(doc, qv::app::style_set_file(m_folder, "Book")));
    // Make Default copies the named set's file byte for byte into the default-settings file of the
    // same folder. A name with no set file returns false.
    ASSERT_TRUE(qv::app::make_default_style_set(m_folder, "Book"));
    // Reads a whole file as raw bytes, so the comparison covers every byte.
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(m_folder / ceqn_default_settings_file), bytes(qv::app::style_set_file(m_folder, "Book")));
    EXPECT_FALSE(qv::app::make_default_style_set(m_folder, "None"));
}

// The same reader as the lambda above, shared by the later tests.
std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set that is damaged is refused as a whole, with the file and the reason, and the equation
// keeps every setting it had (a half-applied set would be worse than none).
TEST_F(StyleSets, DamagedFilesAreRefusedAndTheEquationKept) {
    qv::app::CQuorvelixDoc source;
    // The full text of a default document is the sound file from which each damaged case is cut or
    // edited.
    const std::string whole = qv::app::style_set_text(source);
    // The whole text must exceed the smallest size a set may have, or the sound text itself would
    // be refused.
    ASSERT_GT(whole.size(), qv::app::k_style_set_least_bytes);
    // Returns the whole text with the first match of from replaced by to. If from is absent, the
    // expectation fails and the text comes back unchanged.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct bad_file {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each damage with a fragment the problem text must contain. Two thirds of the text reads as
    // cut short, while 200 bytes are too few. Padding by the largest allowed size is far too many.
    // The edits give a negative size, a spacing of 1e30, an unknown unit and a value that is not a
    // number.
    const bad_file cases[] = {
        {"cut short", whole.substr(0, whole.size() * 2 / 3), "cut short"},
        {"a few bytes", whole.substr(0, 200), "too few"},
        {"oversized", whole + std::string(qv::app::k_style_set_most_bytes, ' '), "far more"},
        {"negative size", replaced("\\sz(0,2,12)", "\\sz(0,2,-12)"), "\\sz(0,2,-12)"},
        {"huge spacing", replaced("\\sp(1,1,10)", "\\sp(1,2,1e30)"), "beyond"},
        {"no such unit", replaced("\\sz(0,2,12)", "\\sz(0,9,12)"), "no such unit"},
        {"not a number", replaced("\\sp(1,1,10)", "\\sp(1,1,ten)"), "not an index"},
    };
    qv::app::CQuorvelixDoc to;
    // A 15 pt size on the target makes any partly applied set show as a changed text.
    to.sizes[0] = cunit(cunit::unit_point, 15.0f);
    const std::string before = qv::app::style_set_text(to);
    for (const bad_file& c : cases) {
        const std::filesystem::path file = qv::app::style_set_file(m_folder, c.what);
        // Each case is written to a set file named after its description.
        std::ofstream(file, std::ios::binary) << c.text;
        std::string problem;
        // Each refusal must carry the generic bad-file message, the file's path and the reason,
        // and must leave the target's text and modified mark as they were.
        EXPECT_FALSE(qv::app::apply_style_set_file(to, file, &problem)) << c.what;
        EXPECT_NE(problem.find(qv::app::k_style_set_file_bad), std::string::npos) << c.what;
        EXPECT_NE(problem.find(file.string()), std::string::npos) << c.what;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(qv::app::style_set_text(to), before) << c.what;
        EXPECT_FALSE(to.IsModified()) << c.what;
    }
    std::string problem;
    // A file that does not exist is refused too, and the problem names it.
    EXPECT_FALSE(qv::app::apply_style_set_file(to, m_folder / "none.qvs", &problem));
    EXPECT_NE(problem.find("none.qvs"), std::string::npos);
    // The whole text still applies.
    std::ofstream(qv::app::style_set_file(m_folder, "Whole"), std::ios::binary) << whole;
    // The unedited text still applies, replacing the 15 pt size with the default document's 12 pt.
    EXPECT_TRUE(qv::app::apply_style_set_file(to, qv::app::style_set_file(m_folder, "Whole")));
    EXPECT_FLOAT_EQ(to.sizes[0].value, 12.0f);
}

// A folder the user cannot write to: the write fails with its reason, the set written before is
// whole, and no temporary file is left behind.
TEST_F(StyleSets, AFailedWriteKeepsTheFileItWouldReplace) {
    qv::app::CQuorvelixDoc doc;
    const std::filesystem::path file = qv::app::style_set_file(m_folder, "Book");
    ASSERT_TRUE(qv::app::write_style_set(doc, file));
    const std::string old = bytes_of(file);
    doc.sizes[0] = cunit(cunit::unit_point, 20.0f);
    // Only read and search remain for the owner, so creating, renaming or replacing files in the
    // folder fails.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    qv::platform::file_write_result written;
    qv::platform::file_write_result made_default;
    {
        qv::test::without_file_overrides as_user;
        // File overrides are off in this scope. The test goes on only if that took effect or the
        // process is not root, since root could write into the folder regardless.
        ASSERT_TRUE(as_user.Active() || ::geteuid() != 0);
        written = qv::app::write_style_set(doc, file);
        made_default = qv::app::make_default_style_set(m_folder, "Book");
    }
    // Full owner rights return before the checks, so TearDown can delete the folder.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    EXPECT_FALSE(written);
    // Both results carry the system's reason in their message.
    EXPECT_NE(written.message.find("Permission denied"), std::string::npos) << written.message;
    EXPECT_FALSE(made_default);
    EXPECT_NE(made_default.message.find("Permission denied"), std::string::npos) << made_default.message;
    EXPECT_EQ(bytes_of(file), old);
    EXPECT_FALSE(std::filesystem::exists(m_folder / ceqn_default_settings_file));
    // Exactly one entry means the old set is the only file and no temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
