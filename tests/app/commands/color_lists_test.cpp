/*
 * Checks the colour list commands: reading and writing the user's colour file, choosing which
 * colour to apply from a document list or the user's list, checking colour names, the scrolling
 * list model and the value line shown for each colour space. The file tests build tables with
 * small helpers, save them into a temporary folder for each test, then read them back or damage
 * them on disk first. The list tests connect color_list_model objects to ceqn_color_table tables
 * through set_primary and set_secondary, each with a kind mask. The user-default test changes the
 * global default colour in ceqn_program and puts the saved one back before it ends.
 */
#include "app/commands/color_lists.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::app;

// Reads the whole file as raw bytes. Binary mode keeps line endings as they are, so a read-back
// can be compared byte for byte with the text that was written.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with the given text, in binary mode, so each damaged case reaches
// the loader exactly as it was built.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Builds an RGB colour record with 16-bit components, flag 1, option 1 and full percent. Every
// other field, the id included, stays zero from value-initialisation.
color_unit_t rgb_colour(const char* name, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    color_unit_t c{};
    color_unit_set_name(c, name);
    c.space = color_space_rgb;
    c.flag = 1;
    c.components[0] = r;
    c.components[1] = g;
    c.components[2] = b;
    c.percent = 1.0f;
    c.option = 1;
    return c;
}

// Collects the names by position in table order, so a test checks the order of the colours as well
// as which colours are present.
std::vector<std::string> names_of(const ceqn_color_table& table) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < table.count(); ++i) {
        color_unit_t c{};
        table.get(i, &c);
        names.emplace_back(c.name);
    }
    return names;
}

// Each test gets its own folder under the temp directory, named by process id and test name, so
// parallel runs and different tests never share a colour file.
class ColorFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("qv_colors_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run with the same pid and test name before the folder
        // is made again.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The file has the name of the user's default colour file but lives inside the test's
        // temporary folder.
        m_file = m_folder / k_user_default_color_file;
    }
    // remove_all also deletes the damaged-file copies written beside m_file.
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
    fs::path m_file;
};

// With no file present, loading reports that nothing came from a file and gives no message, yet
// the table holds the nine built-in colours in this order. Saving them and loading again then
// reads the same list from the file.
TEST_F(ColorFile, AFirstStartHasTheNineBuiltInColoursAndWritesThem) {
    ceqn_color_table table;
    const color_file_read read = load_application_colors(m_file, table);
    EXPECT_FALSE(read.from_file);
    EXPECT_EQ(read.message, "");
    const std::vector<std::string> expected = {"Normal Text", "White",        "RGB-Red",     "RGB-Green", "RGB-Blue",
                                               "CMYK-Cyan",   "CMYK-Magenta", "CMYK-Yellow", "Gray=50"};
    EXPECT_EQ(names_of(table), expected);
    std::string message;
    ASSERT_TRUE(save_application_colors(m_file, table, message)) << message;
    ceqn_color_table again;
    EXPECT_TRUE(load_application_colors(m_file, again).from_file);
    EXPECT_EQ(names_of(again), expected);
}

// The user's colours come back with their ids, spaces and values, and colour 0 becomes every new
// equation's text colour.
TEST_F(ColorFile, UserDefaultColorRoundTrip) {
    ceqn_color_table table;
    color_unit_t ink = rgb_colour("Ink", 0, 0, 40000);
    // Ink goes in through add_with_id with id 0 set explicitly. Teal gets its id from add,
    // returned through teal_id.
    ink.id = 0;
    table.add_with_id(ink);
    color_unit_t teal{};
    color_unit_set_name(teal, "Print Teal");
    teal.space = color_space_cmyk;
    teal.flag = 2;
    teal.components[0] = 65535;
    // Components 1 and 2 stay zero from value-initialisation. The read-back compares all four, the
    // zeros included.
    teal.components[3] = 13107;
    teal.percent = 1.0f;
    teal.option = 3;
    std::int32_t teal_id = 0;
    ASSERT_TRUE(table.add(teal, &teal_id));
    std::string message;
    ASSERT_TRUE(save_application_colors(m_file, table, message)) << message;

    ceqn_color_table read;
    ASSERT_TRUE(load_application_colors(m_file, read).from_file);
    ASSERT_EQ(read.count(), 2u);
    color_unit_t back{};
    ASSERT_TRUE(read.find_id(teal_id, &back, nullptr));
    EXPECT_STREQ(back.name, "Print Teal");
    EXPECT_EQ(back.space, color_space_cmyk);
    EXPECT_EQ(back.flag, 2);
    EXPECT_EQ(back.option, 3);
    // The components are compared as vectors, so a failure prints all four values.
    EXPECT_EQ(std::vector<int>(back.components, back.components + 4), (std::vector<int>{65535, 0, 0, 13107}));

    // The default colour lives in the global ceqn_program, so it is saved here and restored after
    // the check, leaving other tests unaffected.
    const color_unit_t saved_default = ceqn_program().default_color;
    set_user_default_color(read);
    {
        // A ceqn made after set_user_default_color finds colour 0 with the user's name and blue
        // component.
        ceqn eqn;
        color_unit_t zero{};
        ASSERT_TRUE(eqn.find_color(0, &zero));
        EXPECT_STREQ(zero.name, "Ink");
        EXPECT_EQ(zero.components[2], 40000);
    }
    ceqn_program().default_color = saved_default;
}

