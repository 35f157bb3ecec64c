// What the small controls of the bars and dialogs decide, apart from their windows: the font list
// with its kinds and its section of recently chosen fonts, the arrowhead preview drawn with the
// program's painter, the flat combo boxes' type-ahead completion, and where a combo box with
// separators draws its lines.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/fonts/fonts.h"

namespace qv::app {

// ------------------------------------------------------------------------------------ font list

// The font list: the installed families in collated order, below a section of the fonts chosen
// last (at most six, the latest first). A recent font stands twice: at the top and in its place.
inline constexpr std::size_t k_recent_fonts_most = 6;
inline constexpr const char* k_font_list_first_choice = "REDivur";

struct font_list_entry {
    std::string name;
    platform::font_service::family_kind kind = platform::font_service::family_kind::truetype;
    bool recent = false;
    bool operator==(const font_list_entry&) const = default;
};

class font_list {
public:
    // Fills the list from the installed families; names beginning with "@" (vertical faces) are left
    // out, each name once.
    void fill(std::span<const platform::font_service::installed_family> families);
    const std::vector<font_list_entry>& entries() const { return entries_; }
    // The kind of a name (nothing for a name the list does not hold).
    std::optional<platform::font_service::family_kind> kind_of(std::string_view name) const;
    // The index of the first entry of that name (compared without regard to case), or -1.
    int find(std::string_view name) const;
    // Closing the list: the chosen name (empty when nothing was chosen), or else the typed text.
    // A typed text that is no font becomes the fallback text. The name (a font of the list) becomes
    // the first recent one; the seventh drops out. Answers the text the box then shows.
    std::string close_up(std::string_view chosen, std::string_view typed, std::string_view fallback);
    // The recent section's length.
    std::size_t recent_count() const;
    // Whether a line is drawn below entry i: the last of the recent section.
    bool separator_below(std::size_t i) const;

private:
    void make_recent(const std::string& name);
    std::vector<font_list_entry> entries_;
};

// Collation of font names: case-insensitive, then case-sensitive.
bool font_name_before(std::string_view a, std::string_view b);

// ------------------------------------------------------------------------------- arrowhead preview

// The four values of an arrowhead (pixels): head height a, back x c, joint x b, shaft thickness t;
// -1 until set.
struct arrow_preview_values {
    int head_height = -1;  // a
    int back_x = -1;       // c
    int joint_x = -1;      // b
    int shaft = -1;        // t
};
inline constexpr platform::rgb_color k_arrow_preview_ink{0x3A, 0x3A, 0x3A};
// The axis is blue and the point marks red (stored colours 0xFF0000 and 0x0000FF, blue in the high byte).
inline constexpr platform::rgb_color k_arrow_preview_axis{0x00, 0x00, 0xFF};
inline constexpr platform::rgb_color k_arrow_preview_frame{0xAA, 0xAA, 0xAA};
inline constexpr platform::rgb_color k_arrow_preview_marks{0xFF, 0x00, 0x00};
inline constexpr int k_arrow_preview_axis_length = 140;
// Paints the arrowhead into the picture (over what is there): nothing while the height is unset.
// False when nothing was painted.
bool paint_arrow_preview(platform::bitmap& picture, const arrow_preview_values& v);

// --------------------------------------------------------------------------------- combo boxes

// Type-ahead: after an edit of a combo box's text, the first entry that begins with it (without
// regard to case) replaces it, with the completed tail selected so that the next key replaces
// it; a text that begins no entry stands as typed.
struct completion {
    std::string text;
    int entry = -1;  // the entry taken, -1 for none
    int selection_start = 0;
    int selection_end = 0;
};
completion complete_text(std::span<const std::string> entries, std::string_view typed, int selection_start,
                         int selection_end);

// The entries below which a combo box with separators draws its line: each stored position (a
// negative one counted from the end, position + count - 1) that lies above the last entry.
std::vector<int> separator_rows(std::span<const int> positions, int count);

// ----------------------------------------------------------------------------- flat combo boxes

// The looks of a flat combo box's frame: flat, raised (the mouse over the box or the focus in it)
// and pressed (the mouse button down on it).
enum class flat_frame { normal = 1, raised = 2, pressed = 3 };
flat_frame flat_frame_look(bool pressed, bool over, bool focused);

// Where the status bar's zoom box drops its list: (k + 2) item heights, k being the set length
// (at least 2) or else the number of entries (at least 2). With no set length (0) a list that
// does not fit below the box goes to the larger of the two spaces, cut to the whole items that fit
// there.
struct dropped_list_place {
    int height = 0;
    bool above = false;
};
dropped_list_place status_list_place(int length, int count, int item_height, int space_above, int space_below);

}  // namespace qv::app
