// The document's commands without a window: the map routes every menu item, the update handlers
// enable and check as the equation around the caret says, the zoom ladder and the fence steps
// stop where they should, the speech and query commands hand the browser only encoded web
// addresses, drops read the dragged data, and saving on deactivation keeps to native files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/clipboard/clipboard.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "app/commands/document_dialogs.h"
#include "app/commands/drop_target.h"
#include "app/commands/menu_layout.h"
#include "app/commands/speech_commands.h"
#include "app/commands/structure_commands.h"
#include "app/commands/style_bar.h"
#include "app/commands/style_commands.h"
#include "app/commands/view_activation.h"
#include "app/commands/view_commands.h"
#include "app/document/active_document.h"
#include "app/document/doc_save.h"
#include "app/document/quorvelix_doc.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/editor/ceqn_template_families.h"
#include "export/options/impexp_options.h"
#include "platform/settings/settings.h"
#include "support/environment.h"
#include "support/key_script.h"
#include "support/scripted_ui.h"

namespace {

namespace cmd = qv::app::cmd;
using qv::app::command_ui;

// What the commands asked of the window.
struct recording_services final : qv::app::command_services {
    // Each override records what was asked. zooms, opened and spoken keep the order of the calls,
    // so tests can read the first or last request.
    void show_zoom(int percent) override { zooms.push_back(percent); }
    bool open_web_address(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    // The text is recorded even without a voice. The result is the voice flag, and false makes the
    // command act as if no voice were available.
    bool speak(const std::string& text) override {
        spoken.push_back(text);
        return voice;
    }
    // The clipboard offers come from flags the tests set, so paste's update handlers can be
    // checked without a real clipboard.
    bool clipboard_has_text() override { return text_on_clipboard; }
    bool clipboard_has_equation() override { return equation_on_clipboard; }
    void print() override { ++prints; }
    void print_setup() override { ++print_setups; }
    void close_window() override { ++closes; }

    std::vector<int> zooms;
    std::vector<std::string> opened;
    std::vector<std::string> spoken;
    bool voice = true;
    bool text_on_clipboard = false;
    bool equation_on_clipboard = false;
    int prints = 0;
    int print_setups = 0;
    int closes = 0;
};

// The dialogs the commands open, answering as the test says; every preview is run at once.
struct scripted_dialogs final : qv::app::document_dialogs {
    // Records which dialog opened and its initial value, and runs preview once with preview_option
    // when that is not negative. It then returns answer, where an empty answer acts as Cancel.
    std::optional<int> choose_option(qv::app::option_dialog which, int initial,
                                     const std::function<void(int)>& preview) override {
        opened.push_back(static_cast<int>(which));
        initials.push_back(initial);
        if (preview_option >= 0) preview(preview_option);
        return answer;
    }
    bool choose_script_alignment(int, int&, int&, const std::function<void(int, int)>&) override { return false; }
    // Keeps the layout the dialog opened with in matrix_start. With no matrix set it acts as
    // Cancel and leaves the layout untouched.
    bool choose_matrix_layout(ceqn_matrix_choice& layout) override {
        matrix_start = layout;
        if (!matrix) return false;
        layout = *matrix;
        return true;
    }
    // Dialogs the tests do not drive do nothing or report Cancel.
    void adjust_fence_height(qv::app::CQuorvelixDoc&, ceq*, int) override {}
    void adjust_line_spacing(qv::app::CQuorvelixDoc&) override {}
    // Returns size, and nullopt acts as Cancel.
    std::optional<float> choose_other_size(qv::app::CQuorvelixDoc&) override { return size; }
    bool choose_size_unit(qv::app::CQuorvelixDoc&) override { return false; }
    void edit_preferences() override {}
    // Same pattern as the matrix dialog: font_start keeps the opening choice, and font replaces it
    // when set.
    bool choose_font(qv::app::font_choice& choice) override {
        font_start = choice;
        if (!font) return false;
        choice = *font;
        return true;
    }
    void choose_style_set(qv::app::CQuorvelixDoc&) override {}

    int preview_option = -1;
    std::optional<int> answer;
    std::optional<ceqn_matrix_choice> matrix;
    ceqn_matrix_choice matrix_start;
    std::optional<float> size;
    std::optional<qv::app::font_choice> font;
    qv::app::font_choice font_start;
    std::vector<int> opened;
    std::vector<int> initials;
};

// A view that only counts repaints. Scroll calls are ignored and show_on_window always reports
// true.
struct counting_view final : qv::app::document_view {
    void set_scroll_sizes(int, int) override {}
    void set_scroll_position(int, int) override {}
    void repaint() override { ++repaints; }
    bool show_on_window() override { return true; }
    int repaints = 0;
};

class Commands : public ::testing::Test {
protected:
    // Commands change the global program values and export options, so both are copied here and
    // restored in TearDown.
    void SetUp() override {
        saved_program_ = ceqn_program();
        saved_options_ = impexp_options().m_options;
        // The view is attached so that commands which repaint reach counting_view.
        doc.AttachView(&view);
    }
    void TearDown() override {
        ceqn_program() = saved_program_;
        impexp_options().m_options = saved_options_;
    }
    // Wraps the content in the empty information and setting sections a full equation text needs.
    // The test fails if the editor cannot read it.
    void load(const std::string& content) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}", error))
            << error;
    }
    // Runs one key-script line such as "type ab" or "select /:0 /:2". Any script error fails the
    // test and names the line.
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(doc, line, error);
        ASSERT_EQ(error, "") << line;
    }
    // run and ui go through the same context the menus use, so every test also exercises the
    // command map's routing.
    bool run(int id) { return qv::app::run_command(context, id); }
    command_ui ui(int id) { return qv::app::update_command(context, id); }
    // The content comes back wrapped in braces, so a loaded "\B{}" reads "{\B{}}".
    std::string content() { return qv::test::content_text(doc); }

    // Equation texts written in different seconds compare equal.
    qv::test::scoped_fixed_date fixed_date_;
    // ui_services collects message boxes and beeps, and installed makes it the current UI services
    // for the fixture's lifetime.
    qv::test::scripted_ui_services ui_services;
    qv::platform::scoped_ui_services installed{ui_services};
    // The profile uses an in-memory store under the test's own name, so settings that commands
    // write can be read back with profile().
    std::shared_ptr<qv::platform::memory_profile_storage> storage =
        std::make_shared<qv::platform::memory_profile_storage>();
    qv::platform::scoped_profile profile{std::make_unique<qv::platform::profile_store>("qv-commands-test", storage)};
    qv::app::CQuorvelixDoc doc;
    counting_view view;
    recording_services services;
    // Members are built in declaration order, so context is made after the doc and services it
    // refers to.
    qv::app::command_context context{doc, services};
    ceqn_program_values saved_program_;
    impexp_options_t saved_options_;
};

