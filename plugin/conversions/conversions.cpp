/*
 * Converts between text and equations. convert_selection finds a formula between delimiters around
 * the caret, or the word before the caret when no delimiter is found, adds a missing end delimiter
 * and selects the result. convert_text_selection then swaps the selected text for an inline
 * placeholder and hands the formula's text to a session. replace_inline_item_with_text goes the
 * other way: it deletes an inline equation's anchor and inserts text there. on_convert_menu
 * dispatches the three menu commands, and conversion_prefs_dialog holds the delimiter preferences,
 * switching off incomplete formats before they are stored.
 */
#include "plugin/conversions/conversions.h"

#include "plugin/files/placeholder.h"
#include "plugin/placing/placing.h"
#include "plugin/selection/qv_suite.h"

namespace qv::plugin {

using namespace host;

namespace {

constexpr char32_t k_carriage_return = 13, k_tab = 9, k_space = 32;

// Decodes UTF-8 from the lead byte's count of continuation bytes and its low bits. Example: C3 A9
// gives 0x03 << 6 | 0x29 = 0xE9. A stray continuation byte becomes a code of its own, and a
// sequence cut off by the end keeps what was read.
std::u32string utf32(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        std::size_t j = i + 1;
        for (int k = 0; k < extra && j < text.size(); ++k, ++j)
            code = (code << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        out.push_back(code);
        i = j;
    }
    return out;
}

// Encodes each code point in 1 to 4 bytes by its range; for example, U+00E9 becomes C3 A9.
std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A literal search inside [start, end) of the text: the match's [start, end).
std::optional<std::pair<std::size_t, std::size_t>> find_in(const std::u32string& text, std::u32string_view what,
                                                           std::size_t start, std::size_t end) {
    // An empty pattern, an empty or reversed range, or a range past the text finds nothing.
    if (what.empty() || start >= end || end > text.size()) return std::nullopt;
    const std::size_t at = std::u32string_view(text).substr(start, end - start).find(what);
    if (at == std::u32string_view::npos) return std::nullopt;
    return std::pair{start + at, start + at + what.size()};
}

}  // namespace

// A custom begin delimiter longer than one character is tried before plain TeX's, otherwise after
// it; LaTeX, MathML and native text follow.
std::vector<delimiter_pair> delimiter_list(const conversion_prefs& prefs) {
    std::vector<delimiter_pair> out;
    if (prefs.custom.begin.size() > 1) {
        out = {prefs.custom, prefs.plain_tex};
    } else {
        out = {prefs.plain_tex, prefs.custom};
    }
    out.push_back(prefs.latex);
    out.push_back(prefs.mathml);
    out.push_back(prefs.native_text);
    return out;
}

bool convert_selection(plugin_context& context, const std::vector<delimiter_pair>& delimiters, std::size_t* inserted) {
    layout_host& host = context.host;
    if (inserted != nullptr) *inserted = 0;
    const selection s = host.current_selection();
    if (!s.text) return false;
    const item_id story = s.text->story;
    std::u32string text = host.story_text(s.document, story);
    // The caret is clamped so that a position past the story's end is read as its end.
    const std::size_t c = std::min(s.text->start, text.size());
    // The paragraph the caret stands in; a caret at a paragraph's end (or the story's) is in it.
    std::size_t b = text.size(), e = text.size();
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t cr = text.find(k_carriage_return, start);
        const std::size_t end = cr == std::u32string::npos ? text.size() : cr;
        // start < c puts a caret at a paragraph's start outside it. Example: in "ab\rcd", c = 2
        // gives b = 0 and e = 2, while c = 3 matches no paragraph and leaves b = e = 5.
        if (start < c && c <= end) {
            b = start, e = end;
            break;
        }
        if (cr == std::u32string::npos) break;
        start = cr + 1;
    }
    // Begin delimiters are searched only from the paragraph's start up to the caret.
    std::size_t from = std::min(b, c);
    std::optional<std::pair<std::size_t, std::size_t>> candidate;
    // Where the candidate's end delimiter ends when it stands before the caret (0: it does not).
    std::size_t closed_at = 0;
    std::u32string candidate_end;
    // from carries over between pairs, so each pair is searched only after the last match of the
    // pairs before it, and the last begin delimiter found before the caret becomes the candidate.
    for (const delimiter_pair& pair : delimiters) {
        const std::u32string begin = utf32(pair.begin), close = utf32(pair.end);
        while (const auto match = find_in(text, begin, from, c)) {
            candidate = match;
            candidate_end = close;
            from = match->second;
            closed_at = 0;
            // A formula finished before the caret keeps its end delimiter: where begin and end are
            // alike ("$$"), its end is no new beginning.
            if (const auto closing = find_in(text, close, match->second, c)) {
                closed_at = closing->second;
                from = closing->second;
            }
        }
    }
    std::size_t start = 0, end = 0;
    if (candidate) {
        start = candidate->first;
        // Only an open candidate is searched again, up to the paragraph's end; max keeps that
        // range from being reversed.
        const auto closing = closed_at != 0
                                 ? std::nullopt
                                 : find_in(text, candidate_end, candidate->second, std::max(e, candidate->second));
        if (closed_at != 0) {
            // The end delimiter stands before the caret: the formula runs to the caret.
            end = std::max(closed_at, c);
        } else if (closing) {
            end = closing->second;
        } else {
            // No end delimiter in the paragraph: one is inserted at the caret and the story is
            // read again. Example: "$a$ and $b" with the caret at its end selects "$b$" and
            // reports 1 inserted.
            if (!host.insert_text(s.document, {story, c}, candidate_end)) return false;
            text = host.story_text(s.document, story);
            end = c + candidate_end.size();
            if (inserted != nullptr) *inserted = candidate_end.size();
        }
    } else {
        // Without delimiters, the scan back from the caret stops at a carriage return, tab or
        // space only once two or more characters lie between it and the caret. For example, "x y"
        // is taken whole, while "ab cd" yields "cd".
        std::size_t a = c;
        while (a > 0) {
            const char32_t ch = text[a - 1];
            if ((ch == k_carriage_return || ch == k_tab || ch == k_space) && c - (a - 1) - 1 > 1) break;
            --a;
        }
        start = a, end = c;
    }
    // The end is clamped to the story, which may have been read again.
    end = std::min(end, text.size());
    host.select({s.document, {}, text_range{story, std::min(start, end), end}});
    return true;
}

