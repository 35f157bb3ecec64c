// The program's clipboard over the desktop's: each format a MIME type of one QMimeData, replaced
// as a whole by a copy. Plain text goes through Qt's text format, so that every other program
// reads it in its own encoding. Installed for the life of the GUI application.
#pragma once

#include "app/clipboard/clipboard.h"

namespace qv::ui {

class qt_clipboard final : public qv::app::clipboard {
public:
    void set(const qv::app::clipboard_formats& formats) override;
    bool has(std::string_view mime) const override;
    std::optional<std::string> get(std::string_view mime) const override;
};

}  // namespace qv::ui
