#include "app/document/converter_messages.h"

#include <string_view>

#include "core/tables/ceqn_vocabulary.h"

namespace qv::app {

bool is_converter_loss(const CMlWarning::Record& record) {
    for (const std::string* text : {&record.subject, &record.message}) {
        // The LaTeX reader says "The Command was ignored" of a command it keeps as its own text.
        for (const char* sign :
             {"not converted", "not supported", "Ignored", "was ignored", "Converted to '?'", "replaced by '?'"}) {
            if (text->find(sign) != std::string::npos) return true;
        }
    }
    return false;
}

std::string without_function_name(const std::string& message) {
    const std::size_t first_blank = message.find(' ');
    const std::string first_word = message.substr(0, first_blank);
    if (first_word.find("::") == std::string::npos && (first_word.empty() || first_word.back() != ':')) return message;
    if (first_blank == std::string::npos) return {};
    std::size_t start = first_blank + 1;
    if (message.compare(start, 2, "- ") == 0) start += 2;
    return message.substr(start);
}

namespace {

// "Template 6" names its template as well: "Template 6 (vertical fraction)".
std::string with_template_name(const std::string& text) {
    static constexpr std::string_view k_template = "Template ";
    const std::size_t at = text.find(k_template);
    if (at == std::string::npos) return text;
    const std::size_t digits = at + k_template.size();
    std::size_t end = digits;
    int code = 0;
    while (end < text.size() && end - digits < 4 && text[end] >= '0' && text[end] <= '9')
        code = code * 10 + (text[end++] - '0');
    const ctempl_traits* traits = ctempl_traits_of(code);
    if (end == digits || traits == nullptr) return text;
    std::string name = traits->name;
    for (char& c : name) {
        if (c == '_') c = ' ';
    }
    return text.substr(0, end) + " (" + name + ")" + text.substr(end);
}

}  // namespace

std::string converter_record_text(const CMlWarning::Record& record) {
    const std::string subject = with_template_name(without_function_name(record.subject));
    if (subject.empty()) return record.message;
    if (record.message.empty()) return subject;
    return subject + ": " + record.message;
}

std::string converter_failure_reason() {
    const CMlError& error = CMlError::GetInstance();
    const std::string detail = with_template_name(without_function_name(error.GetMessage()));
    return error.GetFailureText() + (detail.empty() ? "" : ": " + detail);
}

}  // namespace qv::app
