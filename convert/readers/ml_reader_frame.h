// What the notation readers (LaTeX, MathML, AsciiMath, spoken text) share: the caller's settings, the tree they
// read into with its information and settings objects, the default font of the user's locale, the eleven style
// slots their text takes its formatting from, the set-up at the start of every reading entry and the QVF text
// the tree ends as. Each reader holds one frame, as each writer holds a QVF-text parser.
#pragma once

#include "convert/tables/ml_char_table.h"
#include "convert/tree/ml_attribute.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_settings.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CMlInformation;
class CMlPreference;
class CMlTemplate;
class CMlTopEquation;

// The style slots text is formatted by when nothing else is said, as the equation's style rows number them.
inline constexpr int kSlotDefault = 0;
inline constexpr int kSlotVariable = 2;
inline constexpr int kSlotLowerGreek = 3;
inline constexpr int kSlotUpperGreek = 4;
inline constexpr int kSlotNumber = 6;

// Why a text given to a reader of a text notation is no text: the first NUL byte, control character other than a
// tab or line end, or byte that is no UTF-8, with its place ("a NUL byte at line 3, column 1"); empty
// when it is text. Such a text is a picture or another binary file under the notation's name.
std::string cml_why_no_text(std::string_view text);

class CMlReaderFrame {
public:
    static constexpr int kStyleSlotCount = 11;
    // The colour that marks what is newer than the target version.
    static constexpr int kMarkingColor = kCmlMarkingColor;

    // class_name opens the reports of the reader ("CMlLatex"); empty_code is the error it reports when its tree
    // gives no QVF text (0: none).
    CMlReaderFrame(const cml_import_settings_t& settings, std::string class_name, int empty_code);
    ~CMlReaderFrame();
    CMlReaderFrame(const CMlReaderFrame&) = delete;
    CMlReaderFrame& operator=(const CMlReaderFrame&) = delete;

    // The start of a main reading entry (entry names it in the report): a fresh tree, information and settings
    // object for the target platform and version, the default font and the style slots, and the settings and
    // version installed for the nodes made from here on. False with the reason in CMlError.
    bool SetUp(const char* entry);
    // Replaces out with the information block, the settings block and the tree's content; false, out unchanged,
    // when the tree gives no content.
    bool OutputQvf(std::string& out);
    // The settings block also carries the style and size rows, so that the QVF text goes to a notation writer
    // as it stands (the writers take the point size from size 0).
    void WriteStylesAndSizes() { styles_and_sizes_ = true; }

    const cml_import_settings_t& GetSettings() const { return settings_; }
    CMlInformation* GetInformation() const { return information_.get(); }
    CMlPreference* GetPreference() const { return preference_.get(); }
    CMlTopEquation* GetRoot() const { return root_.get(); }
    const std::string& GetDefaultFont() const { return default_font_; }
    const CMlAttribute& GetStyleSlot(int id) const { return style_slots_[static_cast<std::size_t>(id)]; }

    // Adds symbol `id` of the symbol table under parent with the attribute given, which it gives up where it says
    // no more than the symbol's own slot (a Greek letter's, where the letter stands upright).
    void AddSymbol(int id, int code, const CMlAttribute& attribute, CMlTemplate* parent) const;
    // The attribute text takes: the slot of what it begins with (a letter the variable slot, a digit the number
    // slot, anything else the default one), or the variable slot's size and colour in the math alphabet the
    // element asks for; the element's face over it; present only where it differs from that slot. With
    // font_name_faces, a slot font named with its face ("... Bold Italic") is read as that face: bits asking for
    // it again go, and a name whose face is not asked for loses the face word.
    void ApplyFontStyle(CMlAttribute& out, std::string_view text, const CMlAttribute& element,
                        bool font_name_faces) const;

    // The attribute words of text take (a text's words, "if", "and"): upright in the element's face, in the variable
    // slot's font named by its number, as the LaTeX reader gives the words of "\text". The equation keeps them as
    // the words they are; letters in the variable slot's style are a variable's, which the editor sets in italic and
    // joins with the letters beside them ("x if y" would be the one variable "xify").
    CMlAttribute TextWordAttribute(const CMlAttribute& element) const;
    // The element's attribute with the look a character of the mathematical alphanumeric block gives its letter, as
    // the reader's font commands would: bold and italic as the face, an alphabet as its letter style (where
    // with_alphabet says the reader has that style for the letter; else the letter keeps the element's style).
    static CMlAttribute AlphanumericAttribute(const cml_alphanumeric& look, const CMlAttribute& element,
                                              bool with_alphabet);

private:
    std::string Context(const char* method) const { return class_name_ + "::" + method; }
    void FillStyleSlots(double size, const std::string& unit, int color);

    cml_import_settings_t settings_;
    std::string class_name_;
    int empty_code_;
    bool styles_and_sizes_ = false;
    std::unique_ptr<CMlInformation> information_;
    std::unique_ptr<CMlPreference> preference_;
    std::unique_ptr<CMlTopEquation> root_;
    std::string default_font_;
    std::array<CMlAttribute, kStyleSlotCount> style_slots_;
    // Last: it ends before the settings object it points at.
    std::optional<CMlConversionScope> scope_;
};

// Moves pos over blanks and control characters, never past the end of the text.
void skip_blank_chars(std::string_view text, std::size_t& pos);

// The user's locale, named as the locale-font table names locales: the Japanese and Korean locales by their
// Windows names ("Japanese_Japan.932", "Korean_Korea.949"), any other as the environment names it (LC_ALL,
// else LC_CTYPE, else LANG; "C" when none is set). The process locale is not changed.
std::string cml_user_locale_name();
