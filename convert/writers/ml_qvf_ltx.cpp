/*
 * Writes one equation as LaTeX. The constructor settles the options: it terminates the line end,
 * adds packages for the flavour and drops combinations that clash. ReadQvf parses the QVF text and
 * derives the document point size from its settings. OutputLatex generates the body in a
 * conversion scope, strips blank lines and frames it by flavour: bare, a math pair (optionally a
 * whole article with preamble and comments), or MediaWiki's math tags.
 */
#include "convert/writers/ml_qvf_ltx.h"

#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_line_string.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <utility>

namespace {

// Any other flavour value gets the plain math delimiters without comments or document.
constexpr std::uint16_t kFlavourLatex = 0;
constexpr std::uint16_t kFlavourAms = 1;
constexpr std::uint16_t kFlavourMediaWiki = 2;
constexpr std::uint32_t kMediaWikiPackages = CML_PKG_AMS | CML_PKG_COLOR;
// Every symbol id is written: the writers do not target an older version.
constexpr int kAllSymbols = -1;

// Each package bit writes one or two lines; a null second entry is skipped.
struct PackageLines {
    std::uint32_t bit;
    const char* lines[2];
};

// The preamble lists packages in this table's order, not in bit order.
const PackageLines kPackageLines[] = {
    {CML_PKG_AMS, {"\\usepackage{amsmath}", "\\usepackage{amssymb}"}},
    {CML_PKG_COLOR, {"\\usepackage{color}", nullptr}},
    {CML_PKG_LATEXSYM, {"\\usepackage{latexsym}", nullptr}},
    {CML_PKG_MATHABX, {"\\usepackage{mathabx}", nullptr}},
    {CML_PKG_TXFONTS, {"\\usepackage{txfonts}", nullptr}},
    {CML_PKG_PXFONTS, {"\\usepackage{pxfonts}", nullptr}},
    {CML_PKG_WASYSYM, {"\\usepackage{wasysym}", nullptr}},
    {CML_PKG_MNSYMBOL, {"\\usepackage{MnSymbol}", nullptr}},
    {CML_PKG_MATHDESIGN, {"\\usepackage[utopia]{mathdesign}", nullptr}},
    {CML_PKG_EUROSYM, {"\\usepackage{eurosym}", nullptr}},
    {CML_PKG_TEXTCOMP, {"\\usepackage{textcomp}", nullptr}},
    {CML_PKG_FONTENC, {"\\usepackage{fontenc}", nullptr}},
};

// Copies the separator up to its first zero byte.
std::string LineEnd(const latex_export_options_t& options) {
    std::string end;
    for (char c : options.line_end) {
        if (c == 0) break;
        end += c;
    }
    return end;
}

// The body without blank lines: inside math a blank line ends the paragraph, and LaTeX stops with "Missing $".
// An empty body and the line end after a trailing comment line are blank lines too.
std::string WithoutBlankLines(const std::string& body) {
    std::string kept;
    std::size_t start = 0;
    // The `<=` also examines the text after the last newline, even when it is empty.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        // A line that is empty or only CR characters is dropped.
        if (line.find_first_not_of("\r") != std::string::npos) {
            if (!kept.empty()) kept += '\n';
            kept += line;
        }
        start = end + 1;
    }
    // Lines that ended with CR LF keep their CR; the last line's end comes from the frame.
    if (!kept.empty() && kept.back() == '\r') kept.pop_back();
    return kept;
}

}  // namespace

CMlQvfLtx::CMlQvfLtx(const latex_export_options_t& options, std::string translator, std::string native, std::string tex)
    : options_(options),
      translator_comment_(std::move(translator)),
      native_comment_(std::move(native)),
      tex_comment_(std::move(tex)),
      parser_("CMlQvfLtx", options.compact) {
    // The line separator is a terminated text of at most five bytes.
    options_.line_end[latex_export_options_t::kLineEndSize - 1] = 0;
    // The AMS flavour always adds the AMS package.
    if (options_.flavour == kFlavourAms) options_.packages |= CML_PKG_AMS;
    // MediaWiki drops warning comments and replaces the whole package set.
    if (options_.flavour == kFlavourMediaWiki) {
        options_.warning_comments = 0;
        options_.packages = kMediaWikiPackages;
    }
    // Checked after the flavour changes, so the AMS flavour always loses mathdesign here, with a
    // warning.
    if ((options_.packages & CML_PKG_MATHDESIGN) && (options_.packages & (CML_PKG_AMS | CML_PKG_MNSYMBOL))) {
        options_.packages &= ~std::uint32_t(CML_PKG_MATHDESIGN);
        cml_add_warning("", "package mathdesign is invalidated. Can not use it with AMS or MnSymbol.");
    }
}

bool CMlQvfLtx::ReadQvf(const std::string& text) {
    const bool read = parser_.ReadQvf(text);
    // The document point size follows size 0 of the settings just read.
    if (parser_.GetPreference()) parser_.GetPreference()->SetBaseFontSize();
    return read;
}

bool CMlQvfLtx::OutputLatex(std::string& out, std::uint16_t mode) {
    std::string body;
    if (CMlTopEquation* root = parser_.GetRoot()) {
        CMlConversionScope scope(*parser_.GetPreference(), kAllSymbols);
        body = WithoutBlankLines(root->GenerateLatex(options_));
    }
    const auto add_body = [&](CMlLineString& lines) {
        if (!body.empty()) lines.AddLine(body);
    };
    CMlLineString lines(LineEnd(options_));
    // Display 0 gives inline "$"; any other value gives "\[" and "\]".
    const char* open = options_.display == 0 ? "$" : "\\[";
    const char* close = options_.display == 0 ? "$" : "\\]";
    // Bare mode adds the body even when it is empty, unlike add_body.
    if (mode == kModeBare) {
        lines.AddLine(body);
    } else if (options_.flavour == kFlavourLatex || options_.flavour == kFlavourAms) {
        const bool document = options_.document == 1;
        if (document) {
            // Without settings the article class takes 11 points.
            const int points = parser_.GetPreference() ? parser_.GetPreference()->GetDocumentPointSize() : 11;
            lines.AddLine("\\documentclass[" + std::to_string(points) + "pt]{article}");
            for (const PackageLines& package : kPackageLines) {
                if (!(options_.packages & package.bit)) continue;
                for (const char* line : package.lines) {
                    if (line) lines.AddLine(line);
                }
            }
            lines.AddLine("\\begin{document}");
        }
        lines.AddLine(open);
        // The comments are written as "%" lines inside the math delimiters.
        if (!translator_comment_.empty()) lines.AddLine("%Translator " + translator_comment_);
        add_body(lines);
        if (!native_comment_.empty()) lines.AddLine("%Quorvelix " + native_comment_);
        if (!tex_comment_.empty()) lines.AddLine("%TeX " + tex_comment_);
        lines.AddLine(close);
        if (document) lines.AddLine("\\end{document}");
    } else if (options_.flavour == kFlavourMediaWiki) {
        lines.AddLine("<math>");
        add_body(lines);
        lines.AddLine("</math>");
    } else {
        lines.AddLine(open);
        add_body(lines);
        lines.AddLine(close);
    }
    out = lines.GetText();
    return true;
}
