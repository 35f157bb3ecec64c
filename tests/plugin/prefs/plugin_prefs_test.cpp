// The plug-in's preference files: written and read back whole, read from files cut short or of
// another version, the data folder and its fallback, and a write that fails keeping the old file.
#include <gtest/gtest.h>

#include "plugin/plugin_test_support.h"
#include "plugin/prefs/plugin_prefs.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

plugin_prefs changed_plugin_prefs() {
    plugin_prefs prefs;
    prefs.embed = false;
    prefs.delete_unused = false;
    prefs.stored_folder = true;
    prefs.folder = false;
    prefs.time_names = false;
    prefs.counter = 29999;
    prefs.application_path = "/opt/quorvelix/quorvelix-editor";
    prefs.eps_folder = "/home/ann/Equations \xC3\xA9";
    prefs.name_template = "{Y}-{#2}";
    prefs.reserved = true;
    return prefs;
}

conversion_prefs changed_conversion_prefs() {
    conversion_prefs prefs;
    prefs.caret = false;
    prefs.plain_tex = {"\\[", "\\]", false};
    prefs.latex = {"\\(", "\\)", false};
    prefs.mathml = {"<m:math", "</m:math>", false};
    prefs.native_text = {"[[", "]]", true};
    prefs.custom = {"@@", "@@", true};
    prefs.target = 4;
    prefs.target_choice = true;
    return prefs;
}

class PluginPrefs : public plugin_test {
protected:
    std::filesystem::path folder() { return *plugin_data_folder(host_); }
};

TEST_F(PluginPrefs, BothRecordsReadBackAsWritten) {
    EXPECT_EQ(read_plugin_prefs(folder()), plugin_prefs{});
    EXPECT_EQ(read_conversion_prefs(folder()), conversion_prefs::initial());
    ASSERT_TRUE(write_plugin_prefs(folder(), changed_plugin_prefs()));
    ASSERT_TRUE(write_conversion_prefs(folder(), changed_conversion_prefs()));
    EXPECT_EQ(read_plugin_prefs(folder()), changed_plugin_prefs());
    EXPECT_EQ(read_conversion_prefs(folder()), changed_conversion_prefs());
    // The eleven and eighteen fields and nothing else: 4 + 5 * 2 + 2 + three strings + 2.
    const plugin_prefs prefs = changed_plugin_prefs();
    EXPECT_EQ(read_file_bytes(folder() / k_plugin_pref_file_name).size(),
              4 + 5 * 2 + 2 + 3 * 4 + prefs.application_path.size() + prefs.eps_folder.size() +
                  prefs.name_template.size() + 2);
}

TEST_F(PluginPrefs, AFileCutShortKeepsTheFieldsBeforeTheCut) {
    const std::string whole = plugin_prefs_bytes(changed_plugin_prefs());
    const plugin_prefs changed = changed_plugin_prefs(), defaults;
    // Cut after field 7 (the counter): flags and counter read, strings and reserved flag default.
    plugin_prefs expected = defaults;
    expected.embed = changed.embed, expected.delete_unused = changed.delete_unused;
    expected.stored_folder = changed.stored_folder, expected.folder = changed.folder;
    expected.time_names = changed.time_names, expected.counter = changed.counter;
    EXPECT_EQ(plugin_prefs_from(whole.substr(0, 16)), expected);
    // Cut inside the application path: that field and every later one default.
    EXPECT_EQ(plugin_prefs_from(whole.substr(0, 16 + 4 + 3)), expected);
    // Cut inside field 3: fields 2 read, the rest default.
    plugin_prefs two = defaults;
    two.embed = changed.embed;
    EXPECT_EQ(plugin_prefs_from(whole.substr(0, 7)), two);
    // Every cut reads without harm.
    for (std::size_t size = 0; size <= whole.size(); ++size) (void)plugin_prefs_from(whole.substr(0, size));
    const std::string conversions = conversion_prefs_bytes(changed_conversion_prefs());
    for (std::size_t size = 0; size < conversions.size(); ++size)
        EXPECT_NE(conversion_prefs_from(conversions.substr(0, size)), changed_conversion_prefs()) << size;
}

TEST_F(PluginPrefs, AnotherVersionOrAHostileFileGivesTheDefaults) {
    std::string version_one = plugin_prefs_bytes(changed_plugin_prefs());
    version_one[0] = 1;
    EXPECT_EQ(plugin_prefs_from(version_one), plugin_prefs{});
    EXPECT_TRUE(plugin_prefs_from(version_one).application_path.empty());
    EXPECT_EQ(plugin_prefs_from(""), plugin_prefs{});
    // A string length far past the file, or past the bound, reads as nothing.
    std::string huge = plugin_prefs_bytes(plugin_prefs{});
    huge.replace(16, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    plugin_prefs expected;
    EXPECT_EQ(plugin_prefs_from(huge), expected);
    // A conversion target outside the list is the first.
    conversion_prefs bad = changed_conversion_prefs();
    bad.target = 77;
    EXPECT_EQ(conversion_prefs_from(conversion_prefs_bytes(bad)).target, 0);
}

TEST_F(PluginPrefs, TheDataFolderFallsBackToTheHostsFolder) {
    const auto usual = plugin_data_folder(host_);
    ASSERT_TRUE(usual);
    EXPECT_EQ(*usual, dir_ / "Documents" / "Quorvelix Equation Editor" / "Quorvelix Plug-ins");
    EXPECT_TRUE(std::filesystem::is_directory(*usual));
    // No documents folder, or one where no folder can be made: the host's application folder.
    for (const std::filesystem::path& documents : {std::filesystem::path(), dir_ / "file-not-folder"}) {
        write_file_bytes(dir_ / "file-not-folder", "x");
        host_.set_documents_folder(documents);
        const auto fallback = plugin_data_folder(host_);
        ASSERT_TRUE(fallback);
        EXPECT_EQ(*fallback, dir_ / "Host" / "Quorvelix Data");
    }
    host_.set_application_folder({});
    EXPECT_FALSE(plugin_data_folder(host_));
}

TEST_F(PluginPrefs, AWriteThatCannotBeMadeFailsAndHarmsNothing) {
    // A folder standing where the file goes: the write fails and leaves the folder as it was.
    std::filesystem::create_directories(folder() / k_plugin_pref_file_name / "inside");
    EXPECT_FALSE(write_plugin_prefs(folder(), changed_plugin_prefs()));
    EXPECT_TRUE(std::filesystem::is_directory(folder() / k_plugin_pref_file_name / "inside"));
    EXPECT_EQ(read_plugin_prefs(folder()), plugin_prefs{});
    // A data folder that is gone.
    EXPECT_FALSE(write_conversion_prefs(dir_ / "gone", changed_conversion_prefs()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
}

}  // namespace
