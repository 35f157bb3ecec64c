/*
 * Tells equation items apart from other page items and gathers them. An item is an equation when
 * it is a graphic frame whose single graphic child has a link. That linked data must be at most
 * k_equation_eps_max_bytes and must hold a native block. classify_page_item is where the walk
 * branches. collect_equations recurses through groups and through the inline items of text-frame
 * stories, and it adds each id only once. The page, document and story helpers each feed their
 * starting items to that walk.
 */
#include "plugin/placing/equation_items.h"

#include <algorithm>

namespace qv::plugin {

using namespace host;

// A bare graphic stands for itself. Any other item must have exactly one child, and that child
// must be a graphic. A group of two graphics gives nullopt.
std::optional<item_ref> equation_graphic(const layout_host& host, item_ref item) {
    const auto kind = host.kind(item);
    if (kind == item_kind::graphic) return item;
    const std::vector<item_id> children = host.children(item);
    if (children.size() != 1) return std::nullopt;
    const item_ref child{item.document, children.front()};
    if (host.kind(child) != item_kind::graphic) return std::nullopt;
    return child;
}

std::optional<std::string> read_equation_link(const layout_host& host, item_ref item) {
    const auto graphic = equation_graphic(host, item);
    // The graphic must have a link. read_link also fails when the data is longer than the limit.
    if (!graphic || !host.link(*graphic)) return std::nullopt;
    std::string bytes;
    if (!host.read_link(*graphic, bytes, k_equation_eps_max_bytes)) return std::nullopt;
    return bytes;
}

// Calls read_equation_header with its default line rule. apply_equation_geometry, by contrast,
// asks for header_lines::last_wins.
std::optional<equation_header> read_item_header(const layout_host& host, item_ref item) {
    const auto bytes = read_equation_link(host, item);
    equation_header header;
    if (!bytes || !read_equation_header(*bytes, header)) return std::nullopt;
    return header;
}

page_item_class classify_page_item(const layout_host& host, item_ref item) {
    const auto kind = host.kind(item);
    if (kind == item_kind::text_frame) return page_item_class::text_frame;
    // Only a graphic frame can count as an equation. A bare graphic is classed as other, even
    // though equation_graphic would accept it.
    if (kind != item_kind::graphic_frame) return page_item_class::other;
    const auto bytes = read_equation_link(host, item);
    std::string block;
    // The native block is extracted only to check that it is there, and is then thrown away.
    if (bytes && extract_native_data(*bytes, block)) return page_item_class::equation;
    return page_item_class::other;
}

bool is_equation(const layout_host& host, item_ref item) {
    return classify_page_item(host, item) == page_item_class::equation;
}

void collect_equations(const layout_host& host, item_ref item, std::vector<item_id>& out) {
    const auto add = [&out](item_id id) {
        // Ids are kept in the order first found, and a repeat is dropped. This matters when two
        // threaded text frames show one story: its inline equations are then visited twice but
        // listed once.
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    };
    switch (classify_page_item(host, item)) {
        case page_item_class::equation:
            add(item.item);
            return;
        case page_item_class::text_frame:
            for (const item_id inline_item : host.inline_items(item.document, host.story_of(item)))
                collect_equations(host, {item.document, inline_item}, out);
            return;
        case page_item_class::other:
            // A graphic frame that is not an equation is not searched further. Only groups are
            // searched into.
            if (host.kind(item) == item_kind::group)
                for (const item_id child : host.children(item)) collect_equations(host, {item.document, child}, out);
            return;
    }
}

std::vector<item_id> page_equations(const layout_host& host, document_id document, std::size_t page) {
    std::vector<item_id> out;
    for (const item_id item : host.page_items(document, page)) collect_equations(host, {document, item}, out);
    return out;
}

std::vector<item_id> document_equations(const layout_host& host, document_id document) {
    std::vector<item_id> out;
    // page_count is asked again on every pass, and pages are walked in order from 0.
    for (std::size_t page = 0; page < host.page_count(document); ++page)
        for (const item_id item : host.page_items(document, page)) collect_equations(host, {document, item}, out);
    return out;
}

std::vector<item_id> story_equations(const layout_host& host, document_id document, item_id story) {
    std::vector<item_id> out;
    for (const item_id item : host.inline_items(document, story)) collect_equations(host, {document, item}, out);
    return out;
}

}  // namespace qv::plugin
