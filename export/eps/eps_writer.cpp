/*
 * Writes one laid-out equation as EPS. eps_write lays the equation out at the export scale and
 * collects its drawing records, then writes the body first into its own string through an
 * eps_writer_state. That state gathers what the body used: PostScript names, glyphs shown per
 * font, procedure blocks and composed names. The header, the product fonts, the procedure set and
 * the background are built from that state, so none of them can be written before the body. They
 * go into `out` ahead of the body, and any composed names are reported once the layout scope has
 * closed.
 */
#include "export/eps/eps_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <new>
#include <string_view>
#include <vector>

#include "convert/ml_convert.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/services/ceqn_layout.h"
#include "export/body/export_layout.h"
#include "export/body/picture_bounds.h"
#include "export/body/picture_records.h"
#include "export/body/picture_text.h"
#include "export/eps/eps_body.h"
#include "export/eps/eps_color.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_text.h"
#include "export/eps/eps_type42.h"
#include "export/eps/eps_writer_state.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"

namespace {

// Slack around the drawing (layout units) besides the margins, in the bounding box, the background
// and the baseline guide.
constexpr int k_box_slack = 3;
constexpr int k_background_slack = 6;
constexpr int k_guide_slack = 1;
constexpr std::uint32_t k_native_text_room = 8192;

// A string with no buffer gives an empty view, so no view is ever built from a null pointer.
std::string_view text_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// "%%<begin>", lines of "%% " and 100 characters of the packed bytes, "%%<end>".
void append_comment_block(std::string& out, std::string_view begin, std::string_view end, const std::string& packed) {
    out.append(begin);
    append_6bit_lines(out, packed.data(), packed.size(), "\r%% ");
    out.push_back('\r');
    out.append(end);
    out.push_back('\r');
}

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The month and day are not zero-padded; the hours and minutes are.
std::string mathml_creator() {
    const std::tm t = local_now();
    char date[64];
    std::snprintf(date, sizeof date, "%4d.%d.%d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    return std::string("Quorvelix Pro Win ") + k_eps_creator_version + ", MathML 2.0 converter, " + date;
}

// Copies the export options into the converter's settings, narrowing each flag to 16 bits.
mathml_export_options_t mathml_settings(const impexp_options_t& o) {
    mathml_export_options_t s;
    s.compact = static_cast<std::int16_t>(o.CompactFormat);
    s.namespace_form = o.MathMLExpFormat;
    s.always_one = 1;
    s.content_markup = static_cast<std::int16_t>(o.MathMLExpContentMarkup);
    s.entity_form = o.MathMLExpEntity;
    s.warning_comments = static_cast<std::int16_t>(o.MathExpWarningComment);
    s.html_page = static_cast<std::int16_t>(o.MathMLExpHTMLHeader);
    s.indent = static_cast<std::int16_t>(o.MathMLImpIndentOutput);
    return s;
}

// The native-data block, and the MathML block when it is allowed; nothing when the text cannot be
// packed.
void append_native_blocks(eps_writer_state& w, std::string& out, const eps_write_context& context) {
    const bool mathml_allowed = context.mathml_allowed;
    std::string written;
    // With no QVF text from the caller, the equation is written now; if writing fails, neither
    // block is added.
    if (context.qvf == nullptr) {
        mystring text;
        // Room for the settings block and a usual equation at once: the text would otherwise grow a
        // few bytes at a time through its first kilobytes.
        text.reserve(k_native_text_room);
        if (!ceqn_export_mgr::write_equation(&w.eqn, &text)) return;
        written.assign(text_of(text));
    }
    // The MathML copy is converted from this same text, so the two blocks describe the same
    // equation.
    const std::string& qvf = context.qvf != nullptr ? *context.qvf : written;
    const auto packed = pack_native_text(qvf);
    if (!packed) return;
    append_comment_block(out, k_native_block_begin, k_native_block_end, *packed);
    // MathML needs both the caller's permission and the EPS option, and it only follows a native
    // block that was written.
    if (!mathml_allowed || w.options.EPSIncludeMathML == 0) return;
    std::string mathml;
    if (!cml_qvf_to_mathml(qvf, mathml, mathml_settings(w.options), mathml_creator(), "", "")) return;
    const auto packed_mathml = pack_native_text(mathml);
    if (!packed_mathml) return;
    append_comment_block(out, "%%MathMLdataBegin", "%%MathMLdataEnd", *packed_mathml);
}

// minimal selects the ink box over the whole picture's box for the bounding box and the baseline.
struct header_geometry {
    picture_bounds bounds;
    myrect root;  // the root's position box
    picture_margins margins;
    double baseline_shift = 0;  // spacing 130, points
    bool minimal = false;
};

// Four decimals, as "%.4f" writes them.
void append_inches(std::string& out, double inches) {
    char text[48];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, inches, std::chars_format::fixed, 4);
    out.append(text, ec == std::errc() ? end : text);
}

void append_line(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\r');
}

// The header, from the first line to the baseline guide. The drawing is placed on the page with
// its left edge where the body's x is 0 and its lowest point (the bottom of the root's box and ink)
// at the page's 0: the bounding box and the baseline are measured in those terms.
void write_header(eps_writer_state& w, const header_geometry& g, std::string& out, const eps_write_context& context) {
    const myrect& b = g.bounds.ink;
    const myrect& u = g.bounds.all;
    const picture_margins& m = g.margins;
    // The baseline in the body's coordinates.
    const double r = g.root.top + g.bounds.baseline;
    constexpr double k = k_points_per_unit;
    double llx, lly, urx, ury, baseline;
    // Page y is (u.bottom − body y) × k. For example, with u.top 0, u.bottom 640, no margins and
    // 0.03125 points per unit, ury = 643 × 0.03125 ≈ 20.09.
    if (g.minimal) {
        llx = (b.left - k_box_slack) * k - m.left;
        lly = (u.bottom - b.bottom - k_box_slack) * k - m.bottom;
        urx = (b.right + k_box_slack) * k + m.right;
        ury = (u.bottom - b.top + k_box_slack) * k + m.top;
        // %%Baseline is the baseline's distance below the box's top edge, counting the top slack
        // and the top margin, plus the shift.
        baseline = (r - b.top + k_box_slack) * k + m.top + g.baseline_shift;
    } else {
        llx = (u.left - k_box_slack) * k - m.left;
        // u.bottom lands on page 0, so only the slack and the margin lie below it.
        lly = (-k_box_slack) * k - m.bottom;
        urx = (u.right + k_box_slack) * k + m.right;
        ury = (u.bottom - u.top + k_box_slack) * k + m.top;
        baseline = (r - u.top + k_box_slack) * k + m.top + g.baseline_shift;
    }
    append_line(out, "%!PS-Adobe-3.0 EPSF-3.0");
    // Whole points that enclose the exact box (readers take the box as integers), then the exact box.
    out.append("%%BoundingBox: ");
    // The lower-left corner is floored and the upper-right corner ceiled, so the integer box
    // encloses the exact one: an llx of −0.6 becomes −1.
    for (const double v : {std::floor(llx), std::floor(lly), std::ceil(urx), std::ceil(ury)}) {
        // This puts a space between numbers without doubling the one after the keyword.
        if (out.back() != ' ') out.push_back(' ');
        eps_append_int(out, static_cast<long>(v));
    }
    out.push_back('\r');
    out.append("%%HiResBoundingBox: ");
    eps_append_numbers(out, {llx, lly, urx, ury});
    out.push_back('\r');
    out.append("%%Creator: Quorvelix Pro Win ").append(k_eps_creator_version).push_back('\r');
    append_line(out, "%%Title: Quorvelix Equation EPS");
    const std::tm t = local_now();
    out.append("%%CreationDate: ");
    eps_append_int(out, t.tm_year + 1900);
    out.push_back('.');
    eps_append_int(out, t.tm_mon + 1);
    out.push_back('.');
    eps_append_int(out, t.tm_mday);
    out.push_back('\r');
    out.append("%%DefaultFontSize: ");
    {
        std::string size;
        eps_append_number(size, w.eqn.base_size_pt());
        // The number is written with three decimals, so dropping two leaves one: "12.000" becomes
        // "12.0".
        size.pop_back();  // one decimal
        size.pop_back();
        out.append(size);
    }
    out.push_back('\r');
    for (std::size_t i = 0; i < w.document_fonts.size(); ++i) {
        // Further names go on "%%+" continuation lines, in first-use order.
        out.append(i == 0 ? "%%DocumentFonts: " : "%%+ ").append(w.document_fonts[i]);
        out.push_back('\r');
    }
    if (eps_color_mode() == 2) {
        // The colour comments return the process inks used as bits, and those bits choose the
        // names listed.
        const int inks = eps_write_color_comments(w, out);
        out.append("%%DocumentProcessColors:");
        if ((inks & k_eps_ink_cyan) != 0) out.append(" Cyan");
        if ((inks & k_eps_ink_magenta) != 0) out.append(" Magenta");
        if ((inks & k_eps_ink_yellow) != 0) out.append(" Yellow");
        if ((inks & k_eps_ink_black) != 0) out.append(" Black");
        out.push_back('\r');
    }
    out.append("%%Baseline: ");
    eps_append_number(out, baseline);
    out.push_back('\r');
    out.append("%%Dimensions: H=");
    append_inches(out, g.root.height() / k_units_per_inch);
    out.append("in, W=");
    append_inches(out, g.root.width() / k_units_per_inch);
    out.append("in\r");
    append_line(out, "%%LanguageLevel: 2");
    // The packed blocks sit among the header comments, so they must come before %%EndComments.
    append_native_blocks(w, out, context);
    append_line(out, "%%EndComments");
    // The save is undone by "end QVDEF restore" at the end of the file, so nothing the picture
    // defines outlives it.
    append_line(out, "/QVDEF save def 40 dict begin");
    // The stack leaves "1 -1" for scale after "0 u.bottom translate", so a body y of u.bottom
    // lands at page 0 and y grows downward.
    out.append("1 -1 0.000 ");
    eps_append_points(out, u.bottom);
    out.append(" translate scale\r");
    // The program setting picks the initial value, while the guide itself is drawn by PostScript
    // that tests SHOWBSLINE.
    append_line(out, ceqn_program().show_root_baseline != 0 ? "/SHOWBSLINE 1 def" : "/SHOWBSLINE 0 def");
    const double xl = (u.left - k_guide_slack) * k - m.left;
    const double xr = (u.right + k_guide_slack) * k + m.right;
    // These are body coordinates under the flipped transform: one unit of slack below the
    // baseline, spanning the whole picture plus its margins.
    const double y = (r + k_guide_slack) * k;
    out.append("SHOWBSLINE 1 eq {0 1.0 1.0 0 setcmykcolor .7 setlinewidth ");
    eps_append_numbers(out, {xl, y});
    out.append(" moveto ");
    eps_append_numbers(out, {xr, y});
    // A thin white line, inset 0.1 point at each end, is drawn over the 0.7-wide red stroke.
    out.append(" lineto stroke \r 0 0 0 0 setcmykcolor .1 setlinewidth ");
    eps_append_numbers(out, {xl + 0.1, y});
    out.append(" moveto ");
    eps_append_numbers(out, {xr - 0.1, y});
    out.append(" lineto stroke} if\r");
}

// Taken by value, so sorting leaves the caller's list alone. For example, {Foo bold, Bar plain,
// Foo italic} gives "Bar; Foo -Bold -Italic".
std::string composed_fonts_text(std::vector<epsf_fontname_t> fonts) {
    // The stable sort keeps each name's entries in their recorded order, and each name is written
    // once, followed by one suffix per entry.
    std::stable_sort(fonts.begin(), fonts.end(),
                     [](const epsf_fontname_t& x, const epsf_fontname_t& y) { return x.font_name < y.font_name; });
    std::string text;
    const std::string* previous = nullptr;
    for (const epsf_fontname_t& f : fonts) {
        if (previous == nullptr || *previous != f.font_name) {
            if (!text.empty()) text.append("; ");
            text.append(f.font_name);
        }
        previous = &f.font_name;
        switch (f.face & 3) {
            case 1:
                text.append(" -Bold");
                break;
            case 2:
                text.append(" -Italic");
                break;
            case 3:
                text.append(" -BoldItalic");
                break;
            default:
                break;
        }
    }
    return text;
}

}  // namespace

