#include "app/commands/document_dialogs.h"

namespace qv::app {

namespace {
document_dialogs* g_dialogs = nullptr;
}  // namespace

document_dialogs* get_document_dialogs() { return g_dialogs; }
void set_document_dialogs(document_dialogs* dialogs) { g_dialogs = dialogs; }

}  // namespace qv::app
