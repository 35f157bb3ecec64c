#include "app/commands/command_map.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ui_services/ui_services.h"

namespace qv::app {

std::span<const command_entry> command_map() {
    static const std::vector<command_entry> map = [] {
        std::vector<command_entry> all;
        for (auto family : {edit_commands, view_commands, style_commands, structure_commands, speech_commands}) {
            const auto entries = family();
            all.insert(all.end(), entries.begin(), entries.end());
        }
        std::sort(all.begin(), all.end(), [](const command_entry& a, const command_entry& b) { return a.id < b.id; });
        return all;
    }();
    return map;
}

const command_entry* find_command(int id) {
    const auto map = command_map();
    const auto it =
        std::lower_bound(map.begin(), map.end(), id, [](const command_entry& e, int wanted) { return e.id < wanted; });
    return it != map.end() && it->id == id ? &*it : nullptr;
}

bool run_command(command_context& context, int id) {
    const command_entry* entry = find_command(id);
    if (entry == nullptr || entry->handler == nullptr) return false;
    entry->handler(context);
    return true;
}

command_ui update_command(command_context& context, int id) {
    command_ui ui;
    const command_entry* entry = find_command(id);
    if (entry == nullptr) {
        ui.enabled = false;
        return ui;
    }
    if (entry->update != nullptr) entry->update(context, ui);
    return ui;
}

void view_refresh(CQuorvelixDoc& doc) {
    document_view* view = doc.GetFirstView();
    if (view == nullptr || doc.root == nullptr) return;
    doc.set_flag_recursive(doc.root, CEQ_LAID_OUT, false);
    doc.invalidate_node_forced(doc.root);
    doc.save_cursor_rects();
    doc.save_goal_column();
    doc.scroll_to_cursor();
    view->repaint();
    view->show_on_window();
    view->set_scroll_sizes(doc.root->extent.width(), doc.root->extent.height());
    view->set_scroll_position(doc.scroll_pos.x, doc.scroll_pos.y);
}

void redisplay_after_edit(CQuorvelixDoc& doc) {
    document_view* view = doc.GetFirstView();
    if (view == nullptr || doc.root == nullptr) return;
    doc.invalidate_node(doc.root);
    doc.scroll_to_cursor();
    view->repaint();
    view->show_on_window();
    view->set_scroll_sizes(doc.root->extent.width(), doc.root->extent.height());
    view->set_scroll_position(doc.scroll_pos.x, doc.scroll_pos.y);
}

void report_change(CQuorvelixDoc& doc) {
    if (doc.modified != 0) doc.SetModifiedFlag(true);
}

void report_not_available(const char* what) {
    char text[256];
    std::snprintf(text, sizeof text, k_not_available_format, what);
    qv::platform::message_box(text, "Quorvelix", qv::platform::message_buttons::ok,
                              qv::platform::message_icon::information);
}

}  // namespace qv::app