TEST_F(Commands, EveryMenuItemIsACommandWithAHandlerAndIdsAreUnique) {
    std::set<int> ids;
    for (const qv::app::command_entry& e : qv::app::command_map()) {
        // insert's second is false for an id already in the set, so any duplicate id in the map
        // fails the test.
        const bool first = ids.insert(e.id).second;
        EXPECT_TRUE(first) << "id " << e.id << " twice";
        EXPECT_NE(e.handler, nullptr) << e.id;
    }
    auto check = [&](std::span<const qv::app::menu_item> items) {
        for (const qv::app::menu_item& item : items) {
            if (item.kind == qv::app::menu_item::command) {
                EXPECT_EQ(ids.count(item.id), 1u) << item.id;
            }
        }
    };
    for (const auto& menu : qv::app::document_menus()) check(menu.items);
    check(qv::app::view_popup_menu());
    // Toolbar entries equal to 0 are not command ids and are skipped.
    for (const int id : qv::app::main_toolbar_commands()) {
        if (id != 0) {
            EXPECT_EQ(ids.count(id), 1u) << id;
        }
    }
    // An id that is not in the map is not handled, so run reports false.
    EXPECT_FALSE(run(12345));
}

// The keys a menu text names after its tab, as one spelling: "Shift+Ctrl+s" and "Ctrl+Shift+S" are one key.
std::string key_of(const std::string& text) {
    // A text without a tab names no shortcut and gives an empty key.
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return {};
    std::string keys = text.substr(tab + 1);
    // Each byte goes through unsigned char, because std::tolower with a negative char value is
    // undefined.
    std::transform(keys.begin(), keys.end(), keys.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Example: "shift+ctrl+s" splits at positions 5 and 10 into shift, ctrl and s. Each search for
    // '+' starts one past the part's first character.
    while (start <= keys.size()) {
        // "Ctrl++" names the plus key: a '+' right after a '+' is the key itself.
        std::size_t plus = keys.find('+', start + 1);
        if (plus == std::string::npos) plus = keys.size();
        parts.push_back(keys.substr(start, plus - start));
        start = plus + 1;
    }
    // The modifiers are sorted, while the last part, the key itself, stays last. So shift, ctrl, s
    // becomes ctrl, shift, s, joined as "ctrl+shift+s+". For "ctrl++" the parts are ctrl and "+",
    // giving "ctrl+++".
    std::sort(parts.begin(), parts.end() - 1);
    std::string joined;
    for (const std::string& part : parts) joined += part + "+";
    return joined;
}

TEST_F(Commands, NoTwoCommandsShareAShortcutAndSaveHasItsKeys) {
    // Qt runs neither of two items with one key (it calls the key ambiguous), so each key names
    // one command, whatever menu its item is in; the texts update handlers give keep the key.
    std::map<std::string, int> owner;
    for (const qv::app::command_entry& e : qv::app::command_map()) {
        const std::string key = key_of(e.text);
        if (key.empty()) continue;
        // emplace fails for a key that already has an owner, and the message names both ids.
        const auto [it, first] = owner.emplace(key, e.id);
        EXPECT_TRUE(first) << key << ": " << it->second << " and " << e.id;
    }
    // key_of gives a written shortcut the same spelling that the map's texts produce.
    EXPECT_EQ(owner[key_of("\tCtrl+S")], cmd::save);
    EXPECT_EQ(owner[key_of("\tCtrl+Shift+S")], cmd::save_as);
    std::vector<int> file_items;
    for (const auto& menu : qv::app::document_menus()) {
        // Only the menu titled "&File" is searched.
        if (std::string_view(menu.title) != "&File") continue;
        for (const qv::app::menu_item& item : menu.items) file_items.push_back(item.id);
    }
    for (const int id : {cmd::save, cmd::save_as, cmd::save_copy_as}) {
        EXPECT_NE(std::find(file_items.begin(), file_items.end(), id), file_items.end()) << id;
    }
    const auto bar = qv::app::main_toolbar_commands();
    EXPECT_NE(std::find(bar.begin(), bar.end(), cmd::save), bar.end());
}

TEST_F(Commands, UndoAndRedoThroughTheMapFollowTheStacks) {
    // An empty equation leaves nothing to undo or select before typing.
    load("\\B{}");
    EXPECT_FALSE(ui(cmd::undo).enabled);
    EXPECT_FALSE(ui(cmd::select_all).enabled);
    step("type ab");
    const std::string typed = content();
    EXPECT_TRUE(ui(cmd::undo).enabled);
    EXPECT_FALSE(ui(cmd::redo).enabled);
    EXPECT_TRUE(run(cmd::undo));
    EXPECT_EQ(content(), "{\\B{}}");
    EXPECT_TRUE(ui(cmd::redo).enabled);
    EXPECT_TRUE(run(cmd::redo));
    EXPECT_EQ(content(), typed);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_GT(view.repaints, 0);
}

TEST_F(Commands, SelectionCommandsWaitForASelection) {
    load("\\B{\\C(abc)}");
    // Each of these stays disabled until something is selected.
    const int needs_selection[] = {cmd::cut,         cmd::copy,      cmd::delete_selection, cmd::copy_as_mathml,
                                   cmd::copy_as_png, cmd::make_clip, cmd::nudge_left,       cmd::face_bold,
                                   cmd::size_plus_1};
    for (const int id : needs_selection) EXPECT_FALSE(ui(id).enabled) << id;
    // Selects the first two characters, "ab".
    step("select /:0 /:2");
    for (const int id : needs_selection) EXPECT_TRUE(ui(id).enabled) << id;
    // Reset Nudge waits for a nudge to take back.
    EXPECT_FALSE(ui(cmd::nudge_reset).enabled);
    run(cmd::nudge_left);
    EXPECT_TRUE(ui(cmd::nudge_reset).enabled);
    run(cmd::nudge_reset);
    EXPECT_FALSE(ui(cmd::nudge_reset).enabled);
    EXPECT_TRUE(run(cmd::delete_selection));
    // Deleting "ab" leaves "c".
    EXPECT_EQ(content(), "{\\B{\\C(c)}}");
}

TEST_F(Commands, PasteFollowsTheClipboardsOffer) {
    load("\\B{}");
    EXPECT_FALSE(ui(cmd::paste).enabled);
    services.equation_on_clipboard = true;
    EXPECT_TRUE(ui(cmd::paste).enabled);
    EXPECT_FALSE(ui(cmd::paste_as_text).enabled);
    services.text_on_clipboard = true;
    EXPECT_TRUE(ui(cmd::paste_as_text).enabled);
}

TEST_F(Commands, ClipboardCommandsGoThroughTheClipboardWithUndo) {
    qv::app::memory_clipboard board;
    // The memory clipboard and the active document are installed for this scope, so copy and paste
    // go through board.
    qv::app::scoped_clipboard installed_board(board);
    qv::app::scoped_active_document active(&doc);
    load("\\B{\\C(abc)}");
    step("select /:0 /:2");
    const std::string before = content();
    EXPECT_TRUE(run(cmd::copy));
    ASSERT_TRUE(board.has(qv::app::k_mime_qvf));
    EXPECT_NE(board.get(qv::app::k_mime_qvf)->find("\\C(ab)"), std::string::npos);
    // Copying leaves both the content and the modified flag unchanged.
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(doc.IsModified());

    // Copy As replaces the clipboard with the notation's text beside the native format.
    EXPECT_TRUE(run(cmd::copy_as_latex));
    ASSERT_TRUE(board.has(qv::app::k_mime_text));
    EXPECT_NE(board.get(qv::app::k_mime_text)->find("ab"), std::string::npos);
    EXPECT_TRUE(board.has(qv::app::k_mime_qvf));

    EXPECT_TRUE(run(cmd::cut));
    EXPECT_EQ(content(), "{\\B{\\C(c)}}");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(run(cmd::undo));
    EXPECT_EQ(content(), before);

    // The caret goes after "c", so pasting "ab" gives "abcab".
    step("goto /:3");
    EXPECT_TRUE(run(cmd::paste));
    EXPECT_EQ(content(), "{\\B{\\C(abcab)}}");
    EXPECT_TRUE(run(cmd::undo));
    EXPECT_EQ(content(), before);

    // Paste as Text types the clipboard's text as it stands.
    board.set({{std::string(qv::app::k_mime_text), "xy"}});
    // The caret goes before "a", so the typed "xy" comes first.
    step("goto /:0");
    EXPECT_TRUE(run(cmd::paste_as_text));
    EXPECT_EQ(content(), "{\\B{\\C(xyabc)}}");
}

// --- Zoom ---

struct ladder_case {
    int rate;
    int in;   // 0: no rung
    int out;  // 0: no rung
};
TEST_F(Commands, ZoomLadderSteps) {
    // The rungs are 100, 150, 200, 300, 400, 600, 800, 1600 and 3200, and 0 means no step. 100 has
    // no lower rung and 3200 no higher one. 250 and 99 are off the ladder, so they have no step
    // either way.
    const ladder_case cases[] = {{100, 150, 0},   {150, 200, 100}, {200, 300, 100},  {300, 400, 200},
                                 {400, 600, 300}, {600, 800, 400}, {800, 1600, 600}, {1600, 3200, 800},
                                 {3200, 0, 1600}, {250, 0, 0},     {99, 0, 0}};
    for (const ladder_case& c : cases) {
        EXPECT_EQ(qv::app::zoom_step_in(c.rate).value_or(0), c.in) << c.rate;
        EXPECT_EQ(qv::app::zoom_step_out(c.rate).value_or(0), c.out) << c.rate;
    }
}

TEST_F(Commands, ZoomStepOffTheLadderBeepsAndKeepsTheRate) {
    load("\\B{\\C(x)}");
    qv::app::set_zoom(context, 200);
    // Five +10 steps take 200 to 250, a rate between two rungs.
    for (int i = 0; i < 5; ++i) run(cmd::zoom_plus_10);
    ASSERT_EQ(doc.scale, 250u);
    // Step In still reports handled, but the rate stays at 250 and one beep sounds.
    EXPECT_TRUE(run(cmd::zoom_step_in));
    EXPECT_EQ(doc.scale, 250u);
    EXPECT_EQ(ui_services.beeps().size(), 1u);
    qv::app::set_zoom(context, 1600);
    run(cmd::zoom_step_in);
    EXPECT_EQ(doc.scale, 3200u);
    // The new rate is also passed to show_zoom.
    EXPECT_EQ(services.zooms.back(), 3200);
}

struct relative_case {
    int from;
    int id;
    bool enabled;
    int to;  // after running it (when enabled)
};
TEST_F(Commands, RelativeZoomsAndTheirLimits) {
    load("\\B{\\C(x)}");
    // Rates stay within 100 to 3200. −100 from 150 would reach 50 and +100 from 3101 would reach
    // 3201, so both are disabled. +10 from 3190 and +1 from 3199 land exactly on 3200.
    const relative_case cases[] = {
        {200, cmd::zoom_minus_100, true, 100},   {150, cmd::zoom_minus_100, false, 150},
        {100, cmd::zoom_minus_100, false, 100},  {3100, cmd::zoom_plus_100, true, 3200},
        {3101, cmd::zoom_plus_100, false, 3101}, {3190, cmd::zoom_plus_10, true, 3200},
        {3199, cmd::zoom_plus_1, true, 3200},    {3200, cmd::zoom_plus_1, false, 3200},
    };
    for (const relative_case& c : cases) {
        qv::app::set_zoom(context, c.from);
        ASSERT_EQ(doc.scale, static_cast<unsigned>(c.from));
        EXPECT_EQ(ui(c.id).enabled, c.enabled) << c.from << " " << c.id;
        if (c.enabled) {
            run(c.id);
            EXPECT_EQ(doc.scale, static_cast<unsigned>(c.to)) << c.from << " " << c.id;
        }
    }
    qv::app::set_zoom(context, 400);
    // Only the fixed-rate item that matches the current rate is checked.
    EXPECT_TRUE(ui(cmd::zoom_400).checked);
    EXPECT_FALSE(ui(cmd::zoom_300).checked);
}

TEST_F(Commands, StoredDisplaySwitchesFlipAndAreWritten) {
    load("\\B{\\C(x)}");
    ceqn_program().show_bounds = 0;
    EXPECT_FALSE(ui(cmd::show_bounds).checked);
    run(cmd::show_bounds);
    EXPECT_EQ(ceqn_program().show_bounds, 1);
    EXPECT_TRUE(ui(cmd::show_bounds).checked);
    // A default of −1 tells an unwritten key apart from a written 0. Running the command again
    // writes 0.
    EXPECT_EQ(qv::platform::profile().get_int("QVSetting", "SBound", -1), 1);
    run(cmd::show_bounds);
    EXPECT_EQ(qv::platform::profile().get_int("QVSetting", "SBound", -1), 0);
}

TEST_F(Commands, MaxWidthMarginNeedsAMaximumWidth) {
    load("\\B{\\C(x)}");
    doc.spacings[spacing_max_equation_width].value = 0;
    doc.show_max_width = 1;
    EXPECT_FALSE(ui(cmd::show_max_width_margin).enabled);
    // Besides disabling the item, the update handler turns show_max_width off when no maximum
    // width is set.
    EXPECT_EQ(doc.show_max_width, 0);
}

// --- Style ---

TEST_F(Commands, StylesBeyondTheModelsStylesAreRefused) {
    load("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const std::string before = content();
    for (const int id : {cmd::style_blackboard, cmd::style_calligraphic, cmd::style_fraktur, cmd::style_sans_serif,
                         cmd::style_monospace}) {
        // These five styles are refused in the update handler, and running them directly still
        // leaves the content unchanged.
        EXPECT_FALSE(ui(id).enabled) << id;
        run(id);
        EXPECT_EQ(content(), before) << id;
    }
    EXPECT_TRUE(ui(cmd::style_text).enabled);
    run(cmd::style_text);
    // The text style applies and becomes the only checked style.
    EXPECT_NE(content(), before);
    EXPECT_TRUE(ui(cmd::style_text).checked);
    EXPECT_FALSE(ui(cmd::style_variable).checked);
}

TEST_F(Commands, BoldTogglesAndPointSizesNeedASelection) {
    load("\\B{\\C(ab)}");
    // Without a selection, a point size only shows the select-first message, once.
    run(cmd::point_size_first);
    ASSERT_EQ(ui_services.messages().size(), 1u);
    EXPECT_EQ(ui_services.messages()[0].request.text, qv::app::k_select_first_message);
    step("select /:0 /:2");
    run(cmd::face_bold);
    EXPECT_TRUE(ui(cmd::face_bold).checked);
    run(cmd::face_bold);
    EXPECT_FALSE(ui(cmd::face_bold).checked);
}

TEST_F(Commands, PlainAsksOnceWithoutASelectionAndTakesBothFacesOffWithOne) {
    load("\\B{\\C(ab)}");
    run(cmd::face_plain);
    ASSERT_EQ(ui_services.messages().size(), 1u);
    EXPECT_EQ(ui_services.messages()[0].request.text, qv::app::k_select_first_message);
    step("select /:0 /:2");
    run(cmd::face_bold);
    // Variables are italic by default, so after bold both faces are checked. Plain takes both off
    // and asks nothing, since a selection exists.
    EXPECT_TRUE(ui(cmd::face_italic).checked) << "the variables are italic";
    run(cmd::face_plain);
    EXPECT_EQ(ui_services.messages().size(), 1u);
    EXPECT_TRUE(ui(cmd::face_plain).checked);
    EXPECT_FALSE(ui(cmd::face_bold).checked);
    EXPECT_FALSE(ui(cmd::face_italic).checked);
}

struct unit_case {
    int unit;
    int item;
    const char* label;
    float points;
};
TEST_F(Commands, PointSizeItemsInTheSizeUnit) {
    load("\\B{\\C(ab)}");
    // Items are offsets from point_size_first, and their labels follow the unit. 5 mm is 5 / 25.4
    // × 72 ≈ 14.173 pt, 24 q is 6 mm ≈ 17.008 pt, and 0.075 in is 5.4 pt.
    const unit_case cases[] = {{cunit::unit_point, 6, "12 pt", 12.0f},
                               {cunit::unit_mm, 6, "5 mm", 14.1732f},
                               {cunit::unit_q, 9, "24 q", 17.0079f},
                               {cunit::unit_inch, 0, "0.075 in", 5.4f}};
    step("select /:0 /:2");
    for (const unit_case& c : cases) {
        doc.size_unit = c.unit;
        EXPECT_EQ(ui(cmd::point_size_first + c.item).text, c.label);
        run(cmd::point_size_first + c.item);
        float size = 0;
        ASSERT_TRUE(doc.selection_point_size(size));
        EXPECT_NEAR(size, c.points, 0.01f) << c.label;
        EXPECT_TRUE(ui(cmd::point_size_first + c.item).checked) << c.label;
    }
    doc.size_unit = cunit::unit_pica;
    // In picas the step item still says +1 pt.
    EXPECT_EQ(ui(cmd::size_plus_1).text, "+1 pt");
}

TEST_F(Commands, SizeStepStopsBelow128Points) {
    load("\\B{\\C(ab)}");
    step("select /:0 /:2");
    doc.size_unit = cunit::unit_point;
    // At 127.5 pt a +1 step would pass 128, so it is off, while +0.1 and −1 stay on.
    ASSERT_TRUE(qv::app::ApplyPointSize(doc, 127.5, false));
    EXPECT_FALSE(ui(cmd::size_plus_1).enabled);
    EXPECT_TRUE(ui(cmd::size_plus_tenth).enabled);
    EXPECT_TRUE(ui(cmd::size_minus_1).enabled);
}

// --- Structure ---

TEST_F(Commands, FenceHeightStepsStopAtTen) {
    load("\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}");
    step("goto /0/0:1");
    // The reset item's text shows the current offset, and at 0 there is nothing to reset.
    EXPECT_EQ(ui(cmd::fence_reset).text, "Reset Fence Height [0]");
    EXPECT_FALSE(ui(cmd::fence_reset).enabled);
    // Ten steps up reach +10, the highest offset.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(ui(cmd::fence_higher).enabled) << i;
        run(cmd::fence_higher);
    }
    EXPECT_FALSE(ui(cmd::fence_higher).enabled);
    EXPECT_TRUE(ui(cmd::fence_lower).enabled);
    EXPECT_EQ(ui(cmd::fence_reset).text, "Reset Fence Height [+10]");
    const std::string at_ten = content();
    run(cmd::fence_higher);
    // An eleventh step at +10 changes nothing.
    EXPECT_EQ(content(), at_ten);
    run(cmd::fence_reset);
    EXPECT_EQ(ui(cmd::fence_reset).text, "Reset Fence Height [0]");
    for (int i = 0; i < 10; ++i) run(cmd::fence_lower);
    EXPECT_FALSE(ui(cmd::fence_lower).enabled);
    EXPECT_EQ(ui(cmd::fence_reset).text, "Reset Fence Height [-10]");
    // Undo walks back through every step.
    for (int i = 0; i < 11; ++i) run(cmd::undo);
    EXPECT_EQ(content(), at_ten);
}

TEST_F(Commands, FenceRotateCyclesThroughSixOptions) {
    load("\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}");
    step("goto /0/0:1");
    const std::string start = content();
    std::set<std::string> seen{start};
    // Five rotations give five new arrangements besides the start, and a sixth returns to the
    // start.
    for (int i = 0; i < 5; ++i) {
        run(cmd::fence_align_rotate);
        seen.insert(content());
    }
    EXPECT_EQ(seen.size(), 6u);
    run(cmd::fence_align_rotate);
    EXPECT_EQ(content(), start);
}

TEST_F(Commands, RotateSteps) {
    struct step_case {
        int (*next)(int);
        int from, to;
    };
    // Fence and script options run from 0 to 5 and wrap to 0, and template options from 0 to 2.
    // The large-operator step alternates between 0 and 1, and 2 goes to 1.
    const step_case cases[] = {
        {qv::app::next_fence_option, 5, 0},    {qv::app::next_fence_option, 2, 3},
        {qv::app::next_template_option, 2, 0}, {qv::app::next_template_option, 0, 1},
        {qv::app::next_largeop_option, 0, 1},  {qv::app::next_largeop_option, 1, 0},
        {qv::app::next_largeop_option, 2, 1},  {qv::app::next_script_option, 0, 1},
        {qv::app::next_script_option, 5, 0},   {qv::app::next_script_option, 4, 5},
    };
    for (const step_case& c : cases) EXPECT_EQ(c.next(c.from), c.to) << c.from;
}

TEST_F(Commands, StructureItemsAreOffWithASelectionOrOutsideTheirTemplate) {
    load("\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}");
    // /:2 puts the caret after the template, outside it. /0/0:1 puts it inside, yet a selection
    // there still turns the items off.
    step("goto /:2");
    for (const int id : {cmd::fence_align_rotate, cmd::fence_higher, cmd::script_align_rotate,
                         cmd::template_align_rotate, cmd::largeop_align_rotate, cmd::row_above, cmd::integral_height})
        EXPECT_FALSE(ui(id).enabled) << id;
    step("goto /0/0:1");
    EXPECT_TRUE(ui(cmd::fence_align_rotate).enabled);
    step("select /0/0:0 /0/0:2");
    EXPECT_FALSE(ui(cmd::fence_align_rotate).enabled);
    EXPECT_FALSE(ui(cmd::fence_higher).enabled);
}

TEST_F(Commands, MatrixRowsAndColumnsFromTheMenu) {
    load("\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}}");
    // Before the caret is moved into a cell, the row item is off.
    EXPECT_FALSE(ui(cmd::row_below).enabled);
    step("goto /0/0/0:1");
    ASSERT_TRUE(ui(cmd::row_below).enabled);
    const std::string before = content();
    run(cmd::row_below);
    EXPECT_NE(content(), before);
    run(cmd::undo);
    EXPECT_EQ(content(), before);
}

class DialogCommands : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        // The scripted dialogs are installed after the base SetUp and removed before the base
        // TearDown, so no test leaves them installed.
        qv::app::set_document_dialogs(&dialogs);
    }
    void TearDown() override {
        qv::app::set_document_dialogs(nullptr);
        Commands::TearDown();
    }
    scripted_dialogs dialogs;
};

