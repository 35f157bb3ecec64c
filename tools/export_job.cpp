#include "export_job.h"

#include <string>
#include <string_view>

#include "app/values/program_helpers.h"
#include "core/model/ceqn.h"
#include "export/eps/eps_dos.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/options/impexp_options.h"
#include "export/pdf/eps_to_pdf.h"
#include "export/raster/equation_picture.h"
#include "export/svg/svg_writer.h"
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
constexpr int k_export_min_zoom = 10;
constexpr int k_export_max_zoom = 3200;
// What the editor exports at until the user chooses ("QVSetting" "ExportRate", "PNGRes").
constexpr int k_default_export_rate = 200;
constexpr int k_default_png_resolution = 72;

// A zoom: decimal digits only, within the range a picture is made at.
bool parse_zoom(const std::string& text, int& zoom) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < k_export_min_zoom || value > k_export_max_zoom) return false;
    zoom = value;
    return true;
}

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

    qv::platform::profile_store& settings = qv::platform::profile();
    int zoom = settings.get_int(qv::platform::k_section_settings, "ExportRate", k_default_export_rate);
    if (zoom < k_export_min_zoom || zoom > k_export_max_zoom) zoom = k_default_export_rate;
    if (const std::string* text = args.value("--zoom"); text != nullptr && !parse_zoom(*text, zoom)) {
        tool_error("export: --zoom takes a percentage from %d to %d, not \"%s\"", k_export_min_zoom, k_export_max_zoom,
                   text->c_str());
        return k_status_usage;
    }

    stderr_ui_services ui;
    qv::platform::scoped_ui_services installed(ui);
    impexp_options().Load();
    const std::string& name = args.operands[0];
    ceqn eqn;
    if (!load_equation(name, eqn)) return k_status_failed;
    if (wanted == "svg") {
        std::string svg;
        if (!svg_write(&eqn, svg)) {
            tool_error("%s cannot be written as SVG", input_label(name).c_str());
            return k_status_failed;
        }
        return write_output(out, svg) ? k_status_done : k_status_failed;
    }
    if (const std::optional<picture_format> picture = picture_format_named(wanted)) {
        picture_options options;
        options.zoom = zoom;
        options.png_resolution = settings.get_int(qv::platform::k_section_settings, "PNGRes", k_default_png_resolution);
        options.png_white_background = impexp_options().GetOptions().PNGWhiteBackground != 0;
        std::string bytes, error;
        if (!write_equation_picture(eqn, *picture, options, bytes, error)) {
            tool_error("%s cannot be exported as %s: %s", input_label(name).c_str(), format_named(wanted)->name,
                       error.c_str());
            return k_status_failed;
        }
        return write_output(out, bytes) ? k_status_done : k_status_failed;
    }
    eps_set_color_mode(2);
    std::string eps, body;
    if (!eps_write(&eqn, eps, body)) {
        tool_error("%s cannot be written as EPS", input_label(name).c_str());
        return k_status_failed;
    }
    if (wanted == "eps") {
        // As the editor saves it: with the "EPSIncludeTIFF" option a DOS binary EPS with a preview.
        if (impexp_options().GetOptions().EPSIncludeTIFF == 0)
            return write_output(out, eps) ? k_status_done : k_status_failed;
        const std::optional<std::string> dos = eps_with_tiff_preview(eqn, eps, zoom);
        if (!dos) {
            tool_error("%s is too large for an EPS with a preview", input_label(name).c_str());
            return k_status_failed;
        }
        return write_output(out, *dos) ? k_status_done : k_status_failed;
    }

    // The PDF is made from the EPS, and written as the EPS is.
    ceps2pdf converter(eps, body);
    std::string pdf;
    if (!converter.convert(pdf)) {
        const std::string detail = converter.error_detail();
        tool_error("Saving PDF file failed (%d: %s%s%s)", converter.error(),
                   eps2pdf_error_text(converter.error()).c_str(), detail.empty() ? "" : " ", detail.c_str());
        return k_status_failed;
    }
    return write_output(out, pdf) ? k_status_done : k_status_failed;
}
