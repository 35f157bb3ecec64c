#include "convert/tree/matrix/ml_multi_line.h"

#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/ml_text.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 2;
constexpr int kDialectLatex = 0;
constexpr int kDialectAms = 1;
constexpr int kDialectMediaWiki = 2;
constexpr int kDelimiterBackquotes = 1;
constexpr int kDelimiterKeywords = 2;

// The pieces of a line at its alignment points (see GenerateLatex). An "&" at the very start, an escaped "\&"
// and one inside braces or between \begin and \end stay in their piece.
std::vector<std::string> SplitAtAlignment(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t piece_start = 0;
    int braces = 0;
    int environments = 0;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '\\') {
            std::size_t end = i + 1;
            while (end < line.size() && cml_is_ascii_letter(line[end])) ++end;
            const std::string command = line.substr(i + 1, end - i - 1);
            if (command == "begin")
                ++environments;
            else if (command == "end")
                environments = std::max(environments - 1, 0);
            i = command.empty() ? i + 2 : end;  // a backslash without letters escapes one character
            continue;
        }
        if (c == '{')
            ++braces;
        else if (c == '}')
            braces = std::max(braces - 1, 0);
        else if (c == '&' && i > 0 && braces == 0 && environments == 0) {
            pieces.push_back(line.substr(piece_start, i - piece_start));
            piece_start = i + 1;
        }
        ++i;
    }
    pieces.push_back(line.substr(std::min(piece_start, line.size())));
    return pieces;
}

}  // namespace

CMlMultiLine::CMlMultiLine(int horizontal, int vertical, int line_count)
    : CMlTemplate(CML_KIND_PILE), horizontal(horizontal), vertical(vertical) {
    for (int i = 0; i < line_count; ++i) lines_.push_back(AddChild(std::make_unique<CMlBox>()));
    line_count_ = static_cast<int>(lines_.size());
}

void CMlMultiLine::UpdateLines() {
    lines_.clear();
    for (std::size_t i = 0; i < GetChildCount(); ++i) lines_.push_back(GetChild(i));
    line_count_ = static_cast<int>(lines_.size());
}

CMlBase* CMlMultiLine::GetLine(int index) const {
    return index >= 0 && index < line_count_ ? lines_[std::size_t(index)] : nullptr;
}

bool CMlMultiLine::AtTop() const { return parent && parent->kind == CML_KIND_TOP_EQUATION; }

bool CMlMultiLine::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent_element, bool content, bool,
                                  const mathml_export_options_t& settings) {
    CMlMathMLElement table = document.CreateElement("mtable");
    OpenMathMLTarget(content, document, parent_element).AppendChild(table);
    for (CMlBase* line : lines_) {
        CMlMathMLElement table_row = document.CreateElement("mtr");
        CMlMathMLElement cell = document.CreateElement("mtd");
        cml_set_cell_alignment(cell, horizontal, vertical);
        table.AppendChild(table_row);
        table_row.AppendChild(cell);
        if (has_alignment_mark) cell.AppendChild(document.CreateElement("maligngroup"));
        if (!line->GenerateMathML(document, cell, false, false, settings)) return false;
        if (has_alignment_mark) cell.AppendChild(document.CreateElement("maligngroup"));
    }
    return true;
}

void CMlMultiLine::AppendQvf(std::string& text, const cml_import_settings_t& settings) {
    // The editor reads a pile's line alignment first (0 left, 1 centre, 2 right, as ours) and keeps the second
    // number as it is; the vertical alignment goes there.
    text += "\\M(" + std::to_string(horizontal) + "," + std::to_string(vertical) + "){";
    for (CMlBase* line : lines_) line->AppendQvf(text, settings);
    text += '}';
}

std::string CMlMultiLine::GenerateLatex(const latex_export_options_t& options) {
    const std::string newline = cml_line_end(options);
    std::string body;
    std::size_t column_count = 1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string line = lines_[i]->GenerateLatex(options);
        if (has_alignment_mark) {
            if (!line.empty()) {
                const std::vector<std::string> pieces = SplitAtAlignment(line);
                column_count = std::max(column_count, pieces.size());
                for (std::size_t p = 0; p < pieces.size(); ++p)
                    body += "{" + pieces[p] + (p + 1 < pieces.size() ? "} & " : "}");
            }
        } else {
            // amsmath's aligned sets its first column to the right and its second to the left: lines aligned left
            // stand in the second.
            if (options.flavour == kDialectAms && horizontal == kLeft) body += "&";
            if (options.flavour == kDialectMediaWiki && horizontal == kLeft) body += "& ";
            body += "{" + line + "}";
        }
        if (i + 1 < lines_.size()) body += "\\\\" + newline;
    }
    if (options.flavour == kDialectLatex) {
        const char letter = horizontal == kLeft ? 'l' : horizontal == kRight ? 'r' : 'c';
        return "\\begin{array}{" + std::string(column_count, letter) + "}" + newline + body + newline + "\\end{array}";
    }
    if (options.flavour == kDialectAms) {
        const bool aligned = has_alignment_mark || horizontal == kLeft || horizontal == kRight;
        const std::string environment = aligned ? "aligned" : "gathered";
        return "\\begin{" + environment + "}" + newline + body + newline + "\\end{" + environment + "}";
    }
    return "\\begin{align}" + newline + body + newline + "\\end{align}";
}

std::string CMlMultiLine::GenerateAsciiMath(const asciimath_options_t& settings) {
    std::string text;
    if (AtTop()) {
        std::string separator;
        if (settings.delimiter_type == kDelimiterBackquotes)
            separator = "`\n\n`";
        else if (settings.delimiter_type == kDelimiterKeywords)
            separator = "endamath\n\namath";
        for (std::size_t i = 0; i < lines_.size(); ++i)
            text += (i ? separator : "") + lines_[i]->GenerateAsciiMath(settings);
        return text;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i)
        text += (i ? ",(" : "(") + lines_[i]->GenerateAsciiMath(settings) + ")";
    return "{:" + text + ":}";
}

std::string CMlMultiLine::GenerateMathematica(const asciimath_options_t& settings) {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) text += (i ? "," : "") + lines_[i]->GenerateMathematica(settings);
    return text;
}

std::string CMlMultiLine::GenerateMathSpeech(const speech_options_t& settings) {
    std::string text;
    if (AtTop()) {
        const std::string separator = PadSpeechWord("newline", settings, 3) + "\n";
        for (std::size_t i = 0; i < lines_.size(); ++i)
            text += (i ? separator : "") + lines_[i]->GenerateMathSpeech(settings);
        return text;
    }
    text = "table " + std::to_string(line_count_) + " by 1";
    for (std::size_t i = 0; i < lines_.size(); ++i)
        text += " row " + std::to_string(i + 1) + " column 1 " + lines_[i]->GenerateMathSpeech(settings);
    return text + (settings.all_end_clause == 1 ? PadSpeechWord("end table", settings, 1) : std::string(","));
}
