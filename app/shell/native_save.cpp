#include "app/shell/native_save.h"

#include <filesystem>
#include <string_view>

#include "app/document/doc_save.h"
#include "core/base/mystring.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "platform/system/replace_file.h"

namespace qv::app {

bool is_native_path(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext.size() != 4) return false;
    std::string lower;
    for (char c : ext) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == ".qvf";
}

bool save_native_file(CQuorvelixDoc& doc, const std::string& path, std::string& error) {
    mystring text;
    if (!ceqn_export_mgr::write_equation(&doc, &text)) {
        error = "the equation cannot be written";
        return false;
    }
    const qv::platform::file_write_result written =
        qv::platform::replace_file(path, std::string_view(text.data(), text.length()));
    if (!written) {
        error = written.message;
        return false;
    }
    doc.SetPathName(path);
    doc.SetTitle(std::filesystem::path(path).filename().string());
    doc.MarkNotModified();
    tell_saved_file(path);
    tell_saved_document(doc);
    return true;
}

}  // namespace qv::app
