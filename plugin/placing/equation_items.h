// Recognising equations among page items: an equation is a frame whose one child is a placed EPS
// of at most k_equation_eps_max_bytes that carries a native block. Frames, groups and the inline
// items of text frames are searched through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugin/eps/equation_eps.h"
#include "plugin/host/layout_host.h"

namespace qv::plugin {

enum class page_item_class { other, text_frame, equation };

page_item_class classify_page_item(const host::layout_host& host, host::item_ref item);
bool is_equation(const host::layout_host& host, host::item_ref item);

// The placed graphic of a frame with exactly one child (the item itself when it is a graphic);
// nullopt otherwise.
std::optional<host::item_ref> equation_graphic(const host::layout_host& host, host::item_ref item);

// The bytes of an equation's linked EPS (its link stream), at most k_equation_eps_max_bytes.
std::optional<std::string> read_equation_link(const host::layout_host& host, host::item_ref item);

// The header of an equation's linked EPS; nullopt when it cannot be read.
std::optional<equation_header> read_item_header(const host::layout_host& host, host::item_ref item);

// Every equation inside the item (itself, through groups and frames, and the inline items of text
// frames), each once, in document order.
void collect_equations(const host::layout_host& host, host::item_ref item, std::vector<host::item_id>& out);
// The equations of a whole document (every page), or of one page.
std::vector<host::item_id> document_equations(const host::layout_host& host, host::document_id document);
std::vector<host::item_id> page_equations(const host::layout_host& host, host::document_id document, std::size_t page);
// The equations anchored in a story.
std::vector<host::item_id> story_equations(const host::layout_host& host, host::document_id document,
                                           host::item_id story);

}  // namespace qv::plugin
