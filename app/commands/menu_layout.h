// The menus, the view's context menu and the main tool bar as data over the command map: the GUI
// builds its menus from these lists, each item a command id, a separator or a sub-menu.
#pragma once

#include <span>

namespace qv::app {

struct menu_item {
    enum kind_t { command, separator, submenu, end_submenu };
    kind_t kind;
    int id;             // command
    const char* title;  // submenu
};

struct menu_description {
    const char* title;
    std::span<const menu_item> items;
};

// The document menus of the main frame, after its own File menu's items (which come first in
// the list as "&File").
std::span<const menu_description> document_menus();
// The view's context menu ("View Popup").
std::span<const menu_item> view_popup_menu();
// The document commands of the main tool bar, 0 for a separator, and their buttons' tool tips.
std::span<const int> main_toolbar_commands();
struct toolbar_tip {
    int id;
    const char* tip;
};
std::span<const toolbar_tip> main_toolbar_tips();

}  // namespace qv::app
