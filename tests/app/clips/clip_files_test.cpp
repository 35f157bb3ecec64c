// Clip files and clip sets on a temporary user-data folder: the file format and its length check,
// the order file, made names, titles that try to leave the folder, the folder operations, and a
// folder that is read-only or vanishes while its set is open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/clips/clip_files.h"
#include "app/document/run_mode.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "editing/editor/ceqn_editor.h"
#include "platform/system/system.h"
#include "support/environment.h"
#include "support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::app;

// The QVF text of a typed equation with a title.
std::string equation_text(const std::string& typed, const char* title) {
    // Types each character into a fresh editor, sets the title and exports the QVF. The fixture's
    // fixed date makes repeated calls with the same arguments return equal texts.
    ceqn_editor e;
    for (char c : typed) EXPECT_TRUE(e.cmd_char(static_cast<std::uint16_t>(c)));
    e.title = title;
    mystring text;
    EXPECT_TRUE(ceqn_export_mgr::write_equation(&e, &text));
    return std::string(text.data(), text.length());
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, because the
// stream reads nothing.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes exactly, through a temporary stream that closes at the end of the statement.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The clip names in the set's current order.
std::vector<std::string> names_of(const clip_set& set) {
    std::vector<std::string> names;
    for (const clip_entry& e : set.entries()) names.push_back(e.name);
    return names;
}

// Names of the entries directly inside folder, sorted so the comparisons do not depend on
// directory order.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ClipFiles : public ::testing::Test {
protected:
    // Each test gets its own base folder, named from the process id and the test name, cleared and
    // recreated so files left by an earlier run cannot affect it. root_ is then the clips folder
    // the platform reports under that base.
    void SetUp() override {
        reset_run_mode_for_testing();
        base_ = fs::temp_directory_path() / ("qv_clips_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        fs::create_directories(base_);
        qv::platform::set_user_data_base_folder(base_);
        std::string root;
        ASSERT_TRUE(qv::platform::get_clips_folder(root));
        root_ = root;
    }
    // Clears the base-folder setting and the run mode before removing the folder. The error_code
    // overload keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ec;
        qv::platform::set_user_data_base_folder({});
        reset_run_mode_for_testing();
        fs::remove_all(base_, ec);
    }
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
    // The per-test user-data base folder.
    fs::path base_;
    // The clips folder inside the base. Sets made with a folder name live in subfolders of it.
    fs::path root_;
};

// A clip file is a four-byte little-endian length followed by the text: "abcdef" gives 06 00 00 00
// and then six bytes, ten bytes in all.
TEST_F(ClipFiles, AClipFileIsItsLengthThenItsTextAndAnyOtherLengthIsRefused) {
    const std::string bytes = clip_file_bytes("abcdef");
    EXPECT_EQ(bytes, std::string("\x06\x00\x00\x00"
                                 "abcdef",
                                 10));
    EXPECT_EQ(clip_text_of_file(bytes), "abcdef");
    struct refused {
        const char* what;
        std::string bytes;
    };
    // Refused cases: a length that disagrees with the six remaining bytes in either direction,
    // fewer than four bytes, and a length with every bit set.
    const refused cases[] = {
        {"10 bytes that say 7", std::string("\x07\x00\x00\x00"
                                            "abcdef",
                                            10)},
        {"10 bytes that say 5", std::string("\x05\x00\x00\x00"
                                            "abcdef",
                                            10)},
        {"shorter than the length field", std::string("\x00\x00\x00", 3)},
        {"a length past 2 GiB", std::string("\xFF\xFF\xFF\xFF"
                                            "ab",
                                            6)},
    };
    for (const refused& c : cases) EXPECT_FALSE(clip_text_of_file(c.bytes)) << c.what;
}

TEST_F(ClipFiles, TheListFileIsReadLowerCasedWithEmptyLinesDropped) {
    // The list text keeps each name's case, with a newline after every name.
    EXPECT_EQ(clip_list_text({"Beta", "alpha"}), "Beta\nalpha\n");
    EXPECT_EQ(parse_clip_list("Beta\n\nALPHA\nLast"), (std::vector<std::string>{"beta", "alpha", "Last"}));
    // A byte with the high bit set and the one after it stay as they are.
    EXPECT_EQ(parse_clip_list("\xC3\x84X\n"), (std::vector<std::string>{"\xC3\x84x"}));
}

