// What happens to a document when its view loses the user's attention.
#pragma once

#include "app/document/quorvelix_doc.h"

namespace qv::app {

// With "AutoSaveWhenSuspended" on, a changed document is saved when its view is deactivated, but
// only into a file of the editor's own format: a LaTeX, HTML, text or picture file may hold more
// than this one equation (or carry it inside a picture), and writing the equation alone over it
// would lose the rest. True when the document was saved.
bool save_on_deactivation(CQuorvelixDoc& doc, bool auto_save_when_suspended);

}  // namespace qv::app