// Damaged files: what was read before the damage is kept with a message, the file itself is kept
// beside, and nothing is refused silently or crashes.
TEST_F(ColorFile, DamagedFilesKeepWhatWasReadAndSaySo) {
    ceqn_color_table table;
    table.add_standard_colors();
    std::string message;
    ASSERT_TRUE(save_application_colors(m_file, table, message));
    const std::string whole = read_text(m_file);
    // Position of the last colour row's marker. Cutting 12 bytes past it leaves that row
    // unfinished.
    const std::size_t last_row = whole.rfind("\\CLR(");
    ASSERT_NE(last_row, std::string::npos) << whole;

    struct damage {
        const char* what;
        std::string text;
    };
    std::string letters = whole;
    // "RGB-Red,1,1," is 12 characters long, so red + 12 is the first digit of 65535. The replace
    // turns that number into "6x535".
    const std::size_t red = letters.find("RGB-Red,1,1,65535");
    ASSERT_NE(red, std::string::npos) << whole;
    letters.replace(red + 12, 2, "6x");
    const damage cases[] = {
        {"cut in its last row", whole.substr(0, last_row + 12)},
        {"a letter for a number", letters},
        {"not QVF at all", "\x01\x02 nothing of a color list"},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        write_text(m_file, d.text);
        ceqn_color_table read;
        const color_file_read result = load_application_colors(m_file, read);
        // Every case counts as read from a file, even the text that is no colour list at all, and
        // its message must contain "damaged".
        EXPECT_TRUE(result.from_file);
        EXPECT_NE(result.message.find("damaged"), std::string::npos) << result.message;
        // Fewer colours than the nine that were saved: only what came before the damage, never the
        // whole list.
        EXPECT_LT(read.count(), table.count());
        // The damaged text is kept beside the file under the damaged-file suffix, byte for byte as
        // it was written.
        EXPECT_EQ(read_text(m_file.string() + k_damaged_color_file_suffix), d.text);
    }
}

TEST_F(ColorFile, TenThousandColoursAreReadWhole) {
    ceqn_color_table table;
    // Each colour gets a distinct name and its index as the red component. 9999 fits in 16 bits,
    // so the cast keeps the value.
    for (int i = 0; i < 10000; ++i) {
        std::int32_t id = 0;
        ASSERT_TRUE(
            table.add(rgb_colour(("Shade " + std::to_string(i)).c_str(), static_cast<std::uint16_t>(i), 7, 9), &id));
    }
    std::string message;
    ASSERT_TRUE(save_application_colors(m_file, table, message));
    // Only the load is timed. Ten seconds is a loose bound that fails a read which slows down
    // badly as the list grows.
    const auto start = std::chrono::steady_clock::now();
    ceqn_color_table read;
    const color_file_read result = load_application_colors(m_file, read);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // An empty message means nothing was reported as damaged.
    EXPECT_EQ(result.message, "");
    ASSERT_EQ(read.count(), 10000u);
    color_unit_t last{};
    // Reading the last colour by position shows the list was not cut short.
    ASSERT_TRUE(read.get(9999, &last));
    EXPECT_STREQ(last.name, "Shade 9999");
    EXPECT_EQ(last.components[0], 9999);
}