bool eps_write(ceqn* eqn, std::string& out, std::string& body, const eps_write_context& context) {
    // Returns here with `out` untouched; from the next line on, a failure leaves `out` empty.
    if (eqn == nullptr) return false;
    out.clear();
    std::vector<epsf_fontname_t> composed;
    {
        // The layout holds the export scale until this block closes, and then the equation returns
        // to its own scale.
        scoped_export_layout layout(*eqn);
        picture_records records(*eqn);
        if (!records.collect()) return false;
        // The options are read once here and copied into the state.
        eps_writer_state w(*eqn, body, impexp_options().GetOptions());
        header_geometry g;
        g.bounds = picture_bounds_of(*eqn);
        // The drawing goes font by font: the text it shows is told in reading order around it, at the root's left
        // and baseline.
        const std::u32string text = picture_reading_text(*eqn, records);
        // The reading-order text is bracketed around the body only when there is a root to anchor
        // it and text to give.
        const bool spanned = eqn->root != nullptr && !text.empty();
        if (spanned) eps_begin_actual_text(w, text, eqn->root->box.left, eqn->root->box.top + g.bounds.baseline);
        // The body comes before the header because the header's font list, colour comments and
        // procedure set, and the embedded fonts, are all taken from what the body recorded in w.
        eps_write_body(w, records);
        if (spanned) eps_end_actual_text(w);

        g.root = eqn->root != nullptr ? eqn->root->box : myrect();
        g.margins = picture_margins_of(*eqn);
        // The baseline shift is converted from the equation's spacing into points at its base
        // size.
        g.baseline_shift = cunit_in_points(eqn->spacings[spacing_eps_baseline_shift], eqn->base_size_pt());
        g.minimal = w.options.EPSUseMinBoundingBox != 0;
        out.reserve(body.size() + 8192);
        write_header(w, g, out, context);
        // The product's faces are installed nowhere but here: the picture carries those it names.
        eps_append_product_fonts(out, w.document_fonts, w.shown);

        // The background goes under the body; its operators may need blocks of their own.
        std::string background;
        // Values 0 and 1 draw no background.
        if (static_cast<std::uint32_t>(eqn->background_color) > 1) {
            // A separate state writes the background, so its blocks are tracked apart; only the
            // line block and custom colour are carried over into w.
            eps_writer_state bw(*eqn, background, w.options);
            background.append("gsave\r");
            eps_write_color(bw, eqn->background_color, 1);
            const myrect& u = g.bounds.all;
            const double k = k_points_per_unit;
            // Truncated toward zero, as the picture's own rectangle is.
            const long left = static_cast<long>(u.left - 32 * g.margins.left - k_background_slack);
            const long top = static_cast<long>(u.top - 32 * g.margins.top - k_background_slack);
            const long right = static_cast<long>(u.right + 32 * g.margins.right + k_background_slack);
            const long bottom = static_cast<long>(u.bottom + 32 * g.margins.bottom + k_background_slack);
            eps_append_numbers(background, {left * k, top * k, right * k, bottom * k});
            background.append(" BUZ0line\rgrestore\r");
            w.mark(eps_block::line);
            if (bw.used.has(eps_block::custom_color)) w.mark(eps_block::custom_color);
        }
        // The procedure set follows both the body and the background, so it holds every block
        // either one marked, and it precedes them because they call its procedures.
        eps_append_procset(out, w.used);
        out.append(background);
        out.append(body);
        out.append("end QVDEF restore\r");
        // Moved out before the block closes, so the message box appears with the equation back at
        // its own scale.
        composed = std::move(w.composed_fonts);
    }
    if (!composed.empty() && context.warn_composed_fonts) {
        qv::platform::message_box(composed_fonts_text(composed) + "\n\n" + k_eps_composed_fonts_message, "");
    }
    return true;
}