// Clips.lst lists b and then a. "missing" names no file and is dropped, and c, which is not
// listed, follows the listed clips. d.qvc has a wrong length and e.qvc holds no equation, so load
// counts three.
TEST_F(ClipFiles, ASetShowsTheListedClipsFirstThenTheOthersAndSkipsMalformedFiles) {
    for (const char* name : {"a", "b", "c"})
        write_file(root_ / (std::string(name) + ".qvc"), clip_file_bytes(equation_text(name, name)));
    write_file(root_ / "Clips.lst", "b\na\nmissing\n");
    // Wrong length, and a right length around text that is no equation.
    write_file(root_ / "d.qvc", std::string("\x07\x00\x00\x00"
                                            "abcdef",
                                            10));
    write_file(root_ / "e.qvc", clip_file_bytes("no equation"));
    clip_set set;
    EXPECT_EQ(set.load(), 3);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(set.entries()[0].text, equation_text("b", "b"));
}

TEST_F(ClipFiles, NamesAreLowerCaseAfterALoadAndTheFileIsStillFound) {
    const std::string text = equation_text("x", "Q");
    clip_set set;
    // The title "Q" gives the name Q-1, which is saved to disk. The list keeps "Q-1", but a new
    // load lower-cases it to q-1.
    ASSERT_EQ(set.add(text), 0);
    EXPECT_EQ(set.entries()[0].name, "Q-1");
    ASSERT_TRUE(set.save_list());
    EXPECT_EQ(read_file(root_ / "Clips.lst"), "Q-1\n");
    clip_set again;
    ASSERT_EQ(again.load(), 1);
    EXPECT_EQ(again.entries()[0].name, "q-1");
    // The file keeps its own name on a file system that tells case apart: renaming finds it.
    ASSERT_TRUE(again.rename(0, "renamed"));
    // Only the list and renamed.qvc remain, so Q-1.qvc was moved, not copied.
    EXPECT_EQ(files_in(root_), (std::vector<std::string>{"Clips.lst", "renamed.qvc"}));
}

// Repeated adds of one titled equation take -1 and then -2. In host mode, a set with an empty
// folder name loads the two Sum files as entries 0 and 1, and its new clips take the stem "clip".
TEST_F(ClipFiles, MadeNamesTakeTheTitleOrClipWithTheFirstFreeNumber) {
    const std::string text = equation_text("a+b", "Sum");
    clip_set set;
    EXPECT_EQ(set.add(text), 0);
    EXPECT_EQ(set.add(text), 1);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"Sum-1", "Sum-2"}));
    EXPECT_EQ(read_file(root_ / "Sum-2.qvc"), clip_file_bytes(text));
    set_host_mode();
    clip_set host("");
    host.load();
    host.add(text);
    host.add(text);
    EXPECT_EQ(host.entries()[2].name, "clip-1");
    EXPECT_EQ(host.entries()[3].name, "clip-2");
    // A name given (a loaded file's) is kept, and an existing file is not written again.
    write_file(root_ / "kept.qvc", "original bytes");
    // A given name with index 0 returns 0 and leaves the existing kept.qvc untouched.
    EXPECT_EQ(set.add(text, std::string("kept"), 0), 0);
    EXPECT_EQ(read_file(root_ / "kept.qvc"), "original bytes");
    // Text that is not an equation gives -1.
    EXPECT_EQ(set.add("not an equation"), -1);
}

