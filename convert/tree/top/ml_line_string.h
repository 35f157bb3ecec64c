// A small builder of QVF header and settings lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class CMlLineString {
public:
    explicit CMlLineString(std::string separator) : separator_(std::move(separator)) {}
    virtual ~CMlLineString() = default;

    // The text and the separator.
    void AddLine(std::string_view text) {
        text_ += text;
        text_ += separator_;
    }
    // keyword + "(" + argument + ")" and the separator.
    void AddCommand(std::string_view keyword, std::string_view argument) {
        text_ += keyword;
        text_ += '(';
        text_ += argument;
        text_ += ')';
        text_ += separator_;
    }
    // Room for the lines about to be added, so that a block is built without regrowing its text.
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }
    const std::string& GetText() const { return text_; }
    // The text, handed over: the builder is empty afterwards.
    std::string TakeText() { return std::exchange(text_, std::string()); }

private:
    std::string separator_;
    std::string text_;
};
