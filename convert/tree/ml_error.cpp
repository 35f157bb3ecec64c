#include "convert/tree/ml_error.h"

#include <array>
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

std::string Cut(const std::string& text)
{
    return text.size() > CMlWarning::kMaxTextLength ? text.substr(0, CMlWarning::kMaxTextLength) : text;
}

}  // namespace

void CMlError::Reset()
{
    code_ = 0;
    message_.clear();
}

void CMlError::Set(int code, const std::string& message)
{
    code_ = code;
    message_ = message;
}

std::string CMlError::GetCodeText() const
{
    if (code_ < 0 || static_cast<std::size_t>(code_) >= kCodeTexts.size())
        return std::string(kUnknownCodeText);
    return std::string(kCodeTexts[static_cast<std::size_t>(code_)]);
}

void CMlWarning::Clear()
{
    records_.clear();
}

void CMlWarning::Add(const std::string& subject, const std::string& message)
{
    records_.push_back(Record{Cut(subject), Cut(message)});
}

void CMlWarning::AddNumber(const std::string& subject, int number)
{
    Add(subject, std::to_string(number));
}

std::string CMlWarning::GetText() const
{
    std::string text;
    for (const Record& record : records_)
        text += record.subject + " : " + record.message + "\n";
    return text;
}

void cml_report_error(int code, const std::string& context)
{
    CMlError::GetInstance().Set(code, context);
}

void cml_add_warning(const std::string& subject, const std::string& message)
{
    CMlWarning::GetInstance().Add(subject, message);
}

void cml_add_warning_number(const std::string& subject, int number)
{
    CMlWarning::GetInstance().AddNumber(subject, number);
}
