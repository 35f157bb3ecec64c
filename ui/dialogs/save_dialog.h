// The save dialogs of Save As and Save a Copy: the save dialog that proposes a name from the
// remembered naming choices, with the sixteen save formats as its filters, opened on the
// document's format; the naming choices are remembered again after OK.
#pragma once

#include "app/document/doc_save.h"

namespace qv::ui {

class qt_save_prompter final : public qv::app::save_prompter {
public:
    bool prompt_save(const qv::app::CQuorvelixDoc& doc, bool replace, std::string& path, int& filter_index) override;
};

}  // namespace qv::ui