bool convert_text_selection(plugin_context& context, session_starter& sessions, std::size_t inserted_end) {
    layout_host& host = context.host;
    const auto chosen = qv_suite(context).get_selected_text();
    if (!chosen) return false;
    const selection s = host.current_selection();
    const std::size_t length = host.story_text(s.document, chosen->story).size();
    text_range range{chosen->story, chosen->start, chosen->start};
    // The chosen range is kept only when it starts inside the story, is not empty and is shorter
    // than the whole story; otherwise an empty range at its start is used.
    if (chosen->start < length && chosen->end > chosen->start && chosen->end - chosen->start < length)
        range.end = chosen->end;
    const auto placeholder = save_empty_eps_file(context);
    if (!placeholder) return false;
    // The formula's text goes only together with the placeholder coming in: one step, taken back
    // whole when either fails or no session takes the text.
    command_sequence sequence(host, s.document, k_convert_text_sequence);
    const auto item = insert_inline_equation(context, s.document, range, *placeholder);
    if (!item) return false;
    const std::u32string& formula = chosen->text;
    // The original drops the end delimiter the search inserted: "$b$" with 1 inserted gives "$b".
    const std::u32string original = formula.substr(0, formula.size() - std::min(inserted_end, formula.size()));
    if (!sessions.start_text_session({s.document, *item}, utf8(formula), utf8(original))) return false;
    return sequence.end(true);
}

