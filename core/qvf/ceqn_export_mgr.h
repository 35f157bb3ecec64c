#pragma once
// The QVF text writer: an equation, or the selected part of one, as QVF text. Lines end with a
// carriage return alone. The writer lays down the three blocks ("\INFORMATION", "\SETTING",
// "\CONTENT"), the settings in their long or compact keywords, the "\T" and "\V" prefixes and the
// attribute lists; every node writes its own item through its element object (core/services/ceqn_element.h).
//
// Fonts named by nodes are numbered in order of first use in a table that every whole write
// resets; the settings block lists them as "\FONT(" lines, which is why the content is written
// first, into a string of its own. The table is global: the writer is not reentrant.
//
// Names (title, font, colour and style-set names) are written with a backslash before each of the
// characters ( ) , [ \ ] { }, which the reader takes back out; without it a name holding a comma
// or a parenthesis would end its argument early and shift the rest of the settings.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "core/base/mystring.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"

// What the writer takes from outside the core: the import/export option "CompactFormat" (section
// "ImpExpOptions", default 1; kept current by the options' owner), the text of the style-set
// selector of the main window (empty when there is none, as in every headless program), and the
// clock behind "\DATE(" (null: the local time). Tests fix them through this record.
struct ceqn_writer_environment {
    int compact_format = 1;
    std::string styleset_name;
    std::string (*current_date)() = nullptr;
};
ceqn_writer_environment& ceqn_writer_env();

// The editor's selection as the writer reads it. A node of the selection stands for the caret
// position after it (null: the start of its box). kind 0 means nothing is selected.
struct ceqn_selection {
    int kind = 0;
    ceq* start_box = nullptr;
    ceq* end_box = nullptr;
    ceq* start_node = nullptr;
    ceq* end_node = nullptr;
    ceq* caret_node = nullptr;
};

// Attribute masks of the prefixes the writer itself writes.
inline constexpr std::uint32_t ceqn_mask_template = CEQ_HAS_SIZE;
inline constexpr std::uint32_t ceqn_mask_variable =
    CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR | CEQ_HAS_BACKCOLOR;
inline constexpr std::uint32_t ceqn_mask_box =
    CEQ_HAS_SIZE | CEQ_HAS_COLOR | CEQ_BOX_RULE | CEQ_UNDERLINE | CEQ_UNDERLINE_FULL | CEQ_HAS_BACKCOLOR;
inline constexpr std::uint32_t ceqn_mask_multibox = CEQ_HAS_SIZE;

inline constexpr const char* ceqn_creator_text = "Quorvelix Pro Win v7.74";
inline constexpr int ceqn_version_major = 5;
inline constexpr int ceqn_version_minor = 6;
inline constexpr int ceqn_version_release = 0;
inline constexpr const char* ceqn_untitled_text = "Quorvelix Document";
// Longest font-slot name written into a "\QVFONTS(" line.
inline constexpr std::uint32_t ceqn_max_slot_name_bytes = 1023;

class ceqn_export_mgr {
public:
    struct font_t {
        virtual ~font_t() = default;
        std::uint32_t hash = 0;
        int number = 0;
        mystring name;
        font_t* next = nullptr;
    };
    static constexpr int font_bucket_count = 100;

    // Header, settings (with the fonts the content uses) and content; out is cleared first.
    static bool write_equation(ceqn* eqn, mystring* out);
    // Header, settings and the selected part, appended to out; false when there is nothing to write.
    static bool write_selection(ceqn* eqn, const ceqn_selection& selection, mystring* out);
    // Header and settings, no content (style sets, default settings); out cleared first.
    static bool write_settings_only(ceqn* eqn, mystring* out);
    // Header and a settings block holding the colours and the background colour alone.
    static bool write_color_settings(ceqn* eqn, mystring* out);

    static void write_header(ceqn* eqn, mystring* out);
    // The settings block. The thread keeps the lines before the "\FONT(" lines of the last settings
    // it wrote, and the colour lines after them, and appends them again while what they come from
    // is the same.
    static void write_settings(ceqn* eqn, mystring* out);
    // The settings block's lines from its start through the arrowheads, and the rest of it.
    static void write_settings_lines(ceqn* eqn, mystring* out, bool compact, const std::string& styleset);
    static void write_settings_rest(ceqn* eqn, mystring* out);
    static bool write_content(ceqn* eqn, mystring* out);
    // Writes one node; answers the next node to write, null after the stop node.
    static ceq* write_node(ceqn* eqn, mystring* out, ceq* node, ceq* stop);
    static void write_children(ceqn* eqn, mystring* out, ceq* node);
    static ceq* write_template(ceqn* eqn, mystring* out, ceq* node);
    static ceq* write_variable(ceqn* eqn, mystring* out, ceq* node);
    static bool write_attributes(ceqn* eqn, mystring* out, ceq* node, std::uint32_t mask);

    // The number of a font name in the table, added with the next number when new.
    static int font_number(const mystring& name);
    // Empties the font table and restarts its numbering.
    static void reset_fonts();
    // The characters that delimit QVF text: written with a backslash before them inside any item.
    static constexpr bool is_reserved(int c) {
        return c == '(' || c == ')' || c == ',' || c == '[' || c == '\\' || c == ']' || c == '{' || c == '}';
    }
    // Appends text with a backslash before each reserved character.
    static void append_escaped(mystring* out, const char* text, std::uint32_t length);
    static void append_escaped(mystring* out, const mystring& text);
    // Whether a "\\u" item holding this Unicode value reads back as a typed character that is written
    // as the same number again: the values of the Windows-1252 codes 128-255. Any other character a
    // writer of QVF text has goes out as a double-byte "\\W" character of its Unicode value.
    static bool numbered_char_reads_back(int unicode);
};

// The "\DATE(" text of the local time at now: the thread formats it once a second, however many
// equations it writes in that second. The text stays until the thread's next call.
const std::string& ceqn_date_text_at(std::time_t now);

// The colours whose lines the thread keeps from the last table it wrote (at most 256).
std::size_t ceqn_kept_color_count();

// The in-memory style number of file style number i (0-32), and the inverse.
int ceqn_style_memory_index(int file_index);
int ceqn_style_file_index(int memory_index);
