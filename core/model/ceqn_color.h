#pragma once
// Named colours. Every equation carries a list of them and nodes refer to colours by id (0 = none).
// A colour is held in one of three colour spaces with 16-bit components (full scale 65535), plus a
// ready RGB value, so that the screen, the writers and the colour dialogs each take the form they
// need.

#include <cstdint>
#include <memory>

#include "core/base/myarray.h"

class ceq;

inline constexpr int k_color_name_size = 64;

inline constexpr std::uint16_t color_space_rgb = 1;
inline constexpr std::uint16_t color_space_cmyk = 2;
inline constexpr std::uint16_t color_space_gray = 3;
inline constexpr std::uint16_t color_space_rgb_alt = 4;  // treated as RGB

inline constexpr std::uint16_t color_full_scale = 65535;

struct color_unit_t {
    std::int32_t id;
    char name[k_color_name_size];  // NUL-terminated
    std::uint32_t rgb;             // red in the low byte, then green, then blue
    std::uint16_t space;
    std::uint16_t flag;  // 1 for the RGB and CMYK standard colours
    // RGB: red, green, blue; CMYK: cyan, magenta, yellow, black; grey: component 0 (0 black).
    std::uint16_t components[4];
    float percent;
    std::int16_t option;
};

// Sets the name, cut so that it fits with its terminator.
void color_unit_set_name(color_unit_t& entry, const char* name);

// Ids of the standard colours and the first id of added colours.
inline constexpr std::int32_t color_id_normal_text = 0;
inline constexpr std::int32_t color_first_added_id = 128;
inline constexpr int color_standard_count = 9;
// Standard colour i (0-8): "Normal Text", "White", "RGB-Red", "RGB-Green", "RGB-Blue",
// "CMYK-Cyan", "CMYK-Magenta", "CMYK-Yellow", "Gray=50"; entry 0 outside.
const color_unit_t& color_standard(int i);

// Match flags of ceqn_color_table::find_match.
inline constexpr std::uint32_t color_match_name = 0xF;
inline constexpr std::uint32_t color_match_other_id_same_name = 0xF0;
inline constexpr std::uint32_t color_match_rgb = 0xF00;
inline constexpr std::uint32_t color_match_cmyk = 0xF000;
inline constexpr std::uint32_t color_match_gray = 0xF0000;
inline constexpr std::uint32_t color_match_option = 0xF000000;

class ceqn_color_table {
public:
    ceqn_color_table();
    ceqn_color_table(const ceqn_color_table&) = delete;
    ceqn_color_table& operator=(const ceqn_color_table&) = delete;
    virtual ~ceqn_color_table();

    std::uint32_t count() const { return entries.count(); }
    bool get(std::uint32_t i, color_unit_t* out) const;
    // Overwrites entry i (its id may change); false out of range.
    bool set_at(std::uint32_t i, const color_unit_t& entry);
    bool find_id(std::int32_t id, color_unit_t* out, std::uint32_t* index_out) const;
    // Overwrites the first entry with the entry's id; true also when there is none.
    bool replace(const color_unit_t& entry);
    bool remove_at(std::uint32_t i);
    bool remove_id(std::int32_t id);
    // First entry passing every selected test; its id to id_out.
    bool find_match(const color_unit_t& entry, std::int32_t* id_out, std::uint32_t match_flags) const;
    // Adds under a fresh id (to id_out); false when an entry of the same name and the same first
    // three components exists.
    bool add(const color_unit_t& entry, std::int32_t* id_out);
    // Appends unchanged; false when the id is taken.
    bool add_with_id(const color_unit_t& entry);
    bool add_standard_colors();
    // The user's default colour when it is set and can be added, else "Normal Text".
    void add_default_color();
    void remove_all();

    int next_id = color_first_added_id;
    // Lists of at most this many colours are looked through for an id rather than indexed.
    static constexpr std::uint32_t scanned_colors = 16;

private:
    struct id_index;
    // Where the first entry of each id stands. Colours are found by id for every line read and
    // every node painted, and a file may hold tens of thousands of them: no search of the list.
    const id_index& index() const;
    void forget_index();
    bool append(const color_unit_t& entry);

    myarray<color_unit_t> entries;
    mutable std::unique_ptr<id_index> index_;
};

// Conversions between 16-bit RGB and CMYK (results rounded to nearest, halves up).
void color_rgb_to_cmyk(const std::uint16_t rgb[3], std::uint16_t cmyk[4]);
void color_cmyk_to_rgb(const std::uint16_t cmyk[4], std::uint16_t rgb[3]);
// The colour as 8-bit RGB.
void color_unit_rgb(const color_unit_t& entry, int* r, int* g, int* b);
// The colour as CMYK percentages.
void color_unit_cmyk_percent(const color_unit_t& entry, int* c, int* m, int* y, int* k);
// Black and luminance percentages.
void color_unit_gray_percent(const color_unit_t& entry, int* black, int* luminance);

// The grey of a colour value (red in the low byte) in all three channels.
std::uint32_t to_gray_color(std::uint32_t color);
// The colour as painted: its grey when the program shows colours in grey, else unchanged.
std::uint32_t display_color(std::uint32_t color);

// Marks an id as temporary while a pasted colour list is merged (the top byte set); marking a
// marked id clears the mark again.
std::int32_t color_toggle_temporary_id(std::int32_t id);

// Over a sibling list and all subtrees: replaces colour id old_id by new_id in node colours, the
// background colour of boxes and stretchy symbols (when above 1), the colours of a character's
// accents and of a matrix's rule lines.
void ceq_replace_color_id(ceq* list, std::int32_t old_id, std::int32_t new_id);
// Gathers each distinct colour id used in a sibling list and its subtrees.
void ceq_collect_color_ids(const ceq* list, myarray<unsigned long>& ids);