// A title that comes with dropped or pasted text names a file inside the clip folder only.
TEST_F(ClipFiles, HostileTitlesStayInsideTheFolder) {
    struct title_case {
        std::string title;
        std::string name;
    };
    // Cases: path separators keep only the last component, characters a file name cannot hold are
    // dropped, a leading dot is removed, and ".." falls back to "clip". The 10000-character title
    // is cut to k_clip_name_max_bytes - 7 characters before the -1. An empty expected name only
    // requires an acceptable name.
    const title_case cases[] = {
        {"../../escaped", "escaped-1"},
        {"..", "clip-1"},
        {"a/b\\c", "c-1"},
        {"what?<is>:\"this\"|*", "whatisthis-1"},
        {".hidden", "hidden-1"},
        {std::string("tab\tand\nline"), ""},
        {std::string(10000, 'x'), std::string(k_clip_name_max_bytes - 7, 'x') + "-1"},
        {[] {
             // 40 two-byte sequences, 80 bytes in all.
             std::string s;
             for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
             return s;
         }(),
         ""},
    };
    for (const title_case& c : cases) {
        fs::remove_all(root_);
        clip_set set;
        std::string problem;
        // No given name and index -1. The problem text must stay empty for every title.
        ASSERT_EQ(set.add(equation_text("z", c.title.c_str()), std::nullopt, -1, &problem), 0) << c.title.substr(0, 20);
        EXPECT_EQ(problem, "");
        const std::string& name = set.entries()[0].name;
        if (!c.name.empty()) {
            EXPECT_EQ(name, c.name);
        }
        // Exactly one file lands in the clips root and nothing but the Clips folder in the
        // user-data folder, so no title wrote outside.
        EXPECT_TRUE(acceptable_clip_name(name)) << name;
        EXPECT_EQ(files_in(root_), (std::vector<std::string>{name + ".qvc"}));
        EXPECT_EQ(files_in(base_ / "Quorvelix User Data v7"), (std::vector<std::string>{"Clips"}));
    }
}

TEST_F(ClipFiles, RenamingRefusesEmptyUnsafeAndTakenNamesAndKeepsTheOld) {
    clip_set set;
    set.add(equation_text("a", "a"));
    set.add(equation_text("b", "b"));
    // Each name is refused with a message starting with k_clip_rename_failed, and a-1 keeps its
    // name. b-1 is refused because the other clip already holds it.
    const std::string refused[] = {"",    "\nafter a line break", "../out", "..", "x/y", "a?",
                                   "b-1", std::string(10000, 'n')};
    for (const std::string& name : refused) {
        const clip_outcome done = set.rename(0, name);
        EXPECT_FALSE(done) << name.substr(0, 20);
        EXPECT_EQ(done.message.substr(0, 22), k_clip_rename_failed);
        EXPECT_EQ(set.entries()[0].name, "a-1");
    }
    EXPECT_EQ(files_in(root_), (std::vector<std::string>{"a-1.qvc", "b-1.qvc"}));
    // A line break ends the name.
    ASSERT_TRUE(set.rename(0, "first\r\nsecond"));
    EXPECT_EQ(set.entries()[0].name, "first");
    EXPECT_EQ(files_in(root_), (std::vector<std::string>{"b-1.qvc", "first.qvc"}));
    // A file of the name that no clip shows is not overwritten.
    write_file(root_ / "other.qvc", "someone's");
    // other.qvc exists on disk but belongs to no clip, and the rename still refuses. Both files
    // keep their bytes.
    EXPECT_FALSE(set.rename(1, "other"));
    EXPECT_EQ(read_file(root_ / "other.qvc"), "someone's");
    EXPECT_EQ(read_file(root_ / "b-1.qvc"), clip_file_bytes(equation_text("b", "b")));
}

