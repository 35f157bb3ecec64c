#include "export_job.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/model/ceqn.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"
#include "tool_io.h"

namespace {

// The messages the writer would show in a window go to stderr.
class stderr_messages final : public qv::platform::headless_ui_services {
public:
    qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
        std::fprintf(stderr, "quorvelix: %s\n", request.text.c_str());
        return headless_ui_services::message_box(request);
    }
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension of the file name, without its dot; empty when it has none.
std::string extension_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lower(std::string_view(path).substr(dot + 1));
}

}  // namespace

int job_export(const char* path, const char* out_path, const char* format) {
    const std::string to = format != nullptr ? lower(format) : extension_of(out_path);
    if (to != "eps") {
        std::fprintf(stderr, "quorvelix: cannot export to %s (known: eps)\n",
                     to.empty() ? "a file without extension" : to.c_str());
        return 2;
    }
    stderr_messages ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();
    ceqn eqn;
    if (!load_equation_file(path, eqn)) return 1;
    eps_set_color_mode(2);
    std::string eps, body;
    if (!eps_write(&eqn, eps, body)) {
        std::fprintf(stderr, "quorvelix: %s cannot be written as EPS\n", path);
        return 1;
    }
    if (!write_output_file(out_path, eps.data(), eps.size())) return 1;
    return 0;
}