bool replace_inline_item_with_text(plugin_context& context, item_ref item, std::string_view text,
                                   std::string_view sequence_name) {
    layout_host& host = context.host;
    const auto anchor = host.anchor(item);
    if (!anchor) return false;
    const std::u32string characters = utf32(text);
    command_sequence sequence(host, item.document, sequence_name);
    // Deleting the anchor character deletes its item.
    if (!host.delete_text(item.document, {anchor->story, anchor->index, anchor->index + 1})) return false;
    // Empty text only deletes the equation.
    if (!characters.empty() && !host.insert_text(item.document, *anchor, characters)) return false;
    // The caret is left just after the inserted text.
    const std::size_t behind = anchor->index + characters.size();
    host.select({item.document, {}, text_range{anchor->story, behind, behind}});
    return sequence.end(true);
}

bool on_convert_menu(plugin_context& context, session_starter& sessions, convert_command command) {
    qv_suite suite(context);
    switch (command) {
        case convert_command::selection_to_equation:
            // A text range goes to the text conversion, a graphic that is not an inline equation
            // goes to an image-to-EPS session, and anything else does nothing.
            if (suite.has_text_range()) return convert_text_selection(context, sessions);
            if (suite.is_graphic_selected() && !suite.is_inline_equation_selected()) {
                const auto graphic = suite.selected_graphic();
                return graphic && start_image_to_eps_session(context.host, sessions, *graphic);
            }
            return false;
        case convert_command::text_to_equation: {
            // An end delimiter the search inserts goes again when the conversion does not happen.
            const document_id document = context.host.current_selection().document;
            command_sequence sequence(context.host, document, k_convert_text_sequence);
            std::size_t inserted = 0;
            // && skips the text conversion when the search fails; convert_text_selection opens its
            // own sequence inside this one.
            return sequence.end(convert_selection(context, delimiter_list(context.conversion), &inserted) &&
                                convert_text_selection(context, sessions, inserted));
        }
        case convert_command::equation_to_text: {
            const auto equation = suite.selected_equation();
            return equation && start_eps_to_text_session(context.host, sessions, *equation);
        }
    }
    return false;
}

void conversion_prefs_dialog::initialize(const conversion_prefs& prefs) {
    fields = prefs;
    // Each switch enables its dependent controls: the caret option the format fields, the target
    // choice its list.
    formats_enabled = prefs.caret;
    target_list_enabled = prefs.target_choice;
}

void conversion_prefs_dialog::set_caret(bool on) {
    fields.caret = on;
    formats_enabled = on;
}

void conversion_prefs_dialog::set_target_choice(bool on) {
    fields.target_choice = on;
    target_list_enabled = on;
}

// Default brings back conversion_prefs::initial() together with the enabled states it implies.
void conversion_prefs_dialog::restore_initial() { initialize(conversion_prefs::initial()); }

std::optional<int> conversion_prefs_dialog::validate(layout_host& host) {
    std::optional<int> invalid;
    delimiter_pair* formats[] = {&fields.plain_tex, &fields.latex, &fields.mathml, &fields.native_text, &fields.custom};
    // Each enabled format missing a delimiter is switched off with its own alert, and the last
    // one's index is returned. Example: LaTeX and custom both incomplete give two alerts and 4.
    for (int i = 0; i < 5; ++i) {
        delimiter_pair& format = *formats[i];
        if (format.enabled && (format.begin.empty() || format.end.empty())) {
            host.alert(alert_kind::warning, k_delimiters_missing_alert);
            format.enabled = false;
            invalid = i;
        }
    }
    return invalid;
}

bool conversion_prefs_dialog::apply(plugin_context& context) const {
    // The fields become the context's preferences even when writing fails; the result is false
    // without a data folder or when the write fails.
    context.conversion = fields;
    return !context.data_folder.empty() && write_conversion_prefs(context.data_folder, context.conversion);
}

}  // namespace qv::plugin
