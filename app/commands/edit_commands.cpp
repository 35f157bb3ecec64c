// The edit commands: undo and redo, delete and select all, TeX conversion and the enabling of the
// clipboard commands. Copy, cut, paste, the copy-as notations, clips and Save Copy As are
// brought by the clipboard and save-by-type work; until then their handlers tell the user so.
#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "core/tables/ceqn_vocabulary.h"

namespace qv::app {

namespace {

bool selection_active(const CQuorvelixDoc& doc) { return doc.selection_active != 0; }
bool equation_empty(const CQuorvelixDoc& doc) { return doc.root == nullptr || doc.root->first_child == nullptr; }

void finish(command_context& c) {
    c.doc.scroll_to_cursor();
    view_refresh(c.doc);
    report_change(c.doc);
}

void on_undo(command_context& c) {
    if (c.doc.action_mgr.undo()) finish(c);
}
void on_redo(command_context& c) {
    if (c.doc.action_mgr.redo()) finish(c);
}
void update_undo(command_context& c, command_ui& ui) { ui.enabled = c.doc.action_mgr.can_undo(); }
void update_redo(command_context& c, command_ui& ui) { ui.enabled = c.doc.action_mgr.can_redo(); }

void on_delete(command_context& c) {
    if (c.doc.cmd_delete()) finish(c);
}
void on_select_all(command_context& c) {
    if (c.doc.cmd_selectall()) {
        document_view* view = c.doc.GetFirstView();
        if (view != nullptr) view->show_on_window();
    }
}
void update_selection(command_context& c, command_ui& ui) { ui.enabled = selection_active(c.doc); }
void update_select_all(command_context& c, command_ui& ui) { ui.enabled = !equation_empty(c.doc); }
void update_paste(command_context& c, command_ui& ui) {
    ui.enabled = c.services.clipboard_has_text() || c.services.clipboard_has_equation();
}
void update_paste_as_text(command_context& c, command_ui& ui) { ui.enabled = c.services.clipboard_has_text(); }

// Waiting for the clipboard and save-by-type work: named so that the merge wires each one.
void copy_not_available_yet(command_context&) { report_not_available("Copy"); }
void cut_not_available_yet(command_context&) { report_not_available("Cut"); }
void paste_not_available_yet(command_context&) { report_not_available("Paste"); }
void paste_as_text_not_available_yet(command_context&) { report_not_available("Paste as Text"); }
void copy_as_not_available_yet(command_context&) { report_not_available("Copy As"); }
void make_clip_not_available_yet(command_context&) { report_not_available("Make a Clip"); }
void save_copy_as_not_available_yet(command_context&) { report_not_available("Save Copy As"); }
void preferences_not_available_yet(command_context&) { report_not_available("Preferences"); }
void style_set_not_available_yet(command_context&) { report_not_available("StyleSet"); }

// Enabled where converting would find typed TeX: before the caret, or at the selection's start.
void update_convert_tex(command_context& c, command_ui& ui) {
    ui.enabled =
        c.doc.selection_active != 0 ? c.doc.selection_starts_typed_tex() : c.doc.typed_tex_before_caret(nullptr);
}
void on_convert_tex(command_context& c) {
    if (c.doc.cmd_convert_tex()) finish(c);
}

void on_print(command_context& c) { c.services.print(); }
void on_close(command_context& c) { c.services.close_window(); }

constexpr command_entry k_edit_commands[] = {
    {cmd::undo, "&Undo\tCtrl+Z", on_undo, update_undo},
    {cmd::redo, "&Redo\tCtrl+Shift+Z", on_redo, update_redo},
    {cmd::cut, "Cu&t\tCtrl+X", cut_not_available_yet, update_selection},
    {cmd::copy, "&Copy\tCtrl+C", copy_not_available_yet, update_selection},
    {cmd::paste, "&Paste\tCtrl+V", paste_not_available_yet, update_paste},
    {cmd::paste_as_text, "&Paste as Text\tCtrl+shift+V", paste_as_text_not_available_yet, update_paste_as_text},
    {cmd::delete_selection, "&Delete\tDel", on_delete, update_selection},
    {cmd::select_all, "Select &All\tCtrl+A", on_select_all, update_select_all},
    {cmd::copy_as_png, "Copy As PN&G", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_mathml, "Copy As &MathML\tCtrl+Alt+C", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_ams_latex, "Copy As &AMS LaTeX\tCtrl+Alt+Shift+C", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_latex, "Copy As &LaTeX", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_plain_tex, "Copy As Plain Te&X\tCtrl+Shift+C", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_mediawiki, "Copy As Media&Wiki (TeXvc)", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_asciimath, "Copy As Asc&iiMath", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_speech_text, "Copy As Sp&eech Text", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_google_docs, "Copy As &Google Docs equation", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_zoho, "Copy As &Zoho equation", copy_as_not_available_yet, update_selection},
    {cmd::copy_as_wolfram, "Copy As &Wolfram Alpha", copy_as_not_available_yet, update_selection},
    {cmd::convert_tex, "Con&vert TeX to equation\tShift+return", on_convert_tex, update_convert_tex},
    {cmd::make_clip, "&Make a Clip\tCtrl+M", make_clip_not_available_yet, update_selection},
    {cmd::preferences, "P&references...\tCtrl+;", preferences_not_available_yet, nullptr},
    {cmd::style_set, "St&yleSet...\tCtrl+E", style_set_not_available_yet, nullptr},
    {cmd::close, "&Close\tCtrl+W", on_close, nullptr},
    {cmd::save_copy_as, "Save Copy &As...", save_copy_as_not_available_yet, nullptr},
    {cmd::print, "&Print...\tCtrl+P", on_print, nullptr},
};

}  // namespace

std::span<const command_entry> edit_commands() { return k_edit_commands; }

}  // namespace qv::app
