/*
 * Implements the clipboard commands on top of one installed ceqn_clipboard_service held in a
 * file-level pointer. Copy and the Copy As variants go through selection_text, which refuses
 * unsuitable selections and writes QVF with ceqn_export_mgr, then pass that text and a flag word
 * to the service; the editor's cmd_ functions run them as stack objects that are never kept. Cut
 * copies first and then owns a caction_blockdelete that does the removal, undo and redo. Paste
 * asks the service for a source and either types it key by key or inserts it through
 * caction_macro.
 */
#include "editing/actions/caction_clipboard.h"

#include <new>

#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/services/ceqn_element.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/editor/ceqn_editor.h"
#include "platform/ui_services/ui_services.h"

namespace {

// Not owned here; while it is null every command in this file fails.
ceqn_clipboard_service* g_service = nullptr;

bool box_is_empty(const ceq* box) { return box == nullptr || box->first_child == nullptr; }

// The selection as QVF text, after the checks every copy makes; empty when there is nothing to copy.
std::string selection_text(ceqn_editor* e) {
    if (e == nullptr || e->selection_active == 0) return {};
    if (e->selection_active == 1 && e->caret_after != nullptr && e->caret_after->parent != nullptr &&
        ceqn_is_part_of_parent(e->caret_after)) {
        return {};
    }
    // An empty single box has nothing to write; a selection over two boxes goes on to the export.
    if (e->selection_start_box == e->selection_end_box && box_is_empty(e->selection_start_box)) return {};
    ceqn_selection selection;
    selection.kind = e->selection_active;
    selection.start_box = e->selection_start_box;
    selection.end_box = e->selection_end_box;
    selection.start_node = e->selection_start_node;
    selection.end_node = e->selection_end_node;
    selection.caret_node = e->caret_after;
    mystring text;
    if (!ceqn_export_mgr::write_selection(e, selection, &text)) return {};
    // A null buffer gives an empty string instead of constructing from a null pointer.
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

bool copy_selection_with(ceqn_editor* e, std::uint32_t bits) {
    if (g_service == nullptr) return false;
    const std::string text = selection_text(e);
    if (text.empty()) return false;
    return g_service->copy(text, bits);
}

// Types a text as keys: a carriage return is Return, a line feed is skipped, a zero byte ends it.
bool type_text(ceqn_editor* e, const std::string& text) {
    bool typed = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) break;
        if (byte == '\n') continue;
        // The key runs before the || so every key is typed even after one succeeded; typed ends
        // true when any key did. Example: a, CR, LF, b types a, Return and b.
        typed = (byte == '\r' ? e->cmd_return() : e->cmd_char(byte)) || typed;
    }
    return typed;
}

}  // namespace

void ceqn_set_clipboard_service(ceqn_clipboard_service* service) { g_service = service; }
ceqn_clipboard_service* ceqn_get_clipboard_service() { return g_service; }

caction_copy::caction_copy(ceqn_editor* editor_, std::int32_t kind_) : ceqn_action(editor_, kind_, false) {}

// Without a service there is no flag word to ask for.
bool caction_copy::execute() { return g_service != nullptr && execute(g_service->copy_bits()); }

bool caction_copy::execute(std::uint32_t bits) { return copy_selection_with(editor, bits); }

bool caction_copyAsLaTeX::execute(int variant) {
    // Only the low 16 bits choose the form: 0x10001 gives AMS LaTeX, while 0 or 3 gives plain
    // LaTeX.
    switch (variant & 0xFFFF) {
        case 1:
            return caction_copy::execute(copy_as_bits::ams_latex);
        case 2:
            return caction_copy::execute(copy_as_bits::mediawiki);
        case 8:
            return caction_copy::execute(copy_as_bits::zoho);
        default:
            return caction_copy::execute(copy_as_bits::latex);
    }
}

bool caction_copyAsTeX::execute(int variant) {
    // Only the low byte counts: 0x100 gives the plain form, 0x101 the Google Docs form.
    return caction_copy::execute((variant & 0xFF) == 0 ? copy_as_bits::plain_tex : copy_as_bits::google_docs);
}

caction_cut::caction_cut(ceqn_editor* editor_) : ceqn_action(editor_, kind_cut, true) {}

caction_cut::~caction_cut() { delete selection_delete; }

