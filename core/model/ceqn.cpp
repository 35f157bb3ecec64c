#include "core/model/ceqn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "platform/system/system.h"

namespace {

int living_equations = 0;
ceqn_table* shared_table = nullptr;
ceqn_default_settings_reader settings_reader = nullptr;

bool in_range(int i, int count) { return i >= 0 && i < count; }

constexpr int k_variable_font_first_slot = 12;
constexpr int k_variable_font_count = 4;
constexpr const char* k_variable_marker = "VariableF";
constexpr std::uint32_t k_variable_marker_letter = 8;  // the F

// The whole file when it exists, can be read and is no larger than a settings file can be.
bool read_settings_file(const std::string& path, std::vector<char>& data) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > ceqn_default_settings_max_bytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.resize(static_cast<std::size_t>(size));
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

constexpr int k_merge_first_suffix = 2;
constexpr const char* k_merge_suffix_format = " - %d";

// "<name> - <n>" in the 64-byte name, the base name shortened so that the suffix always fits.
void name_with_suffix(color_unit_t& entry, const char* base, int n) {
    char suffix[24];
    const int suffix_length = std::snprintf(suffix, sizeof suffix, k_merge_suffix_format, n);
    const std::size_t room = sizeof entry.name - 1 - static_cast<std::size_t>(suffix_length);
    const std::size_t base_length = std::min(std::strlen(base), room);
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, base, base_length);
    std::memcpy(entry.name + base_length, suffix, static_cast<std::size_t>(suffix_length));
}

bool same_colour(const ceqn_color_table& table, const color_unit_t& entry, std::int32_t* id) {
    return table.find_match(entry, id, color_match_name | color_match_rgb) ||
           table.find_match(entry, id, color_match_name | color_match_cmyk) ||
           table.find_match(entry, id, color_match_name | color_match_gray);
}

}  // namespace

ceqn_default_settings_reader ceqn_set_default_settings_reader(ceqn_default_settings_reader reader) {
    const ceqn_default_settings_reader previous = settings_reader;
    settings_reader = reader;
    return previous;
}

ceqn::ceqn() {
    if (living_equations == 0) shared_table = new ceqn_table;
    ++living_equations;
    load_default_settings();
    colors.add_default_color();
}

ceqn::~ceqn() {
    ceq_free_tree(root);
    root = nullptr;
    --living_equations;
    if (living_equations == 0) {
        delete shared_table;
        shared_table = nullptr;
    }
}

int ceqn::living_count() { return living_equations; }

bool ceqn::table_exists() { return shared_table != nullptr; }

void ceqn::load_default_settings() {
    set_builtin_defaults();
    if (settings_reader == nullptr) return;
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder, ceqn_program().styleset_user_folder)) return;
    std::vector<char> data;
    if (!read_settings_file(folder + ceqn_default_settings_file, data)) return;
    settings_reader(*this, data.data(), data.size());
    for (int slot = 0; slot < ceqn_font_slot_count; ++slot) ceqn_fix_variable_font_name(font_names[slot], slot);
    // The reader may have stored anything; keep the choices inside their tables.
    set_sum_choice(sum_choice_);
    set_int_choice(int_choice_);
}

const ceqn_builtin_settings& ceqn_builtin() {
    // Never destroyed: every equation's and reader's names share its frozen bytes, and equations may
    // outlive the other statics.
    static const ceqn_builtin_settings& built = *[] {
        auto* b = new ceqn_builtin_settings;
        for (int i = 0; i < ceqn_style_count; ++i) {
            b->styles[i] = *ceqn_default_style(i);
            b->styles[i].name.freeze();
        }
        for (int i = 0; i < ceqn_size_count; ++i) b->sizes[i] = *ceqn_default_size(i);
        for (int i = 0; i < ceqn_spacing_count; ++i) b->spacings[i] = *ceqn_default_spacing(i);
        for (int i = 0; i < ceqn_font_slot_count; ++i) {
            b->font_names[i] = ceqn_default_font_name(i);
            b->read_font_names[i] = b->font_names[i];
            ceqn_fix_variable_font_name(b->read_font_names[i], i);
            b->font_names[i].freeze();
            b->read_font_names[i].freeze();
        }
        for (int r = 0; r < ceqn_gap_rows; ++r) {
            for (int c = 0; c < ceqn_gap_columns; ++c) b->gap[r][c] = ceqn_default_gap(r, c);
        }
        for (int i = 0; i < ceqn_root_param_count; ++i) b->root_params[i] = ceqn_default_root_param(i);
        return b;
    }();
    return built;
}

