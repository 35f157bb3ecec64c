/*
 * Holds the dialogs pointer for the whole process, null until set_document_dialogs installs one,
 * and gives edit_style_sheet a default body that reports the sheet as unavailable.
 */
#include "app/commands/document_dialogs.h"

#include "app/commands/command_map.h"

namespace qv::app {

namespace {
document_dialogs* g_dialogs = nullptr;
}  // namespace

document_dialogs* get_document_dialogs() { return g_dialogs; }
void set_document_dialogs(document_dialogs* dialogs) { g_dialogs = dialogs; }

void document_dialogs::edit_style_sheet(CQuorvelixDoc&, int) { report_not_available("Equation Preferences"); }

}  // namespace qv::app
