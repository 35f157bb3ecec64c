/*
 * Keeps one table of every command family's entries, sorted by id, and dispatches through it.
 * `run_command` calls an entry's handler and `update_command` asks an entry for its menu state,
 * both found by binary search. Also holds the redisplay steps that commands share: a full
 * re-layout, or a plain invalidate, each then scrolling to the cursor and painting once.
 */
#include "app/commands/command_map.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "app/commands/keymap.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

std::span<const command_entry> command_map() {
    // Built once, on the first call. Later calls return the same entries.
    static const std::vector<command_entry> map = [] {
        std::vector<command_entry> all;
        for (auto family :
             {edit_commands, view_commands, style_commands, structure_commands, speech_commands, key_commands}) {
            const auto entries = family();
            all.insert(all.end(), entries.begin(), entries.end());
        }
        // The sort is needed for the binary search in `find_command`.
        std::sort(all.begin(), all.end(), [](const command_entry& a, const command_entry& b) { return a.id < b.id; });
        // The menu texts name the chords the keymap gives (kept for the program's life).
        static std::deque<std::string> texts;
        // A deque's `emplace_back` does not move existing strings, so each `c_str` pointer handed
        // out stays valid.
        for (command_entry& entry : all) entry.text = texts.emplace_back(menu_text(entry.id, entry.text)).c_str();
        return all;
    }();
    return map;
}

const command_entry* find_command(int id) {
    const auto map = command_map();
    // Finds the first entry whose id is not less than `id`; nullptr unless that entry has exactly
    // this id.
    const auto it =
        std::lower_bound(map.begin(), map.end(), id, [](const command_entry& e, int wanted) { return e.id < wanted; });
    return it != map.end() && it->id == id ? &*it : nullptr;
}

bool run_command(command_context& context, int id) {
    const command_entry* entry = find_command(id);
    // False both for an unknown id and for an entry without a handler.
    if (entry == nullptr || entry->handler == nullptr) return false;
    entry->handler(context);
    return true;
}

command_ui update_command(command_context& context, int id) {
    command_ui ui;
    const command_entry* entry = find_command(id);
    // An unknown id is shown as disabled.
    if (entry == nullptr) {
        ui.enabled = false;
        return ui;
    }
    // Without an update function, the default `command_ui` is returned.
    if (entry->update != nullptr) entry->update(context, ui);
    return ui;
}

namespace {

// The window brought up to the laid-out equation: scrolled to the cursor, the scroll bars set
// first, so that the picture is painted once at the position they keep.
void show_laid_out(CQuorvelixDoc& doc, document_view& view) {
    doc.scroll_to_cursor();
    view.set_scroll_sizes(doc.root->extent.width(), doc.root->extent.height());
    view.set_scroll_position(doc.scroll_pos.x, doc.scroll_pos.y);
    view.repaint();
    view.show_on_window();
}

}  // namespace

void view_refresh(CQuorvelixDoc& doc) {
    document_view* view = doc.GetFirstView();
    // Does nothing without a view or an equation.
    if (view == nullptr || doc.root == nullptr) return;
    // Clearing the laid-out flag on every node makes the whole tree lay out again, not just the
    // changed parts.
    doc.set_flag_recursive(doc.root, CEQ_LAID_OUT, false);
    doc.invalidate_node_forced(doc.root);
    // The cursor rectangles and goal column are saved before scrolling to the cursor.
    doc.save_cursor_rects();
    doc.save_goal_column();
    show_laid_out(doc, *view);
}

void redisplay(CQuorvelixDoc& doc, document_view& view) {
    if (doc.root == nullptr) return;
    // Unlike `view_refresh`, nodes keep their laid-out flag, and the invalidation is not forced.
    doc.invalidate_node(doc.root);
    show_laid_out(doc, view);
}

void redisplay_after_edit(CQuorvelixDoc& doc) {
    if (document_view* view = doc.GetFirstView()) redisplay(doc, *view);
}

void report_change(CQuorvelixDoc& doc) {
    // The window's modified flag is set only when the document's own `modified` count is nonzero.
    if (doc.modified != 0) doc.SetModifiedFlag(true);
}

void report_not_available(const char* what) {
    char text[256];
    // `what` is put into `k_not_available_format`; texts over 255 characters are cut off.
    std::snprintf(text, sizeof text, k_not_available_format, what);
    qv::platform::message_box(text, "Quorvelix", qv::platform::message_buttons::ok,
                              qv::platform::message_icon::information);
}

}  // namespace qv::app
