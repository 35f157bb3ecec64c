/*
 * Keeps the colour lists the colour commands pick from and applies their colours to a document. A
 * list model shows a primary colour table with an optional secondary table after it, and tracks
 * one selection and a scrolled window of visible rows; the mask it answers tells which table the
 * selection came from. choose_color_to_apply uses that mask to pick a colour id, reusing a
 * document colour of the same name and value or an earlier numbered copy before adding a new one.
 * The application colour file is read into a table and written back through replace_file, and the
 * Apply commands redisplay and report the change only when the edit succeeded.
 */
#include "app/commands/color_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "app/commands/command_map.h"
#include "app/document/quorvelix_doc.h"
#include "core/base/myinputstream.h"
#include "core/base/mystring.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/system/replace_file.h"
#include "platform/system/system.h"

namespace qv::app {

namespace {

// A colour file larger than this is not a list of colours a person made.
constexpr std::uintmax_t k_color_file_limit = 64u * 1024u * 1024u;

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int round_to_int(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Maps a 16-bit component (0..65535) onto 0..full; 32768 with full 255 gives 127.50, which rounds
// to 128.
int scaled(std::uint16_t component, int full) { return round_to_int(component * static_cast<double>(full) / 65535.0); }

// Output longer than 159 bytes is cut off by snprintf; the terminator always fits.
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// A colour of the table with the colour's space and values whose name is the colour's with a
// number ("Red - 2"): what adding it under a free name made of it.
std::optional<std::int32_t> numbered_copy(const ceqn_color_table& table, const color_unit_t& colour) {
    // For a colour named "Red" the prefix is "Red - ".
    const std::string prefix = std::string(colour.name) + " - ";
    for (std::uint32_t i = 0; i < table.count(); ++i) {
        color_unit_t c{};
        // A copy must have the same colour space and all four components equal; the name alone is
        // not enough.
        if (!table.get(i, &c) || c.space != colour.space ||
            !std::equal(c.components, c.components + 4, colour.components)) {
            continue;
        }
        const std::string name = c.name;
        // The name must be longer than the prefix and start with it, compared without regard to
        // case, so the number part is never empty.
        if (name.size() <= prefix.size() ||
            qv::platform::compare_nocase(name.substr(0, prefix.size()).c_str(), prefix.c_str()) != 0) {
            continue;
        }
        const std::string number = name.substr(prefix.size());
        // Only digits may follow the prefix: "Red - 12" counts as a copy of "Red", while "Red -
        // 2b" does not.
        if (number.find_first_not_of("0123456789") == std::string::npos) return c.id;
    }
    return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------------------------ list model

int color_list_model::primary_count() const { return m_primary != nullptr ? static_cast<int>(m_primary->count()) : 0; }

// Without a primary table the list counts as empty even when a secondary one is set.
int color_list_model::total() const {
    if (m_primary == nullptr) return 0;
    return primary_count() + (m_secondary != nullptr ? static_cast<int>(m_secondary->count()) : 0);
}

// Indices run through the primary table and then the secondary: with 10 primary colours, index 12
// is entry 2 of the secondary table.
bool color_list_model::entry(int i, color_unit_t& out) const {
    if (m_primary == nullptr || i < 0) return false;
    if (i < primary_count()) return m_primary->get(static_cast<std::uint32_t>(i), &out);
    return m_secondary != nullptr && m_secondary->get(static_cast<std::uint32_t>(i - primary_count()), &out);
}

// On failure out.id becomes -1, so a caller that ignores the result still sees that no colour was
// chosen.
bool color_list_model::get_selected(color_unit_t& out) const {
    if (m_selected >= 0 && entry(m_selected, out)) return true;
    out.id = -1;
    return false;
}

// Answers 0 when nothing valid is selected; otherwise the mask of the table the selected row
// belongs to.
std::uint32_t color_list_model::selected_mask() const {
    if (m_primary == nullptr || m_selected < 0 || m_selected >= total()) return 0;
    return m_selected < primary_count() ? m_primary_mask : m_secondary_mask;
}

// Only the primary table is searched; an id it lacks leaves the selection as it was.
void color_list_model::select_id(std::int32_t id) {
    std::uint32_t index = 0;
    if (m_primary != nullptr && m_primary->find_id(id, nullptr, &index)) m_selected = static_cast<int>(index);
}

bool color_list_model::find_id(std::int32_t id, color_unit_t& out) const {
    return m_primary != nullptr && m_primary->find_id(id, &out, nullptr);
}

std::optional<std::int32_t> color_list_model::find_same(const color_unit_t& colour) const {
    if (m_primary == nullptr) return std::nullopt;
    return find_same_color(*m_primary, colour);
}

// Retries the wanted name with " - 2", " - 3" and so on until no entry has that name. Each try is
// built from the original name, so "Red" becomes "Red - 3" and never "Red - 2 - 3".
std::optional<std::int32_t> color_list_model::add_entry(const color_unit_t& colour) {
    if (m_primary == nullptr) return std::nullopt;
    color_unit_t added = colour;
    const std::string wanted = colour.name;
    std::int32_t clash = 0;
    for (int number = 2; m_primary->find_match(added, &clash, color_match_name); ++number) {
        // The number stays whole: a long name gives way to it.
        const std::string suffix = " - " + std::to_string(number);
        // Room keeps the name plus suffix within k_color_name_size - 1 bytes, which leaves space
        // for the terminator.
        const std::size_t room = static_cast<std::size_t>(k_color_name_size - 1) - suffix.size();
        color_unit_set_name(added, (wanted.substr(0, room) + suffix).c_str());
    }
    std::int32_t id = 0;
    // Answers nullopt when the table refuses the colour.
    if (!m_primary->add(added, &id)) return std::nullopt;
    return id;
}

void color_list_model::replace_entry(const color_unit_t& colour) {
    if (m_primary != nullptr) m_primary->replace(colour);
}

// The selection is dropped, and clamp pulls the scroll position back into range for the shorter
// list.
void color_list_model::remove_id(std::int32_t id) {
    if (m_primary != nullptr) m_primary->remove_id(id);
    m_selected = -1;
    clamp();
}

// Rows count from the first visible one: with m_first_visible 5, row 2 selects index 7. A row past
// the end clears the selection and answers 0.
std::uint32_t color_list_model::click_row(int row) {
    m_selected = -1;
    if (m_primary == nullptr || row < 0) return 0;
    const int index = m_first_visible + row;
    if (index >= total()) return 0;
    m_selected = index;
    return index < primary_count() ? m_primary_mask : m_secondary_mask;
}

void color_list_model::set_visible_rows(int rows) {
    m_visible_rows = std::max(rows, 0);
    clamp();
}

void color_list_model::scroll_to(int first) {
    m_first_visible = first;
    clamp();
}

// Keeps the first visible row within 0..count - visible, or at 0 when every row fits. With 20
// rows, 8 visible and a first row of 15, it becomes 12; a selection at 3 then moves to 12.
void color_list_model::clamp() {
    const int count = total();
    if (m_first_visible < 0 || count < m_visible_rows) {
        m_first_visible = 0;
    } else {
        m_first_visible = std::min(m_first_visible, count - m_visible_rows);
    }
    // The selection stays in sight: it moves with the rows that are shown.
    if (m_selected < 0 || m_visible_rows <= 0) return;
    if (m_selected < m_first_visible) m_selected = m_first_visible;
    if (m_selected >= m_first_visible + m_visible_rows) m_selected = m_first_visible + m_visible_rows - 1;
}

// ------------------------------------------------------------------------------ names, choice

std::optional<std::int32_t> find_same_color(const ceqn_color_table& table, const color_unit_t& colour) {
    const auto is_rgb = [](const color_unit_t& c) {
        return c.space == color_space_rgb || c.space == color_space_rgb_alt;
    };
    for (std::uint32_t i = 0; i < table.count(); ++i) {
        color_unit_t c{};
        if (!table.get(i, &c) || qv::platform::compare_nocase(c.name, colour.name) != 0) continue;
        // Values are compared only when both colours are RGB, and then only the first three
        // components; in every other case the name alone decides.
        if (is_rgb(c) && is_rgb(colour) && !std::equal(c.components, c.components + 3, colour.components)) continue;
        return c.id;
    }
    return std::nullopt;
}

// Checks run in order: length (the name must fit with its terminator), emptiness, the characters
// ",()", then a case-insensitive clash. own_id lets a colour keep its own name when it is renamed.
// Answers nullptr when the name is acceptable.
const char* color_name_problem(const std::string& name, const ceqn_color_table& table,
                               std::optional<std::int32_t> own_id) {
    if (name.size() >= static_cast<std::size_t>(k_color_name_size)) return k_color_name_too_long;
    if (name.empty()) return k_color_name_empty;
    if (name.find_first_of(",()") != std::string::npos) return k_color_name_bad_character;
    for (std::uint32_t i = 0; i < table.count(); ++i) {
        color_unit_t c{};
        if (!table.get(i, &c) || qv::platform::compare_nocase(c.name, name.c_str()) != 0) continue;
        if (!own_id || c.id != *own_id) return k_color_name_exists;
    }
    return nullptr;
}

std::optional<std::int32_t> choose_color_to_apply(color_list_model& document_list,
                                                  const color_list_model& application_list) {
    if (document_list.primary() == nullptr) return std::nullopt;
    color_unit_t chosen{};
    const std::uint32_t mask = document_list.selected_mask();
    const bool from_document = document_list.get_selected(chosen);
    // A document colour with a nonzero id is applied as it is.
    if (from_document && mask == k_color_kind_document && chosen.id != 0) return chosen.id;
    // A host swatch selected in the document list is used; otherwise the application list's
    // selection is. This includes a document colour with id 0, and with no usable selection
    // nothing is applied.
    if (!(from_document && mask == k_color_kind_host) && !application_list.get_selected(chosen)) return std::nullopt;
    // A host's swatch or the user's colour: the document's colour of that name and value, else the
    // copy an earlier Apply made of it under a numbered name, else a new copy.
    if (const auto same = document_list.find_same(chosen)) return same;
    if (const auto copy = numbered_copy(*document_list.primary(), chosen)) return copy;
    return document_list.add_entry(chosen);
}

// ------------------------------------------------------------------------------ the file

color_file_read load_application_colors(const std::filesystem::path& file, ceqn_color_table& table) {
    // The table is emptied first, so every path below leaves it holding only what the path adds.
    color_file_read result;
    table.remove_all();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::string bytes;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (!ec && size <= k_color_file_limit) {
        std::ifstream in(file, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A read that stopped before end of file counts as an I/O error.
        if (!in.good() && !in.eof()) ec = std::make_error_code(std::errc::io_error);
    }
    // A missing, unreadable or non-regular file silently falls back to the built-in colours with
    // from_file false. is_regular_file replaces ec, so an oversized regular file passes on to the
    // next check.
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        table.add_standard_colors();
        return result;
    }
    if (size > k_color_file_limit) {
        table.add_standard_colors();
        result.message = "The color list " + file.string() + " is too large to be a color list (" +
                         std::to_string(size) + " bytes): the built-in colors are used.";
        return result;
    }
    // from_file is set even for a damaged file, because the colours read before the damage are
    // kept.
    result.from_file = true;
    ceqn_import_mgr reader;
    // The cast is exact because the size is at most k_color_file_limit.
    mybufferinputstream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    reader.read_settings(&in);
    for (std::uint32_t i = 0; i < reader.colors.count(); ++i) {
        color_unit_t c{};
        if (reader.colors.get(i, &c)) table.add_with_id(c);  // an id met twice is kept once
    }
    // The message names the kept copy only when copying it succeeded.
    if (reader.failure != 0) {
        // The colours read before the damage are kept; so is the file, before it is written again.
        const std::filesystem::path kept = file.string() + k_damaged_color_file_suffix;
        std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing, ec);
        result.message = "The color list " + file.string() + " is damaged" +
                         (reader.failure_reason.empty() ? std::string() : " (" + reader.failure_reason + ")") + ": " +
                         std::to_string(table.count()) + " colors were read before the damage." +
                         (ec ? std::string() : " The file is kept as " + kept.string() + ".");
    }
    return result;
}

// Wraps the table in a ceqn so the export manager can write it, then writes the text through
// replace_file. On success message is emptied.
bool save_application_colors(const std::filesystem::path& file, const ceqn_color_table& table, std::string& message) {
    ceqn holder;
    holder.set_color_table(table);
    mystring text;
    if (!ceqn_export_mgr::write_color_settings(&holder, &text)) {
        message = "The color list cannot be written to " + file.string() + ": out of memory.";
        return false;
    }
    const qv::platform::file_write_result written =
        qv::platform::replace_file(file, std::string_view(text.c_str(), text.length()));
    message = written.ok ? std::string() : "The color list was not saved: " + written.message;
    return written.ok;
}

// Answers nullopt when the platform gives no colour folder.
std::optional<std::filesystem::path> application_colors_file() {
    std::string folder;
    if (!qv::platform::get_color_folder(folder)) return std::nullopt;
    return std::filesystem::path(folder) / k_user_default_color_file;
}

// Uses the table's normal-text colour, or a zero-initialised colour when the table has none.
void set_user_default_color(const ceqn_color_table& table) {
    color_unit_t c{};
    if (!table.find_id(color_id_normal_text, &c, nullptr)) c = color_unit_t{};
    ceqn_program().default_color = c;
}

std::string color_value_line(const color_unit_t& c) {
    std::string line;
    switch (c.space) {
        case color_space_rgb:
            line = format("RGB :  %d,  %d,  %d", scaled(c.components[0], 255), scaled(c.components[1], 255),
                          scaled(c.components[2], 255));
            break;
        case color_space_cmyk:
            line = format("CMYK :  %d%%,  %d%%,  %d%%,  %d%%", scaled(c.components[0], 100),
                          scaled(c.components[1], 100), scaled(c.components[2], 100), scaled(c.components[3], 100));
            break;
        case color_space_gray:
            // Gray is shown inverted: a component of 65535 reads "Gray :  0%" and 0 reads "Gray :
            // 100%".
            line = format("Gray :  %d%%", 100 - scaled(c.components[0], 100));
            break;
        case color_space_rgb_alt:
            line = format(" Web RGB :  #%02X %02X %02X", scaled(c.components[0], 255), scaled(c.components[1], 255),
                          scaled(c.components[2], 255));
            break;
        default:
            line = format("Unknown Color format :  %d, %d, %d", scaled(c.components[0], 255),
                          scaled(c.components[1], 255), scaled(c.components[2], 255));
            break;
    }
    // Flag 1 marks a process colour and 2 a spot colour; other values add nothing.
    if (c.flag == 1) line += "  (Process)";
    if (c.flag == 2) line += "  (Spot)";
    return line;
}

// ------------------------------------------------------------------------------ commands

namespace {

// Redisplays and reports the change only after a successful command, and passes its result
// through.
bool finish(CQuorvelixDoc& doc, bool done) {
    if (!done) return false;
    redisplay_after_edit(doc);
    report_change(doc);
    return true;
}

}  // namespace

bool ApplyColor(CQuorvelixDoc& doc, std::int32_t id) { return finish(doc, doc.cmd_color(id)); }

bool ApplyBackColor(CQuorvelixDoc& doc, std::int32_t id, ceq* node) {
    // Falls back to the caret box; with neither a node nor a caret box nothing is done and false
    // is answered.
    ceq* target = node != nullptr ? node : doc.caret_box;
    if (target == nullptr) return false;
    return finish(doc, doc.cmd_backcolor(id, target));
}

// Passes no target node, unlike ApplyBackColor.
bool ApplyFullBackColor(CQuorvelixDoc& doc, std::int32_t id) { return finish(doc, doc.cmd_backcolor(id, nullptr)); }

ceq* enclosing_frame_fill(const CQuorvelixDoc& doc) {
    // Walks up from the caret box; the nearest code-box template decides. Its second child is
    // answered only when it is stretchy, otherwise nullptr is answered without looking further up.
    for (ceq* n = doc.caret_box; n != nullptr; n = n->parent) {
        if (n->kind != ceq_kind_template || n->subkind != ctempl_code_box) continue;
        ceq* frame = n->first_child != nullptr ? n->first_child->next : nullptr;
        return frame != nullptr && frame->kind == ceq_kind_stretchy ? frame : nullptr;
    }
    return nullptr;
}

}  // namespace qv::app
