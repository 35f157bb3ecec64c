/*
 * Answers the plug-in commands' questions about the selection, asking the host for the current
 * selection again on each call through current(); nothing is cached between calls. Item selections
 * are checked item by item with the equation helpers. Text selections are mapped to equations
 * through the inline items anchored at given character indices. edit_equation hands linked
 * equations to the session starter. The two baseline operations wrap their shifts in one command
 * sequence and then select the user's selection again.
 */
#include "plugin/selection/qv_suite.h"

#include <algorithm>

#include "plugin/placing/equation_items.h"
#include "plugin/placing/placing.h"

namespace qv::plugin {

using namespace host;

namespace {

constexpr char32_t k_carriage_return = 13;

}  // namespace

// Scans every inline item of the story and keeps those whose anchor index lies in the half-open
// range [start, end). collect_equations may add none, one or several equations for each such item.
std::vector<item_id> qv_suite::owned_equations(document_id document, text_range range) const {
    std::vector<item_id> out;
    const std::vector<item_id> anchored = context_.host.inline_items(document, range.story);
    for (const item_id item : anchored) {
        const auto at = context_.host.anchor({document, item});
        if (at && at->index >= range.start && at->index < range.end)
            collect_equations(context_.host, {document, item}, out);
    }
    return out;
}

// A plain graphic always counts. A graphic frame counts only when it holds an equation graphic
// that has a link.
bool qv_suite::is_graphic(item_ref item) const {
    const auto kind = context_.host.kind(item);
    if (kind == item_kind::graphic) return true;
    const auto graphic = equation_graphic(context_.host, item);
    return kind == item_kind::graphic_frame && graphic && context_.host.link(*graphic);
}

bool qv_suite::can_edit_selection() const {
    const selection s = current();
    // True once any selected item is an equation; a text selection has no items and gives false.
    return std::any_of(s.items.begin(), s.items.end(), [&](item_id item) {
        return is_equation(context_.host, {s.document, item});
    });
}

bool qv_suite::is_text_selection() const { return current().text.has_value(); }

suite_result qv_suite::edit_equation() {
    const selection s = current();
    // Without a session starter nothing can be edited.
    if (s.items.empty() || sessions_ == nullptr) return suite_result::not_done;
    suite_result result = suite_result::not_done;
    for (const item_id id : s.items) {
        const item_ref item{s.document, id};
        // Items with no readable equation link are skipped.
        if (!read_equation_link(context_.host, item)) continue;
        // An equation already open in the editor ends the whole loop at once with an alert. It
        // reports done, so later items start no session.
        if (sessions_->is_editing(item)) {
            context_.host.alert(alert_kind::information, k_edit_now_alert);
            return suite_result::done;
        }
        // Each linked item starts a session, and only the last start decides the result: a failure
        // followed by a success reports done.
        result = sessions_->start_session(session_mode::edit, item, {}) ? suite_result::done : suite_result::not_done;
    }
    return result;
}

suite_result qv_suite::insert_inline_equation(const std::filesystem::path& file, item_ref& out) {
    const selection s = current();
    // Only a text focus gives a place to insert. An item selection gives not_done and leaves out
    // untouched.
    if (!s.text) return suite_result::not_done;
    const auto item = plugin::insert_inline_equation(context_, s.document, *s.text, file);
    if (!item) return suite_result::not_done;
    out = {s.document, *item};
    return suite_result::done;
}

std::optional<item_ref> qv_suite::selected_equation() const {
    const selection s = current();
    if (s.text) {
        // An insertion point covers no character, so no equation is found for it.
        if (s.text->start == s.text->end) return std::nullopt;
        // Only the first character of the range is examined, and exactly one equation anchored
        // there is required: a range starting at index 5 looks at [5, 6).
        const std::vector<item_id> found =
            owned_equations(s.document, {s.text->story, s.text->start, s.text->start + 1});
        if (found.size() != 1) return std::nullopt;
        return item_ref{s.document, found.front()};
    }
    // For items, the first equation in selection order is taken.
    for (const item_id item : s.items)
        if (is_equation(context_.host, {s.document, item})) return item_ref{s.document, item};
    return std::nullopt;
}

std::size_t qv_suite::selected_item_count() const { return current().items.size(); }

bool qv_suite::is_inline_equation_selected() const {
    const selection s = current();
    return std::any_of(s.items.begin(), s.items.end(), [&](item_id item) {
        // The item must have a text anchor, meaning it is inline, as well as be an equation.
        return context_.host.anchor({s.document, item}) && is_equation(context_.host, {s.document, item});
    });
}

std::optional<item_ref> qv_suite::single_selected_item() const {
    const selection s = current();
    if (s.items.size() != 1) return std::nullopt;
    return item_ref{s.document, s.items.front()};
}

bool qv_suite::can_apply_to_selection() const {
    const selection s = current();
    if (s.text) {
        // For text, only an insertion point counts, and an equation must be anchored on the
        // character at the caret index.
        return s.text->start == s.text->end &&
               !owned_equations(s.document, {s.text->story, s.text->start, s.text->start + 1}).empty();
    }
    // Otherwise any inline equation among the items qualifies, or a lone selected item that is an
    // equation, anchored or not.
    if (is_inline_equation_selected()) return true;
    return s.items.size() == 1 && is_equation(context_.host, {s.document, s.items.front()});
}

bool qv_suite::has_text_range() const {
    const selection s = current();
    return s.text && s.text->start != s.text->end;
}

bool qv_suite::is_graphic_selected() const { return selected_graphic().has_value(); }

// With text length 10: a caret at 8 leaves 2 characters, which gives true unless text[8] is 13; a
// caret at 10 gives true; a caret at 0 gives false; a caret at 5 gives true.
bool qv_suite::is_caret_convertible() const {
    const selection s = current();
    if (!s.text) return false;
    const std::u32string text = context_.host.story_text(s.document, s.text->story);
    const std::size_t caret = s.text->start, length = text.size();
    if (caret > length) return false;
    if (length - caret < 3) return !(caret < length && text[caret] == k_carriage_return);
    return caret != 0;
}

std::optional<selected_text> qv_suite::get_selected_text() const {
    const selection s = current();
    if (!s.text) return std::nullopt;
    const std::u32string text = context_.host.story_text(s.document, s.text->story);
    // A reversed range, or one running past the story text, gives nullopt before any character is
    // read.
    if (s.text->start > s.text->end || s.text->end > text.size()) return std::nullopt;
    selected_text out;
    out.story = s.text->story;
    out.start = s.text->start;
    out.end = s.text->end;
    // Anchor characters are dropped, so out.text can be shorter than end - start while start and
    // end stay story indices.
    for (std::size_t i = s.text->start; i < s.text->end; ++i)
        if (text[i] != k_inline_anchor) out.text.push_back(text[i]);
    return out;
}

std::optional<item_ref> qv_suite::selected_graphic() const {
    const selection s = current();
    for (const item_id item : s.items)
        if (is_graphic({s.document, item})) return item_ref{s.document, item};
    return std::nullopt;
}

// Shifts by the negative of the bounds' top plus the header baseline, which is 0 when absent: top
// 4 and baseline 10 give a shift of -14.
bool qv_suite::align(item_ref item) {
    const auto header = read_item_header(context_.host, item);
    // Without an item header there is no baseline to read.
    if (!header) return false;
    // An item standing on a page has no baseline to sit on: it stays as it is.
    if (!context_.host.anchor(item)) return true;
    const auto bounds = context_.host.bounds(item);
    if (!bounds) return false;
    return shift_item_baseline(context_.host, item, -(bounds->top + header->baseline.value_or(0)));
}

suite_result qv_suite::shift_baseline() {
    const selection s = current();
    if (s.items.empty()) return suite_result::not_done;
    std::vector<item_id> equations;
    // Equations nested inside each selected item are gathered first, so one selected group can
    // give several.
    for (const item_id item : s.items) collect_equations(context_.host, {s.document, item}, equations);
    // Every shift happens inside this sequence, and it is ended with true only after all of them
    // succeed.
    command_sequence sequence(context_.host, s.document, k_shift_baseline_sequence);
    for (const item_id item : equations)
        if (!align({s.document, item})) return suite_result::not_done;
    sequence.end(true);
    // The shifts selected each item in turn; the user's selection comes back.
    context_.host.select(s);
    return suite_result::done;
}

suite_result qv_suite::shift_inline_baseline() {
    const selection s = current();
    // At index 0 there is no character before the caret to carry an equation.
    if (!s.text || s.text->start == 0) return suite_result::not_done;
    // The one character before the caret: a caret at 7 gives [6, 7), and only items anchored at 6
    // are candidates.
    const text_range before{s.text->story, s.text->start - 1, s.text->start};
    std::vector<item_id> owned;
    for (const item_id item : context_.host.inline_items(s.document, s.text->story)) {
        const auto at = context_.host.anchor({s.document, item});
        if (at && at->index == before.start) owned.push_back(item);
    }
    // No item, or several items, on that character gives not_done.
    if (owned.size() != 1) return suite_result::not_done;
    const item_ref item{s.document, owned.front()};
    // A non-equation there is reported as done, with nothing shifted.
    if (!is_equation(context_.host, item)) return suite_result::done;
    command_sequence sequence(context_.host, s.document, k_shift_baseline_sequence);
    if (!align(item)) return suite_result::not_done;
    sequence.end(true);
    context_.host.select(s);
    return suite_result::done;
}

}  // namespace qv::plugin
