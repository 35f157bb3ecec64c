#include "convert/tree/leaves/ml_space.h"

#include "convert/tables/ml_space_table.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"

namespace {

// The editor's thin, medium and thick spaces (a sixth, a quarter and a third of the letter M) are TeX's own named
// spaces, which is what a person writes for them. (Its em space stays \hspace{1em}: the readers take \quad for
// the space of half an em.)
struct NamedSpace {
    int code;
    const char* latex;
};

constexpr NamedSpace kNamedSpaces[] = {{2, "\\,"}, {8, "\\:"}, {3, "\\;"}};

}  // namespace

CMlSpace::CMlSpace(int code) : CMlBase(CML_KIND_SPACE), code(code), width(cml_space_width(code)) {}

bool CMlSpace::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                              const mathml_export_options_t&) {
    constexpr int kMalformed = 3;
    if (width.empty()) {
        cml_report_error(kMalformed, "CMlSpace::GenerateMathML");
        return false;
    }
    CMlMathMLElement space = document.CreateElement("mspace");
    space.SetAttribute("width", width);
    OpenMathMLTarget(content, document, parent).AppendChild(space);
    return true;
}

void CMlSpace::AppendQvf(std::string& out, const cml_import_settings_t&) {
    out += "\\SP(" + std::to_string(code) + ")";
}

std::string CMlSpace::GenerateLatex(const latex_export_options_t& options) {
    for (const NamedSpace& named : kNamedSpaces) {
        if (named.code == code) return named.latex;
    }
    return cml_is_latex_dialect(options) ? cml_space_latex(code) : cml_space_latex_short(code);
}

std::string CMlSpace::GenerateAsciiMath(const asciimath_options_t&) {
    std::string blanks;
    for (int i = 0; i < cml_space_blank_count(code); ++i) blanks += "\\ ";
    return blanks;
}

std::string CMlSpace::GenerateMathematica(const asciimath_options_t&) { return " "; }