TEST_F(ClipFiles, SortingMovingAndDeletingReachTheListFile) {
    clip_set set;
    for (const char* t : {"b", "C", "a"}) set.add(equation_text("x", t));
    // The sort ignores case: ascending gives a, b, C, although C sorts before a in plain byte
    // order.
    set.sort(false);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"a-1", "b-1", "C-1"}));
    set.sort(true);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"C-1", "b-1", "a-1"}));
    // Onto a later clip: just before it; onto no clip: at the end; onto itself: nowhere.
    EXPECT_EQ(set.move(0, 2), 1);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"b-1", "C-1", "a-1"}));
    // count() names no clip, so b-1 goes to the end, at index 2. Then moving it from 2 onto 0 puts
    // it first, and moving 1 onto 1 changes nothing.
    EXPECT_EQ(set.move(0, set.count()), 2);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"C-1", "a-1", "b-1"}));
    EXPECT_EQ(set.move(2, 0), 0);
    EXPECT_EQ(set.move(1, 1), 1);
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"b-1", "C-1", "a-1"}));
    // remove deletes C-1's file as well, as the file list shows. save_list writes the remaining
    // order, and a new load reproduces it.
    ASSERT_TRUE(set.remove(1));
    ASSERT_TRUE(set.save_list());
    EXPECT_EQ(read_file(root_ / "Clips.lst"), "b-1\na-1\n");
    EXPECT_EQ(files_in(root_), (std::vector<std::string>{"Clips.lst", "a-1.qvc", "b-1.qvc"}));
    clip_set again;
    again.load();
    EXPECT_EQ(names_of(again), (std::vector<std::string>{"b-1", "a-1"}));
}

// Once the folder is read-only, add still puts b at index 1 but reports k_clip_save_failed.
// save_list, remove and rename then fail, and the names stay. The test is skipped where no folder
// can be made read-only.
TEST_F(ClipFiles, AReadOnlyFolderKeepsTheClipInTheSetAndSaysWhy) {
    ASSERT_TRUE(create_clip_folder("locked"));
    clip_set set("locked");
    set.add(equation_text("a", "a"));
    ASSERT_TRUE(set.save_list());
    const std::string list_before = read_file(root_ / "locked" / "Clips.lst");
    qv::test::read_only_folder locked(root_ / "locked");
    if (!locked.held()) GTEST_SKIP() << "no folder can be made read-only here";
    std::string problem;
    ASSERT_EQ(set.add(equation_text("b", "b"), std::nullopt, -1, &problem), 1);
    EXPECT_NE(problem.find(k_clip_save_failed), std::string::npos) << problem;
    EXPECT_EQ(set.count(), 2);
    const auto written = set.save_list();
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.message.empty());
    EXPECT_FALSE(set.remove(0));
    EXPECT_FALSE(set.rename(0, "other"));
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"a-1", "b-1"}));
    // Released: the old list is intact, nothing was written beside locked, and b-1 has no file.
    // Saving now writes both names in order.
    locked.release();
    // The list that was there is whole, nothing was written beside the folder, and once the folder
    // can be written again the order is kept.
    EXPECT_EQ(read_file(root_ / "locked" / "Clips.lst"), list_before);
    EXPECT_EQ(files_in(root_), (std::vector<std::string>{"locked"}));
    EXPECT_EQ(files_in(root_ / "locked"), (std::vector<std::string>{"Clips.lst", "a-1.qvc"}));
    ASSERT_TRUE(set.save_list());
    EXPECT_EQ(read_file(root_ / "locked" / "Clips.lst"), "a-1\nb-1\n");
}

TEST_F(ClipFiles, AFolderThatVanishesIsMadeAgainAndTheClipWrittenInsideIt) {
    ASSERT_TRUE(create_clip_folder("going"));
    clip_set set("going");
    set.add(equation_text("a", "a"));
    // The set's folder is removed between the two adds.
    fs::remove_all(root_ / "going");
    std::string problem;
    // The second add recreates the folder and reports no problem, so the folder ends up holding
    // only b-1's file and the list.
    ASSERT_EQ(set.add(equation_text("b", "b"), std::nullopt, -1, &problem), 1);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(set.save_list());
    EXPECT_EQ(files_in(root_ / "going"), (std::vector<std::string>{"Clips.lst", "b-1.qvc"}));
    // The clip whose file went with the folder is still shown and listed; renaming it tells.
    EXPECT_EQ(names_of(set), (std::vector<std::string>{"a-1", "b-1"}));
    // a-1 stays in the set though its file is gone, and renaming it fails and keeps the old name.
    EXPECT_FALSE(set.rename(0, "again"));
    EXPECT_EQ(set.entries()[0].name, "a-1");
}

