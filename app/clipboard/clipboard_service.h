// The clipboard service the editing commands use: Copy through copy_to_clipboard, Paste through
// find_paste_source, both on the active clipboard under the current import/export options. Every
// document installs it (once) when it is made.
#pragma once

#include "editing/actions/caction_clipboard.h"

namespace qv::app {

class document_clipboard_service final : public ceqn_clipboard_service {
public:
    std::uint32_t copy_bits() override;
    bool copy(const std::string& qvf, std::uint32_t bits) override;
    ceqn_paste_source paste_source(const ceqn_paste_inputs& inputs) override;
};

// Installs the service unless one is installed.
void install_clipboard_service();

}  // namespace qv::app