TEST_F(DialogCommands, AnAlignmentDialogAppliesItsChoiceAndCancelPutsThePreviewBack) {
    load("\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}");
    step("goto /0/0:1");
    const std::string before = content();
    run(cmd::fence_align_rotate);
    const std::string rotated = content();
    run(cmd::undo);
    ASSERT_EQ(content(), before);
    // The option a rotation would apply, read from the current mode of the fence at the caret.
    const int option = qv::app::next_fence_option(
        dynamic_cast<const cinfo_align*>(ceqn_template_at_caret(doc, ceqn_is_fence_code)->info)->mode);

    dialogs.preview_option = option;
    dialogs.answer.reset();
    run(cmd::fence_align);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], static_cast<int>(qv::app::option_dialog::fence));
    // The preview applied the option, and Cancel (an empty answer) must restore the content.
    EXPECT_EQ(content(), before) << "Cancel after a preview";

    dialogs.preview_option = -1;
    dialogs.answer = option;
    run(cmd::fence_align);
    // Choosing the option without a preview gives the same result as one rotation.
    EXPECT_EQ(content(), rotated);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DialogCommands, WithoutDialogsTheCommandsSaySo) {
    qv::app::set_document_dialogs(nullptr);
    load("\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}");
    step("goto /0/0:1");
    const std::string before = content();
    for (const int id : {cmd::fence_align, cmd::fence_adjust, cmd::font_dialog, cmd::preferences, cmd::size_unit}) {
        const std::size_t shown = ui_services.messages().size();
        // Each command still reports handled and shows one message.
        EXPECT_TRUE(run(id));
        ASSERT_EQ(ui_services.messages().size(), shown + 1) << id;
        EXPECT_NE(ui_services.messages().back().request.text.find("not available yet"), std::string::npos) << id;
    }
    EXPECT_EQ(content(), before);
}