// A write that fails half-way (here: the disk refuses more bytes) reports it and leaves the old
// file whole.
TEST_F(ColorFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    ceqn_color_table small;
    small.add_standard_colors();
    std::string message;
    ASSERT_TRUE(save_application_colors(m_file, small, message));
    const std::string old = read_text(m_file);
    ceqn_color_table big;
    // 200 colours write far more bytes than the nine standard ones, so the new file cannot fit
    // under a limit set to the old file's size.
    for (int i = 0; i < 200; ++i) {
        std::int32_t id = 0;
        big.add(rgb_colour(("Shade " + std::to_string(i)).c_str(), static_cast<std::uint16_t>(i), 0, 0), &id);
    }
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // The file size limit is set only in a forked child, so the test process itself keeps writing
    // normally.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits both equal the old file's size in bytes.
        const rlimit limit{static_cast<rlim_t>(old.size()), static_cast<rlim_t>(old.size())};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        // The child sends its message to the parent through the pipe. Its exit status carries the
        // outcome: 0 when the save reported failure, 1 when it claimed success. _exit skips the
        // test framework's cleanup in the forked copy.
        const bool saved = save_application_colors(m_file, big, why);
        [[maybe_unused]] const auto written = ::write(pipe_fds[1], why.data(), why.size());
        ::_exit(saved ? 1 : 0);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its write end, so read returns 0 once the child exits, and the loop
    // ends.
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) why.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED rules out a child killed by a signal, which would leave no exit status to check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was reported as done";
    EXPECT_NE(why.find("not saved"), std::string::npos) << why;
    // After the failed save, the old file must still be byte-identical.
    EXPECT_EQ(read_text(m_file), old);

    // A folder that is gone: refused with the reason, nothing made.
    EXPECT_FALSE(save_application_colors(m_folder / "gone" / k_user_default_color_file, small, message));
    // The message must name the missing folder.
    EXPECT_NE(message.find("gone"), std::string::npos) << message;
}

// ------------------------------------------------------------------------------ list model

struct two_lists {
    ceqn_color_table application;
    ceqn_color_table document;
    color_list_model app_list;
    color_list_model doc_list;
    // Both tables start with the nine standard colours, so each standard id exists in both.
    // app_list shows application colours and doc_list shows document colours.
    two_lists() {
        application.add_standard_colors();
        document.add_standard_colors();
        app_list.set_primary(&application);
        app_list.set_primary_mask(k_color_kind_application);
        doc_list.set_primary(&document);
        doc_list.set_primary_mask(k_color_kind_document);
    }
    // Adds a colour to the user's table and returns the id that add gave it.
    std::int32_t add_app(const color_unit_t& c) {
        std::int32_t id = 0;
        application.add(c, &id);
        return id;
    }
};

TEST(ColorListChoice, TheColourAppliedComesFromTheDocumentElseACopyOfTheUsers) {
    two_lists l;
    // Nothing selected: nothing chosen.
    EXPECT_EQ(choose_color_to_apply(l.doc_list, l.app_list), std::nullopt);
    // A document colour is its own id.
    l.doc_list.select_id(3);
    EXPECT_EQ(choose_color_to_apply(l.doc_list, l.app_list), 3);
    // The user's colour the document holds alike (same name, same value): the document's id, nothing added.
    l.doc_list.clear_selection();
    l.app_list.select_id(2);
    EXPECT_EQ(choose_color_to_apply(l.doc_list, l.app_list), 2);
    EXPECT_EQ(l.document.count(), 9u);
    // A name the document uses for another value: added as "Name - 2", then the next one "- 3".
    const std::int32_t dark_red = l.add_app(rgb_colour("RGB-Red", 100, 0, 0));
    l.app_list.select_id(dark_red);
    // Any copy is added to the document's table, so the returned id is looked up there.
    const auto added = choose_color_to_apply(l.doc_list, l.app_list);
    ASSERT_TRUE(added);
    color_unit_t made{};
    ASSERT_TRUE(l.document.find_id(*added, &made, nullptr));
    EXPECT_STREQ(made.name, "RGB-Red - 2");
    EXPECT_EQ(made.components[0], 100);
    // Applied again: the copy is found, not made twice.
    EXPECT_EQ(choose_color_to_apply(l.doc_list, l.app_list), added);
    // Ten: the nine standard colours plus the single copy.
    EXPECT_EQ(l.document.count(), 10u);
}

TEST(ColorListChoice, ALongNameKeepsItsNumberWhole) {
    two_lists l;
    std::string long_name(63, 'a');
    color_unit_t first = rgb_colour(long_name.c_str(), 1, 1, 1);
    color_unit_t second = rgb_colour(long_name.c_str(), 2, 2, 2);
    // Added through the document list: a second entry with the same name but another value gets a
    // numbered name.
    ASSERT_TRUE(l.doc_list.add_entry(first));
    const auto id = l.doc_list.add_entry(second);
    ASSERT_TRUE(id);
    color_unit_t made{};
    ASSERT_TRUE(l.document.find_id(*id, &made, nullptr));
    // 63 characters is the longest name accepted. Adding " - 2" would make 67, so the base is cut
    // to 59 characters and the suffix kept whole, which gives 63 again.
    EXPECT_EQ(std::string(made.name), std::string(59, 'a') + " - 2");
}

