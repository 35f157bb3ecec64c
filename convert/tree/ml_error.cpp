#include "convert/tree/ml_error.h"

#include "core/base/utf8.h"
#include "core/tables/ceqn_vocabulary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Indexed by error code; the texts are shown to the user as they are.
constexpr std::array<std::string_view, 19> kCodeTexts = {
    "Empty file or No error",
    "memory allocation error",
    "Parse error",
    "Illegal Qvf format",
    "export parameter is not correct",
    "Illegal MathML format",
    "import parameter is not correct",
    "The qvf version is not supported",
    "Illegal Latex format",
    "Math data is not found",
    "Qvf data is not found",
    "Illigal Parameter",
    "Logic error",
    "Illegal MathType data",
    "Can not extract MTEF",
    "Illegal MTEF format",
    "This MathType Version is not supported",
    "Not an ascii math data",
    "Not a math speech data",
};
constexpr std::string_view kUnknownCodeText = "Unknown error";

// The text as the old fixed fields held it: up to its first NUL, and at most kMaxTextLength bytes. A cut never
// splits a UTF-8 sequence (at most three continuation bytes are given back), so the warning text stays valid.
std::string Cut(const std::string& text) {
    std::size_t length = std::min(text.find('\0'), text.size());
    if (length > CMlWarning::kMaxTextLength) {
        length = CMlWarning::kMaxTextLength;
        for (int back = 0; back < 3 && length > 0 && utf8_is_continuation(text[length]); ++back) --length;
        if (utf8_is_continuation(text[length]))
            length = CMlWarning::kMaxTextLength;  // no lead byte close enough: not UTF-8, cut where the field ends
    }
    return text.substr(0, length);
}

}  // namespace

void CMlError::Reset() {
    code_ = 0;
    message_.clear();
    past_the_bound_ = false;
}

void CMlError::Set(int code, const std::string& message, bool past_the_bound) {
    code_ = code;
    message_ = message;
    past_the_bound_ = past_the_bound;
}

std::string CMlError::GetCodeText() const {
    if (code_ < 0 || static_cast<std::size_t>(code_) >= kCodeTexts.size()) return std::string(kUnknownCodeText);
    return std::string(kCodeTexts[static_cast<std::size_t>(code_)]);
}

std::string CMlError::GetFailureText() const {
    if (code_ == 0) return "the formula holds nothing that could be converted";
    return GetCodeText();
}

void CMlWarning::Clear() { records_.clear(); }

void CMlWarning::Add(const std::string& subject, const std::string& message) {
    records_.push_back(Record{Cut(subject), Cut(message)});
}

void CMlWarning::AddNumber(const std::string& subject, int number) { Add(subject, std::to_string(number)); }

std::string CMlWarning::GetText() const {
    std::string text;
    for (const Record& record : records_) text += record.subject + " : " + record.message + "\n";
    return text;
}

void cml_report_error(int code, const std::string& context) { CMlError::GetInstance().Set(code, context); }

void cml_report_past_the_bound(int code, const std::string& context) {
    CMlError::GetInstance().Set(code, context, true);
}

void cml_add_warning(const std::string& subject, const std::string& message) {
    CMlWarning::GetInstance().Add(subject, message);
}

void cml_add_warning_number(const std::string& subject, int number) {
    CMlWarning::GetInstance().AddNumber(subject, number);
}

std::string cml_unicode_name(std::uint32_t code) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    std::string name = number;
    // Control characters, surrogates and values beyond Unicode are named by their number alone.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return name;
    name += ' ';
    utf8_append(name, code);
    return name;
}

bool cml_is_loss(const CMlWarning::Record& record) {
    for (const std::string* text : {&record.subject, &record.message}) {
        // "... not converted", "... not supported. Ignored.", "... Converted to '?'"; the LaTeX reader says "The
        // Command was ignored" of a command it keeps as its own text.
        for (const char* sign :
             {"not converted", "not supported", "Ignored", "was ignored", "Converted to '?'", "replaced by '?'"}) {
            if (text->find(sign) != std::string::npos) return true;
        }
    }
    return false;
}

std::string cml_without_function(const std::string& message) {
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
std::string WithTemplateName(const std::string& text) {
    static constexpr std::string_view kTemplate = "Template ";
    constexpr std::size_t kMostDigits = 4;
    const std::size_t at = text.find(kTemplate);
    if (at == std::string::npos) return text;
    const std::size_t digits = at + kTemplate.size();
    std::size_t end = digits;
    int code = 0;
    while (end < text.size() && end - digits < kMostDigits && text[end] >= '0' && text[end] <= '9')
        code = code * 10 + (text[end++] - '0');
    const ctempl_traits* traits = ctempl_traits_of(code);
    if (end == digits || traits == nullptr) return text;
    std::string name = traits->name;
    std::replace(name.begin(), name.end(), '_', ' ');
    return text.substr(0, end) + " (" + name + ")" + text.substr(end);
}

}  // namespace

std::string cml_record_text(const CMlWarning::Record& record) {
    const std::string subject = WithTemplateName(cml_without_function(record.subject));
    if (subject.empty()) return record.message;
    if (record.message.empty()) return subject;
    return subject + ": " + record.message;
}

std::string cml_failure_reason() {
    const CMlError& error = CMlError::GetInstance();
    const std::string detail = WithTemplateName(cml_without_function(error.GetMessage()));
    return error.GetFailureText() + (detail.empty() ? "" : ": " + detail);
}

std::vector<std::string> cml_losses() {
    std::vector<std::string> losses;
    for (const CMlWarning::Record& record : CMlWarning::GetInstance().GetRecords())
        if (cml_is_loss(record)) losses.push_back(cml_record_text(record));
    return losses;
}
