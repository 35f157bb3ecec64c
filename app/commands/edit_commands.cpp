// The edit commands: undo and redo, the clipboard's copy, cut, paste and copy-as notations, delete
// and select all, TeX conversion, Save, Save As and Save a Copy, the preferences and style-set dialogs, and Make a
// Clip, which hands the selection to the clips bar.
#include "app/clips/clip_files.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_map.h"
#include "app/commands/document_dialogs.h"
#include "app/commands/keymap.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/actions/caction_clipboard.h"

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

// Copy and the copy-as notations leave the equation and the window as they were.
void on_copy(command_context& c) { c.doc.cmd_copy(); }
template <std::int32_t Kind, int Variant>
void on_copy_as(command_context& c) {
    if (selection_active(c.doc)) c.doc.cmd_copy_as(Kind, Variant);
}
void on_copy_as_png(command_context& c) {
    if (selection_active(c.doc)) c.doc.cmd_copy_bits(copy_as_bits::png);
}
void on_cut(command_context& c) {
    if (c.doc.cmd_cut()) finish(c);
}
// Delete: the selection, or the item after the caret. Pressed with Shift alone, the Delete key cuts
// a selection.
void on_delete(command_context& c) {
    if ((c.modifiers & (mod_shift | mod_ctrl)) == mod_shift && selection_active(c.doc)) {
        on_cut(c);
        return;
    }
    // An Apps-key palette waiting for its cell is given up.
    if ((c.modifiers & mod_ctrl) == 0) c.doc.palette_key_state = 0;
    if (c.doc.cmd_delete()) {
        c.doc.update_typing_attributes();
        finish(c);
    }
}
void paste(command_context& c, bool as_text) {
    ceqn_paste_inputs inputs;
    inputs.as_text = as_text;
    if (c.doc.cmd_paste(inputs)) finish(c);
}
void on_paste(command_context& c) { paste(c, false); }
void on_paste_as_text(command_context& c) { paste(c, true); }
void on_save_copy_as(command_context& c) { c.doc.OnFileSaveCopy(); }
// Save writes where the document came from; a document without a file (or opened from a file
// that was not read) is asked for a name, as Save As always is.
void on_save(command_context& c) { c.doc.DoSave(c.doc.GetPathName(), true); }
void on_save_as(command_context& c) { c.doc.DoSave(std::string(), true); }

void on_preferences(command_context&) {
    if (document_dialogs* d = get_document_dialogs()) {
        d->edit_preferences();
    } else {
        report_not_available("Preferences");
    }
}
void on_style_set(command_context& c) {
    if (document_dialogs* d = get_document_dialogs()) {
        d->choose_style_set(c.doc);
    } else {
        report_not_available("StyleSet");
    }
}

// The selection becomes a clip of the clip set the clips bar shows; without a bar (a program
// without windows) the user is told.
void on_make_clip(command_context& c) {
    const std::string qvf = ceqn_selection_qvf_text(&c.doc);
    if (qvf.empty()) return;
    if (const clip_receiver& receiver = get_clip_receiver()) {
        receiver(qvf);
    } else {
        report_not_available("Make a Clip");
    }
}

// Enabled where converting would find typed TeX: before the caret, or at the selection's start.
void update_convert_tex(command_context& c, command_ui& ui) {
    ui.enabled =
        c.doc.selection_active != 0 ? c.doc.selection_starts_typed_tex() : c.doc.typed_tex_before_caret(nullptr);
}
void on_convert_tex(command_context& c) {
    if (c.doc.cmd_convert_tex()) finish(c);
}

void on_print(command_context& c) { c.services.print(); }
void on_print_setup(command_context& c) { c.services.print_setup(); }
void on_close(command_context& c) { c.services.close_window(); }

constexpr command_entry k_edit_commands[] = {
    {cmd::undo, "&Undo", on_undo, update_undo},
    {cmd::redo, "&Redo", on_redo, update_redo},
    {cmd::cut, "Cu&t", on_cut, update_selection},
    {cmd::copy, "&Copy", on_copy, update_selection},
    {cmd::paste, "&Paste", on_paste, update_paste},
    {cmd::paste_as_text, "&Paste as Text", on_paste_as_text, update_paste_as_text},
    {cmd::delete_selection, "&Delete", on_delete, update_selection},
    {cmd::select_all, "Select &All", on_select_all, update_select_all},
    {cmd::copy_as_png, "Copy As PN&G", on_copy_as_png, update_selection},
    {cmd::copy_as_mathml, "Copy As &MathML", on_copy_as<kind_copyAsMathML, 0>, update_selection},
    {cmd::copy_as_ams_latex, "Copy As &AMS LaTeX", on_copy_as<kind_copyAsLaTeX, 1>, update_selection},
    {cmd::copy_as_latex, "Copy As &LaTeX", on_copy_as<kind_copyAsLaTeX, 0>, update_selection},
    {cmd::copy_as_plain_tex, "Copy As Plain Te&X", on_copy_as<kind_copyAsTeX, 0>, update_selection},
    {cmd::copy_as_mediawiki, "Copy As Media&Wiki (TeXvc)", on_copy_as<kind_copyAsLaTeX, 2>, update_selection},
    {cmd::copy_as_asciimath, "Copy As Asc&iiMath", on_copy_as<kind_copyAsAsciiMath, 0>, update_selection},
    {cmd::copy_as_speech_text, "Copy As Sp&eech Text", on_copy_as<kind_copyAsMathSpeech, 0>, update_selection},
    {cmd::copy_as_google_docs, "Copy As &Google Docs equation", on_copy_as<kind_copyAsTeX, 1>, update_selection},
    {cmd::copy_as_zoho, "Copy As &Zoho equation", on_copy_as<kind_copyAsLaTeX, 8>, update_selection},
    {cmd::copy_as_wolfram, "Copy As &Wolfram Alpha", on_copy_as<kind_copyAsWolframAlpha, 0>, update_selection},
    {cmd::convert_tex, "Con&vert TeX to equation", on_convert_tex, update_convert_tex},
    {cmd::make_clip, "&Make a Clip", on_make_clip, update_selection},
    {cmd::preferences, "P&references...", on_preferences, nullptr},
    {cmd::style_set, "St&yleSet...", on_style_set, nullptr},
    {cmd::close, "&Close", on_close, nullptr},
    {cmd::save, "&Save", on_save, nullptr},
    {cmd::save_as, "Save &As...", on_save_as, nullptr},
    {cmd::save_copy_as, "Save a Cop&y...", on_save_copy_as, nullptr},
    {cmd::print, "&Print...", on_print, nullptr},
    {cmd::print_setup, "P&rint Setup...", on_print_setup, nullptr},
};

}  // namespace

std::span<const command_entry> edit_commands() { return k_edit_commands; }

}  // namespace qv::app
