// A small builder of QVF header and settings lines.
#pragma once

#include <string>
#include <utility>

class CMlLineString {
public:
    explicit CMlLineString(std::string separator) : separator_(std::move(separator)) {}
    virtual ~CMlLineString() = default;

    // The text and the separator.
    void AddLine(const std::string& text) { text_ += text + separator_; }
    // keyword + "(" + argument + ")" and the separator.
    void AddCommand(const std::string& keyword, const std::string& argument) {
        text_ += keyword + "(" + argument + ")" + separator_;
    }
    const std::string& GetText() const { return text_; }

private:
    std::string separator_;
    std::string text_;
};
