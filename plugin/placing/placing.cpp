/*
 * Places an editor's EPS in the layout, either inline in a story or into an existing frame. Each
 * placement runs inside a command_sequence that is committed only at the very end. Any early
 * return therefore destroys the sequence uncommitted, and the host takes back every step already
 * done. Inline items are then aligned with the header's baseline and the host's bounds. Replacing
 * can also embed the link, depending on the preferences. Smaller helpers edit the EPS's baseline
 * flag, check alignment, export linked data and start editor sessions.
 */
#include "plugin/placing/placing.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/replace_file.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/placing/equation_items.h"

namespace qv::plugin {

using namespace host;

namespace {

std::optional<std::string> read_bounded(const std::filesystem::path& file, std::size_t max_bytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before reading, so an oversized file is never loaded. After reading, the
    // byte count must match that size; a file that changed in between is rejected.
    if (ec || size > max_bytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() != size) return std::nullopt;
    return bytes;
}

// Puts a loaded item inline on a new anchor character at `at`.
bool anchor_inline(layout_host& host, document_id document, item_id item, text_position at) {
    const char32_t anchor[] = {k_inline_anchor};
    // The anchor character goes in first, and the item is then placed on that same position.
    return host.insert_text(document, at, std::u32string_view(anchor, 1)) && host.place_inline(document, item, at);
}

}  // namespace

std::optional<item_id> insert_inline_equation(plugin_context& context, document_id document, text_range range,
                                              const std::filesystem::path& file) {
    layout_host& host = context.host;
    // The sequence is opened before anything changes, so that every nullopt below leaves the story
    // as it was.
    command_sequence sequence(host, document, k_insert_inline_sequence);
    const std::size_t length = host.story_text(document, range.story).size();
    // The range is clamped to the story. With a length of 10, the range [8,15) becomes [8,10), and
    // [12,15) becomes [10,10), an insertion point at the end.
    range.end = std::min(range.end, length);
    range.start = std::min(range.start, range.end);
    // Text is deleted only when the range is not empty.
    if (range.start != range.end && !host.delete_text(document, range)) return std::nullopt;
    const item_id item = host.load_place_gun(document, file);
    if (item == k_no_item) return std::nullopt;
    const text_position at{range.story, range.start};
    if (!anchor_inline(host, document, item, at) || !host.clear_place_gun(document) ||
        !apply_equation_geometry(host, {document, item}, file))
        return std::nullopt;
    // Typing goes on behind the equation, as after a replacement.
    host.select({document, {}, text_range{at.story, at.index + 1, at.index + 1}});
    // The caret is set just after the single anchor character.
    sequence.end(true);
    return item;
}

std::optional<item_id> replace_equation(plugin_context& context, item_ref target, const std::filesystem::path& file) {
    layout_host& host = context.host;
    // kind gives nullopt for an item the host does not know, and such a target is refused before
    // any sequence begins.
    if (!target || !host.kind(target)) return std::nullopt;
    command_sequence sequence(host, target.document, k_replace_sequence);
    const item_id loaded = host.load_place_gun(target.document, file);
    if (loaded == k_no_item) return std::nullopt;
    const auto anchor = host.anchor(target);
    item_id placed = k_no_item;
    if (anchor) {
        // For an inline target, the target is deleted and the loaded item is anchored at the same
        // text position. The equation gets the loaded item's id.
        if (!host.delete_item(target) || !anchor_inline(host, target.document, loaded, *anchor)) return std::nullopt;
        placed = loaded;
    } else {
        // For a frame target, the frame keeps its own id and only its content is swapped.
        if (!host.place_into_frame(target.document, loaded, target.item)) return std::nullopt;
        placed = target.item;
    }
    const item_ref item{target.document, placed};
    if (!host.fit_frame(item) || !host.clear_place_gun(target.document)) return std::nullopt;
    // Only inline results are shifted onto the baseline and get the caret set behind them.
    if (anchor) {
        if (!apply_equation_geometry(host, item, file)) return std::nullopt;
        host.select({target.document, {}, text_range{anchor->story, anchor->index + 1, anchor->index + 1}});
    }
    // Embedding comes last, so that a failed embed also takes back the placement.
    if (!embed_link_if_enabled(context, item)) return std::nullopt;
    sequence.end(true);
    return placed;
}

bool apply_equation_geometry(layout_host& host, item_ref item, const std::filesystem::path& file) {
    const auto bytes = read_bounded(file, k_equation_eps_max_bytes);
    if (!bytes) return false;
    equation_header header;
    // Reads the file on disk rather than the host's link, and uses the last "%%Baseline:" line. A
    // missing baseline counts as 0.
    if (!read_equation_header(*bytes, header, header_lines::last_wins)) return false;
    const auto bounds = host.bounds(item);
    if (!bounds) return false;
    // With a baseline of 11.375 and a top of -12, the amount is -(-0.625) = 0.625.
    // shift_item_baseline then sets a shift of -0.625.
    return shift_item_baseline(host, item, -(header.baseline.value_or(0) + bounds->top));
}

bool shift_item_baseline(layout_host& host, item_ref item, double amount) {
    // The item becomes the selection first, replacing whatever the user had selected.
    host.select({item.document, {item.item}, std::nullopt});
    return host.set_baseline_shift(item, -amount);
}

bool embed_link_if_enabled(plugin_context& context, item_ref item) {
    if (!context.prefs.embed) return true;
    const auto graphic = equation_graphic(context.host, item);
    if (!graphic) return false;
    const auto link = context.host.link(*graphic);
    if (!link) return false;
    // An embed is requested only when the link is not embedded yet.
    return link->embedded || context.host.embed_link(*graphic);
}

bool set_show_baseline_flag(plugin_context& context, item_ref item, const std::filesystem::path& file, bool on) {
    auto bytes = read_bounded(file, k_equation_eps_max_bytes);
    if (!bytes) return false;
    // show_baseline_flag_offset gives the position of the flag character. One byte is overwritten,
    // so the file's length stays the same.
    const auto offset = show_baseline_flag_offset(*bytes);
    if (!offset) return false;
    (*bytes)[*offset] = on ? '1' : '0';
    if (!qv::platform::replace_file(file, *bytes).ok) return false;
    // The host is asked to read the file again only when a graphic is found. Its answer does not
    // change the result: once the file is written, the answer is true.
    if (const auto graphic = equation_graphic(context.host, item)) context.host.update_link(*graphic);
    return true;
}

bool is_aligned_on_baseline(const layout_host& host, item_ref item) {
    const auto header = read_item_header(host, item);
    const auto shift = host.baseline_shift(item);
    if (!header || !header->box || !shift) return false;
    // Example: b = 11.375, h = 17.594 and s = -6.219 give 17.594 - 6.219 = 11.375, which is
    // aligned. The header, its box and the shift must all be present.
    return std::fabs(header->baseline.value_or(0) - (header->box->height() + *shift)) < 0.0005;
}

bool export_linked_file(const layout_host& host, const std::filesystem::path& path, item_ref item) {
    const auto graphic = equation_graphic(host, item);
    std::string bytes;
    // Reads through the host, so an embedded link exports the document's copy. Data longer than
    // k_equation_eps_max_bytes fails.
    if (!graphic || !host.read_link(*graphic, bytes, k_equation_eps_max_bytes)) return false;
    return qv::platform::replace_file(path, bytes).ok;
}

// The linked data must be readable before a session is started. The session gets empty text.
bool start_style_set_session(const layout_host& host, session_starter& sessions, item_ref item) {
    if (!read_equation_link(host, item)) return false;
    return sessions.start_session(session_mode::apply_style, item, {});
}

bool start_eps_to_text_session(const layout_host& host, session_starter& sessions, item_ref item) {
    if (!read_equation_link(host, item)) return false;
    return sessions.start_session(session_mode::to_text, item, {});
}

bool start_image_to_eps_session(const layout_host& host, session_starter& sessions, item_ref item) {
    const auto graphic = equation_graphic(host, item);
    // The graphic must differ from the item. A bare graphic is therefore refused, and only a frame
    // with a single graphic child that has a link is accepted. The link's data is not read.
    if (!graphic || graphic->item == item.item || !host.link(*graphic)) return false;
    return sessions.start_session(session_mode::image_to_eqn, item, {});
}

}  // namespace qv::plugin
