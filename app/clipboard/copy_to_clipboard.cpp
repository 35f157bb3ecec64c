#include "app/clipboard/copy_to_clipboard.h"

#include "app/clipboard/clipboard.h"
#include "app/document/active_document.h"
#include "app/document/doc_text_writers.h"
#include "app/values/program_helpers.h"
#include "core/model/ceqn.h"
#include "export/svg/svg_writer.h"
#include "layout/paint/equation_render.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// A picture of the copied equation as the bytes of one file carrying its native text.
using picture_writer = bool (*)(ceqn& equation, const std::string& qvf, std::string& bytes);

struct picture_row {
    std::string_view mime;
    picture_writer writer;  // null while the program has no writer for it
    const char* missing;    // the writer it waits for
};

// The pictures of the clipboard. Putting a writer in a row is all it takes to place that picture.
bool png_picture(ceqn& equation, const std::string&, std::string& bytes) {
    std::string error;
    // The PNG pasted into a page is the PNG an export writes: drawn at the export rate, with the
    // resolution that places it at the equation's size (at the copy rate of 100 % it was a coarse
    // 72 dpi picture).
    if (write_equation_picture(equation, picture_format::png, get_picture_options(qv::platform::profile(), false),
                               bytes, error))
        return true;
    message_box_printf("Cannot put the equation on the clipboard as a PNG picture: %s", error.c_str());
    return false;
}

bool svg_picture(ceqn& equation, const std::string& qvf, std::string& bytes) {
    // The equation was read from this text: it is what the picture carries, without writing it again.
    svg_write_context context;
    context.qvf = &qvf;
    if (svg_write(&equation, bytes, context)) return true;
    message_box_printf("Cannot put the equation on the clipboard as an SVG picture: it cannot be drawn.");
    return false;
}

constexpr picture_row k_png_picture = {k_mime_png, png_picture, nullptr};
constexpr picture_row k_svg_picture = {k_mime_svg, svg_picture, nullptr};

bool place_picture(const picture_row& row, ceqn& equation, const std::string& qvf, clipboard_formats& out) {
    if (row.writer == nullptr) {
        message_box_printf("Cannot put the equation on the clipboard as %s: the %s is not available yet.",
                           std::string(row.mime).c_str(), row.missing);
        return false;
    }
    std::string bytes;
    if (!row.writer(equation, qvf, bytes) || bytes.empty()) return false;
    out[std::string(row.mime)] = std::move(bytes);
    return true;
}

text_notation latex_notation(std::uint32_t flags) {
    if (flags & clip_bits::latex) return text_notation::latex;
    if (flags & clip_bits::ams_latex) return text_notation::ams_latex;
    if (flags & clip_bits::mediawiki) return text_notation::mediawiki;
    return text_notation::bare_latex;
}

}  // namespace

std::uint32_t copy_format_bits(const impexp_options_t& o) {
    std::uint32_t bits = o.ClipboardOLE == 1 ? 0xFF : clip_bits::native;
    if (o.ClipboardWMF == 1) bits |= clip_bits::metafile;
    if (o.ClipboardBITMAP == 1) bits |= clip_bits::bitmap | clip_bits::png;
    if (o.ClipboardText == 1) {
        switch (o.ClipboardTextIdx) {
            case 1:
                bits |= clip_bits::mathml;
                break;
            case 2:
                bits |= clip_bits::ams_latex;
                break;
            case 3:
                bits |= clip_bits::latex;
                break;
            case 4:
                bits |= clip_bits::plain_tex;
                break;
            case 5:
                bits |= clip_bits::mediawiki;
                break;
            case 7:
                bits |= clip_bits::qvf_text;
                break;
            default:
                break;
        }
    }
    return bits;
}

std::uint32_t desktop_copy_bits(const impexp_options_t& options) {
    const std::uint32_t bits = copy_format_bits(options);
    constexpr std::uint32_t texts = clip_bits::plain_tex | clip_bits::latex | clip_bits::ams_latex |
                                    clip_bits::mediawiki | clip_bits::bare_latex | clip_bits::mathml |
                                    clip_bits::qvf_text | clip_bits::asciimath | clip_bits::speech | clip_bits::wolfram;
    return (bits & texts) != 0 || options.ClipboardText == 1 ? bits : bits | clip_bits::bare_latex;
}

bool copy_to_clipboard(const std::string& qvf, std::uint32_t flags) {
    if (get_active_document() == nullptr) return false;
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure)) return false;

    clipboard_formats formats;
    bool all = true;
    if (flags & clip_bits::native) formats[std::string(k_mime_qvf)] = qvf;
    // The bitmap and the PNG are one picture here: a PNG that carries the native text.
    if (flags & (clip_bits::png | clip_bits::bitmap)) all = place_picture(k_png_picture, equation, qvf, formats) && all;
    if (flags & clip_bits::metafile) all = place_picture(k_svg_picture, equation, qvf, formats) && all;

    // The texts, in this order; each is the plain text, so the last one placed is the one that
    // stays. A failed conversion ends the placing.
    const impexp_options_t options = impexp_options().GetOptions();
    struct text_request {
        std::uint32_t bits;
        text_notation notation;
    };
    const text_request requests[] = {
        {clip_bits::mathml, text_notation::mathml},
        {clip_bits::latex | clip_bits::ams_latex | clip_bits::mediawiki | clip_bits::bare_latex, latex_notation(flags)},
        {clip_bits::plain_tex,
         (flags & clip_bits::google_docs) ? text_notation::google_docs : text_notation::plain_tex},
        {clip_bits::qvf_text, text_notation::qvf},
        {clip_bits::asciimath, text_notation::asciimath},
        {clip_bits::wolfram, text_notation::mathematica},
        {clip_bits::speech, text_notation::speech},
    };
    for (const text_request& request : requests) {
        if ((flags & request.bits) == 0) continue;
        std::string text;
        if (!notation_text(qvf, request.notation, options, text_target::clipboard, text)) {
            all = false;
            break;
        }
        if (request.notation == text_notation::mathml) formats[std::string(k_mime_mathml)] = text;
        formats[std::string(k_mime_text)] = std::move(text);
    }
    active_clipboard().set(formats);
    return all;
}

}  // namespace qv::app
