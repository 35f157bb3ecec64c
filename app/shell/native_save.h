// Saving a document as QVF text, the answer "Yes" to the question a window asks before it closes
// a changed equation. The file is written beside the old one and renamed over it, so a failed
// save never destroys what was there.
#pragma once

#include <string>

#include "app/document/quorvelix_doc.h"

namespace qv::app {

// Whether the path names a file of the editor's own text format (".qvf", any case).
bool is_native_path(const std::string& path);

// Writes the equation to `path`; on success the document takes the path (and its name as title)
// and is no longer modified. False with the reason in `error` otherwise.
bool save_native_file(CQuorvelixDoc& doc, const std::string& path, std::string& error);

}  // namespace qv::app
