#include "convert/tree/leaves/ml_symbol.h"

#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_word_table.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_letter_look.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/tree/top/ml_preference.h"
#include "core/base/utf8.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr char kNotConverted[] = "The Symbol was not converted";
constexpr int32_t kDividesSign = 0x2223;
constexpr char kNotSupported[] = "The Symbol is not supported. Converted to '?'";
constexpr char kQuestionMark[] = "#x003F";
constexpr int kDialectMediaWiki = 2;

// An accent standing alone as a symbol: its LaTeX command takes a base, and amsmath's form of it reads the next
// token as that base (a closing brace stops pdflatex: "Argument of \mathaccentV has an extra }"). It is written
// over an empty base.
bool IsAccentCommand(const std::string& text) {
    static constexpr const char* kAccents[] = {"\\acute", "\\bar", "\\breve",   "\\check",    "\\ddot",
                                               "\\dddot", "\\dot", "\\grave",   "\\hat",      "\\mathring",
                                               "\\tilde", "\\vec", "\\widehat", "\\widetilde"};
    for (const char* accent : kAccents)
        if (text == accent) return true;
    return false;
}

}  // namespace

void cml_write_character_token(CMlBase& node, int variant, char32_t code, std::string entity, const char* notice,
                               const std::string& described, CMlMathMLDocument& document, CMlMathMLElement parent,
                               bool content, const mathml_export_options_t& settings) {
    if (entity == "?") {
        if (settings.warning_comments == 1)
            parent.AppendChild(document.CreateComment(std::string(notice) + " : " + described));
        cml_add_warning(notice, described);
        entity = kQuestionMark;
        code = 0;
    }
    // A letter is an identifier, spaced and italicised as one; an operator's spacing would set it apart.
    const bool letter = !content && cml_is_letter_character(code);
    CMlMathMLElement target = cml_open_padded_mathml(variant, content, node, document,
                                                     cml_open_script_level(node, content, document, parent));
    CMlMathMLElement token = document.CreateElement(content ? "ci" : (letter ? "mi" : "mo"));
    target.AppendChild(token);
    bool color_differs = false;
    bool size_differs = false;
    bool face_differs = false;
    node.CompareWithInherited(color_differs, size_differs, face_differs, false);
    if (content && (color_differs || size_differs || face_differs)) {
        CMlMathMLElement presentation = document.CreateElement("mi");
        token.AppendChild(presentation);
        token = presentation;
    }
    CMlLetterLook look;
    if (letter) {
        std::string character;
        utf8_append(character, code);
        look = cml_core_letter_look(character, node.GetEffectiveFace());
    }
    const std::string_view math_variant = node.GetMathVariant();
    if (face_differs && node.attribute.face != 0 && !math_variant.empty() && !look.in_characters)
        token.SetAttribute("mathvariant", math_variant);
    if (look.normal) token.SetAttribute("mathvariant", "normal");
    if (size_differs) token.SetAttribute("mathsize", node.GetMathSize());
    if (color_differs && node.attribute.color != 0) token.SetAttribute("mathcolor", node.GetMathColor());
    // The styled letter is written as a reference, as every character outside ASCII is.
    if (look.in_characters) {
        const std::string reference = cml_character_references(look.text);
        entity = reference.substr(1, reference.size() - 2);
    }
    CMlBase::AppendEntity(entity, document, token);
}

std::string cml_latex_if_enabled(const std::string& text, std::uint32_t package_mask,
                                 const latex_export_options_t& options) {
    return package_mask != 0 && (package_mask & options.packages) == 0 ? std::string("?") : text;
}

std::string cml_latex_not_converted(const std::string& subject, const std::string& message,
                                    const latex_export_options_t& options) {
    cml_add_warning(subject, message);
    return options.warning_comments == 1 ? CMlBase::GetLatexComment(subject, message, cml_line_end(options))
                                         : std::string();
}

