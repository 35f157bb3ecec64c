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
#include "tool_io.h"

namespace {

// The messages the document would show in a window go to stderr; every question takes its default.
class stderr_ui_services final : public qv::platform::headless_ui_services {
public:
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        std::fprintf(stderr, "quorvelix: %s\n", request.text.c_str());
        return headless_ui_services::message_box(request);
    }
};

// The file name of equation n: "-n" before the extension of the name given.
std::string numbered_path(const std::string& path, int n) {
    if (n == 1) return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + std::to_string(n);
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

std::string qvf_text(qv::app::CQuorvelixDoc& doc) {
    mystring text;
    ceqn_export_mgr::write_equation(&doc, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

}  // namespace

int job_open(const char* path, const char* out_path) {
    // Opening would create a file that is not there, as the editor does for a new document's name;
    // a command that reads must not.
    struct stat st {};
    if (::stat(path, &st) != 0) {
        std::fprintf(stderr, "quorvelix: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "quorvelix: cannot read %s: %s\n", path,
                     S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return 1;
    }
    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();

    qv::app::CQuorvelixDocTemplate documents;
    const std::string file(path);
    qv::app::CQuorvelixDoc* first = documents.OpenDocumentFile(&file);
    if (first == nullptr) {
        std::fprintf(stderr, "quorvelix: %s cannot be opened: out of memory\n", path);
        return 1;
    }
    if (first->LastOpenResult() != qv::app::open_result::loaded) {
        std::fprintf(stderr, "quorvelix: %s holds no equation this program can read\n", path);
        return 1;
    }
    int n = 0;
    std::string all;
    for (qv::app::CQuorvelixDoc* doc : documents.Documents()) {
        if (!doc->EquationLoaded()) continue;
        const std::string text = qvf_text(*doc);
        ++n;
        if (out_path == nullptr) {
            all += text;
        } else if (!write_output_file(numbered_path(out_path, n).c_str(), text.data(), text.size())) {
            return 1;
        }
    }
    if (out_path == nullptr) {
        std::fwrite(all.data(), 1, all.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return 0;
}
