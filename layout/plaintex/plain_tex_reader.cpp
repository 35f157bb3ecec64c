// The Plain TeX reader's entry: the "\sqrt[n]" rewrite, the parse, and what a read reports.

#include <algorithm>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/plaintex/plain_tex_reader.h"

namespace {

// "\sqrt[n]{x}" is read as "\root{n}\of{x}". Where each "]" became the longer "}\of" goes to `widened`. The text
// is written once, a stretch at a time.
std::string rewrite_root_indexes(std::string_view input, std::vector<std::size_t>& widened) {
    constexpr std::string_view opening = "\\sqrt[";
    std::string text;
    text.reserve(input.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = input.find(opening, from);
        if (at == std::string_view::npos) break;
        text.append(input.substr(from, at - from));
        text += "\\root{";
        from = at + opening.size();
        const std::size_t close = input.find(']', from);
        if (close == std::string_view::npos) break;
        text.append(input.substr(from, close - from));
        widened.push_back(text.size());
        text += "}\\of";
        from = close + 1;
    }
    text.append(input.substr(from));
    return text;
}

// Whether a chain holds nothing but boxes and piles, however nested: an equation that shows nothing.
bool holds_nothing(const ceq* first) {
    for (const ceq* n = first; n != nullptr; n = n->next) {
        if (n->kind != ceq_kind_box && n->kind != ceq_kind_multibox) return false;
        if (!holds_nothing(n->first_child)) return false;
    }
    return true;
}

}  // namespace

plain_tex_reader::plain_tex_reader(std::string_view text) {
    text_ = rewrite_root_indexes(text, widened_at_);
    // Lines of the text as given: places are told in it.
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            line_starts_.push_back(i + 1);
    }
}

plain_tex_reader::~plain_tex_reader() { free_chain(root_); }

plain_tex_environment& plain_tex_reader::environment() {
    // Every scope pushes one before its characters are made; an empty stack is the document's.
    if (environments_.empty()) environments_.emplace_back();
    return environments_.back();
}

std::int32_t plain_tex_reader::push_environment(bool inherit_face) {
    plain_tex_environment e;
    // A brace keeps only the face; "\mathstyle" before it drops that too.
    if (inherit_face && (pending_style_ & 1) == 0) e.face = environment().face;
    pending_style_ = 0;
    environments_.push_back(std::move(e));
    return static_cast<std::int32_t>(environments_.size());
}

void plain_tex_reader::pop_environment_to(std::int32_t depth) {
    if (depth < 0) depth = 0;
    if (environments_.size() > static_cast<std::size_t>(depth)) environments_.resize(static_cast<std::size_t>(depth));
}

void plain_tex_reader::set_root(ceq* root) {
    free_chain(root_);
    root_ = root;
}

void plain_tex_reader::syntax_error(const char* message) {
    if (error_reported_) return;
    error_reported_ = true;
    if (!pending_error_.message.empty()) {
        error_ = pending_error_;
        return;
    }
    std::string text = message;
    // Bison names tokens by their grammar names; the user knows them by what they typed.
    const std::string prefix = "syntax error";
    if (text == "memory exhausted") {
        text = too_large_ ? "more than " + std::to_string(k_max_characters) + " characters in one equation"
                          : "nested deeper than the reader's " + std::to_string(k_max_depth) + " parser states";
    } else if (text.rfind(prefix, 0) == 0) {
        const std::size_t at = std::min(token_start_, text_.size());
        const std::size_t end = std::min(text_.size(), at + 24);
        std::string seen = text_.substr(at, end - at);
        const std::size_t line_end = seen.find_first_of("\r\n");
        if (line_end != std::string::npos) seen.resize(line_end);
        text = seen.empty() ? "the text ends where more math was expected" : "unexpected \"" + seen + "\"";
    }
    error_ = {place_of(std::min(token_start_, text_.size())), text};
}

void plain_tex_reader::absorbed_error() {
    if (!error_reported_) return;
    absorbed_.push_back(error_);
    error_reported_ = false;
    error_ = {};
    pending_error_ = {};
}

void plain_tex_reader::fail(const std::string& message) {
    failed_ = true;
    error_ = {token_place(), message};
}

plain_tex_read_result plain_tex_reader::run() {
    plain_tex_read_result result;
    if (text_.empty()) {
        result.error = {{1, 1}, "the text is empty"};
        return result;
    }
    if (text_.find('$') == std::string::npos) {
        result.error = {{1, 1}, "the text holds no \"$\" to open its math"};
        return result;
    }
    const int status = plain_tex_parse(*this);
    if (status != 0 || root_ == nullptr || error_reported_) {
        result.error = error_;
        if (result.error.message.empty())
            result.error = {place_of(std::min(pos_, text_.size())), "the math is not closed"};
        if (status == 2 && error_.message.empty()) result.error.message = "out of memory";
        free_chain(root_);
        root_ = nullptr;
        return result;
    }
    if (!absorbed_.empty() && holds_nothing(root_)) {
        // Every part of the math went with the groups left empty: nothing was read, and the first error says why.
        result.error = absorbed_.front();
        free_chain(root_);
        root_ = nullptr;
        return result;
    }
    result.root = root_;
    root_ = nullptr;
    result.absorbed = std::move(absorbed_);
    result.unknown_words = std::move(unknown_words_);
    plain_tex_fix_tree(0, result.root);
    return result;
}

plain_tex_read_result read_plain_tex(std::string_view text) {
    plain_tex_reader reader(text);
    return reader.run();
}
