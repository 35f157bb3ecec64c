#pragma once
// Copy, Cut, the Copy As commands and Paste. The commands write the selection as QVF text and hand
// it to the clipboard service, which the document installs (the clipboard, its formats and the
// converters live above the editor); Paste asks the service what the clipboard holds and inserts
// it as one undoable step, or types it.

#include <cstdint>
#include <string>

#include "editing/actions/caction_palette.h"
#include "editing/editor/ceqn_action.h"

// What Paste is given besides the clipboard, set by its caller around the command.
struct ceqn_paste_inputs {
    const std::string* native_text = nullptr;  // QVF text of a dropped equation object
    const std::string* drop_text = nullptr;    // dropped text, used instead of the clipboard's text
    bool as_text = false;                      // Paste as Text
    // Convert the selected characters as TeX: the clipboard is not read. Paste fills tex_text
    // from the selection before it asks the clipboard service.
    bool tex_mode = false;
    const std::string* tex_text = nullptr;
};

// What Paste does with what it found.
struct ceqn_paste_source {
    enum class kind { refuse, insert, type };
    kind what = kind::refuse;
    std::string text;  // the QVF text to insert, or the text to type
};

// The longest text Paste types, key by key: a longer one is refused with a message.
inline constexpr std::size_t ceqn_paste_type_max_bytes = 500;
inline constexpr const char* k_paste_type_too_long =
    "The text on the clipboard could not be read as an equation, and it is too long to be typed.\nPlease paste "
    "500 bytes or shorter text.";
inline constexpr const char* k_paste_as_text_too_long =
    "Can not Paste as Text. Text is too long.\nPlease try again with 500 bytes or shorter text.";
// Paste refuses QVF text shorter than this (no equation is that short).
inline constexpr std::size_t ceqn_paste_min_qvf_bytes = 50;

class ceqn_clipboard_service {
public:
    virtual ~ceqn_clipboard_service() = default;
    // The flag word of Copy under the current options.
    virtual std::uint32_t copy_bits() = 0;
    // Puts the QVF text on the clipboard in the formats of `bits`; true when all were placed.
    virtual bool copy(const std::string& qvf, std::uint32_t bits) = 0;
    // Finds what to paste (the sources in their order, the converters' failures reported).
    virtual ceqn_paste_source paste_source(const ceqn_paste_inputs& inputs) = 0;
};
// The service in use; none until the document installs one (the commands then fail).
void ceqn_set_clipboard_service(ceqn_clipboard_service* service);
ceqn_clipboard_service* ceqn_get_clipboard_service();
// The editor's selection as QVF text, as Copy writes it; empty when there is nothing to copy.
std::string ceqn_selection_qvf_text(ceqn_editor* e);

// The flag words of the Copy As commands.
namespace copy_as_bits {
inline constexpr std::uint32_t mathml = 0x4000F0;
inline constexpr std::uint32_t ams_latex = 0x400F0;
inline constexpr std::uint32_t latex = 0x200F0;
inline constexpr std::uint32_t mediawiki = 0x800F0;
inline constexpr std::uint32_t zoho = 0x1000F0;
inline constexpr std::uint32_t plain_tex = 0x100F0;
inline constexpr std::uint32_t google_docs = 0x2100F0;
inline constexpr std::uint32_t asciimath = 0x10000F0;
inline constexpr std::uint32_t speech = 0x20000F0;
inline constexpr std::uint32_t wolfram = 0x40000F0;
inline constexpr std::uint32_t png = 0x2000;
}  // namespace copy_as_bits

// Copy and the Copy As commands: never kept, the equation unchanged.
class caction_copy : public ceqn_action {
public:
    explicit caction_copy(ceqn_editor* editor, std::int32_t kind = kind_copy);
    // Copy with the options' flag word.
    bool execute() override;
    // Copy with the given flag word.
    bool execute(std::uint32_t bits);
    bool undo() override { return false; }
    bool redo() override { return false; }
};

// Copy as LaTeX: variant 0 LaTeX, 1 AMS LaTeX, 2 MediaWiki TeXvc, 8 bare (Zoho); any other LaTeX.
class caction_copyAsLaTeX : public caction_copy {
public:
    explicit caction_copyAsLaTeX(ceqn_editor* editor) : caction_copy(editor, kind_copyAsLaTeX) {}
    bool execute() override { return false; }
    bool execute(int variant);
};

// Copy as Plain TeX: a low byte of 0 the plain form, any other the Google Docs form.
class caction_copyAsTeX : public caction_copy {
public:
    explicit caction_copyAsTeX(ceqn_editor* editor) : caction_copy(editor, kind_copyAsTeX) {}
    bool execute() override { return false; }
    bool execute(int variant);
};

// Cut: Copy, then the selection removed as one undoable step.
class caction_cut : public ceqn_action {
public:
    explicit caction_cut(ceqn_editor* editor);
    ~caction_cut() override;
    bool execute() override;
    bool undo() override;
    bool redo() override;

    caction_blockdelete* selection_delete = nullptr;
};

// Paste: what the clipboard service found, inserted like a clip (one undo step), or typed.
class caction_paste : public caction_macro {
public:
    explicit caction_paste(ceqn_editor* editor);
    bool execute() override { return execute(ceqn_paste_inputs{}); }
    // True when something was inserted (state done) or typed (state created: the typing and Return
    // steps hold the undo, the paste itself nothing).
    bool execute(const ceqn_paste_inputs& inputs);
};
