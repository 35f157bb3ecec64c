#include "app/document/tex_reading.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/converter_messages.h"
#include "app/document/plain_tex_text.h"
#include "convert/ml_convert.h"

namespace qv::app {

namespace {

// The LaTeX reader's word for a command it kept as its own text.
constexpr std::string_view k_latex_kept_as_text = "The Command was ignored";

// The words of `words` the text itself defines as their letters, as the Plain TeX writer's documents do
// ("\def\NAME{...}"). The text is gone through once for its definitions, where looking for each word's definition
// in the whole text took as long as the text for every word: a text of many words no reader knows took the square of
// its length.
std::set<std::string> words_defined_as_letters(const std::string& text, const std::vector<std::string>& words) {
    const std::set<std::string> asked(words.begin(), words.end());
    std::set<std::string> defined;
    constexpr std::string_view k_def = "\\def\\";
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t at = text.find(k_def); at != std::string::npos; at = text.find(k_def, at + 1)) {
        std::size_t end = at + k_def.size();
        while (end < text.size() && is_letter(text[end])) ++end;
        const std::string word = text.substr(at + k_def.size(), end - at - k_def.size());
        if (word.empty() || !asked.contains(word) || defined.contains(word)) continue;
        const std::string definition = plain_tex_letter_word_definition(word);
        if (text.compare(at, definition.size(), definition) == 0) defined.insert(word);
    }
    // A word that is not all letters has no definition the loop reads; it is looked for as before.
    for (const std::string& word : asked) {
        if (!word.empty() && std::all_of(word.begin(), word.end(), is_letter)) continue;
        if (text.find(plain_tex_letter_word_definition(word)) != std::string::npos) defined.insert(word);
    }
    return defined;
}

// The text with the display that is math segment `math_index` in single dollars, where it stands, so that LaTeX reads
// it as it reads in-line math; else with the first "$$" pair so.
std::string in_single_dollars(const std::string& text, int math_index) {
    std::string single = text;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (math_index >= 1 && cml_latex_segment_spans(text, spans) &&
        spans.size() >= static_cast<std::size_t>(math_index)) {
        const auto [begin, end] = spans[static_cast<std::size_t>(math_index) - 1];
        if (end - begin >= 4 && text.compare(begin, 2, "$$") == 0 && text.compare(end - 2, 2, "$$") == 0) {
            single.erase(end - 1, 1);
            single.erase(begin, 1);
            return single;
        }
    }
    std::size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        at = single.find("$$", at);
        if (at == std::string::npos) break;
        single.erase(at, 1);
        ++at;
    }
    return single;
}

std::string unknown_word_loss(const std::string& word) {
    return "\\" + word + ": a word no reader knows, read as its letters";
}

struct latex_attempt {
    bool read = false;
    std::string qvf;
    std::vector<CMlWarning::Record> records;
    // Whether the segment is display math in "$$" pairs, which LaTeX leaves to the dialect, and that display.
    bool display = false;
    std::string segment;
};

latex_attempt read_latex(const std::string& text, const cml_import_settings_t& settings) {
    latex_attempt attempt;
    attempt.read = cml_latex_to_qvf(text, attempt.qvf, settings, attempt.display, attempt.segment);
    attempt.records = CMlWarning::GetInstance().GetRecords();
    return attempt;
}

void keep_latex(tex_reading& reading, latex_attempt& attempt) {
    reading.by = tex_reading::reader::latex;
    reading.qvf = std::move(attempt.qvf);
    for (const CMlWarning::Record& record : attempt.records)
        (is_converter_loss(record) ? reading.losses : reading.notes).push_back(converter_record_text(record));
}

}  // namespace

tex_reading read_tex_math(const std::string& text, const cml_import_settings_t& settings) {
    tex_reading reading;
    latex_attempt first = read_latex(text, settings);
    if (first.read) {
        keep_latex(reading, first);
        return reading;
    }
    // Not read, and no display: LaTeX's failure stands, in the converters' error record.
    if (!first.display) return reading;

    // Display math: the dialect's, when it reads whole knowing every word. A word it does not know is one a
    // standalone document defines as its letters (the reader's own meaning of it), a word of LaTeX's, or a word no
    // reader knows.
    plain_tex_import plain = plain_tex_display_to_qvf(text, settings.math_index, first.segment);
    const std::set<std::string> defined = words_defined_as_letters(text, plain.unknown_words);
    std::vector<std::string> unknown;
    for (const std::string& word : plain.unknown_words)
        if (!defined.contains(word)) unknown.push_back(word);
    const bool whole = !plain.qvf.empty() && plain.absorbed.empty();
    if (whole && unknown.empty()) {
        reading.by = tex_reading::reader::plain_tex;
        reading.qvf = std::move(plain.qvf);
        return reading;
    }

    latex_attempt latex = read_latex(in_single_dollars(text, settings.math_index), settings);
    // The commands LaTeX kept as their own text, once, not looked for among all its remarks for each word.
    std::set<std::string> kept;
    for (const CMlWarning::Record& record : latex.records)
        if (record.message == k_latex_kept_as_text) kept.insert(record.subject);
    const auto kept_as_text = [&](const std::string& word) { return kept.contains("\\" + word); };
    const bool latex_words = latex.read && std::any_of(unknown.begin(), unknown.end(),
                                                       [&](const std::string& w) { return !kept_as_text(w); });
    const bool latex_whole = latex.read && std::none_of(latex.records.begin(), latex.records.end(), is_converter_loss);
    // LaTeX's words make it LaTeX, whatever else stands in it; and what LaTeX reads whole, the dialect failing on
    // it, is LaTeX.
    if (latex_words || (!whole && latex_whole)) {
        keep_latex(reading, latex);
        return reading;
    }
    reading.by = tex_reading::reader::plain_tex;
    if (plain.qvf.empty()) {
        reading.error = std::move(plain.error);
        return reading;
    }
    reading.qvf = std::move(plain.qvf);
    for (const plain_tex_problem& p : plain.absorbed) reading.losses.push_back(plain_tex_lost_text(p));
    for (const std::string& word : unknown) reading.losses.push_back(unknown_word_loss(word));
    return reading;
}

}  // namespace qv::app