TEST_F(DialogCommands, TheMatrixDialogsLayoutReplacesTheMatrixKeepingItsCells) {
    load("\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}}");
    step("goto /0/0/0:1");
    const std::string before = content();
    run(cmd::matrix_change);
    // No matrix is set, so the dialog cancels.
    EXPECT_EQ(content(), before) << "cancelled";
    dialogs.matrix = ceqn_matrix_choice{3, 1, 2, 0};
    run(cmd::matrix_change);
    const std::string changed = content();
    EXPECT_NE(changed.find("\\T(47,1,3,0,2)"), std::string::npos) << changed;
    // The new layout must keep the cells "a" and "b".
    EXPECT_NE(changed.find("\\C(a)"), std::string::npos);
    EXPECT_NE(changed.find("\\C(b)"), std::string::npos);
    run(cmd::undo);
    EXPECT_EQ(content(), before);
}

TEST_F(DialogCommands, TheMatrixDialogOpensOnTheMatrixsRulesAndBuildsTheChosenOnes) {
    // Four columns, three rows; a rule below row 1 over columns 1 to 3 and one right of column 0
    // over rows 0 to 1.
    load(
        "\\B{\\T(47,3,4,0,1){\\HL(23,1,1,3)\\VL(22,0,0,1)"
        "\\R(1,0){\\B{}\\B{}\\B{}}\\R(1,0){\\B{\\C(e)}\\B{}\\B{}}"
        "\\R(1,0){\\B{}\\B{}\\B{}}\\R(1,0){\\B{}\\B{}\\B{}}}}");
    step("goto /0/1/0:1");
    const std::string before = content();
    run(cmd::matrix_change);
    EXPECT_EQ(content(), before) << "cancelled";
    // matrix_start holds the choice the dialog opened with, read from the matrix's size and rules.
    const ceqn_matrix_choice& shown = dialogs.matrix_start;
    EXPECT_EQ(shown.columns, 4);
    EXPECT_EQ(shown.rows, 3);
    EXPECT_TRUE(shown.horizontal[1].present);
    EXPECT_EQ(shown.horizontal[1].from, 1);
    EXPECT_EQ(shown.horizontal[1].to, 3);
    EXPECT_TRUE(shown.vertical[0].present);
    EXPECT_EQ(shown.vertical[0].to, 1);
    EXPECT_FALSE(shown.horizontal[0].present);
    EXPECT_FALSE(shown.vertical[1].present);

    // The rule below row 1 goes, one below row 0 drawn right to left comes, and the vertical one
    // keeps its span; a rule whose lower cell lies beyond the grid is left out.
    ceqn_matrix_choice chosen = shown;
    chosen.horizontal[1] = {};
    chosen.horizontal[0] = {true, 2, 3, 1};
    chosen.vertical[2] = {true, 0, 5, 6};
    dialogs.matrix = chosen;
    run(cmd::matrix_change);
    const std::string changed = content();
    EXPECT_NE(changed.find("\\HL(23,0,1,3)"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("\\HL(23,1,"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\\VL(22,0,0,1)"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("\\VL(22,2,"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\\C(e)"), std::string::npos) << changed;
    run(cmd::undo);
    EXPECT_EQ(content(), before);
}

TEST_F(DialogCommands, TheFontDialogOpensOnWhatIsCommonAndAppliesWhatChanged) {
    load("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const std::string before = content();
    run(cmd::font_dialog);
    // A face of 0 or more means both letters share one face.
    EXPECT_GE(dialogs.font_start.face, 0) << "one face for both letters";
    EXPECT_GT(dialogs.font_start.points, 0);
    // The letters' face is the program's own: the dialog names it by the letters' style.
    EXPECT_TRUE(qv::app::is_program_face(dialogs.font_start.name)) << dialogs.font_start.name;
    EXPECT_EQ(dialogs.font_start.shown_name, "Variable");
    EXPECT_EQ(content(), before) << "cancelled";
    qv::app::font_choice bold = dialogs.font_start;
    bold.face = 1;
    bold.face_changed = true;
    bold.name = "Nonesuch";  // not marked changed: not applied
    dialogs.font = bold;
    run(cmd::font_dialog);
    doc.update_typing_attributes();
    // The test reads the face's low two bits: 1 after bold, 2 after italic alone.
    EXPECT_EQ(doc.typing_face & 3, 1);
    // The name was not marked as changed, so the typing font keeps its starting name.
    EXPECT_EQ(std::string(doc.typing_font_name.c_str()), dialogs.font_start.name);
    // Italic chosen alone takes bold off.
    qv::app::font_choice italic = dialogs.font_start;
    italic.face = 2;
    italic.face_changed = true;
    dialogs.font = italic;
    run(cmd::font_dialog);
    doc.update_typing_attributes();
    EXPECT_EQ(doc.typing_face & 3, 2);
}

TEST_F(DialogCommands, OtherSizeNeedsASelectionAndAppliesThePoints) {
    load("\\B{\\C(ab)}");
    // A bare caret is not a selection, so Other Size shows the select-first message.
    step("goto /:1");
    dialogs.size = 20.0f;
    const std::size_t shown = ui_services.messages().size();
    run(cmd::other_size);
    ASSERT_EQ(ui_services.messages().size(), shown + 1);
    EXPECT_EQ(ui_services.messages().back().request.text, qv::app::k_select_first_message);
    step("select /:0 /:2");
    run(cmd::other_size);
    doc.update_typing_attributes();
    EXPECT_FLOAT_EQ(doc.typing_point_size, 20.0f);
}

// --- Speech and the web query ---

TEST_F(Commands, PercentEncodingAndWebAddresses) {
    // A space becomes %20 and '+' becomes %2B. Each byte of a UTF-8 character is escaped on its
    // own, in uppercase hex.
    EXPECT_EQ(qv::app::percent_encode("x squared + 1"), "x%20squared%20%2B%201");
    EXPECT_EQ(qv::app::percent_encode("a&b=c;rm -rf \"$HOME\""), "a%26b%3Dc%3Brm%20-rf%20%22%24HOME%22");
    EXPECT_EQ(qv::app::percent_encode("\xC3\xA9"), "%C3%A9");
    // Only http and https, in any letter case, followed by a host and with no spaces, count as web
    // addresses.
    const std::pair<const char*, bool> addresses[] = {
        {"https://example.org/?q=", true},
        {"HTTP://example.org/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"x squared", false},
        {"", false},
        {"https://a b", false},
        {"https://", false},
    };
    for (const auto& [address, ok] : addresses) EXPECT_EQ(qv::app::is_web_address(address), ok) << address;
    // An empty base address gives an empty result, so there is nothing to open.
    EXPECT_EQ(qv::app::speech_web_address("", "x"), "");
}

TEST_F(Commands, SpeakReadsAloudOrOpensOnlyAnEncodedWebAddress) {
    load("\\B{\\C(x)\\S(187)\\C(1)}");
    EXPECT_EQ(ui(cmd::speak).text, "Sp&eak All\tCtrl+Alt+Shift+T");
    // MathSpeechUseLink 0 speaks the text. 1 opens the fixed service with the encoded text
    // appended. 2 uses SpeechDefaultLink, but only when it is a web address.
    impexp_options().m_options.MathSpeechUseLink = 0;
    run(cmd::speak);
    ASSERT_EQ(services.spoken.size(), 1u);
    const std::string spoken = services.spoken[0];
    EXPECT_FALSE(spoken.empty());

    impexp_options().m_options.MathSpeechUseLink = 1;
    run(cmd::speak);
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0], qv::app::k_speech_web_service + qv::app::percent_encode(spoken));

    // The user's address, empty or not a web address: nothing is handed on, and the user is told.
    impexp_options().m_options.MathSpeechUseLink = 2;
    for (const char* link : {"", "calc.exe ", "file:///tmp/x?q="}) {
        impexp_options().m_options.SpeechDefaultLink = link;
        const std::size_t shown = ui_services.messages().size();
        run(cmd::speak);
        // Still one opened address: none of the three links was handed on, and each produced one
        // message.
        EXPECT_EQ(services.opened.size(), 1u) << link;
        EXPECT_EQ(ui_services.messages().size(), shown + 1) << link;
    }
    impexp_options().m_options.SpeechDefaultLink = "https://speech.example/say?text=";
    run(cmd::speak);
    ASSERT_EQ(services.opened.size(), 2u);
    EXPECT_EQ(services.opened[1].rfind("https://speech.example/say?text=", 0), 0u);
    // The appended text is encoded, so it contains no spaces.
    EXPECT_EQ(services.opened[1].find(' '), std::string::npos);

    // Without a voice the user is told where to find one.
    impexp_options().m_options.MathSpeechUseLink = 0;
    services.voice = false;
    run(cmd::speak);
    ASSERT_FALSE(ui_services.messages().empty());
    EXPECT_EQ(ui_services.messages().back().request.text, qv::app::k_no_voice_message);
}

TEST_F(Commands, SpeakAndQueryNeedAnEquation) {
    load("\\B{}");
    EXPECT_FALSE(ui(cmd::speak).enabled);
    EXPECT_FALSE(ui(cmd::wolfram_query).enabled);
    load("\\B{\\C(ab)}");
    step("select /:0 /:1");
    // With a selection, the speak item names the selection instead of the whole equation.
    EXPECT_EQ(ui(cmd::speak).text, "Sp&eak Selection\tCtrl+Alt+Shift+T");
    run(cmd::wolfram_query);
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_TRUE(qv::app::is_web_address(services.opened[0]));
}

// --- Drops ---

std::string palette_record(int kind, int button, int cell) {
    std::string r;
    // Writes kind, button and cell as four bytes each, lowest byte first, 12 bytes in all. For
    // example, 2 becomes 02 00 00 00.
    for (const int v : {kind, button, cell})
        for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
    return r;
}

TEST_F(Commands, DropsInsertWhatTheDragCarries) {
    load("\\B{\\C(a)}");
    step("goto /:1");
    qv::app::dropped_data equation;
    equation.equation = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(xy)}}";
    // The dragged data is a full equation text, and its content "xy" goes in at the caret after
    // "a".
    EXPECT_EQ(qv::app::drop_on_document(doc, equation), qv::app::drop_result::inserted);
    EXPECT_EQ(content(), "{\\B{\\C(axy)}}");

    const std::string before = content();
    // The modified flag is cleared so the test can see that rejected drops leave it clear.
    doc.MarkNotModified();
    qv::app::dropped_data unknown_kind;
    unknown_kind.palette_item = palette_record(2, 0, 0);
    EXPECT_EQ(qv::app::drop_on_document(doc, unknown_kind), qv::app::drop_result::nothing_inserted);
    qv::app::dropped_data short_record;
    // Only the first 8 bytes of a 12-byte record, so the drop is rejected.
    short_record.palette_item = palette_record(0, 0, 0).substr(0, 8);
    EXPECT_EQ(qv::app::drop_on_document(doc, short_record), qv::app::drop_result::nothing_inserted);
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.modified, 0);

    qv::app::dropped_data superscript;
    superscript.palette_item = palette_record(0, 2, 0);
    EXPECT_EQ(qv::app::drop_on_document(doc, superscript), qv::app::drop_result::inserted);
    EXPECT_NE(content(), before);

    // Dropped text goes through Paste, the clipboard left out: read as an equation when a reader
    // takes it, typed otherwise; a long text is cut to its first 20480 bytes.
    qv::app::memory_clipboard board;
    qv::app::scoped_clipboard installed_board(board);
    // The clipboard holds "zzz", so any 'z' in the result would mean the drop read the clipboard.
    board.set({{std::string(qv::app::k_mime_text), "zzz"}});
    const std::string typed_before = content();
    qv::app::dropped_data text;
    text.text = "pq";
    EXPECT_EQ(qv::app::drop_on_document(doc, text), qv::app::drop_result::inserted);
    const std::string after_typing = content();
    EXPECT_NE(after_typing.find("pq"), std::string::npos);
    EXPECT_EQ(after_typing.find('z'), std::string::npos);
    // Letters that are no AsciiMath name together ("xx" is the times sign): each stays a letter.
    text.text = std::string(30000, 'y');
    if (qv::app::drop_on_document(doc, text) == qv::app::drop_result::inserted) {
        const std::string after = content();
        // When the long text is inserted, exactly 20480 more 'y' appear.
        EXPECT_EQ(std::count(after.begin(), after.end(), 'y'),
                  std::count(after_typing.begin(), after_typing.end(), 'y') + 20480);
    }
    EXPECT_NE(typed_before, after_typing);
}

