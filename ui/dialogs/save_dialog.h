// The save dialogs of Save As and Save a Copy: the desktop's file dialog with the sixteen save
// formats as its filters, opened on the document's format.
#pragma once

#include "app/document/doc_save.h"

namespace qv::ui {

class qt_save_prompter final : public qv::app::save_prompter {
public:
    bool prompt_save(const qv::app::CQuorvelixDoc& doc, bool replace, std::string& path, int& filter_index) override;
};

}  // namespace qv::ui
