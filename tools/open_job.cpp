#include "open_job.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/document/doc_template.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"
#include "stderr_ui_services.h"
#include "tool_io.h"

namespace {

// The file name of equation n: "-n" before the extension of the name given.
std::string numbered_path(const std::string& path, int n) {
    if (n == 1) return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + std::to_string(n);
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

constexpr tool_format k_formats[] = {{"qvf", "QVF equation"}};

std::string qvf_text(qv::app::CQuorvelixDoc& doc) {
    mystring text;
    ceqn_export_mgr::write_equation(&doc, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

}  // namespace

int run_open(const tool_args& args) {
    const std::string* output = args.value("--output");
    const std::string out = output != nullptr ? *output : "-";
    if (!check_output_extension("open", out, k_formats, true)) return k_status_usage;
    const std::string& path = args.operands[0];
    if (path == "-") {
        tool_error(
            "open: give a file: its type is known by its name and content, which standard input lacks "
            "(qvf-check reads QVF text from standard input)");
        return k_status_usage;
    }
    // Opening would create a file that is not there, as the editor does for a new document's name;
    // a command that reads must not.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        tool_error("cannot read %s: %s", path.c_str(), std::strerror(errno));
        return k_status_failed;
    }
    if (!S_ISREG(st.st_mode)) {
        tool_error("cannot read %s: %s", path.c_str(),
                   S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return k_status_failed;
    }
    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();

    qv::app::CQuorvelixDocTemplate documents;
    qv::app::CQuorvelixDoc* first = documents.OpenDocumentFile(&path);
    if (first == nullptr) {
        tool_error("%s cannot be opened: out of memory", path.c_str());
        return k_status_failed;
    }
    if (first->LastOpenResult() != qv::app::open_result::loaded) {
        tool_error("%s holds no equation this program can read", path.c_str());
        return k_status_failed;
    }
    // Standard output takes every equation, one after the other; a file takes the first, and equation n
    // goes to the name with "-n" before its extension.
    const bool to_stdout = output_is_stdout(out);
    int n = 0;
    std::string all;
    for (qv::app::CQuorvelixDoc* doc : documents.Documents()) {
        if (!doc->EquationLoaded()) continue;
        const std::string text = qvf_text(*doc);
        ++n;
        if (to_stdout) {
            all += text;
        } else if (!write_output(numbered_path(out, n), text)) {
            return k_status_failed;
        }
    }
    if (to_stdout && !write_output(out, all)) return k_status_failed;
    return k_status_done;
}