// --- Saving when the view is deactivated ---

TEST_F(Commands, DeactivationSavesNativeFilesOnly) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_deactivate_" + std::to_string(::getpid()));
    // A folder named "tex.files" checks that only the file's own extension decides whether it is
    // saved.
    std::filesystem::create_directories(dir / "tex.files");
    load("\\B{\\C(x)}");
    struct path_case {
        std::filesystem::path path;
        bool saved;
    };
    const path_case cases[] = {
        {dir / "paper.tex", false},           {dir / "page.html", false}, {dir / "eq.png", false},
        {dir / "tex.files" / "eq.qvf", true}, {dir / "eq.QVF", true},
    };
    for (const path_case& c : cases) {
        doc.SetPathName(c.path.string());
        doc.SetModifiedFlag(true);
        // Only a .qvf extension, in either letter case, is saved, and only then does the file
        // exist on disk.
        EXPECT_EQ(qv::app::save_on_deactivation(doc, true), c.saved) << c.path;
        EXPECT_EQ(std::filesystem::exists(c.path), c.saved) << c.path;
    }
    doc.SetPathName((dir / "off.qvf").string());
    doc.SetModifiedFlag(true);
    // With false nothing is saved, even for a .qvf path.
    EXPECT_FALSE(qv::app::save_on_deactivation(doc, false));
    std::filesystem::remove_all(dir);
}