CMlSymbol::CMlSymbol(int symbol_id, int variant) : CMlBase(CML_KIND_SYMBOL), symbol_id(symbol_id), variant(variant) {}

bool CMlSymbol::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool content, bool,
                               const mathml_export_options_t& settings) {
    cml_write_character_token(*this, variant, static_cast<char32_t>(cml_symbol_unicode(symbol_id)),
                              cml_symbol_entity(symbol_id, settings.entity_form), kNotSupported,
                              cml_symbol_description(symbol_id), document, parent, content, settings);
    return true;
}

void CMlSymbol::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    constexpr int kElementForm = 0;
    const CMlConversionContext* context = cml_conversion_context();
    if (context && context->highest_symbol_id >= 0 && symbol_id > context->highest_symbol_id) {
        attribute.present = true;
        attribute.color = context->marking_color;
        if (context->preference)
            attribute.color_index =
                context->preference->GetColorIndex(context->marking_color, true, settings.platform != 0);
        out += "\\C";
        out += GetQvfAttributes(settings, kElementForm, true);
        out += "(?)";
        return;
    }
    out += "\\S";
    out += GetQvfAttributes(settings, kElementForm, true);
    out += '(';
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, symbol_id).ptr);
    out += ')';
}

std::string CMlSymbol::GenerateLatex(const latex_export_options_t& options) {
    const CMlLatexText row = cml_symbol_latex(symbol_id);
    std::string text = cml_latex_if_enabled(row.text, static_cast<std::uint32_t>(row.package_mask), options);
    if (text == "?") text = cml_operator_text(symbol_id);
    if (options.flavour == kDialectMediaWiki && cml_is_latex_textmode(text)) text = "?";
    if (text == "?") {
        std::string message = cml_symbol_description(symbol_id);
        if (cml_is_latex_dialect(options)) message += GetPackageHint(static_cast<std::uint32_t>(row.package_mask));
        return cml_latex_not_converted(kNotConverted, message, options);
    }
    if (IsAccentCommand(text)) return ApplyLatexAttributes(text + "{}", options);
    // A plain operator ("=", "+", "-") stays bare, so that TeX spaces it as the relation or operator it is; other
    // texts are grouped so that they cannot run into what follows.
    if (!text.empty() && text[0] != '\\' && !(text.size() == 1 && !cml_is_ascii_letter(text[0])))
        text = "{" + text + "}";
    return ApplyLatexAttributes(text, options);
}

std::string CMlSymbol::GenerateAsciiMath(const asciimath_options_t&) {
    std::string text = cml_symbol_asciimath(symbol_id);
    // The table names no form for the plain operators ("=", "+", "-"), which are written as they stand, as in
    // LaTeX.
    if (text == "?") text = cml_operator_text(symbol_id);
    // The divides sign has no word in AsciiMath: a bar that stands alone, opening no group, is read as it.
    if (text == "?" && cml_symbol_unicode(symbol_id) == kDividesSign) text = "|";
    if (text == "?") {
        cml_add_warning(kNotConverted, cml_symbol_description(symbol_id));
        text.clear();
    }
    return " " + text + " ";
}

std::string CMlSymbol::GenerateMathematica(const asciimath_options_t&) {
    std::string text = cml_symbol_mathematica(symbol_id);
    if (text == "?") text = cml_operator_text(symbol_id);
    if (text == "?") {
        cml_add_warning(kNotConverted, cml_symbol_description(symbol_id));
        text.clear();
    }
    return " " + text + " ";
}

std::string CMlSymbol::GenerateMathSpeech(const speech_options_t& settings) {
    const std::string spoken = cml_symbol_speech(symbol_id, GetSpeechSeparator(settings));
    if (spoken == "?") {
        cml_add_warning(kNotConverted, cml_symbol_description(symbol_id));
        return {};
    }
    return PadSpeechWord(spoken, settings, 0);
}
