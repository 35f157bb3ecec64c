// The QVF-text parser that every notation writer reads an equation with: it turns the QVF text the editor
// writes into a converter tree (a CMlTopEquation root), with the equation's settings and style slots beside it.
// One implementation serves all the writers; each names itself (the class name that opens every error context,
// "CMlQvfLtx::ReadContent") and says whether its caller writes the short settings keywords.
#pragma once

#include "convert/tree/ml_attribute.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMlBase;
class CMlTemplate;
class CMlInformation;
class CMlPreference;
class CMlTopEquation;

// One command of QVF text cut into its parts. Groups keep their text exactly as written.
struct CommandInfo {
    std::string keyword;     // "\" and the letters ("\T", "\MSA"), or the whole text of "&", "#" or "|"
    std::string option;      // the square-bracket group: the attribute list
    std::string parameters;  // the parenthesis group
    std::string content;     // the curly-bracket group
};

// A ruling line of a matrix: on line index, from cell first to cell last.
struct CMlMatrixLine {
    int index;
    int first;
    int last;
};

// The message of everything the parser passes over instead of refusing.
inline constexpr char kCmlQvfIgnored[] = "The QVF command is not supported. Ignored.";

class CMlQvfParser {
public:
    // Group kinds of SkipGroup and ReadGroup; any other value is a square-bracket group.
    static constexpr int kParentheses = 1;
    static constexpr int kBraces = 2;
    static constexpr int kBrackets = 3;
    static constexpr int kStyleSlotCount = 11;
    // Failure codes of the parser.
    static constexpr int kNoMemory = 1;
    static constexpr int kIllegalFormat = 3;
    static constexpr int kVersionUnsupported = 7;

    // class_name opens every error context; compact: the settings rows use the short keywords.
    CMlQvfParser(std::string class_name, std::int16_t compact);
    ~CMlQvfParser();
    CMlQvfParser(const CMlQvfParser&) = delete;
    CMlQvfParser& operator=(const CMlQvfParser&) = delete;

    // Reads the creator, the settings and the content of one equation; replaces whatever an earlier call built.
    // False with the reason in CMlError.
    bool ReadQvf(std::string text);

    // Removes every CR and LF: line ends carry no meaning in QVF text.
    static void RemoveLineEnds(std::string& text);

    // The lexer. A position is a byte index; groups count only brackets of their own kind that are not escaped.
    static void SkipLetters(const std::string& text, std::size_t& pos);
    static std::string ReadLetters(const std::string& text, std::size_t& pos);
    static void SkipGroup(int kind, const std::string& text, std::size_t& pos);
    static std::string ReadGroup(int kind, const std::string& text, std::size_t& pos);
    static std::vector<std::string> SplitCommands(const std::string& text);
    static std::vector<std::string> SplitParameters(const std::string& text);
    // The leading integer or real of a parameter; 0 when it does not begin with a number.
    static int ParameterInt(std::string_view text);
    static double ParameterReal(std::string_view text);
    bool GetCommandInfo(const std::string& text, CommandInfo& info) const;

    void ClearMatrixLines();
    bool HasHorizontalLine(int a, int b) const;
    bool HasVerticalLine(int a, int b) const;

    // The content reader and the readers it dispatches to.
    bool ReadContent(const std::string& text, CMlTemplate* parent);
    bool ReadTemplate(const std::string& parameters, const std::string& option, const std::string& content,
                      CMlTemplate* parent);
    bool ReadBox(const std::string& content, CMlTemplate* parent);
    bool ReadAlign(CMlTemplate* parent);
    bool ReadMultiBox(const std::string& parameters, const std::string& content, CMlTemplate* parent);
    bool ReadSlot(int code, const std::string& option, const std::string& content, CMlTemplate* parent);

    // The element readers and attribute lists.
    bool ReadAttribute(const std::string& text, CMlAttribute& attribute) const;
    bool ReadTemplateAttribute(const std::string& template_text, const std::string& command,
                               CMlAttribute& attribute) const;
    bool ReadCharacter(const std::string& option, const std::string& parameters, int strut, CMlTemplate* parent);
    bool ReadWord(const std::string& option, const std::string& parameters, int strut, CMlTemplate* parent);
    bool ReadSymbol(const std::string& option, const std::string& parameters, int strut, CMlTemplate* parent);
    bool ReadUnicode(const std::string& option, const std::string& parameters, int strut, CMlTemplate* parent);
    bool ReadSpace(const std::string& parameters, CMlTemplate* parent);
    bool ReadAccent(const std::string& option, const std::string& parameters, const std::string& content,
                    CMlTemplate* parent);

    CMlTopEquation* GetRoot() const { return root_.get(); }
    CMlPreference* GetPreference() const { return preference_.get(); }
    CMlInformation* GetInformation() const { return information_.get(); }
    const CMlAttribute& GetStyleSlot(int id) const { return style_slots_[static_cast<std::size_t>(id)]; }
    int GetPlatform() const { return platform_; }
    int GetVersionNumber() const { return version_number_; }
    const std::string& GetQvfText() const { return qvf_text_; }

    std::vector<CMlMatrixLine> horizontal_lines;
    std::vector<CMlMatrixLine> vertical_lines;

private:
    struct ScriptGroup;

    std::string Context(const char* method) const { return class_name_ + "::" + method; }
    bool Fail(int code, const char* method) const;
    bool ReadSettings(std::string_view settings);
    void FillStyleSlots(int base_color);
    // Script grouping at command i: fills group and moves next past the commands it takes.
    bool GatherScripts(const std::vector<std::string>& commands, std::size_t i, const CommandInfo& info,
                       ScriptGroup& group, std::size_t& next) const;
    bool TemplateNumber(const CommandInfo& info, int& number) const;
    bool ReadMultiScript(const ScriptGroup& group, CMlTemplate* parent);
    bool ReadKeyword(const CommandInfo& info, int& strut, CMlTemplate* parent);
    // The template readers that this parser does not have yet: skipped with a warning.
    bool SkipTemplate(int code);
    // The formatting of a character of class c under the parsed attribute list.
    CMlAttribute ElementAttribute(const CMlAttribute& parsed, int char_class) const;

    std::string class_name_;
    std::int16_t compact_;
    std::unique_ptr<CMlInformation> information_;
    std::unique_ptr<CMlPreference> preference_;
    std::unique_ptr<CMlTopEquation> root_;
    std::string qvf_text_;
    std::array<CMlAttribute, kStyleSlotCount> style_slots_;
    int platform_ = 0;
    int version_number_ = 0;
    int depth_ = 0;  // nesting of ReadContent calls
};
