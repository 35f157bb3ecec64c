/*
 * Implements qvf-check: it loads the operand as an equation, writes it back through
 * ceqn_export_mgr and sends the text to --output, or to standard output ("-") when that option is
 * absent.
 */
#include "qvf_check_job.h"

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "tool_io.h"

namespace {

constexpr tool_option k_options[] = {k_output_option};
constexpr tool_format k_formats[] = {{"qvf", "QVF equation"}};

int run(const tool_args& args) {
    const std::string* output = args.value("--output");
    const std::string out = output != nullptr ? *output : "-";
    if (!check_output_extension("qvf-check", out, k_formats, true)) return k_status_usage;
    ceqn eqn;
    if (!load_equation(args.operands[0], eqn)) return k_status_failed;
    mystring text;
    ceqn_export_mgr::write_equation(&eqn, &text);
    // Missing fonts are only a note: it is printed before writing and leaves the status unchanged.
    if (!ceqn_missing_fonts().empty()) tool_error("fonts not installed: %s", ceqn_missing_fonts().c_str());
    return write_output(out, std::string_view(text.data(), text.length())) ? k_status_done : k_status_failed;
}

}  // namespace

const tool_command k_qvf_check_command = {
    "qvf-check", "FILE.qvf", 1, 1, k_options, "read QVF text and write the equation back as QVF text", nullptr, run,
};
