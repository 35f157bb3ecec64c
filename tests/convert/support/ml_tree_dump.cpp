/*
 * Prints a converter tree as indented text, one line per node. Each line gives the class name and
 * its own fields, then any attribute values that differ from a default-constructed CMlAttribute,
 * in braces. Dump recurses depth first with two spaces per level. A matrix is listed cell by cell
 * with each cell's format, other templates child by child, and any other node ends its branch.
 * ml_dump_tree starts this at depth 0 for the given root.
 */
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/roots/ml_root.h"

#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/accents/ml_wide.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_phantom.h"
#include "convert/tree/boxes/ml_slot.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_comment.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/matrix/ml_multi_line.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"
#include "convert/tree/top/ml_top_equation.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// Printable ASCII as it is; quotes, backslashes and every other byte escaped.
std::string Quoted(const std::string& text) {
    // Example: the text a"b followed by a newline becomes "a\"b\x0A", and each byte of a
    // multi-byte character gets its own \xHH.
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            quoted += char(c);
        } else {
            char escape[8];
            // "\xHH" takes five bytes with its terminator, which fits in eight.
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            quoted += escape;
        }
    }
    return quoted + "\"";
}

std::string Number(double value) {
    std::ostringstream out;
    // The default stream format gives up to six significant digits without trailing zeros, so 12
    // prints "12" and 10.5 prints "10.5".
    out << value;
    return out.str();
}

// The node's class and own fields, and for a template whether it holds an alignment mark.
std::string Describe(const CMlBase& node) {
    std::ostringstream out;
    // The casts are tried in order and the first that succeeds decides the label, so a class
    // listed later is never reached for a node that an earlier cast already matches.
    if (const auto* n = dynamic_cast<const CMlCharacter*>(&node)) {
        out << "CMlCharacter " << Quoted(n->text);
        // A class or variant of zero is left out, so plain characters stay short.
        if (n->char_class != 0) out << " class=" << int(n->char_class);
        if (n->variant != 0) out << " variant=" << n->variant;
    } else if (const auto* n = dynamic_cast<const CMlSymbol*>(&node)) {
        out << "CMlSymbol " << n->symbol_id;
        if (n->variant != 0) out << " variant=" << n->variant;
    } else if (const auto* n = dynamic_cast<const CMlUnicode*>(&node)) {
        char code[16];
        // At least four hex digits are printed: 0x3B1 gives "U+03B1" and 0x1D44E gives "U+1D44E".
        std::snprintf(code, sizeof code, "U+%04X", unsigned(n->code));
        out << "CMlUnicode " << code;
        if (n->variant != 0) out << " variant=" << n->variant;
    } else if (const auto* n = dynamic_cast<const CMlSpace*>(&node)) {
        out << "CMlSpace " << n->code << " width=" << Quoted(n->width);
    } else if (dynamic_cast<const CMlAlign*>(&node)) {
        out << "CMlAlign";
    } else if (const auto* n = dynamic_cast<const CMlComment*>(&node)) {
        out << "CMlComment " << Quoted(n->text);
    } else if (dynamic_cast<const CMlTopEquation*>(&node)) {
        out << "CMlTopEquation";
    } else if (dynamic_cast<const CMlBox*>(&node)) {
        out << "CMlBox";
    } else if (const auto* n = dynamic_cast<const CMlSlot*>(&node)) {
        out << "CMlSlot code=" << n->template_code;
    } else if (dynamic_cast<const CMlPhantom*>(&node)) {
        out << "CMlPhantom";
    } else if (const auto* n = dynamic_cast<const CMlTempBox*>(&node)) {
        out << "CMlTempBox frame=" << n->frame_code;
    } else if (const auto* n = dynamic_cast<const CMlThrough*>(&node)) {
        out << "CMlThrough strike=" << n->strike_code << " variation=" << n->variation;
    } else if (const auto* n = dynamic_cast<const CMlMatrix*>(&node)) {
        out << "CMlMatrix " << n->rows << "x" << n->columns << " vertical=" << n->vertical_default
            << " horizontal=" << n->horizontal_default;
    } else if (const auto* n = dynamic_cast<const CMlMultiLine*>(&node)) {
        out << "CMlMultiLine lines=" << n->GetLineCount() << " vertical=" << n->vertical
            << " horizontal=" << n->horizontal;
    } else if (const auto* n = dynamic_cast<const CMlFraction*>(&node)) {
        out << "CMlFraction kind=" << n->fraction_kind << " bar=" << n->bar_code;
    } else if (const auto* n = dynamic_cast<const CMlAccent*>(&node)) {
        out << "CMlAccent kind=" << n->accent_kind << " code=" << n->accent_code << " template=" << n->template_code;
    } else if (const auto* n = dynamic_cast<const CMlWide*>(&node)) {
        out << "CMlWide symbol=" << n->symbol_id;
    } else if (const auto* n = dynamic_cast<const CMlUpperLowerHorizontal*>(&node)) {
        out << "CMlUpperLowerHorizontal placement=" << n->placement << " code=" << n->symbol_code;
    } else if (const auto* n = dynamic_cast<const CMlUnderOver*>(&node)) {
        out << "CMlUnderOver template=" << n->template_code << " code=" << n->symbol_code;
    } else if (const auto* n = dynamic_cast<const CMlScript*>(&node)) {
        out << "CMlScript code=" << n->script_code;
    } else if (const auto* n = dynamic_cast<const CMlMultiScript*>(&node)) {
        // The codes are joined by commas without spaces, and an empty list prints nothing, as in
        // "pre= post=1,2".
        const auto codes = [&out](const std::vector<int>& list) {
            for (std::size_t i = 0; i < list.size(); ++i) out << (i ? "," : "") << list[i];
        };
        out << "CMlMultiScript pre=";
        codes(n->pre_codes);
        out << " post=";
        codes(n->post_codes);
    } else if (const auto* n = dynamic_cast<const CMlSum*>(&node)) {
        out << "CMlSum code=" << n->operator_code << " symbol=" << n->symbol_id;
        if (n->sign_alone) out << " alone";
    } else if (const auto* n = dynamic_cast<const CMlIntegral*>(&node)) {
        out << "CMlIntegral code=" << n->integral_code << " form=" << n->sign_form << " kind=" << n->sign_kind
            << " count=" << n->sign_count;
        if (n->sign_alone) out << " alone";
    } else if (const auto* n = dynamic_cast<const CMlFence*>(&node)) {
        out << "CMlFence kind=" << n->fence_kind << " left=" << n->left_code << " right=" << n->right_code;
    } else if (const auto* n = dynamic_cast<const CMlMid*>(&node)) {
        out << "CMlMid separator=" << n->separator_code;
    } else if (const auto* n = dynamic_cast<const CMlRoot*>(&node)) {
        out << "CMlRoot kind=" << n->root_kind;
    } else if (const auto* n = dynamic_cast<const CMlLongArrow*>(&node)) {
        out << "CMlLongArrow code=" << n->arrow_code << " symbol=" << n->arrow_symbol;
    } else {
        // Any class not listed above shows only its numeric kind.
        out << "node kind=" << node.kind;
    }
    // " mark" follows any label, the fallback included, for a template that holds an alignment
    // mark.
    if (const auto* t = dynamic_cast<const CMlTemplate*>(&node); t && t->has_alignment_mark) out << " mark";
    return out.str();
}

