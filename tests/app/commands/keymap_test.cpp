// The keymap: one command a chord, the menus' and the window's key texts taken from it, and keys
// whose commands take Shift from the chord they were pressed with, whatever the keyboard says.
#include "app/commands/keymap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "app/commands/menu_layout.h"
#include "app/document/quorvelix_doc.h"
#include "core/model/ceqn_program_values.h"
#include "editing/palette/shortcut_keys.h"
#include "support/key_script.h"
#include "support/scripted_ui.h"

namespace {

using qv::app::key_chord;

struct quiet_services final : qv::app::command_services {
    void show_zoom(int) override {}
    bool open_web_address(const std::string&) override { return false; }
    bool speak(const std::string&) override { return false; }
    bool clipboard_has_text() override { return false; }
    bool clipboard_has_equation() override { return false; }
    void print() override {}
    void print_setup() override {}
    void close_window() override {}
};

class Keymap : public ::testing::Test {
protected:
    void SetUp() override { doc.AttachView(&view); }
    // The equation "abc" with the caret after the c, and the keyboard's Shift as given.
    void start_after_abc(bool keyboard_shift) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(abc)}}", error))
            << error;
        step("goto /:3");
        ui.set_key_down(qv::platform::modifier_key::shift, keyboard_shift);
    }
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(doc, line, error);
        ASSERT_EQ(error, "") << line;
    }
    std::string content() { return qv::test::content_text(doc); }

    qv::test::scripted_ui_services ui;
    qv::platform::scoped_ui_services installed{ui};
    qv::app::CQuorvelixDoc doc;
    qv::app::headless_view view;
    quiet_services services;
    qv::app::command_context context{doc, services};
};

TEST_F(Keymap, EachChordRunsOneCommandOfTheMap) {
    std::map<std::pair<int, unsigned>, int> owner;
    for (const qv::app::key_binding& b : qv::app::keymap()) {
        const std::string name = qv::app::chord_text(b.chord);
        EXPECT_NE(name, "") << "key " << b.chord.key;
        const auto [it, first] = owner.emplace(std::pair{b.chord.key, b.chord.modifiers}, b.command);
        EXPECT_TRUE(first) << name << ": " << it->second << " and " << b.command;
        const qv::app::command_entry* entry = qv::app::find_command(b.command);
        ASSERT_NE(entry, nullptr) << name << " runs " << b.command;
        EXPECT_NE(entry->handler, nullptr) << name;
        EXPECT_EQ(qv::app::command_of_chord(b.chord), b.command) << name;
        // Caps Lock and the Apps key are no part of a binding.
        EXPECT_EQ(qv::app::command_of_chord({b.chord.key, b.chord.modifiers | qv::app::mod_caps_lock}), b.command)
            << name;
    }
    EXPECT_EQ(qv::app::command_of_chord({'Z', qv::app::mod_ctrl}), qv::app::cmd::undo);
    EXPECT_EQ(qv::app::command_of_chord({'Q', qv::app::mod_ctrl}), 0);
}

TEST_F(Keymap, MenuTextsNameTheChordsTheKeymapGives) {
    // The families write labels only: every chord a menu shows is the keymap's.
    for (auto family : {qv::app::edit_commands, qv::app::view_commands, qv::app::style_commands,
                        qv::app::structure_commands, qv::app::speech_commands, qv::app::key_commands}) {
        for (const qv::app::command_entry& e : family()) EXPECT_EQ(std::strchr(e.text, '\t'), nullptr) << e.text;
    }
    int named = 0;
    auto check = [&](std::span<const qv::app::menu_item> items) {
        for (const qv::app::menu_item& item : items) {
            if (item.kind != qv::app::menu_item::command) continue;
            const qv::app::command_entry* entry = qv::app::find_command(item.id);
            ASSERT_NE(entry, nullptr) << item.id;
            const std::string text = entry->text;
            const std::size_t tab = text.find('\t');
            const key_chord chord = qv::app::menu_chord(item.id);
            if (chord.key == 0) {
                EXPECT_EQ(tab, std::string::npos) << text;
                continue;
            }
            ASSERT_NE(tab, std::string::npos) << text;
            EXPECT_EQ(text.substr(tab + 1), qv::app::chord_text(chord)) << text;
            EXPECT_EQ(qv::app::command_of_chord(chord), item.id) << text;
            ++named;
        }
    };
    for (const auto& menu : qv::app::document_menus()) check(menu.items);
    check(qv::app::view_popup_menu());
    EXPECT_GT(named, 50);
    EXPECT_EQ(std::string(qv::app::find_command(qv::app::cmd::save_as)->text), "Save &As...\tCtrl+Shift+S");
    EXPECT_EQ(std::string(qv::app::find_command(qv::app::cmd::convert_tex)->text),
              "Con&vert TeX to equation\tShift+Return");
    // A text an update handler gives names the same chord.
    EXPECT_EQ(qv::app::update_command(context, qv::app::cmd::speak).text, "Sp&eak All\tCtrl+Alt+Shift+T");
}

