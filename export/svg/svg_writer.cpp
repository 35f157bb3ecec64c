#include "export/svg/svg_writer.h"

#include <string_view>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/body/export_layout.h"
#include "export/body/picture_bounds.h"
#include "export/body/picture_records.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "export/svg/svg_body.h"
#include "export/svg/svg_figures.h"
#include "export/svg/svg_glyph_defs.h"
#include "export/svg/svg_native.h"
#include "export/svg/svg_writer_state.h"
#include "platform/system/replace_file.h"

namespace {

// Slack around the drawing (layout units) besides the margins, in the view box and the background.
constexpr int k_box_slack = 3;
constexpr int k_background_slack = 6;
// Room the document takes besides the native block and the drawing, and what a drawing record takes
// at most, for sizing the text once.
constexpr std::size_t k_document_frame = 1024;
constexpr std::size_t k_bytes_per_record = 320;

std::string_view text_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// The wrapped native block of the equation's QVF text, written now unless the caller has it;
// empty when the text cannot be packed.
std::string native_block(ceqn& eqn, const std::string* qvf) {
    mystring written;
    if (qvf == nullptr && !ceqn_export_mgr::write_equation(&eqn, &written)) return {};
    const auto packed = pack_native_text(qvf != nullptr ? std::string_view(*qvf) : text_of(written));
    if (!packed) return {};
    return encode_native_block(packed->data(), packed->size());
}

void append_fixed_attr(svg_out_buffer& out, std::string_view name, std::initializer_list<double> values,
                       std::string_view unit = {}) {
    std::string text;
    for (const double v : values) {
        if (!text.empty()) text.push_back(' ');
        svg_append_fixed(text, v);
    }
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    out.append(text);
    out.append(unit);
    out.push_back('"');
}

}  // namespace

bool svg_write(ceqn* eqn, std::string& out, const svg_write_context& context) {
    if (eqn == nullptr) return false;
    out.clear();
    scoped_export_layout layout(*eqn);
    picture_records records(*eqn);
    if (!records.collect()) return false;

    const std::string made_block = context.native_block != nullptr ? std::string() : native_block(*eqn, context.qvf);
    const std::string& block = context.native_block != nullptr ? *context.native_block : made_block;
    // Sized once: a record becomes a few hundred bytes at most (a glyph's "use" and its text).
    out.reserve(k_document_frame + block.size() + k_bytes_per_record * records.record_count());

    svg_writer_state w(*eqn, out, impexp_options().GetOptions());
    svg_out_buffer& text = w.out;
    constexpr double k = k_points_per_unit;
    const picture_bounds bounds = picture_bounds_of(*eqn);
    const picture_margins m = picture_margins_of(*eqn);
    const myrect& u = bounds.all;
    const double x0 = (u.left - k_box_slack) * k - m.left;
    const double y0 = (u.top - k_box_slack) * k - m.top;
    const double x1 = (u.right + k_box_slack) * k + m.right;
    const double y1 = (u.bottom + k_box_slack) * k + m.bottom;

    if (w.options.SVGExportXMLHeader != 0) text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text.append("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    append_fixed_attr(text, "viewBox", {x0, y0, x1 - x0, y1 - y0});
    append_fixed_attr(text, "width", {x1 - x0}, "pt");
    append_fixed_attr(text, "height", {y1 - y0}, "pt");
    text.push_back('>');
    if (w.indent) text.append("\n  ");
    // The wrapped block's characters never hold "--" or "<", so the comment holds it as it is.
    text.append("<!--").append(k_svg_native_prefix).append(block).append("-->");
    // The glyph definitions go here, once the drawing has told which glyphs it uses.
    const std::size_t definitions_at = text.size();

    // The equation's background goes under the drawing.
    if (static_cast<std::uint32_t>(eqn->background_color) > 1 && w.has_color(eqn->background_color)) {
        // Truncated toward zero, as the picture's own rectangle is.
        const long left = static_cast<long>(u.left - 32 * m.left - k_background_slack);
        const long top = static_cast<long>(u.top - 32 * m.top - k_background_slack);
        const long right = static_cast<long>(u.right + 32 * m.right + k_background_slack);
        const long bottom = static_cast<long>(u.bottom + 32 * m.bottom + k_background_slack);
        svg_fill_rect(w, left, top, right, bottom, eqn->background_color);
    }
    svg_write_body(w, records);
    if (w.indent)
        text.append("\n</svg>\n");
    else
        text.append("</svg>");
    text.finish();

    if (!w.used_glyphs.empty()) {
        std::string definitions;
        svg_append_glyph_defs(definitions, w.used_glyphs, w.indent);
        out.insert(definitions_at, definitions);
    }
    return true;
}

bool svg_write_file(ceqn* eqn, const std::string& path, const svg_write_context& context, std::string* error) {
    std::string text;
    if (!svg_write(eqn, text, context)) {
        if (error != nullptr) *error = "the equation cannot be drawn";
        return false;
    }
    const qv::platform::file_write_result written = qv::platform::replace_file(path, text);
    if (!written && error != nullptr) *error = written.message;
    return written.ok;
}