void ceqn::set_builtin_defaults() {
    const ceqn_builtin_settings& builtin = ceqn_builtin();
    for (int i = 0; i < ceqn_style_count; ++i) styles[i] = builtin.styles[i];
    std::copy(std::begin(builtin.sizes), std::end(builtin.sizes), sizes);
    std::copy(std::begin(builtin.spacings), std::end(builtin.spacings), spacings);
    for (int i = 0; i < ceqn_font_slot_count; ++i) font_names[i] = builtin.font_names[i];
    std::memcpy(gap, builtin.gap, sizeof gap);
    background_color = 0;
    sum_choice_ = ceqn_default_sum_choice;
    int_choice_ = ceqn_default_int_choice;
    arrow_left.assign(*ceqn_default_arrow_left());
    arrow_right.assign(*ceqn_default_arrow_right());
}

cunit* ceqn::size_unit(int level) {
    if ((gap[ceqn_gap_flag_row][ceqn_gap_flag_column] & ceqn_gap_flag_integral_sizes) == 0) {
        if (level == ceq_level_integral_symbol) level = ceq_level_symbol;
        if (level == ceq_level_integral_sub_symbol) level = ceq_level_sub_symbol;
    }
    return size_unit_raw(level);
}

cunit* ceqn::size_unit_raw(int level) { return in_range(level, ceqn_size_count) ? &sizes[level] : nullptr; }

cunit* ceqn::spacing_unit(int i) { return in_range(i, ceqn_spacing_count) ? &spacings[i] : nullptr; }

ceqn_style* ceqn::style_entry(int i) { return in_range(i, ceqn_style_count) ? &styles[i] : nullptr; }

mystring* ceqn::font_name_slot(int i) { return in_range(i, ceqn_font_slot_count) ? &font_names[i] : nullptr; }

void ceqn::set_color_table(const ceqn_color_table& other) {
    colors.remove_all();
    for (std::uint32_t i = 0; i < other.count(); ++i) {
        color_unit_t e;
        if (other.get(i, &e)) colors.add_with_id(e);
    }
    if (other.count() == 0) colors.add_default_color();
}

void ceqn::merge_colors(ceqn_color_table& source, ceq* subtree) {
    // 1. Mark the pasted ids, in the subtree and in its list, so they cannot meet ours.
    for (std::uint32_t i = 0; i < source.count(); ++i) {
        color_unit_t e;
        if (!source.get(i, &e)) continue;
        const std::int32_t marked = color_toggle_temporary_id(e.id);
        ceq_replace_color_id(subtree, e.id, marked);
        e.id = marked;
        source.set_at(i, e);
    }
    // 2. The ids the subtree uses.
    myarray<unsigned long> used;
    ceq_collect_color_ids(subtree, used);
    // 3. Each used pasted colour takes the id of the same colour here, or is added.
    for (std::uint32_t u = 0; u < used.count(); ++u) {
        unsigned long value = 0;
        used.get(u, &value);
        const auto temporary = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        color_unit_t entry;
        std::uint32_t index = 0;
        if (!source.find_id(temporary, &entry, &index)) continue;
        std::int32_t taken = 0;
        if (!same_colour(colors, entry, &taken)) {
            char base[k_color_name_size];
            std::memcpy(base, entry.name, sizeof base);
            base[sizeof base - 1] = '\0';
            // Each round either finds a free name or passes one more entry's name, so it ends. A numbered entry that
            // is this very colour was added by an earlier paste of it: it is taken, so that pasting the same colour
            // again (every paste of a notation's text brings its own black "Normal Text") adds no copy of it each time.
            const int limit = static_cast<int>(colors.count()) + k_merge_first_suffix;
            bool numbered_found = false;
            for (int n = k_merge_first_suffix; colors.find_match(entry, nullptr, color_match_name) && n <= limit; ++n) {
                name_with_suffix(entry, base, n);
                numbered_found = same_colour(colors, entry, &taken);
                if (numbered_found) break;
            }
            if (!numbered_found && !colors.add(entry, &taken)) continue;
        }
        ceq_replace_color_id(subtree, temporary, taken);
        entry.id = taken;
        source.set_at(index, entry);
    }
}

void ceqn_fix_variable_font_name(mystring& name, int slot) {
    // Every slot name of every read passes here: a plain search, no pattern table.
    const std::string_view text(name.data() != nullptr ? name.data() : "", name.length());
    const std::size_t pos = text.find(k_variable_marker);
    if (pos == std::string_view::npos) return;
    for (int set = 0; set < ceqn_font_slot_count / ceqn_font_class_count; ++set) {
        const int first = set * ceqn_font_class_count + k_variable_font_first_slot;
        if (slot >= first && slot < first + k_variable_font_count) {
            name.set_char_at(static_cast<std::uint32_t>(pos) + k_variable_marker_letter,
                             static_cast<char>('A' + slot - first));
            return;
        }
    }
}
