#include "convert/tree/top/ml_top_equation.h"

bool CMlTopEquation::GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool, bool,
                                    const mathml_export_options_t& settings) {
    CMlMathMLElement style = document.CreateElement("mstyle");
    parent.AppendChild(style);
    const std::string_view variant = GetMathVariant();
    if (attribute.face != 0 && !variant.empty()) style.SetAttribute("mathvariant", variant);
    // No size of its own: the equation takes the size of the text it is placed in, as MathML does; an absolute
    // size here is also drawn cut short by renderers that measure the row before scaling it.
    if (attribute.color != 0) style.SetAttribute("mathcolor", GetMathColor());
    return CMlTemplate::GenerateMathML(document, style, false, false, settings);
}

void CMlTopEquation::AppendQvf(std::string& out, const cml_import_settings_t& settings) {
    const CMlBase* first = GetChild(0);
    const bool single_box = GetChildCount() == 1 && first->kind == CML_KIND_BOX;
    const bool boxed = first && first->kind != CML_KIND_PILE && !single_box;
    out += boxed ? "\\CONTENT\n{\n\\B{" : "\\CONTENT\n{\n";
    for (std::size_t i = 0; i < GetChildCount(); ++i) GetChild(i)->AppendQvf(out, settings);
    if (boxed) out += '}';
    out += "\n}\n";
}

std::string CMlTopEquation::GenerateMathSpeech(const speech_options_t& settings) {
    std::string text;
    for (std::size_t i = 0; i < GetChildCount(); ++i) {
        const std::string spoken = GetChild(i)->GenerateMathSpeech(settings);
        if (!spoken.empty()) text += text.empty() ? spoken : " " + spoken;
    }
    if (settings.all_end_clause == 0) {
        while (!text.empty() && text.back() == ',') text.pop_back();
    } else if (settings.end_clause == 0) {
        // Only an end clause that closes the whole text is dropped: "... end fraction", not one inside it.
        const std::string separator = GetSpeechSeparator(settings);
        const std::size_t end = text.rfind("end");
        const std::size_t words = end + 3 + separator.size();
        if (end != std::string::npos && end >= 2 && text[end - 1] == ' ' &&
            text.compare(end + 3, separator.size(), separator) == 0 && words < text.size() &&
            text.find(' ', words) == std::string::npos)
            text.erase(end - 1);
    }
    return text;
}
