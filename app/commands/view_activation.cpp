#include "app/commands/view_activation.h"

#include <string>

#include "app/shell/native_save.h"

namespace qv::app {

bool save_on_deactivation(CQuorvelixDoc& doc, bool auto_save_when_suspended) {
    if (!auto_save_when_suspended || !doc.IsModified()) return false;
    const std::string path = doc.GetPathName();
    if (path.empty() || !is_native_path(path)) return false;
    std::string error;
    return save_native_file(doc, path, error);
}

}  // namespace qv::app
