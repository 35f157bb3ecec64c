// The Speak and web query commands: the equation (or the selection) goes through a notation
// converter and the result is spoken by the speech voice, or opened as a web address with the
// desktop's browser. Converter text never reaches a shell: the spoken text is percent-encoded into
// one query value and only http and https addresses are opened.
#include "app/commands/speech_commands.h"

#include <cctype>
#include <cstdio>

#include "app/commands/command_ids.h"
#include "app/commands/keymap.h"
#include "app/document/doc_text_writers.h"
#include "app/values/program_helpers.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/options/impexp_options.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

// The node tested is the caret node, or the node after the caret when there is none. It counts
// when its parent is a template or a character.
bool caret_is_sub_object(const CQuorvelixDoc& d) {
    const ceq* n = d.caret_node != nullptr ? d.caret_node : d.caret_after;
    return n != nullptr && n->parent != nullptr &&
           (n->parent->kind == ceq_kind_template || n->parent->kind == ceq_kind_char);
}

// snprintf cuts the message to fit the 600-byte buffer.
void tell_export_error() {
    char text[600];
    std::snprintf(text, sizeof text, k_export_error_format, converter_failure_text().c_str());
    qv::platform::message_box(text, "Quorvelix", qv::platform::message_buttons::ok, qv::platform::message_icon::error);
}

// No root, or a root without children, counts as empty; both commands are disabled then.
bool equation_empty(const CQuorvelixDoc& d) { return d.root == nullptr || d.root->first_child == nullptr; }

void on_speak(command_context& c) {
    // When a selection is active and the caret sits inside a template or character, Speak does
    // nothing.
    if (c.doc.selection_active != 0 && caret_is_sub_object(c.doc)) return;
    std::string qvf;
    // Works on the selection when there is one, else on the whole equation; nothing written means
    // nothing to speak.
    if (!document_qvf_text(c.doc, qvf)) return;
    const impexp_options_t o = impexp_options().GetOptions();
    speech_options_t settings;
    settings.compact = static_cast<std::int16_t>(o.CompactFormat);
    settings.read_by_word = o.MathSpeechReadByWord;
    settings.read_by_whole_number = o.MathSpeechReadByWholeNumber;
    settings.all_end_clause = o.MathSpeechAllEndClause;
    settings.end_clause = o.MathSpeechEndClause;
    settings.dash_between = o.MathSpeechDashBetween;
    std::string spoken;
    if (!cml_qvf_to_mathspeech(qvf, spoken, settings)) {
        tell_export_error();
        return;
    }
    // An empty conversion ends the command without a message.
    if (spoken.empty()) return;
    // MathSpeechUseLink picks the output: 0 uses the voice, 1 the built-in web service, and 2 the
    // address in the user's option; other values do nothing.
    switch (o.MathSpeechUseLink) {
        case 0:
            if (!c.services.speak(spoken)) qv::platform::message_box(k_no_voice_message, "Quorvelix");
            break;
        case 1:
            c.services.open_web_address(speech_web_address(k_speech_web_service, spoken));
            break;
        case 2: {
            // The user's own service: without a web address in the option nothing is opened.
            const std::string address = speech_web_address(o.SpeechDefaultLink, spoken);
            if (address.empty()) {
                qv::platform::message_box(k_bad_speech_link_message, "Quorvelix", qv::platform::message_buttons::ok,
                                          qv::platform::message_icon::warning);
            } else {
                c.services.open_web_address(address);
            }
            break;
        }
        default:
            break;
    }
}
void update_speak(command_context& c, command_ui& ui) {
    // The menu text follows the selection: "Speak Selection" with one, "Speak All" without.
    ui.text = menu_text(cmd::speak, c.doc.selection_active != 0 ? "Sp&eak Selection" : "Sp&eak All");
    ui.enabled = !equation_empty(c.doc);
}

// Here the converter's output is itself the address. It is opened only when it passes
// is_web_address, and only after any converter warnings are shown.
void on_wolfram_query(command_context& c) {
    std::string qvf;
    if (!document_qvf_text(c.doc, qvf)) return;
    const impexp_options_t o = impexp_options().GetOptions();
    asciimath_options_t settings;
    settings.compact = static_cast<std::int16_t>(o.CompactFormat);
    settings.delimiter_type = o.AsciiMathDelimiter;
    std::string query;
    if (!cml_qvf_to_wolfram_query(qvf, query, settings)) {
        tell_export_error();
        return;
    }
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (!warnings.empty()) qv::platform::message_box(warnings, "Quorvelix");
    if (!query.empty() && is_web_address(query)) c.services.open_web_address(query);
}
void update_wolfram_query(command_context& c, command_ui& ui) { ui.enabled = !equation_empty(c.doc); }

// Each entry holds a command id, the default menu text, the handler and the updater.
constexpr command_entry k_speech_commands[] = {
    {cmd::speak, "Sp&eak Selection", on_speak, update_speak},
    {cmd::wolfram_query, "See the result in &Wolfram Alpha", on_wolfram_query, update_wolfram_query},
};

}  // namespace

// Keeps letters, digits and - _ . ~ and writes every other byte as %XX in upper-case hex, so "x +
// 1" becomes "x%20%2B%201". Bytes of 0x80 and above are encoded one by one, because the 0x80 test
// stops isalnum from accepting them.
std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x80 && std::isalnum(c) != 0) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool is_web_address(std::string_view address) {
    auto starts = [&](std::string_view prefix) {
        if (address.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // No blanks or control characters: they would end the address early in any opener.
    for (const char ch : address)
        if (static_cast<unsigned char>(ch) <= ' ' || ch == 0x7F) return false;
    return true;
}

// The encoded text is appended right after the service address, so that address must end where the
// query value begins. An empty string comes back when the service fails the check.
std::string speech_web_address(std::string_view service, std::string_view spoken) {
    if (!is_web_address(service)) return {};
    return std::string(service) + percent_encode(spoken);
}

// A selection is written as a kind-1 ceqn_selection copied from the document's selection ends and
// caret; otherwise the whole equation is written. Returns false when writing fails or yields no
// text, and the text is copied by its length.
bool document_qvf_text(CQuorvelixDoc& doc, std::string& qvf) {
    mystring text;
    bool written = false;
    if (doc.selection_active != 0) {
        ceqn_selection s;
        s.kind = 1;
        s.start_box = doc.selection_start_box;
        s.end_box = doc.selection_end_box;
        s.start_node = doc.selection_start_node;
        s.end_node = doc.selection_end_node;
        s.caret_node = doc.caret_node;
        written = ceqn_export_mgr::write_selection(&doc, s, &text);
    } else {
        written = ceqn_export_mgr::write_equation(&doc, &text);
    }
    if (!written || text.length() == 0) return false;
    qvf.assign(text.c_str(), text.length());
    return true;
}

// A span over the two command entries above.
std::span<const command_entry> speech_commands() { return k_speech_commands; }

}  // namespace qv::app
