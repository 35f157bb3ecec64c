#include "export_job.h"

#include <string>
#include <string_view>

#include "app/document/export_request.h"
#include "core/model/ceqn.h"
#include "export/options/impexp_options.h"
#include "export/pdf/eps_to_pdf.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "stderr_ui_services.h"
#include "tool_io.h"

namespace {

// The picture formats the job writes, by --to name and extension.
constexpr tool_format k_formats[] = {
    {"eps", "EPS picture"},      {"pdf", "PDF picture"},   {"svg", "SVG picture"}, {"png", "PNG picture"},
    {"jpg", "JPEG picture"},     {"jpeg", "JPEG picture"}, {"gif", "GIF picture"}, {"bmp", "BMP picture"},
    {"tif", "TIFF picture"},     {"tiff", "TIFF picture"}, {"ico", "icon"},        {"emf", "enhanced metafile"},
    {"wmf", "Windows metafile"},
};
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
    const tool_format* format = format_named(wanted);
    if (format == nullptr) {
        tool_error("export: cannot export to %s (known: %s)",
                   wanted.empty() ? "a file without an extension" : wanted.c_str(), format_names().c_str());
        return k_status_usage;
    }
    // A file named as one picture format holding another opens as neither: --to may name the format
    // of a file whose extension names none (or the same one under its other spelling).
    if (to != nullptr && out != "-") {
        const tool_format* named = format_named(file_extension(out));
        if (named != nullptr && std::string_view(named->name) != format->name) {
            tool_error("export: %s names a %s, but --to asks for a %s: give the file the extension .%s", out.c_str(),
                       named->name, format->name, format->extension);
            return k_status_usage;
        }
    }

    // The settings' export rate stands until --zoom gives another.
    int zoom = 0;
    if (!read_zoom_option("export", args, zoom)) return k_status_usage;

    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();
    // The request the settings make, as the editor's Save by type makes it.
    qv::app::export_request request =
        qv::app::export_request_for(*qv::app::export_format_named(format->extension), qv::platform::profile());
    if (zoom != 0) request.picture.zoom = zoom;
    const std::string& name = args.operands[0];
    ceqn eqn;
    if (!load_equation(name, eqn)) return k_status_failed;
    std::string bytes;
    const qv::app::export_result result = qv::app::export_equation(eqn, request, bytes);
    switch (result.failure) {
        case qv::app::export_failure::none:
            return write_output(out, bytes) ? k_status_done : k_status_failed;
        case qv::app::export_failure::svg_not_written:
            tool_error("%s cannot be written as SVG", input_label(name).c_str());
            break;
        case qv::app::export_failure::beyond_reading:
            tool_error("%s is not exported as %s: %s, so the picture would not open again as the equation",
                       input_label(name).c_str(), format->name, result.detail.c_str());
            break;
        case qv::app::export_failure::picture_not_written:
            tool_error("%s cannot be exported as %s: %s", input_label(name).c_str(), format->name,
                       result.detail.c_str());
            break;
        case qv::app::export_failure::eps_not_written:
            tool_error("%s cannot be written as EPS", input_label(name).c_str());
            break;
        case qv::app::export_failure::eps_preview_too_large:
            tool_error("%s is too large for an EPS with a preview", input_label(name).c_str());
            break;
        case qv::app::export_failure::pdf_not_converted:
            tool_error("Saving PDF file failed (%d: %s%s%s)", result.pdf_error,
                       eps2pdf_error_text(result.pdf_error).c_str(), result.detail.empty() ? "" : " ",
                       result.detail.c_str());
            break;
    }
    return k_status_failed;
}