TEST_F(Keymap, TheKeymapHasTheChordsThePaletteKeysWouldAlsoTake) {
    // A Ctrl chord of the palette cells that the keymap binds runs the keymap's command, as the
    // window's menus always did: the palette's meaning of it is shadowed, never a second meaning.
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)}}", error));
    step("goto /:1");
    const std::string before = content();
    ASSERT_NE(qv::app::command_of_chord({'B', qv::app::mod_ctrl}), 0);
    ASSERT_TRUE(shortcut_lookup(shortcut_table::ctrl, 'B', ceqn_key_ctrl).valid());
    EXPECT_TRUE(qv::app::press_key(context, {'B', qv::app::mod_ctrl}));
    EXPECT_EQ(content(), before) << "Ctrl+B is Bold, no box";
    // A palette chord the keymap leaves free inserts its cell.
    ASSERT_EQ(qv::app::command_of_chord({'F', qv::app::mod_ctrl}), 0);
    EXPECT_TRUE(qv::app::press_key(context, {'F', qv::app::mod_ctrl}));
    EXPECT_NE(content(), before);
}

TEST_F(Keymap, ShiftComesWithTheChordNotFromTheKeyboard) {
    // What the key-script driver gives for the same keys, as the reference.
    start_after_abc(false);
    step("shift+left");
    step("shift+left");
    step("type z");
    const std::string extended = content();
    start_after_abc(false);
    step("left");
    step("left");
    step("type z");
    const std::string moved = content();
    ASSERT_NE(extended, moved);

    struct key_case {
        bool keyboard_shift;
        unsigned modifiers;
        const std::string& expected;
    };
    const key_case cases[] = {{false, qv::app::mod_shift, extended},
                              {true, 0, moved},
                              {true, qv::app::mod_shift, extended},
                              {false, 0, moved}};
    for (const key_case& c : cases) {
        start_after_abc(c.keyboard_shift);
        ASSERT_TRUE(qv::app::press_key(context, {qv::app::key_left, c.modifiers}));
        ASSERT_TRUE(qv::app::press_key(context, {qv::app::key_left, c.modifiers}));
        EXPECT_EQ(doc.selection_active != 0, c.modifiers != 0) << "keyboard shift " << c.keyboard_shift;
        qv::app::type_text(context, U"z", 0, false);
        EXPECT_EQ(content(), c.expected) << "keyboard shift " << c.keyboard_shift;
    }

    // The command itself, run with Shift as its modifier while the keyboard has none.
    start_after_abc(false);
    context.modifiers = qv::app::mod_shift;
    ASSERT_TRUE(qv::app::run_command(context, qv::app::cmd::caret_left));
    ASSERT_TRUE(qv::app::run_command(context, qv::app::cmd::caret_left));
    EXPECT_NE(doc.selection_active, 0);
    context.modifiers = 0;
    qv::app::type_text(context, U"z", 0, false);
    EXPECT_EQ(content(), extended);
}

TEST_F(Keymap, TheSpaceBarsShiftComesWithTheTypedText) {
    const ceqn_program_values saved = ceqn_program();
    ceqn_program().space2 = 5;
    ceqn_program().space_shift = 11;
    for (const bool keyboard_shift : {false, true}) {
        for (const unsigned modifiers : {0u, static_cast<unsigned>(qv::app::mod_shift)}) {
            start_after_abc(keyboard_shift);
            qv::app::type_text(context, U" ", modifiers, false);
            const ceq* space = doc.caret_after;
            ASSERT_NE(space, nullptr);
            EXPECT_EQ(space->kind, ceq_kind_space);
            EXPECT_EQ(space->subkind, modifiers != 0 ? 11 : 5) << "keyboard shift " << keyboard_shift;
        }
    }
    ceqn_program() = saved;
}

}  // namespace
