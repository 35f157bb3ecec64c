#include "app/commands/drop_target.h"

#include <cstdint>

#include "app/commands/command_map.h"
#include "editing/actions/caction_clipboard.h"

namespace qv::app {

namespace {

std::int32_t read_le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

}  // namespace

drop_result drop_on_document(CQuorvelixDoc& doc, const dropped_data& data) {
    if (data.equation) {
        if (data.equation->empty()) return drop_result::nothing_inserted;
        return doc.cmd_macro(*data.equation) ? drop_result::inserted : drop_result::nothing_inserted;
    }
    if (data.palette_item) {
        const std::string& record = *data.palette_item;
        if (record.size() != k_palette_item_bytes) return drop_result::nothing_inserted;
        const std::int32_t kind = read_le32(record, 0), button = read_le32(record, 4), cell = read_le32(record, 8);
        bool done = false;
        if (kind == k_palette_item_symbol) {
            done = doc.cmd_symbol(button, cell);
        } else if (kind == k_palette_item_template) {
            done = doc.cmd_template(button, cell);
        }
        // Any other kind names no cell: nothing is inserted and nothing is reported as changed.
        return done ? drop_result::inserted : drop_result::nothing_inserted;
    }
    if (data.text) {
        // The dropped text, not the clipboard's, goes through Paste: read as an equation where a
        // reader takes it, else typed.
        const std::string text = data.text->substr(0, k_drop_text_bytes);
        ceqn_paste_inputs inputs;
        inputs.drop_text = &text;
        return doc.cmd_paste(inputs) ? drop_result::inserted : drop_result::nothing_inserted;
    }
    return drop_result::nothing_inserted;
}

}  // namespace qv::app
