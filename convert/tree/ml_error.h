// Converter error and warning holders: every converter reports through these two process-wide records so that a
// node deep in a converter tree can report without a path back to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One instance of T per process, made on first use and kept to the end of the process.
template <class T>
class CMlSingleton {
public:
    static T& GetInstance() {
        static T instance;
        return instance;
    }

protected:
    CMlSingleton() = default;
    CMlSingleton(const CMlSingleton&) = delete;
    CMlSingleton& operator=(const CMlSingleton&) = delete;
};

// The last error reported during a converter call: a code (see GetCodeText) and the reporter's context text.
class CMlError : public CMlSingleton<CMlError> {
public:
    virtual ~CMlError() = default;

    void Reset();
    // The last report wins.
    void Set(int code, const std::string& message, bool past_the_bound = false);
    int GetCode() const { return code_; }
    // Whether the last report refused the text for holding more than one equation may: the text is the reader's
    // own, only too large, and another reader would not make the same equation of it.
    bool PastTheBound() const { return past_the_bound_; }
    std::string GetMessage() const { return message_; }
    std::string GetCodeText() const;
    // The reason a conversion that failed gives: the code's text, or for a failure that set no code (the
    // formula held nothing to convert) a text that says so rather than "Empty file or No error".
    std::string GetFailureText() const;

private:
    int code_ = 0;
    std::string message_;
    bool past_the_bound_ = false;
};

// The remarks of a converter call, in the order they were made.
class CMlWarning : public CMlSingleton<CMlWarning> {
public:
    // Subject and message keep at most this many bytes (they were fixed 256-byte fields): each ends at its first
    // NUL and is cut on a UTF-8 character boundary.
    static constexpr std::size_t kMaxTextLength = 255;

    struct Record {
        std::string subject;
        std::string message;
    };

    virtual ~CMlWarning() = default;

    void Clear();
    void Add(const std::string& subject, const std::string& message);
    void AddNumber(const std::string& subject, int number);
    // Every record as "subject : message" and a line end; empty for no records.
    std::string GetText() const;
    const std::vector<Record>& GetRecords() const { return records_; }
    // The records handed over whole, leaving none (and no room kept for them): a hostile text makes millions.
    std::vector<Record> TakeRecords() { return std::exchange(records_, {}); }

private:
    std::vector<Record> records_;
};

void cml_report_error(int code, const std::string& context);
// A reader's refusal of a text that holds more elements than one equation may.
void cml_report_past_the_bound(int code, const std::string& context);
void cml_add_warning(const std::string& subject, const std::string& message);
void cml_add_warning_number(const std::string& subject, int number);
// A character as a warning names it: "U+2044" and the character itself in UTF-8 ("U+2044 ⁄").
std::string cml_unicode_name(std::uint32_t code);
// The warning's subject when a reader puts a question mark for a character it cannot place.
inline constexpr char kCmlCharacterReplaced[] = "A character was replaced by '?'";

// Whether a remark says the conversion lost something (a construct left out, a command kept as its own text, a
// character put as '?'), rather than only suggesting a package or a setting. Every place that tells the user what a
// reader or a writer could not keep (open, convert, the batch, the window) sorts the remarks by this one test.
bool cml_is_loss(const CMlWarning::Record& record);
// A converter's context without the name of the function that spoke
// ("CMlQvfLtx::ReadTemplate - Template 6 not converted" -> "Template 6 not converted").
std::string cml_without_function(const std::string& message);
// A remark in the user's words: its context without the function's name, a template number with the template's
// name ("Template 6 (vertical fraction) not converted"), then its message after ": ".
std::string cml_record_text(const CMlWarning::Record& record);
// The losses among the remarks made since the last Clear, each as cml_record_text says it, in order.
std::vector<std::string> cml_losses();
// Why the last conversion failed, in the user's words: the failure's text and what the converter said of it.
std::string cml_failure_reason();