TEST(ColorListNames, NewAndReAssignRefuseBadNames) {
    ceqn_color_table table;
    table.add_standard_colors();
    struct name_case {
        std::string name;
        std::optional<std::int32_t> own;
        const char* problem;
    };
    // In the standard table White has id 1, so own = 1 is White keeping its own name. "white" is
    // refused as well, so the name comparison ignores case.
    const name_case cases[] = {
        {"Sky", std::nullopt, nullptr},
        {std::string(63, 's'), std::nullopt, nullptr},
        {std::string(64, 's'), std::nullopt, k_color_name_too_long},
        {"", std::nullopt, k_color_name_empty},
        {"a,b", std::nullopt, k_color_name_bad_character},
        {"f(x)", std::nullopt, k_color_name_bad_character},
        {"white", std::nullopt, k_color_name_exists},
        // ReAssign keeps its own name; another colour's is refused.
        {"White", 1, nullptr},
        {"White", 2, k_color_name_exists},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* problem = color_name_problem(c.name, table, c.own);
        // Both sides are turned into strings, with null as "-". This compares the message text
        // rather than the pointers and prints readable values on a mismatch.
        EXPECT_EQ(problem == nullptr ? std::string("-") : std::string(problem),
                  c.problem == nullptr ? std::string("-") : std::string(c.problem));
    }
}

TEST(ColorListModel, ClicksAndScrollingKeepTheSelectionInSight) {
    ceqn_color_table table;
    table.add_standard_colors();
    ceqn_color_table swatches;
    // One swatch after the nine document colours makes ten rows.
    swatches.add_with_id(rgb_colour("Swatch", 1, 2, 3));
    color_list_model list;
    list.set_primary(&table);
    list.set_primary_mask(k_color_kind_document);
    list.set_secondary(&swatches);
    list.set_secondary_mask(k_color_kind_host | k_color_kind_host_icon);
    // Four rows are shown at a time.
    list.set_visible_rows(4);
    EXPECT_EQ(list.click_row(2), k_color_kind_document);
    EXPECT_EQ(list.selected(), 2);
    // Scrolled down, the selection moves to the first row shown.
    list.scroll_rows(-5);
    // scroll_rows(-5) moves the first shown row from 0 to 5.
    EXPECT_EQ(list.first_visible(), 5);
    EXPECT_EQ(list.selected(), 5);
    // The swatch after the document's colours reports the other kind.
    list.scroll_rows(-10);
    // Ten rows with four shown make 6 the largest possible first row, so this scroll stops there
    // instead of at 15.
    EXPECT_EQ(list.first_visible(), 6);
    // Row 3 on screen is list row 6 + 3 = 9, the tenth row, which is the swatch.
    EXPECT_EQ(list.click_row(3), k_color_kind_host | k_color_kind_host_icon);
    // An empty row (or none) clears the selection and reports nothing.
    list.set_visible_rows(20);
    // With 20 rows shown all ten fit, so the first shown row goes back to 0.
    EXPECT_EQ(list.first_visible(), 0);
    // Row 12 lies past the ten rows.
    EXPECT_EQ(list.click_row(12), 0u);
    EXPECT_EQ(list.selected(), -1);
    color_unit_t none{};
    EXPECT_FALSE(list.get_selected(none));
    // When nothing is selected, get_selected also marks the out record with id -1.
    EXPECT_EQ(none.id, -1);
}

// Components are 16-bit and shown per space. RGB is shown on a 0–255 scale (65535 → 255); web RGB
// as hex bytes (2570 → 0A); CMYK as percent (6554 → 10%). Grey is shown as the black percentage,
// so a brightness of 16384 out of 65535, about 25%, reads 75%. Flag 1 adds "(Process)", flag 2
// adds "(Spot)" and flag 0 adds nothing. The last case is a space value with no named format.
TEST(ColorListText, ValueLinesPerSpace) {
    struct line_case {
        std::uint16_t space, flag;
        std::uint16_t c[4];
        const char* line;
    };
    const line_case cases[] = {
        {color_space_rgb, 0, {65535, 0, 32768, 0}, "RGB :  255,  0,  128"},
        {color_space_rgb, 1, {65535, 0, 0, 0}, "RGB :  255,  0,  0  (Process)"},
        {color_space_cmyk, 2, {65535, 0, 32768, 6554}, "CMYK :  100%,  0%,  50%,  10%  (Spot)"},
        {color_space_gray, 0, {16384, 0, 0, 0}, "Gray :  75%"},
        {color_space_rgb_alt, 0, {65535, 2570, 0, 0}, " Web RGB :  #FF 0A 00"},
        {9, 0, {0, 65535, 0, 0}, "Unknown Color format :  0, 255, 0"},
    };
    for (const line_case& c : cases) {
        color_unit_t colour{};
        colour.space = c.space;
        colour.flag = c.flag;
        std::copy(c.c, c.c + 4, colour.components);
        EXPECT_EQ(color_value_line(colour), c.line);
    }
}

}  // namespace
