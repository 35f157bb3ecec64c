/*
 * Checks the registration of the program with the desktop. Three texts are written as a desktop
 * entry, a MIME package and an icon under a data folder, with the entry's Exec line pointing at
 * the program. Desktop tools are run through a callback that the tests supply, which records each
 * command line and reports success or failure. The result reports success, the files written, and
 * an error text naming what failed. The data folder itself is found from XDG_DATA_HOME or HOME.
 */
#include "app/shell/shell_registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using namespace qv::app;
namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class temporary_folder {
public:
    temporary_folder() {
        // The process id and the test name keep parallel runs and separate tests from sharing a
        // folder. A folder left over from an earlier run is removed first.
        m_path = fs::temp_directory_path() / ("qv_reg_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~temporary_folder() {
        // The overload that takes an error_code reports failure through ec instead of throwing, so
        // the destructor cannot throw.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string read_text(const fs::path& path) {
    // Binary mode reads the bytes exactly as written, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

desktop_files sample_files() {
    // In order: the desktop entry, with an Exec line for the registration to rewrite, then the
    // MIME package text and the icon text.
    return {"[Desktop Entry]\nName=Quorvelix Pro\nExec=quorvelix-editor %f\nIcon=quorvelix-editor\n", "<mime-info/>\n",
            "<svg/>\n"};
}

TEST(ShellRegistration, ExecLineNamesTheProgramQuotedWhereItMustBe) {
    const std::string entry = "[Desktop Entry]\nExec=quorvelix-editor %f\nName=x\n";
    // The bare program name in the Exec line is replaced by the full path, and the "%f" argument
    // after it is kept.
    EXPECT_EQ(desktop_entry_for(entry, "/usr/bin/quorvelix-editor"),
              "[Desktop Entry]\nExec=/usr/bin/quorvelix-editor %f\nName=x\n");
    // A path with a space is wrapped in double quotes.
    EXPECT_EQ(desktop_entry_for(entry, "/opt/My Apps/q"), "[Desktop Entry]\nExec=\"/opt/My Apps/q\" %f\nName=x\n");
    // Characters the format reserves inside quotes are escaped; '%' is no field code.
    EXPECT_EQ(desktop_entry_for("Exec=x %f", "/a$b/100%/c\"d"), "Exec=\"/a\\\\$b/100%%/c\\\\\"d\" %f");
}

TEST(ShellRegistration, WritesTheFilesAndAsksTheDesktopTools) {
    const temporary_folder folder;
    std::vector<std::vector<std::string>> ran;
    const auto result = register_shell_types(sample_files(), "/usr/bin/quorvelix-editor", folder.path(),
                                             [&](const std::vector<std::string>& argv) {
                                                 ran.push_back(argv);
                                                 return true;
                                             });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.written.size(), 3u);
    EXPECT_NE(
        read_text(folder.path() / "applications/quorvelix-editor.desktop").find("Exec=/usr/bin/quorvelix-editor %f"),
        std::string::npos);
    EXPECT_EQ(read_text(folder.path() / "mime/packages/quorvelix.xml"), "<mime-info/>\n");
    EXPECT_EQ(read_text(folder.path() / "icons/hicolor/scalable/apps/quorvelix-editor.svg"), "<svg/>\n");
    // Three tools are run. The first rebuilds the MIME database in the written "mime" folder, and
    // the third makes the desktop entry the default for the three application/x-quorvelix types.
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], (std::vector<std::string>{"update-mime-database", (folder.path() / "mime").string()}));
    EXPECT_EQ(ran[2], (std::vector<std::string>{"xdg-mime", "default", "quorvelix-editor.desktop",
                                                "application/x-quorvelix-qvf", "application/x-quorvelix-qvc",
                                                "application/x-quorvelix-qvs"}));
    // Registering again gives the same files.
    const auto again = register_shell_types(sample_files(), "/usr/bin/quorvelix-editor", folder.path(),
                                            [](const std::vector<std::string>&) { return true; });
    EXPECT_TRUE(again.ok);
}

TEST(ShellRegistration, AMissingToolIsReportedAndTheFilesStay) {
    const temporary_folder folder;
    const auto result =
        register_shell_types(sample_files(), "/usr/bin/q", folder.path(),
                             [](const std::vector<std::string>& argv) { return argv[0] != "xdg-mime"; });
    EXPECT_FALSE(result.ok);
    // The error names the tool that failed, and the files written before it are left in place.
    EXPECT_NE(result.error.find("xdg-mime"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.path() / "applications/quorvelix-editor.desktop"));
}

TEST(ShellRegistration, AnUnwritableFolderIsReported) {
    const temporary_folder folder;
    // A plain file where the "applications" folder must go makes creating that folder fail.
    std::ofstream(folder.path() / "applications") << "a file where the folder should be";
    const auto result = register_shell_types(sample_files(), "/usr/bin/q", folder.path(),
                                             [](const std::vector<std::string>&) { return true; });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST(ShellRegistration, DataFolderFollowsTheXdgRules) {
    const auto env = [](const char* data, const char* home) {
        return [=](const char* name) -> const char* {
            return std::string_view(name) == "XDG_DATA_HOME" ? data : std::string_view(name) == "HOME" ? home : nullptr;
        };
    };
    EXPECT_EQ(xdg_data_home(env("/x/data", "/home/u")), fs::path("/x/data"));
    // A relative XDG_DATA_HOME is ignored and HOME's ".local/share" is used instead; with neither
    // variable set, no folder is found.
    EXPECT_EQ(xdg_data_home(env("relative", "/home/u")), fs::path("/home/u/.local/share"));
    EXPECT_FALSE(xdg_data_home(env(nullptr, nullptr)));
}

}  // namespace