bool caction_cut::execute() {
    if (editor == nullptr || state != state_created) return false;
    // The copy comes first; when it fails nothing is removed.
    if (!editor->cmd_copy()) return false;
    auto* removal = new (std::nothrow) caction_blockdelete(editor);
    if (removal == nullptr) return false;
    // A removal that fails leaves the equation as it was: the cut did nothing to undo.
    if (!removal->execute()) {
        delete removal;
        return false;
    }
    // From here the cut owns the removal and deletes it in its destructor; undo and redo only
    // forward to it.
    selection_delete = removal;
    state = state_done;
    return true;
}

bool caction_cut::undo() {
    if (state != state_done || selection_delete == nullptr || !selection_delete->undo()) return false;
    state = state_undone;
    return true;
}

bool caction_cut::redo() {
    if (state != state_undone || selection_delete == nullptr || !selection_delete->redo()) return false;
    state = state_done;
    return true;
}

caction_paste::caction_paste(ceqn_editor* editor_) : caction_macro(editor_, kind_paste, false) {}

bool caction_paste::execute(const ceqn_paste_inputs& inputs) {
    ceqn_editor* e = editor;
    if (e == nullptr || state != state_created || g_service == nullptr) return false;
    if (e->selection_active != 0 && e->caret_after != nullptr && e->caret_after->parent != nullptr &&
        ceqn_is_part_of_parent(e->caret_after)) {
        return false;
    }
    // A copy, so tex_text can point to the local text without touching the caller's inputs; tex
    // outlives the paste_source call.
    ceqn_paste_inputs asked = inputs;
    std::string tex;
    if (inputs.tex_mode) {
        // Typed TeX is converted from the selection alone; one without characters has nothing to
        // convert.
        if (e->selection_active != 0) tex = e->selection_tex_text();
        // Also reached with no selection, which leaves tex empty.
        if (tex.empty()) {
            qv::platform::ui().beep(qv::platform::message_icon::error);
            return false;
        }
        asked.tex_text = &tex;
    }
    const ceqn_paste_source source = g_service->paste_source(asked);
    switch (source.what) {
        case ceqn_paste_source::kind::refuse:
            return false;
        case ceqn_paste_source::kind::type:
            // Text from outside is typed key by key, so its length is bounded.
            if (source.text.size() > ceqn_paste_type_max_bytes) {
                qv::platform::message_box(k_paste_type_too_long, std::string());
                return false;
            }
            return type_text(e, source.text);
        case ceqn_paste_source::kind::insert:
            if (source.text.size() < ceqn_paste_min_qvf_bytes) {
                qv::platform::ui().beep(qv::platform::message_icon::error);
                return false;
            }
            // Inserted as one macro step, which leaves the action done.
            return caction_macro::execute(source.text);
    }
    return false;
}

namespace {

template <class Action, class... Args>
bool run_copy(ceqn_editor& e, Args... args) {
    // On the stack, so a copy never becomes an undo step.
    Action action(&e);
    return action.execute(args...);
}

}  // namespace

std::string ceqn_selection_qvf_text(ceqn_editor* e) { return selection_text(e); }

bool ceqn_editor::cmd_copy() { return run_copy<caction_copy>(*this); }

bool ceqn_editor::cmd_copy_bits(std::uint32_t bits) { return run_copy<caction_copy>(*this, bits); }

bool ceqn_editor::cmd_copy_as(std::int32_t kind, int variant) {
    switch (kind) {
        case kind_copyAsMathML:
            return cmd_copy_bits(copy_as_bits::mathml);
        case kind_copyAsLaTeX:
            return run_copy<caction_copyAsLaTeX>(*this, variant);
        case kind_copyAsTeX:
            return run_copy<caction_copyAsTeX>(*this, variant);
        case kind_copyAsAsciiMath:
            return cmd_copy_bits(copy_as_bits::asciimath);
        case kind_copyAsMathSpeech:
            return cmd_copy_bits(copy_as_bits::speech);
        case kind_copyAsWolframAlpha:
            return cmd_copy_bits(copy_as_bits::wolfram);
        default:
            return false;
    }
}

bool ceqn_editor::cmd_cut() {
    auto* action = new (std::nothrow) caction_cut(this);
    if (action == nullptr) return false;
    const bool ran = action->execute();
    return keep_action(action, ran);
}

bool ceqn_editor::cmd_paste(const ceqn_paste_inputs& inputs) {
    auto* action = new (std::nothrow) caction_paste(this);
    if (action == nullptr) return false;
    const bool ran = action->execute(inputs);
    // Only an insertion leaves the paste done; after a refusal or typed text the action is deleted
    // here.
    if (action->state != ceqn_action::state_done) {
        // Typed text holds its own undo steps; the paste keeps nothing.
        delete action;
        return ran;
    }
    return keep_action(action, ran);
}
