// The key-script steps of the palette commands, added to the driver's table when the test program
// starts (support/key_script.h):
//   palette GROUP ITEM [shift]    a palette cell: the group by name ("fence", "ugreek" ...), the
//                         item number; "shift": chosen with Shift (the integrals' modifier)
//   shortcut KEYS         key presses as the view hands them to the shortcut handlers, one per word:
//                         "ctrl+", "shift+", "caps+" (Caps Lock on) and "apps+" (the Apps key held)
//                         before a letter, a digit or one of - / ` [ ] \ ' . , ; = ; a key that no
//                         handler takes is typed, unless Ctrl is held; the result is the last key's
//   clip FILE             the clip in tests/data/editing/clips/FILE inserted at the caret
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "editing/editor/ceqn_editor.h"
#include "editing/palette/palette_groups.h"
#include "editing/palette/shortcut_keys.h"
#include "support/key_script.h"

namespace {

int key_code(const std::string& name) {
    static const std::map<std::string, int> punctuation = {
        {"-", vk_minus},         {"/", vk_slash},      {"`", vk_backquote}, {"[", vk_left_bracket},
        {"]", vk_right_bracket}, {"\\", vk_backslash}, {"'", vk_quote},     {".", vk_period},
        {",", vk_comma},         {";", vk_semicolon},  {"=", vk_equals},    {"oem102", vk_oem_102},
        {"ctrl", vk_control},    {"alt", vk_alt},
    };
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    const auto it = punctuation.find(name);
    if (it == punctuation.end()) throw std::invalid_argument("no such key: " + name);
    return it->second;
}

// The character a key types when no handler takes it (letters and digits only).
std::uint16_t typed_char(int key, unsigned flags) {
    if (key >= 'A' && key <= 'Z') {
        const bool upper = ((flags & ceqn_key_shift) != 0) != ((flags & ceqn_key_caps_lock) != 0);
        return static_cast<std::uint16_t>(upper ? key : key - 'A' + 'a');
    }
    if (key >= '0' && key <= '9') return static_cast<std::uint16_t>(key);
    return 0;
}

bool press_key(ceqn_editor& e, const std::string& word) {
    unsigned flags = 0;
    std::string rest = word;
    bool found = true;
    while (found) {
        found = false;
        for (const auto& [prefix, flag] :
             {std::pair{std::string("ctrl+"), ceqn_key_ctrl}, std::pair{std::string("shift+"), ceqn_key_shift},
              std::pair{std::string("caps+"), ceqn_key_caps_lock}, std::pair{std::string("apps+"), ceqn_key_apps}}) {
            if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
                flags |= flag;
                rest = rest.substr(prefix.size());
                found = true;
            }
        }
    }
    const int key = key_code(rest);
    const bool consumed = e.handle_shortcut_key(key, flags) || e.handle_palette_key(key, flags);
    if (consumed) {
        // The character that follows a consumed key is dropped.
        e.swallow_char = false;
        e.update_typing_attributes();
        e.save_cursor_rects();
        e.save_goal_column();
        return true;
    }
    const std::uint16_t ch = typed_char(key, flags);
    if ((flags & ceqn_key_ctrl) != 0 || ch == 0) return false;
    if (e.swallow_char) {
        e.swallow_char = false;
        return false;
    }
    return e.cmd_char(ch);
}

const bool registered = [] {
    qv::test::add_key_script_step("palette", [](ceqn_editor& e, const std::string& arg) {
        std::istringstream in(arg);
        std::string name;
        int item = 0;
        if (!(in >> name >> item)) throw std::invalid_argument("palette needs GROUP ITEM");
        std::string held;
        in >> held;
        if (!held.empty() && held != "shift") throw std::invalid_argument("palette takes only shift after the item");
        palette_family family = palette_family::templates;
        int group = 0;
        if (!find_palette_group(name, family, group)) throw std::invalid_argument("no palette group " + name);
        const unsigned flags = held == "shift" ? unsigned{ceqn_key_shift} : 0u;
        const bool done =
            family == palette_family::templates ? e.cmd_template(group, item, flags) : e.cmd_symbol(group, item, flags);
        e.scroll_to_cursor();
        return done;
    });
    qv::test::add_key_script_step("shortcut", [](ceqn_editor& e, const std::string& arg) {
        std::istringstream in(arg);
        std::string word;
        bool last = false;
        int count = 0;
        while (in >> word) {
            last = press_key(e, word);
            ++count;
        }
        if (count == 0) throw std::invalid_argument("shortcut needs keys");
        e.scroll_to_cursor();
        return last;
    });
    qv::test::add_key_script_step("clip", [](ceqn_editor& e, const std::string& arg) {
        std::ifstream file(std::string(QV_TEST_DATA_DIR) + "/editing/clips/" + arg, std::ios::binary);
        if (!file) throw std::invalid_argument("no clip " + arg);
        std::stringstream text;
        text << file.rdbuf();
        const bool done = e.cmd_macro(text.str());
        e.scroll_to_cursor();
        return done;
    });
    return true;
}();

}  // namespace
