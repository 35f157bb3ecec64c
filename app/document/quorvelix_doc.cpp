#include "app/document/quorvelix_doc.h"

#include <new>

#include "app/clipboard/clipboard_service.h"
#include "app/document/active_document.h"
#include "app/document/run_mode.h"
#include "app/values/program_helpers.h"
#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

int g_nLastSaveFormat = 0;

namespace {

constexpr std::size_t k_version_at = 2;
constexpr std::size_t k_reserved_at = 4;
constexpr std::size_t k_length_at = 8;

void put_u16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}
void put_u32(std::string& out, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint16_t get_u16(std::string_view in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8);
}
std::uint32_t get_u32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return v;
}

// Why the QVF reader refused a text, in the user's words: the bound it goes past, memory, or what is malformed.
std::string refusal_text(const ceqn_import_mgr& reader) {
    if (reader.failure == fail_out_of_memory)
        return reader.failure_reason.empty() ? "out of memory" : reader.failure_reason;
    return "malformed QVF text" + (reader.failure_reason.empty() ? std::string() : ": " + reader.failure_reason);
}

// Reads QVF text into a new tree with the reader's settings copied into the equation; null (the
// equation untouched) when it does not parse or memory runs out, with why in `refusal` when given.
ceq* read_tree(ceqn& equation, mybufferinputstream& in, std::string* refusal = nullptr) {
    try {
        ceqn_import_mgr reader;
        ceq* root = reader.read(&in, 0);
        if (root == nullptr) {
            if (refusal != nullptr) *refusal = refusal_text(reader);
            return nullptr;
        }
        try {
            apply_imported_settings(equation, reader, k_settings_all);
        } catch (...) {
            ceq_free_tree(root);
            throw;
        }
        return root;
    } catch (std::uint32_t code) {
        if (refusal != nullptr) *refusal = code == fail_out_of_memory ? "out of memory" : "malformed QVF text";
    } catch (const std::bad_alloc&) {
        if (refusal != nullptr) *refusal = "out of memory";
    }
    return nullptr;
}

}  // namespace

CQuorvelixDoc::CQuorvelixDoc() : m_nSaveFormat(g_nLastSaveFormat) { install_clipboard_service(); }

CQuorvelixDoc::~CQuorvelixDoc() {
    if (get_active_document() == this) set_active_document(nullptr);
}

void CQuorvelixDoc::SetTitle(std::string_view title) {
    m_title = title;
    this->title.assign(m_title.c_str());
}

void CQuorvelixDoc::MarkNotModified() {
    modified = 0;
    autosave_due = false;
    SetModifiedFlag(false);
}

bool CQuorvelixDoc::OnNewDocument() {
    SetTitle(k_default_document_title);
    document_view* view = GetFirstView();
    if (view == nullptr) return false;
    // A document used again (one window for everything) starts from an empty equation.
    if (modified != 0) {
        cmd_selectall();
        cmd_delete();
        invalidate_node_forced(root);
        scroll_to_cursor();
        view->set_scroll_sizes(root->extent.width(), root->extent.height());
        view->set_scroll_position(scroll_pos.x, scroll_pos.y);
        view->repaint();
        if (!view->show_on_window()) return false;
        modified = 0;
        autosave_due = false;
    }
    SetModifiedFlag(modified != 0);
    return true;
}

std::string CQuorvelixDoc::SerializeStore() {
    mystring text;
    ceqn_export_mgr::write_equation(this, &text);
    std::string out(k_embedding_header_bytes, '\0');
    put_u16(out, k_version_at, k_embedding_version);
    put_u32(out, k_length_at, text.length());
    out.append(text.data() != nullptr ? text.data() : "", text.length());
    return out;
}

bool CQuorvelixDoc::IsSerializedData(std::string_view data) {
    // The header and the stored length come from outside: the text must lie inside the data.
    return data.size() >= k_embedding_header_bytes && get_u16(data, k_version_at) == k_embedding_version &&
           get_u16(data, k_reserved_at) == 0 && get_u32(data, k_length_at) <= data.size() - k_embedding_header_bytes;
}

bool CQuorvelixDoc::SerializeLoad(std::string_view data) {
    ceq* tree = nullptr;
    if (IsSerializedData(data)) {
        const std::uint32_t length = get_u32(data, k_length_at);
        mybufferinputstream in(data.data() + k_embedding_header_bytes, length);
        tree = read_tree(*this, in);
    }
    if (tree == nullptr) {
        qv::platform::message_box(k_unsupported_format_message, std::string());
        m_failure_reported = true;
        return false;
    }
    InstallRoot(tree);
    if (document_view* view = GetFirstView()) {
        view->repaint();
        view->show_on_window();
    }
    return true;
}

void CQuorvelixDoc::InstallRoot(ceq* tree) {
    ceq_free_tree(root);
    set_root(tree);
    m_loaded = true;
    // Nothing may point into the tree that is gone: the undo history, the selection and the
    // caret all belong to it.
    action_mgr.reset();
    end_selection();
    selection_region.reset();
    anchor_box = nullptr;
    anchor_node = nullptr;
    caret_node = nullptr;
    ceq* box = nullptr;
    if (tree->kind == ceq_kind_box) box = tree;
    if (tree->kind == ceq_kind_multibox) box = tree->first_child;
    set_caret(box, nullptr);
    invalidate_node_forced(root);
    save_cursor_rects();
    save_goal_column();
}

void CQuorvelixDoc::ShowLoadedEquation(const std::string* path, bool set_name, bool relayout, bool redraw,
                                       bool keep_name) {
    if (set_name && !keep_name && !is_embedded_mode() && path != nullptr) {
        SetTitle(*path);
        SetPathName(*path);
    }
    document_view* view = GetFirstView();
    if (view == nullptr || root == nullptr) return;
    if (relayout) {
        scroll_to_cursor();
        view->set_scroll_sizes(root->extent.width(), root->extent.height());
        view->set_scroll_position(scroll_pos.x, scroll_pos.y);
        view->repaint();
    }
    if (redraw) {
        mark_changed_recursive(root);
        view->repaint();
        view->show_on_window();
    }
}

int CQuorvelixDoc::LoadNativeStream(mybufferinputstream& in, std::string* refusal) {
    ceq* tree = read_tree(*this, in, refusal);
    if (tree == nullptr) return 0;
    InstallRoot(tree);
    MarkNotModified();
    return 1;
}

int CQuorvelixDoc::LoadNativeText(std::string_view text, std::string* refusal) {
    if (text.size() > k_document_max_file_bytes) {
        if (refusal != nullptr) *refusal = "more bytes than the program reads";
        return 0;
    }
    mybufferinputstream in(text.data() != nullptr ? text.data() : "", static_cast<std::uint32_t>(text.size()));
    return LoadNativeStream(in, refusal);
}

}  // namespace qv::app
