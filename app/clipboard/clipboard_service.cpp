/*
 * Connects the editing commands' clipboard service to the app. The flag word, Copy and Paste each
 * read the current import/export options when they are called.
 */
#include "app/clipboard/clipboard_service.h"

#include "app/clipboard/clipboard.h"
#include "app/clipboard/copy_to_clipboard.h"
#include "app/clipboard/paste_source.h"

namespace qv::app {

std::uint32_t document_clipboard_service::copy_bits() { return desktop_copy_bits(impexp_options().GetOptions()); }

bool document_clipboard_service::copy(const std::string& qvf, std::uint32_t bits) {
    return copy_to_clipboard(qvf, bits);
}

ceqn_paste_source document_clipboard_service::paste_source(const ceqn_paste_inputs& inputs) {
    return find_paste_source(active_clipboard(), inputs, impexp_options().GetOptions());
}

void install_clipboard_service() {
    static document_clipboard_service service;
    // A service installed earlier is kept. The static instance lasts for the whole program, so the
    // pointer handed over stays valid.
    if (ceqn_get_clipboard_service() == nullptr) ceqn_set_clipboard_service(&service);
}

}  // namespace qv::app
