#include "app/clipboard/clipboard.h"

namespace qv::app {

namespace {

clipboard* g_installed = nullptr;

memory_clipboard& process_clipboard() {
    static memory_clipboard board;
    return board;
}

}  // namespace

std::optional<std::string> memory_clipboard::get(std::string_view mime) const {
    const auto found = m_formats.find(mime);
    if (found == m_formats.end()) return std::nullopt;
    return found->second;
}

clipboard& active_clipboard() { return g_installed != nullptr ? *g_installed : process_clipboard(); }

void set_active_clipboard(clipboard* board) { g_installed = board; }

scoped_clipboard::scoped_clipboard(clipboard& board) : m_previous(g_installed) { g_installed = &board; }

scoped_clipboard::~scoped_clipboard() { g_installed = m_previous; }

}  // namespace qv::app
