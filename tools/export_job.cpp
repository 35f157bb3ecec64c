#include "export_job.h"

#include <string>

#include "app/values/program_helpers.h"
#include "core/model/ceqn.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/options/impexp_options.h"
#include "export/pdf/eps_to_pdf.h"
#include "export/svg/svg_writer.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "stderr_ui_services.h"
#include "tool_io.h"

namespace {

// The picture formats the job writes, by --to name and extension.
constexpr tool_format k_formats[] = {{"eps", "EPS picture"}, {"pdf", "PDF picture"}, {"svg", "SVG picture"}};

const tool_format* format_named(const std::string& name) {
    for (const tool_format& format : k_formats) {
        if (name == format.extension) return &format;
    }
    return nullptr;
}

std::string format_names() {
    std::string names;
    for (const tool_format& format : k_formats) {
        if (!names.empty()) names += ", ";
        names += format.extension;
    }
    return names;
}

}  // namespace

int run_export(const tool_args& args) {
    const std::string* output = args.value("--output");
    if (output != nullptr && args.operands.size() > 1) {
        tool_error("export: two outputs given (%s and -o %s)", args.operands[1].c_str(), output->c_str());
        return k_status_usage;
    }
    if (output == nullptr && args.operands.size() < 2) {
        tool_error("export: say where the picture goes: OUT.eps, or -o OUT.eps (-o - for standard output)");
        return k_status_usage;
    }
    const std::string out = output != nullptr ? *output : args.operands[1];
    // --to names the format whatever the file is called; else the extension does.
    const std::string* to = args.value("--to");
    const std::string wanted = to != nullptr ? *to : out == "-" ? std::string("eps") : file_extension(out);
    if (format_named(wanted) == nullptr) {
        tool_error("export: cannot export to %s (known: %s)",
                   wanted.empty() ? "a file without an extension" : wanted.c_str(), format_names().c_str());
        return k_status_usage;
    }

    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();
    const std::string& name = args.operands[0];
    ceqn eqn;
    if (!load_equation(name, eqn)) return k_status_failed;
    if (wanted == "svg") {
        svg_write_context context;
        context.export_rate = qv::app::get_export_rate(qv::platform::profile());
        std::string svg;
        if (!svg_write(&eqn, svg, context)) {
            tool_error("%s cannot be written as SVG", input_label(name).c_str());
            return k_status_failed;
        }
        return write_output(out, svg) ? k_status_done : k_status_failed;
    }
    eps_set_color_mode(2);
    std::string eps, body;
    if (!eps_write(&eqn, eps, body)) {
        tool_error("%s cannot be written as EPS", input_label(name).c_str());
        return k_status_failed;
    }
    if (wanted == "eps") return write_output(out, eps) ? k_status_done : k_status_failed;

    // The PDF is made from the EPS, and written as the EPS is.
    ceps2pdf converter(eps, body);
    std::string pdf;
    if (!converter.convert(pdf)) {
        tool_error("Saving PDF file failed (%d: %s)", converter.error(), eps2pdf_error_text(converter.error()).c_str());
        return k_status_failed;
    }
    return write_output(out, pdf) ? k_status_done : k_status_failed;
}