TEST_F(ClipFiles, FolderOperations) {
    // Each step runs one folder operation, then checks its ok flag, its message and the sorted
    // folder names. Later steps build on earlier ones, so the order of the steps matters.
    struct step {
        const char* what;
        std::function<clip_outcome()> run;
        const char* message;  // "" for success
        std::vector<std::string> folders;
    };
    const step steps[] = {
        {"create", [] { return create_clip_folder("Greek"); }, "", {"Greek"}},
        {"create again", [] { return create_clip_folder("Greek"); }, k_folder_exists, {"Greek"}},
        {"create empty", [] { return create_clip_folder(""); }, k_folder_name_empty, {"Greek"}},
        {"create outside", [] { return create_clip_folder("../Outside"); }, k_folder_create_failed, {"Greek"}},
        {"create dots", [] { return create_clip_folder(".."); }, k_folder_create_failed, {"Greek"}},
        {"create long", [] { return create_clip_folder(std::string(10000, 'f')); }, k_folder_create_failed, {"Greek"}},
        {"create second", [] { return create_clip_folder("Logic"); }, "", {"Greek", "Logic"}},
        {"rename to itself", [] { return rename_clip_folder("Greek", "Greek"); }, k_folder_exists, {"Greek", "Logic"}},
        {"rename onto another",
         [] { return rename_clip_folder("Greek", "Logic"); },
         k_folder_exists,
         {"Greek", "Logic"}},
        {"rename outside",
         [] { return rename_clip_folder("Greek", "../x"); },
         k_folder_rename_failed,
         {"Greek", "Logic"}},
        {"rename", [] { return rename_clip_folder("Greek", "Letters"); }, "", {"Letters", "Logic"}},
        {"rename missing",
         [] { return rename_clip_folder("Gone", "Here"); },
         k_folder_rename_failed,
         {"Letters", "Logic"}},
        {"delete", [] { return delete_clip_folder("Logic"); }, "", {"Letters"}},
        {"delete outside", [] { return delete_clip_folder(".."); }, k_folder_delete_failed, {"Letters"}},
    };
    for (const step& s : steps) {
        const clip_outcome done = s.run();
        // ok must be true exactly when the expected message is empty.
        EXPECT_EQ(done.ok, std::string(s.message).empty()) << s.what;
        EXPECT_EQ(done.message, s.message) << s.what;
        std::vector<std::string> folders = clip_folder_names();
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, s.folders) << s.what;
    }
    // A new folder holds an empty list file.
    EXPECT_EQ(files_in(root_ / "Letters"), (std::vector<std::string>{"Clips.lst"}));
    EXPECT_EQ(read_file(root_ / "Letters" / "Clips.lst"), "");
    // The user-data folder is the only entry in the base, so no operation created anything beside
    // it.
    EXPECT_TRUE(fs::exists(base_ / "Quorvelix User Data v7"));
    EXPECT_EQ(files_in(base_), (std::vector<std::string>{"Quorvelix User Data v7"}));
}

// A folder holding a subfolder is not deleted, and its files survive. A symbolic link in a
// folder's place is refused, and the link's target is left as it was.
TEST_F(ClipFiles, AFolderHoldingAFolderIsNotDeleted) {
    ASSERT_TRUE(create_clip_folder("Outer"));
    fs::create_directory(root_ / "Outer" / "inner");
    write_file(root_ / "Outer" / "inner" / "keep.qvc", "kept");
    const clip_outcome done = delete_clip_folder("Outer");
    EXPECT_FALSE(done);
    EXPECT_EQ(done.message, k_folder_delete_failed);
    EXPECT_EQ(read_file(root_ / "Outer" / "inner" / "keep.qvc"), "kept");
    // A link in the folder's place is not followed.
    fs::create_directory(base_ / "elsewhere");
    write_file(base_ / "elsewhere" / "precious", "x");
    fs::create_directory_symlink(base_ / "elsewhere", root_ / "Linked");
    EXPECT_FALSE(delete_clip_folder("Linked"));
    EXPECT_EQ(read_file(base_ / "elsewhere" / "precious"), "x");
}

}  // namespace