// The file prompt of Save As: answers the path the test gives and counts the questions.
struct answering_prompter final : qv::app::save_prompter {
    bool prompt_save(const qv::app::CQuorvelixDoc&, bool, std::string& path, int& filter) override {
        ++asked;
        // An empty answer acts as Cancel. Otherwise the path is given with the native filter.
        if (answer.empty()) return false;
        path = answer;
        filter = qv::app::save_native;
        return true;
    }
    std::string answer;
    int asked = 0;
};

TEST_F(Commands, SaveAsksForANameOnceAndThenWritesThereAndSaveAsAsksAgain) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    answering_prompter prompter;
    // The previous prompter is kept and put back at the end.
    qv::app::save_prompter* previous = qv::app::get_save_prompter();
    qv::app::set_save_prompter(&prompter);
    load("\\B{\\C(x)}");
    doc.SetModifiedFlag(true);
    // Cancelled: nothing is written and the equation stays changed.
    run(cmd::save);
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_TRUE(doc.IsModified());

    // The answer has no extension, and the file is written as "first.qvf".
    prompter.answer = (dir / "first").string();
    run(cmd::save);
    EXPECT_EQ(prompter.asked, 2);
    const std::filesystem::path first = dir / "first.qvf";
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(doc.GetPathName(), first.string());
    EXPECT_FALSE(doc.IsModified());

    // The next Save writes the same file without a question.
    step("type y");
    doc.SetModifiedFlag(true);
    run(cmd::save);
    EXPECT_EQ(prompter.asked, 2);
    EXPECT_FALSE(doc.IsModified());
    qv::app::CQuorvelixDoc reread;
    // The reopened file must match the current content, typed 'y' included.
    EXPECT_EQ(reread.OnOpenDocument(first.string()), qv::app::open_result::loaded);
    EXPECT_EQ(qv::test::content_text(reread), content());
    EXPECT_NE(content().find('y'), std::string::npos);

    prompter.answer = (dir / "second.qvf").string();
    // Save As asks again even though the document already has a path.
    run(cmd::save_as);
    EXPECT_EQ(prompter.asked, 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "second.qvf"));
    EXPECT_EQ(doc.GetPathName(), (dir / "second.qvf").string());
    qv::app::set_save_prompter(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
