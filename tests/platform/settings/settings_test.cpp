/*
 * Tests `profile_store`, which keeps integer and string settings by section and key in INI-like
 * text, one text per root. Reads return defaults and writes go through a pluggable storage.
 * `SettingsTest` gives each test a fresh `mkdtemp` folder whose `Quorvelix` subfolder backs
 * `file_profile_storage`, and it collects the sink's warnings so tests can count them. Other tests
 * use `memory_profile_storage`, a storage that fails halfway through a write, or one that counts
 * saves. These check merging with other instances, all-or-nothing replacement, held write batches
 * and damaged text. Free-standing tests cover `profile_file_name`, `profile_document` round trips,
 * choosing the user folder from the environment, and the process-wide `scoped_profile`.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Copied into `std::string` so these constants can serve as the `const std::string&` default
// arguments below and be concatenated.
const std::string k_root(k_profile_root);
const std::string k_host_root(k_host_profile_root);
const std::string k_section(k_section_settings);

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode, so test texts reach the disk byte for byte, `\r` and NUL included.
void write_file(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A sorted set of plain names, so folder contents compare regardless of listing order.
std::set<std::string> entries_of(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Each test gets its own folder (tests run in parallel) and counts the warnings of its stores.
class SettingsTest : public ::testing::Test {
protected:
    // `mkdtemp` fills in the `XXXXXX` in place and creates only that folder. `m_folder` is left
    // uncreated so tests can check when a store makes it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qv_settings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        m_folder = m_temp / "Quorvelix";
    }
    void TearDown() override { fs::remove_all(m_temp); }

    // Each call builds a new store over the same folder, standing in for a fresh program instance
    // that reads what is on disk.
    std::unique_ptr<profile_store> store(const std::string& root = k_root) {
        return std::make_unique<profile_store>(root, std::make_shared<file_profile_storage>(m_folder), sink());
    }
    // The sink captures `this`, so no store may outlive the fixture.
    warning_sink sink() {
        return [this](const std::string& message) { warnings.push_back(message); };
    }
    // Dereferences the optional name, so it is only usable with roots that `profile_file_name`
    // accepts.
    fs::path file(const std::string& root = k_root) const { return m_folder / *profile_file_name(root); }

    fs::path m_temp;
    fs::path m_folder;
    std::vector<std::string> warnings;
};

// The default 12345 is none of the values, so a key that failed to load would show. The text
// checks prove that the extremes are written as plain signed decimal.
TEST_F(SettingsTest, IntegersRoundTripAsLocaleIndependentDecimal) {
    const std::vector<std::int32_t> values = {0, 1, -1, 960, -960, 10240, INT_MAX, INT_MIN};
    {
        auto s = store();
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(s->write_int(k_section, "k" + std::to_string(i), values[i]));
    }
    auto fresh = store();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(fresh->get_int(k_section, "k" + std::to_string(i), 12345), values[i]) << i;
    const std::string text = read_file(file());
    EXPECT_NE(text.find("k7=-2147483648\n"), std::string::npos) << text;
    EXPECT_NE(text.find("k6=2147483647\n"), std::string::npos) << text;
    EXPECT_TRUE(warnings.empty());
}

// The two adjacent literals starting "Gr" form a single value, giving 16 values in all. These
// include NUL, newlines, quotes, backslashes and every byte from 0 to 255.
TEST_F(SettingsTest, AwkwardStringsRoundTripExactly) {
    std::string every_byte;
    for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
    const std::vector<std::string> values = {
        "",
        "a=b=c",
        "[QVSetting]",
        "line one\nline two\n",
        "\r\n\t",
        "\"quoted\"",
        "back\\slash\\",
        "  padded  ",
        std::string("nul\0inside", 10),
        "\xFF\xFE not UTF-8 \xC0\x80 \xED\xA0\x80",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\\x41 is not an escape here",
        "; not a comment",
        "# nor this",
        "%m/%d/%Y %H:%M:%S",
        every_byte,
    };
    {
        auto s = store();
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(s->write_string(k_section, "s" + std::to_string(i), values[i]));
    }
    auto fresh = store();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(fresh->get_string(k_section, "s" + std::to_string(i), "default"), values[i]) << i;
    EXPECT_TRUE(warnings.empty());

    // Every value sits on one line, so the file has exactly one line per key and one header.
    const std::string text = read_file(file());
    // 16 keys plus the header line make 17 newlines, so no newline inside a value may reach the
    // file unescaped.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), values.size() + 1);
}

// Section and key names containing spaces, `=`, brackets, quotes, `;`, `#`, backslash and newline
// must come back unchanged.
TEST_F(SettingsTest, AwkwardNamesRoundTrip) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"window size", "rect"}, {"QVSetting", "Accent x"}, {"a=b", "[k]"}, {" edge ", " key "}, {"s;#\"", "k\\\n"},
    };
    {
        auto s = store();
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(s->write_int(names[i].first, names[i].second, static_cast<int>(i)));
    }
    auto fresh = store();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(fresh->get_int(names[i].first, names[i].second, -1), static_cast<int>(i)) << i;
    EXPECT_TRUE(warnings.empty());
}

// Reading alone must not create the settings folder.
TEST_F(SettingsTest, MissingValuesTakeTheirDefaultsWithoutCreatingAFile) {
    auto s = store();
    EXPECT_EQ(s->get_int(k_section, "Zoom", 300), 300);
    EXPECT_EQ(s->get_int(k_section, "Space2", -5), -5);
    EXPECT_EQ(s->get_string(k_section, "LastCheckUpdate2", ""), "");
    EXPECT_EQ(s->get_string("window size", "rect", "x"), "x");
    EXPECT_FALSE(fs::exists(m_folder));
    EXPECT_TRUE(warnings.empty());
}

// A key holding a string reads as the integer default, and the reverse. A later write of the other
// type replaces the value, and a fresh store sees 3.
TEST_F(SettingsTest, ValueOfTheOtherTypeReadsAsDefault) {
    auto s = store();
    ASSERT_TRUE(s->write_string(k_section, "LastCheckUpdate2", "12/31/2014 23:59:59"));
    ASSERT_TRUE(s->write_int(k_section, "Zoom", 400));
    EXPECT_EQ(s->get_int(k_section, "LastCheckUpdate2", 7), 7);
    EXPECT_EQ(s->get_string(k_section, "Zoom", "none"), "none");
    ASSERT_TRUE(s->write_int(k_section, "LastCheckUpdate2", 3));  // a write may change the type
    EXPECT_EQ(store()->get_int(k_section, "LastCheckUpdate2", 7), 3);
}

// Lookups ignore case, but the file keeps the spelling from the first write ("QVSetting",
// "Western") with the latest value 0.
TEST_F(SettingsTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    auto s = store();
    ASSERT_TRUE(s->write_int("QVSetting", "Western", 1));
    ASSERT_TRUE(s->write_int("qvsetting", "WESTERN", 0));
    EXPECT_EQ(s->get_int("QVSETTING", "western", 9), 0);
    auto fresh = store();
    EXPECT_EQ(fresh->get_int("QvSetting", "wEsTeRn", 9), 0);
    EXPECT_EQ(read_file(file()), "[QVSetting]\nWestern=0\n");
}

// Each root has its own file: the host root's section and window entries do not appear under the
// normal root, and exactly two files exist.
TEST_F(SettingsTest, RootsAreKeptApartAndHostModeHasItsOwnFile) {
    auto normal = store(k_root);
    auto host = store(k_host_root);
    ASSERT_TRUE(normal->write_int(k_section, "SBound", 1));
    ASSERT_TRUE(host->write_int(k_section, "SBound", 0));
    ASSERT_TRUE(host->write_string("window size", "rect", "0001 0001 1000 0700"));
    EXPECT_EQ(store(k_root)->get_int(k_section, "SBound", -1), 1);
    EXPECT_EQ(store(k_host_root)->get_int(k_section, "SBound", -1), 0);
    EXPECT_EQ(store(k_root)->get_string("window size", "rect", "none"), "none");
    EXPECT_EQ(entries_of(m_folder),
              (std::set<std::string>{"Quorvelix Equation Editor+v7.ini", "Quorvelix Equation Editor+SDI+v7.ini"}));
}

// `second` loaded its copy before `first` wrote A. Its write of B must still keep A, so a write
// merges with what is stored rather than saving a stale copy.
TEST_F(SettingsTest, WritesKeepWhatAnotherInstanceWroteMeanwhile) {
    auto first = store();
    auto second = store();
    EXPECT_EQ(second->get_int(k_section, "A", 0), 0);  // loaded before the other write
    ASSERT_TRUE(first->write_int(k_section, "A", 1));
    ASSERT_TRUE(second->write_int(k_section, "B", 2));
    auto fresh = store();
    EXPECT_EQ(fresh->get_int(k_section, "A", 0), 1);
    EXPECT_EQ(fresh->get_int(k_section, "B", 0), 2);
}

// Three missing levels are created, each checked with the permission bits masked to `0777` and
// expected as `0700`.
TEST_F(SettingsTest, MissingFoldersAreCreatedPrivate) {
    const fs::path deep = m_temp / "home" / ".config" / "Quorvelix";
    profile_store s(k_root, std::make_shared<file_profile_storage>(deep), sink());
    ASSERT_TRUE(s.write_int(k_section, "Zoom", 200));
    for (const fs::path& p : {deep, deep.parent_path(), deep.parent_path().parent_path()}) {
        struct stat info {};
        ASSERT_EQ(::stat(p.c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << p;
    }
}

// `write_values` stores a whole section in one write next to the existing Zoom. In the second
// call, the entry with an empty key makes the store refuse the whole set: the file stays byte for
// byte the same and the store still reads 1.
TEST_F(SettingsTest, SectionWrittenAtOnceIsOneReplacementOfAllOrNothing) {
    auto s = store();
    ASSERT_TRUE(s->write_int(k_section, "Zoom", 200));
    const std::vector<std::pair<std::string, profile_value>> options = {
        {"CompactFormat", 1}, {"ConvertFileMacroFormat", std::string("{DOCNAME}")}, {"ConvertFileNextNumber", 1}};
    ASSERT_TRUE(s->write_values("ImpExpOptions", options));
    auto fresh = store();
    EXPECT_EQ(fresh->get_int("ImpExpOptions", "CompactFormat", 0), 1);
    EXPECT_EQ(fresh->get_string("ImpExpOptions", "ConvertFileMacroFormat", ""), "{DOCNAME}");
    EXPECT_EQ(fresh->get_int(k_section, "Zoom", 0), 200);

    // One bad value refuses the whole set, and nothing of it is written.
    const std::string before = read_file(file());
    EXPECT_FALSE(s->write_values("ImpExpOptions", {{"CompactFormat", 0}, {"", 5}}));
    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(s->get_int("ImpExpOptions", "CompactFormat", 9), 1);
}

// Roots containing separators, `..`, NUL, newline or shell-like characters must each map to a
// distinct `.ini` name. The name may hold no `/` or NUL and may not start with a dot. Since a
// backslash becomes `+` ("a\\b" → "a+b…"), a literal `+` in "a+b" must be encoded for the two
// names to differ, and "%2E" must encode `%` to stay apart from ".".
TEST(ProfileFileName, KeepsEveryRootInsideTheFolderAndApart) {
    const std::vector<std::string> roots = {
        "Quorvelix Equation Editor\\v7",
        "Quorvelix Equation Editor\\SDI\\v7",
        "..",
        ".",
        "../../etc/passwd",
        "/etc/passwd",
        "a/b",
        "a\\..\\..\\b",
        ".hidden",
        "%2E",
        "a+b",
        "a\\b",
        "a%5Cb",
        std::string("nul\0byte", 8),
        "\n",
        "\xC3\xA9t\xC3\xA9",
        "~",
        "$HOME",
        "a:b*c?",
    };
    std::set<std::string> seen;
    for (const auto& root : roots) {
        const auto name = profile_file_name(root);
        ASSERT_TRUE(name.has_value()) << root;
        EXPECT_EQ(name->find('/'), std::string::npos) << root;
        EXPECT_EQ(name->find('\0'), std::string::npos) << root;
        EXPECT_NE(name->front(), '.') << root;
        EXPECT_TRUE(name->ends_with(".ini")) << root;
        EXPECT_TRUE(seen.insert(*name).second) << "two roots share " << *name;
    }
    EXPECT_EQ(profile_file_name("Quorvelix Equation Editor\\v7"), "Quorvelix Equation Editor+v7.ini");
    // The leading dot becomes "%2E" and ".ini" is appended, giving "%2E." followed by ".ini"; in
    // "../x" the second dot stays and `/` becomes "%2F".
    EXPECT_EQ(profile_file_name(".."), "%2E..ini");
    EXPECT_EQ(profile_file_name("../x"), "%2E.%2Fx.ini");
    EXPECT_FALSE(profile_file_name("").has_value());
    EXPECT_FALSE(profile_file_name(std::string(300, 'a')).has_value());
    // 100 slashes at 3 encoded bytes each make 300, and 300 plain bytes are refused too, so the
    // limit lies below 300.
    EXPECT_FALSE(profile_file_name(std::string(100, '/')).has_value());  // grows to 300 bytes encoded
}

// Each steering root must still write and read back, yet only inside `m_folder`. `outside` stays
// empty, `m_temp` gains nothing else, and the five roots give five distinct regular files.
TEST_F(SettingsTest, SteeringRootNamesWriteOnlyInsideTheFolder) {
    fs::create_directories(m_temp / "outside");
    for (const std::string root : {"../outside/x", "..\\outside\\x", "/tmp/x", "..", "a/../../outside/y"}) {
        ASSERT_TRUE(store(root)->write_int(k_section, "K", 1)) << root;
        EXPECT_EQ(store(root)->get_int(k_section, "K", 0), 1) << root;
    }
    EXPECT_TRUE(fs::is_empty(m_temp / "outside"));
    EXPECT_EQ(entries_of(m_temp), (std::set<std::string>{"Quorvelix", "outside"}));
    for (const auto& name : entries_of(m_folder)) EXPECT_TRUE(fs::is_regular_file(m_folder / name)) << name;
    EXPECT_EQ(entries_of(m_folder).size(), 5u);

    // A root that cannot become a file name stores nothing and says so.
    warnings.clear();
    // A root too long to encode makes the write fail, with exactly one warning.
    EXPECT_FALSE(store(std::string(300, 'r'))->write_int(k_section, "K", 1));
    EXPECT_EQ(warnings.size(), 1u);
}

// Fails in the middle of writing the temporary file, as a full disk would.
class failing_storage : public file_profile_storage {
public:
    using file_profile_storage::file_profile_storage;

protected:
    // Writes only the first half of the bytes, then reports a full disk, so a partial temporary
    // file exists when the store sees the failure.
    bool write_bytes(int fd, std::string_view bytes, std::string& error) override {
        std::string ignored;
        file_profile_storage::write_bytes(fd, bytes.substr(0, bytes.size() / 2), ignored);
        error = "No space left on device";
        return false;
    }
};

// Each failed write gives its own warning carrying the storage's error text. The store keeps 200
// in memory, the file is unchanged, and no temporary file is left beside it.
TEST_F(SettingsTest, FailedWriteLeavesTheOldFileIntactAndNoTemporaryFile) {
    ASSERT_TRUE(store()->write_int(k_section, "Zoom", 200));
    ASSERT_TRUE(store()->write_string(k_section, "LastCheckUpdate2", "01/02/2003 04:05:06"));
    const std::string before = read_file(file());

    profile_store failing(k_root, std::make_shared<failing_storage>(m_folder), sink());
    EXPECT_FALSE(failing.write_int(k_section, "Zoom", 800));
    EXPECT_FALSE(failing.write_string(k_section, "New", std::string(5000, 'x')));
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings.front().find("No space left on device"), std::string::npos) << warnings.front();
    EXPECT_EQ(failing.get_int(k_section, "Zoom", 0), 200);  // the failed value was not taken

    EXPECT_EQ(read_file(file()), before);
    EXPECT_EQ(entries_of(m_folder), std::set<std::string>{file().filename().string()});
}

// Counts the replacements of the stored text, each of which is a flush to the disk in a file.
class counting_storage : public memory_profile_storage {
public:
    // Counts each call before passing it on; `saves` is public so tests can read and reset it.
    bool save(const std::string& root, std::string_view text, std::string& error) override {
        ++saves;
        return memory_profile_storage::save(root, text, error);
    }
    int saves = 0;
};

// Inside a batch, 36 integer writes and a section write cause no save, while reads already see the
// held values. Another instance's write of Zoom saves at once; the count is then reset so that
// only `s`'s saves are counted. The nested batch ends without saving, and the outer commit saves
// exactly once. That save keeps Zoom=400, so held writes are merged with the stored text rather
// than overwriting it.
TEST_F(SettingsTest, HeldWritesAreStoredInOneReplacementThatKeepsWhatOthersWrote) {
    auto storage = std::make_shared<counting_storage>();
    profile_store s(k_root, storage, sink());
    {
        profile_write_batch batch(s);
        for (int i = 0; i < 36; ++i) ASSERT_TRUE(s.write_int(k_section, "Palette " + std::to_string(i), i));
        ASSERT_TRUE(s.write_values("window size", {{"Rect", std::string("1 2 3 4")}, {"Max", 1}}));
        // Reads see the held values before they are stored.
        EXPECT_EQ(s.get_int(k_section, "Palette 35", -1), 35);
        EXPECT_EQ(s.get_int("window size", "Max", -1), 1);
        EXPECT_EQ(storage->saves, 0);
        // Another instance writes meanwhile.
        profile_store other(k_root, storage, sink());
        ASSERT_TRUE(other.write_int(k_section, "Zoom", 400));
        storage->saves = 0;
        // A nested hold lets go without storing: the outer one stores.
        {
            profile_write_batch inner(s);
            ASSERT_TRUE(s.write_int(k_section, "Palette 0", 100));
        }
        EXPECT_EQ(storage->saves, 0);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(storage->saves, 1);
    EXPECT_TRUE(warnings.empty());
    profile_store fresh(k_root, storage, sink());
    EXPECT_EQ(fresh.get_int(k_section, "Palette 0", -1), 100);
    EXPECT_EQ(fresh.get_int(k_section, "Palette 35", -1), 35);
    EXPECT_EQ(fresh.get_string("window size", "Rect", ""), "1 2 3 4");
    EXPECT_EQ(fresh.get_int(k_section, "Zoom", -1), 400);
}

// Only the first `write_values` saves: repeating identical values, inside or outside a batch,
// leaves the count at 1. Changing Zoom to 300 makes 2. After the stored text is damaged by a line
// that is not a setting, writing the same 300 still saves (3), because the text no longer matches
// what the store would write; the rewrite drops the bad line.
TEST_F(SettingsTest, AWriteThatChangesNothingLeavesTheStoredTextAlone) {
    auto storage = std::make_shared<counting_storage>();
    profile_store s(k_root, storage, sink());
    ASSERT_TRUE(s.write_values(k_section, {{"Zoom", 200}, {"Name", std::string("x")}}));
    ASSERT_TRUE(s.write_values(k_section, {{"Zoom", 200}, {"Name", std::string("x")}}));
    {
        profile_write_batch batch(s);
        ASSERT_TRUE(s.write_int(k_section, "Zoom", 200));
    }
    EXPECT_EQ(storage->saves, 1);
    // A change, and a text damaged since, are written.
    ASSERT_TRUE(s.write_int(k_section, "Zoom", 300));
    storage->set_text(k_root, "[QVSetting]\nZoom=300\nName=\"x\"\nnot a setting\n");
    ASSERT_TRUE(s.write_int(k_section, "Zoom", 300));
    EXPECT_EQ(storage->saves, 3);
    EXPECT_EQ(*storage->text(k_root), "[QVSetting]\nZoom=300\nName=\"x\"\n");
}

// While held, reads give 800 and New. When the commit fails, one warning is raised, reads fall
// back to what is stored (200, New missing), and the file is unchanged.
TEST_F(SettingsTest, HeldWritesThatCannotBeStoredFailTogetherAndReadsGiveWhatIsStored) {
    ASSERT_TRUE(store()->write_int(k_section, "Zoom", 200));
    const std::string before = read_file(file());
    profile_store failing(k_root, std::make_shared<failing_storage>(m_folder), sink());
    profile_write_batch batch(failing);
    ASSERT_TRUE(failing.write_int(k_section, "Zoom", 800));
    ASSERT_TRUE(failing.write_int(k_section, "New", 1));
    EXPECT_EQ(failing.get_int(k_section, "Zoom", 0), 800);
    EXPECT_FALSE(batch.commit());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("No space left on device"), std::string::npos) << warnings.front();
    EXPECT_EQ(failing.get_int(k_section, "Zoom", 0), 200);
    EXPECT_EQ(failing.get_int(k_section, "New", 0), 0);
    EXPECT_EQ(read_file(file()), before);
}

// The settings path runs through a regular file. Reading finds nothing and warns about nothing,
// while the write fails with one warning and leaves the blocking file as it was.
TEST_F(SettingsTest, FolderThatCannotBeCreatedFailsTheWrite) {
    write_file(m_temp / "blocker", "a file where a folder should be");
    profile_store s(k_root, std::make_shared<file_profile_storage>(m_temp / "blocker" / "Quorvelix"), sink());
    EXPECT_EQ(s.get_int(k_section, "Zoom", 300), 300);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(s.write_int(k_section, "Zoom", 200));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(read_file(m_temp / "blocker"), "a file where a folder should be");
}

// An empty folder path means there is no place to store: reads give defaults and each write fails
// with a warning.
TEST_F(SettingsTest, NoSettingsFolderFailsWritesButReadsDefaults) {
    profile_store s(k_root, std::make_shared<file_profile_storage>(fs::path()), sink());
    EXPECT_EQ(s.get_int(k_section, "Zoom", 300), 300);
    EXPECT_FALSE(s.write_int(k_section, "Zoom", 200));
    EXPECT_EQ(warnings.size(), 1u);
}

// An empty key, an empty section, a key one byte too long and a text one byte too long are each
// refused with one warning each, and no file is created. The largest key and text, made of control
// bytes that must be escaped, still write and read back without a new warning.
TEST_F(SettingsTest, BadNamesAndOverlongTextsAreRefused) {
    auto s = store();
    EXPECT_FALSE(s->write_int(k_section, "", 1));
    EXPECT_FALSE(s->write_int("", "Key", 1));
    EXPECT_FALSE(s->write_int(k_section, std::string(k_profile_max_name_bytes + 1, 'k'), 1));
    EXPECT_FALSE(s->write_string(k_section, "Text", std::string(k_profile_max_string_bytes + 1, 'x')));
    EXPECT_EQ(warnings.size(), 4u);
    EXPECT_FALSE(fs::exists(file()));
    // The largest allowed text, all of it escaped, still reads back.
    const std::string longest(k_profile_max_string_bytes, '\x01');
    const std::string longest_key(k_profile_max_name_bytes, '\x02');
    ASSERT_TRUE(s->write_string(k_section, longest_key, longest));
    EXPECT_TRUE(store()->get_string(k_section, longest_key, "") == longest);
    EXPECT_EQ(warnings.size(), 4u);
}

struct damaged_case {
    const char* name;
    std::string text;
    // Set to false where the whole text is rejected, so even the good line is lost.
    bool keeps_good;  // whether "Good" (7) of section QVSetting is still understood
};

std::vector<damaged_case> damaged_cases() {
    const std::string good = "[QVSetting]\nGood=7\n";
    std::string binary;
    // A fixed, repeatable pattern of 4096 bytes, so the binary case is the same on every run.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
    return {
        {"free text", good + "this is not a setting\n", true},
        {"key before any header", "Bad=1\n" + good, true},
        {"bad header", good + "[broken\nBad=1\n", true},
        {"empty header", good + "[]\nBad=1\n", true},
        {"integer overflow", good + "Bad=2147483648\n", true},
        {"integer with junk", good + "Bad=12abc\n", true},
        {"plus sign", good + "Bad=+5\n", true},
        {"unterminated string", good + "Bad=\"abc\n", true},
        {"unknown escape", good + "Bad=\"\\q\"\n", true},
        {"short hex escape", good + "Bad=\"\\x4\"\n", true},
        {"raw quote in string", good + "Bad=\"a\"b\"\n", true},
        {"empty key", good + "=5\n", true},
        {"empty value", good + "Bad=\n", true},
        {"binary bytes in a line", good + std::string("\x00\x01\xFF=\x00\n", 6), true},
        {"overlong line", good + "Bad=\"" + std::string(k_profile_max_line_bytes, 'a') + "\"\n", true},
        {"binary garbage", binary, false},
        {"too large", good + std::string(k_profile_max_file_bytes, '\n'), false},
    };
}

// Each case starts from a fresh folder. Reading damaged text gives defaults for the bad entries
// with one warning, and leaves the file as it was. The first write replaces the file with what was
// understood plus New. A fresh store then reads it without a new warning, which shows the
// rewritten text is clean.
TEST_F(SettingsTest, DamagedFilesReadAsDefaultsWithOneWarningAndStayUntouched) {
    for (const auto& c : damaged_cases()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        write_file(file(), c.text);
        warnings.clear();

        auto s = store();
        EXPECT_EQ(s->get_int(k_section, "Good", -1), c.keeps_good ? 7 : -1);
        EXPECT_EQ(s->get_int(k_section, "Bad", -1), -1);
        EXPECT_EQ(s->get_string(k_section, "Bad", "d"), "d");
        EXPECT_EQ(s->get_int("broken", "Bad", -1), -1);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(read_file(file()), c.text);

        // Writing replaces the damage with what was understood plus the new value, without a second warning.
        ASSERT_TRUE(s->write_int(k_section, "New", 1));
        EXPECT_EQ(warnings.size(), 1u);
        auto fresh = store();
        EXPECT_EQ(fresh->get_int(k_section, "Good", -1), c.keeps_good ? 7 : -1);
        EXPECT_EQ(fresh->get_int(k_section, "New", -1), 1);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

// Each hand edit must be read without a warning. In the last case, the later "good=7" overrides
// "Good=1" because key names ignore case.
TEST_F(SettingsTest, HandEditedFilesAreUnderstood) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CRLF line ends", "[QVSetting]\r\nGood=7\r\nText=\"a b\"\r\n"},
        {"byte order mark", "\xEF\xBB\xBF[QVSetting]\nGood=7\nText=\"a b\""},
        {"comments and blank lines", "; settings\n\n# more\n[QVSetting]\n\nGood=7\nText=\"a b\"\n"},
        {"blanks around names and values", "  [ QVSetting ]  \n\tGood = 7 \nText =\t\"a b\"\n"},
        {"other case, section twice", "[qvsetting]\nGood=7\n[Other]\nX=1\n[QVSETTING]\nText=\"a b\"\n"},
        {"later duplicate wins", "[QVSetting]\nGood=1\nText=\"a b\"\ngood=7\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        fs::create_directories(m_folder);
        write_file(file(), text);
        warnings.clear();
        auto s = store();
        EXPECT_EQ(s->get_int(k_section, "Good", -1), 7);
        EXPECT_EQ(s->get_string(k_section, "Text", ""), "a b");
        EXPECT_TRUE(warnings.empty());
    }
}

// A folder sits where the file should be. The read warns once, the write is refused, and the
// folder and its content survive with nothing else created.
TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten) {
    fs::create_directories(file());  // a folder where the file should be
    write_file(file() / "keep", "x");
    auto s = store();
    EXPECT_EQ(s->get_int(k_section, "Zoom", 300), 300);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(s->write_int(k_section, "Zoom", 200));
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(read_file(file() / "keep"), "x");
    EXPECT_EQ(entries_of(m_folder), std::set<std::string>{file().filename().string()});
}

// Text from `to_text` parses back with no damage into an equal document and reproduces the same
// text. Keys of one section are grouped even when set between other sections: 12 + 10 + 16 bytes
// give the first 38 characters.
TEST(ProfileDocument, TextIsStableAcrossRoundTrips) {
    profile_document doc;
    doc.set("QVSetting", "Western", 1);
    doc.set("window size", "rect", std::string("0001 0001 1000 0700"));
    doc.set("ImpExpOptions", "ConvertFileMacroFormat", std::string("{DOCNAME}\n\"x\"\x01\xFF"));
    doc.set("QVSetting", "Zoom", INT_MIN);
    const std::string text = doc.to_text();
    profile_parse_report report;
    const profile_document again = profile_document::parse(text, report);
    EXPECT_FALSE(report.damaged());
    EXPECT_TRUE(again == doc);
    EXPECT_EQ(again.to_text(), text);
    EXPECT_EQ(text.substr(0, 38), "[QVSetting]\nWestern=1\nZoom=-2147483648");
}

// An absolute `XDG_CONFIG_HOME` wins. If it is unset, empty or relative, the folder falls back to
// `HOME/.config`. With neither usable, including a relative `HOME`, there is no folder.
TEST(UserProfileFolder, PrefersAnAbsoluteXdgConfigHomeThenHome) {
    struct env_case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    const std::vector<env_case> cases = {
        {"/x/config", "/home/u", fs::path("/x/config/Quorvelix")},
        {nullptr, "/home/u", fs::path("/home/u/.config/Quorvelix")},
        {"", "/home/u", fs::path("/home/u/.config/Quorvelix")},
        {"relative/config", "/home/u", fs::path("/home/u/.config/Quorvelix")},
        {"/x/config", nullptr, fs::path("/x/config/Quorvelix")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "relative/home", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto folder = user_profile_folder([&c](const char* name) -> const char* {
            const std::string_view n(name);
            return n == "XDG_CONFIG_HOME" ? c.xdg : n == "HOME" ? c.home : nullptr;
        });
        EXPECT_EQ(folder, c.expected) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

// Sets environment variables for one test and restores them afterwards.
class environment_override {
public:
    void set(const char* name, const char* value) {
        // The old value is copied into a string at once, because a later `setenv` may invalidate
        // the pointer `getenv` returned.
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Reverse order makes a variable set twice end at its first saved state. For example,
    // QV_TESTING saved as unset, then as "1", is restored to "1" and then unset.
    ~environment_override() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// With `QV_TESTING` set, the write succeeds without creating `HOME/.config`. Without it, the file
// lands under `HOME/.config/Quorvelix`. Once `XDG_CONFIG_HOME` is set, the host root's file goes
// under that folder instead.
TEST_F(SettingsTest, UserProfileLivesUnderTheEnvironmentsFolderUnlessTesting) {
    environment_override env;
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("HOME", m_temp.c_str());
    env.set("QV_TESTING", "1");
    ASSERT_TRUE(make_user_profile(k_root)->write_int(k_section, "Zoom", 200));
    EXPECT_FALSE(fs::exists(m_temp / ".config"));

    env.set("QV_TESTING", nullptr);
    ASSERT_TRUE(make_user_profile(k_root)->write_int(k_section, "Zoom", 200));
    EXPECT_EQ(read_file(m_temp / ".config" / "Quorvelix" / "Quorvelix Equation Editor+v7.ini"),
              "[QVSetting]\nZoom=200\n");

    env.set("XDG_CONFIG_HOME", (m_temp / "xdg").c_str());
    ASSERT_TRUE(make_user_profile(k_host_root)->write_int(k_section, "Zoom", 400));
    EXPECT_TRUE(fs::exists(m_temp / "xdg" / "Quorvelix" / "Quorvelix Equation Editor+SDI+v7.ini"));
}

// `profile()` returns the store of the innermost live `scoped_profile`, and the outer one is back
// when the inner scope ends. Each write reached only its own storage and its own root.
TEST(ProcessProfile, ScopedStoreIsWhatTheProgramUsesAndIsPutBack) {
    auto outer_storage = std::make_shared<memory_profile_storage>();
    auto inner_storage = std::make_shared<memory_profile_storage>();
    scoped_profile outer(std::make_unique<profile_store>(k_root, outer_storage));
    profile().write_int(k_section, "Zoom", 100);
    {
        scoped_profile inner(std::make_unique<profile_store>(k_host_root, inner_storage));
        EXPECT_EQ(profile().root(), k_host_root);
        EXPECT_EQ(profile().get_int(k_section, "Zoom", 300), 300);
        profile().write_int(k_section, "Zoom", 400);
    }
    EXPECT_EQ(profile().root(), k_root);
    EXPECT_EQ(profile().get_int(k_section, "Zoom", 300), 100);
    EXPECT_EQ(outer_storage->text(k_root), "[QVSetting]\nZoom=100\n");
    EXPECT_EQ(inner_storage->text(k_host_root), "[QVSetting]\nZoom=400\n");
    EXPECT_FALSE(inner_storage->text(k_root).has_value());
}

TEST(MemoryProfile, DamagedTextWarnsOnceAndIsKeptUntilWritten) {
    auto storage = std::make_shared<memory_profile_storage>();
    storage->set_text(k_root, "[QVSetting]\nZoom=abc\nGood=7\n");
    std::vector<std::string> warnings;
    profile_store s(k_root, storage, [&](const std::string& m) { warnings.push_back(m); });
    EXPECT_EQ(s.get_int(k_section, "Zoom", 300), 300);
    EXPECT_EQ(s.get_int(k_section, "Good", 0), 7);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos) << warnings[0];
    EXPECT_EQ(storage->text(k_root), "[QVSetting]\nZoom=abc\nGood=7\n");
    ASSERT_TRUE(s.write_int(k_section, "Zoom", 200));
    EXPECT_EQ(storage->text(k_root), "[QVSetting]\nGood=7\nZoom=200\n");
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace qv::platform
