// What a drop on an equation view inserts. The view reads the dragged data itself (never the
// clipboard, which may hold something else entirely) and hands each offered format here.
#pragma once

#include <optional>
#include <string>

#include "app/document/quorvelix_doc.h"

namespace qv::app {

// The formats a drop may offer, as their bytes.
struct dropped_data {
    std::optional<std::string> equation;      // QVF text
    std::optional<std::string> palette_item;  // a palette cell: three little-endian 32-bit integers
    std::optional<std::string> text;          // plain text
};

enum class drop_result {
    inserted,          // the equation changed
    nothing_inserted,  // the data was read and held nothing to insert
};

// The palette cell record's size and its kinds.
inline constexpr std::size_t k_palette_item_bytes = 12;
inline constexpr int k_palette_item_template = 0;
inline constexpr int k_palette_item_symbol = 1;

// Inserts a drop at the caret: an equation, else a palette cell, else plain text (cut to
// k_drop_text_bytes). Only an insertion that changed the equation answers inserted.
drop_result drop_on_document(CQuorvelixDoc& doc, const dropped_data& data);

inline constexpr std::size_t k_drop_text_bytes = 20480;

}  // namespace qv::app
