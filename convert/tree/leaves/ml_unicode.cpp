#include "convert/tree/leaves/ml_unicode.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "core/qvf/ceqn_export_mgr.h"

namespace {

constexpr char kNotConverted[] = "The Unicode was not converted";
constexpr char kNotSupported[] = "The Unicode is not supported. Converted to '?'";
constexpr int kDialectAms = 1;

}  // namespace

CMlUnicode::CMlUnicode(std::uint16_t code, int variant) : code(code), variant(variant) {}

bool CMlUnicode::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                                const mathml_export_options_t& settings) {
    cml_write_character_token(*this, variant, static_cast<char32_t>(code), cml_char_entity(code, settings.entity_form),
                              kNotSupported, cml_unicode_description(code), document, parent, content, settings);
    return true;
}

void CMlUnicode::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    constexpr int kElementForm = 0;
    const std::string attributes = GetQvfAttributes(settings, kElementForm, true);
    if (ceqn_export_mgr::numbered_char_reads_back(code)) {
        out += "\\u" + attributes + "(" + std::to_string(code) + ")";
        return;
    }
    // Any other character is the double-byte character of its Unicode value (high byte, low byte).
    out += "\\W" + attributes + "(" + cml_qvf_double_byte(code) + ")";
}

std::string CMlUnicode::GenerateLatex(const latex_export_options_t& options) {
    const CMlLatexText row = cml_char_latex(code);
    auto mask = static_cast<std::uint32_t>(row.package_mask);
    std::string text = cml_latex_if_enabled(row.text, mask, options);
    if (options.flavour == kDialectAms && text != "?") {
        if (!text.empty() && text[0] != '\\') text = "{" + text + "}";
        return ApplyLatexAttributes(text, options);
    }
    if (options.flavour != kDialectAms) mask |= CML_PKG_AMS;
    std::string message = cml_unicode_description(code);
    if (options.flavour == 0 || options.flavour == kDialectAms) message += GetPackageHint(mask);
    return cml_latex_not_converted(kNotConverted, message, options);
}

std::string CMlUnicode::PlainText() const {
    const std::string text = cml_char_text(code);
    if (text == "?") {
        cml_add_warning(kNotConverted, cml_unicode_description(code));
        return {};
    }
    return text;
}

std::string CMlUnicode::GenerateAsciiMath(const asciimath_options_t&) { return PlainText(); }

std::string CMlUnicode::GenerateMathematica(const asciimath_options_t&) { return PlainText(); }

std::string CMlUnicode::GenerateMathSpeech(const speech_options_t&) { return PlainText(); }
