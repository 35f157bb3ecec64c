#include "app/document/export_request.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/document/active_document.h"
#include "app/document/run_mode.h"
#include "app/values/program_helpers.h"
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"
#include "core/model/ceqn.h"
#include "export/eps/eps_dos.h"
#include "export/eps/eps_native.h"
#include "export/eps/eps_writer.h"
#include "export/eps/eps_writer_state.h"
#include "export/native/byte_source.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "export/pdf/eps_to_pdf.h"
#include "export/pdf/pdf_native.h"
#include "export/svg/svg_native.h"
#include "export/svg/svg_writer.h"

namespace qv::app {

namespace {

// How the picture writers write colours in an EPS.
constexpr int k_eps_color_mode = 2;

struct vector_row {
    std::string_view name;
    export_format format;
};
constexpr vector_row k_vector_formats[] = {
    {"eps", export_format::eps},
    {"pdf", export_format::pdf},
    {"svg", export_format::svg},
};

// The raster pictures and metafiles, which the picture writer makes.
struct picture_row {
    export_format format;
    picture_format picture;
};
constexpr picture_row k_picture_formats[] = {
    {export_format::bmp, picture_format::bmp},   {export_format::jpeg, picture_format::jpeg},
    {export_format::gif, picture_format::gif},   {export_format::png, picture_format::png},
    {export_format::tiff, picture_format::tiff}, {export_format::ico, picture_format::ico},
    {export_format::emf, picture_format::emf},   {export_format::wmf, picture_format::wmf},
};

bool make_eps(ceqn& eqn, const export_request& request, const std::string* qvf, std::string& eps, std::string& body) {
    eps_set_color_mode(k_eps_color_mode);
    eps_write_context context;
    context.mathml_allowed = request.eps_mathml;
    context.qvf = qvf;
    return eps_write(&eqn, eps, body, context) && !eps.empty();
}

export_result failed(export_failure failure, std::string detail = {}) {
    export_result result;
    result.failure = failure;
    result.detail = std::move(detail);
    return result;
}

std::string bound_text(const char* format, std::size_t a, std::size_t b) {
    char text[320];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// More nodes than an XML text can make: each element and attribute starts with its own '<' or has its own '=',
// and each text run or comment follows a '>' (the reader counts no other node).
std::size_t most_xml_nodes(const std::string& xml) {
    return static_cast<std::size_t>(
        std::count_if(xml.begin(), xml.end(), [](char c) { return c == '<' || c == '=' || c == '>'; }));
}

// Which bound of what open reads a picture just made passes, as its readers would meet it; empty when open
// reads its equation back. An SVG is parsed whole: its size is asked, and an SVG that could make more XML nodes
// than the reader takes is read as open reads it. EPS and PDF are searched as their readers search them.
std::string beyond_reading(export_format format, const std::string& bytes) {
    if (format == export_format::svg) {
        if (bytes.size() > kCmlMaxXmlTextBytes)
            return bound_text(
                "the SVG picture would hold %zu bytes, and the equation is read back from SVG pictures of "
                "at most %zu MB",
                bytes.size(), kCmlMaxXmlTextBytes >> 20);
        std::string characters;
        if (most_xml_nodes(bytes) <= kCmlMaxXmlNodes) return {};
        // The reader's refusal is no error of this export's own: what was reported before stays.
        CMlError& error = CMlError::GetInstance();
        const int code = error.GetCode();
        const std::string message = error.GetMessage();
        const bool past_the_bound = error.PastTheBound();
        const bool read = svg_read_native_data(bytes, characters);
        error.Set(code, message, past_the_bound);
        if (read) return {};
        return bound_text(
            "the SVG picture would hold more than %zu XML nodes (elements, attributes, texts and comments), "
            "and the equation is read back from SVG pictures of at most %zu nodes",
            kCmlMaxXmlNodes, kCmlMaxXmlNodes);
    }
    memory_byte_source source(bytes);
    std::string text;
    std::string characters;
    if (format == export_format::eps) {
        if (eps_postscript_text(source, text) && extract_native_block(text, characters)) return {};
        const bool dos = bytes.size() >= sizeof k_dos_eps_magic &&
                         std::equal(std::begin(k_dos_eps_magic), std::end(k_dos_eps_magic), bytes.begin(),
                                    [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
        return bound_text(
            "the equation's data would end past the first %zu bytes of the EPS picture's PostScript, "
            "the part the equation is read back from (its PostScript holds %zu bytes)",
            dos ? k_eps_dos_search_bytes : k_eps_plain_search_bytes, bytes.size());
    }
    if (format == export_format::pdf) {
        if (pdf_native_text(source, text) && extract_native_block(text, characters)) return {};
        if (bytes.size() > k_pdf_native_max_bytes)
            return bound_text(
                "the PDF would hold %zu bytes, and the equation is read back from PDF files of at most "
                "%zu bytes",
                bytes.size(), static_cast<std::size_t>(k_pdf_native_max_bytes));
        return bound_text(
            "the PDF's equation data would pass the %zu bytes it is read back from (the PDF holds %zu "
            "bytes)",
            k_native_block_max_text, bytes.size());
    }
    return {};
}

export_result checked(export_format format, std::string& bytes) {
    std::string beyond = beyond_reading(format, bytes);
    if (beyond.empty()) return {};
    bytes.clear();
    return failed(export_failure::beyond_reading, std::move(beyond));
}

}  // namespace

std::optional<export_format> export_format_named(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const vector_row& row : k_vector_formats) {
        if (row.name == lower) return row.format;
    }
    const std::optional<picture_format> picture = picture_format_named(lower);
    if (!picture) return std::nullopt;
    for (const picture_row& row : k_picture_formats) {
        if (row.picture == *picture) return row.format;
    }
    return std::nullopt;
}

std::optional<picture_format> export_picture_format(export_format format) {
    for (const picture_row& row : k_picture_formats) {
        if (row.format == format) return row.picture;
    }
    return std::nullopt;
}

export_request export_request_for(export_format format, qv::platform::profile_store& settings) {
    export_request request;
    request.format = format;
    request.picture = get_picture_options(settings, false);
    request.eps_preview = impexp_options().GetOptions().EPSIncludeTIFF != 0;
    request.eps_mathml = get_active_document() != nullptr && !is_single_frame_mode();
    return request;
}

export_result export_equation(ceqn& eqn, const export_request& request, std::string& bytes, const std::string* qvf) {
    bytes.clear();
    if (const std::optional<picture_format> picture = export_picture_format(request.format)) {
        std::string error;
        if (!write_equation_picture(eqn, *picture, request.picture, bytes, error))
            return failed(export_failure::picture_not_written, std::move(error));
        return {};
    }
    if (request.format == export_format::svg) {
        svg_write_context context;
        context.qvf = qvf;
        if (!svg_write(&eqn, bytes, context)) return failed(export_failure::svg_not_written);
        return checked(export_format::svg, bytes);
    }
    std::string eps, body;
    if (!make_eps(eqn, request, qvf, eps, body)) return failed(export_failure::eps_not_written);
    if (request.format == export_format::eps) {
        if (!request.eps_preview) {
            bytes = std::move(eps);
            return checked(export_format::eps, bytes);
        }
        std::optional<std::string> dos = eps_with_tiff_preview(eqn, eps, request.picture.zoom);
        if (!dos) return failed(export_failure::eps_preview_too_large);
        bytes = std::move(*dos);
        return checked(export_format::eps, bytes);
    }
    // The PDF is made from the EPS, and written as the EPS is.
    ceps2pdf converter(eps, body);
    if (!converter.convert(bytes)) {
        bytes.clear();
        export_result result = failed(export_failure::pdf_not_converted, converter.error_detail());
        result.pdf_error = converter.error();
        return result;
    }
    return checked(export_format::pdf, bytes);
}

}  // namespace qv::app