void Dump(const CMlBase& node, int depth, std::string& out) {
    const std::string indent(std::size_t(depth) * 2, ' ');
    out += indent + Describe(node);
    // The attribute text is empty when the attribute is not present, and then nothing is appended.
    const std::string attribute = ml_dump_attribute(node.attribute);
    if (!attribute.empty()) out += " " + attribute;
    out += "\n";
    // Matrices are handled before the general template branch and return early, so their cells are
    // not listed a second time as plain children.
    if (const auto* matrix = dynamic_cast<const CMlMatrix*>(&node)) {
        // Cells row by row, each with its format.
        for (int r = 0; r < matrix->rows; ++r) {
            for (int c = 0; c < matrix->columns; ++c) {
                const CMlMatrix::CellFormat* f = matrix->GetCellFormat(r, c);
                out += indent + "  cell " + std::to_string(r) + "," + std::to_string(c) +
                       " horizontal=" + std::to_string(f->horizontal) + " vertical=" + std::to_string(f->vertical) +
                       (f->line_below ? " below" : "") + (f->line_right ? " right" : "") + "\n";
                // Each cell's subtree is indented two levels deeper, under its "cell r,c" line.
                Dump(*matrix->GetCell(r, c), depth + 2, out);
            }
        }
        return;
    }
    // The children of every other template go one level deeper; a node that is not a template ends
    // its branch.
    if (const auto* t = dynamic_cast<const CMlTemplate*>(&node)) {
        for (std::size_t i = 0; i < t->GetChildCount(); ++i) Dump(*t->GetChild(i), depth + 1, out);
    }
}

}  // namespace

std::string ml_dump_attribute(const CMlAttribute& a) {
    // A present attribute whose fields all equal the defaults prints "{}".
    if (!a.present) return {};
    const CMlAttribute fresh;
    std::ostringstream out;
    // tellp() is above zero once anything has been written, so a space goes only between fields.
    const auto field = [&out](const std::string& text) { out << (out.tellp() > 0 ? " " : "") << text; };
    if (a.nudge_x != fresh.nudge_x || a.nudge_y != fresh.nudge_y)
        field("nudge=" + std::to_string(a.nudge_x) + "," + std::to_string(a.nudge_y));
    if (a.color != fresh.color) {
        char color[16];
        // The color is printed with at least six lowercase hex digits: 0xFF0000 gives "#ff0000".
        std::snprintf(color, sizeof color, "#%06x", unsigned(a.color));
        field(std::string("color=") + color);
    }
    if (a.color_index != fresh.color_index) field("color_index=" + std::to_string(a.color_index));
    // A change of unit alone also shows the size: 10.5 with unit "em" prints "size=10.5em".
    if (a.size != fresh.size || a.size_unit != fresh.size_unit)
        field("size=" + Number(a.size) + a.size_unit);  // an empty unit (points) shows none
    if (a.face != fresh.face) field("face=" + std::to_string(a.face));
    if (a.font_name != fresh.font_name) field("font=" + Quoted(a.font_name));
    if (a.font_number != fresh.font_number) field("font_number=" + std::to_string(a.font_number));
    if (a.style != fresh.style) field("style=" + std::to_string(a.style));
    return "{" + out.str() + "}";
}

std::string ml_dump_tree(const CMlBase& root) {
    std::string out;
    Dump(root, 0, out);
    return out;
}
