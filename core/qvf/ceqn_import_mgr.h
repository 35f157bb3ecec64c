#pragma once
// The QVF text reader: parses QVF text from a byte stream into a settings mirror and a node
// tree. It offers the tokenizer that the element readers share (keywords, argument lists, groups,
// numbers, attribute lists), reads the header and settings itself and hands each content item to
// the element object of its keyword (core/services/ceqn_element.h).
//
// Malformed text throws failure 2, running out of data 4 (from the stream), a malformed number 5
// (turned into 2 by the settings and attribute readers and by the element readers). The entry
// points catch them: read answers null and records the code in `failure`; read_settings keeps
// what it read before the failure.
//
// Text from outside is bounded: indexes are checked on both sides, element nesting is limited to
// ceqn_qvf_max_nesting, every list and text grows only with the input it came from, and what one
// read may build is bounded (nodes, the bytes of one argument list, group or keyword, the font
// names characters copy) with failure 1 beyond, as if memory had run out, long before it does. No
// allocation failure leaves an entry point: running out of memory is failure 1 as well.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/cunit.h"
#include "core/base/failure_codes.h"
#include "core/base/myarray.h"
#include "core/base/myclassarray.h"
#include "core/base/myinputstream.h"
#include "core/base/mystring.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_color.h"
#include "core/model/ceqn_values.h"
#include "core/tables/ceqn_tables.h"

// Deepest nesting of content items (each box, template and character item counts one level).
inline constexpr int ceqn_qvf_max_nesting = 256;
// Most nodes one read may make: a node costs some 400 bytes, so a read stays below half a gigabyte.
inline constexpr std::uint32_t ceqn_qvf_max_nodes = 1u << 20;
// Longest argument list, group or keyword, in bytes, and most arguments of one list (the
// arguments of a character item are taken one at a time and count singly).
inline constexpr std::uint32_t ceqn_qvf_max_text_bytes = 8u << 20;
inline constexpr std::uint32_t ceqn_qvf_max_arguments = 65536;
// Most bytes of font names the characters of one read copy from "\FONT(" lines (each character
// with a font of its own keeps a copy of the name).
inline constexpr std::uint64_t ceqn_qvf_max_font_name_bytes = std::uint64_t{64} << 20;
// Largest size or spacing a settings line may give, in points (a percentage counts against a 12-point
// base): about a metre. The settings pages accept far less; a larger value in a file is damage, and
// layout sums such lengths in int layout units, where it would overflow. An item's own point size
// (its attribute list) has the same bound.
inline constexpr float ceqn_qvf_max_length_pt = 3000.0f;
inline constexpr float ceqn_qvf_length_base_pt = 12.0f;
// The version value of the text this program writes (major x 100 + minor x 10 + release).
inline constexpr int ceqn_qvf_version_value = 560;
// Files from this version on store their styles in file order.
inline constexpr int ceqn_qvf_style_order_version = 389;
// Longest piece of the creator text shown in the version alert (the message holds 1024 bytes).
inline constexpr std::size_t ceqn_alert_creator_bytes = 512;
inline constexpr std::size_t ceqn_alert_message_bytes = 1024;

inline constexpr const char* ceqn_unsupported_variable_message =
    "Found a Variable template that is not supported in this version. Please use a newer version.";

// Distinct face names one read asks the font system about: each question costs a look-up, and a
// file naming more fonts than this is no equation anyone typeset.
inline constexpr std::size_t ceqn_qvf_max_font_checks = 256;
// Names the missing-fonts list holds; one more missing name ends it with ceqn_missing_fonts_more.
inline constexpr std::size_t ceqn_missing_fonts_max_names = 16;
inline constexpr const char* ceqn_missing_fonts_more = "...";

// Set by the editor while it reads its own text back (undo, paste): no version alert then.
extern bool ceqn_reread_suppression;
// Names of fonts read from "\FONT(" lines that are not installed, separated by ", ": each name
// once, as the font system sees it (a face name is cut to its 31 bytes), at most
// ceqn_missing_fonts_max_names of them. The document reports and clears it after opening.
mystring& ceqn_missing_fonts();
// Whether a font face is installed (the display device's fonts); tests replace it.
using ceqn_font_check = bool (*)(const char* name);
ceqn_font_check ceqn_set_font_check(ceqn_font_check check);
// Asks the installed check whether a face is installed.
bool ceqn_font_installed(const char* name);

class ceqn_import_mgr {
public:
    struct font_t {
        virtual ~font_t() = default;
        int number = 0;
        mystring name;
        font_t* next = nullptr;
    };
    static constexpr int font_bucket_count = 100;

    ceqn_import_mgr();
    ceqn_import_mgr(const ceqn_import_mgr&) = delete;
    ceqn_import_mgr& operator=(const ceqn_import_mgr&) = delete;
    virtual ~ceqn_import_mgr();

    // Back to the state of a new reader: the built-in settings, no fonts, colours, header or
    // failure, the standard bounds. Strings keep their blocks where the built-in values fit them.
    void reset();
    // reset() for the next read of the thread's reader: a mirror that holds what the thread's
    // remembered settings block made of the built-in settings keeps it until the read shows whether
    // that block comes again (it mostly does), instead of taking the built-in settings and then the
    // block's over them. The read (read or read_settings) leaves the mirror as after reset() and a
    // read; until then the mirror is not to be looked at.
    void reset_for_read();
    // Gives back what one read grew beyond its usual size (fonts, colours, header texts, large
    // buffers), for a reader kept between reads; reset() before the next read.
    void trim();

    // Header, version alert, settings and content, whose boxes then get the automatic styling of
    // typed text; the root, or null on any failure (code in `failure`).
    ceq* read(myinputstream* in, int level);
    // Header and settings only; failures are swallowed (code in `failure`).
    void read_settings(myinputstream* in);
    // Copies the mirror (styles, sizes, spacings, font names, gap, SUM and INT, background colour,
    // arrowheads) into an equation; with_colors also its colours and title.
    void apply_settings(ceqn& eqn, bool with_colors) const;

    // Tokenizer. attach starts reading a stream (null: stop), forgetting any bytes looked ahead.
    void attach(myinputstream* in);
    // Skips blanks and answers how many; failure 4 at the end of data with none to skip. A next byte
    // that is no blank, as it mostly is, is answered here without a call.
    std::uint32_t skip_blanks() {
        if (stream != nullptr && pending_.empty() && *at_ < window_size_ && !blank_byte(window_[*at_])) return 0;
        return skip_blanks_slow();
    }
    static bool is_blank(const char* text);
    static bool is_blank(const mystring& text);
    void read_keyword(mystring& out);
    // read_keyword's keyword as a view, valid until the next byte is read: into the text itself
    // where the reader walks a buffer, else into a buffer of the reader's own.
    std::string_view read_keyword_view();
    void skip_group(char open, char close);
    void read_group(char open, char close, mystring& out);
    std::uint32_t read_arguments(char open, char close, myclassarray<mystring>& list);
    // Reads a list as read_arguments does, but hands each argument to each(text, index) as soon as
    // it is complete instead of gathering them, so that a long list costs no more memory than its
    // longest argument. Answers the number of arguments.
    template <typename Fn>
    std::uint32_t read_arguments_each(char open, char close, Fn&& each);
    void skip_arguments();
    static void extract_number(const char* text, mystring& out);
    // extract_number, then "%d" / "%f".
    static std::int32_t parse_int(const mystring& text);
    static float parse_float(const mystring& text);
    // The argument i of a list as a number (failure 5 when malformed).
    static std::int32_t int_arg(myclassarray<mystring>& list, std::uint32_t i);
    static float float_arg(myclassarray<mystring>& list, std::uint32_t i);
    static mystring* arg(myclassarray<mystring>& list, std::uint32_t i);
    void read_attributes(ceq_attrib& attrib, std::uint32_t mask);
    // Gives a node what an attribute list read by read_attributes says: its nudge; the list's size
    // level, or `level` when it names none; the style, own spacing class, font (by the file's font
    // table; the node's style then becomes the default), face, point size (when above 0), colour
    // and background colour the list gives; and the bits of all it gives in the node's flags. Each
    // item's reader chose by the mask what its list may give.
    void apply_attributes(ceq* node, const ceq_attrib& attrib, int level);
    // The next byte without taking it; failure 4 at the end of data.
    char peek() { return pending_.empty() && *at_ < window_size_ ? window_[*at_] : peek_slow(); }
    char next_byte() { return pending_.empty() && *at_ < window_size_ ? window_[(*at_)++] : next_byte_slow(); }
    bool at_end() const;

    // Content.
    ceq* read_element(int level);
    ceq* read_template(int level);
    ceq* read_variable(int level);
    ceq* read_accent(int level);
    // A box through the box element (failure 2 when none is registered).
    ceq* read_box(std::int32_t subkind, int level);
    // The font name of a "\FONT(" number, null when the text named none.
    const mystring* font_name(int number) const;
    // Copies the font name of a "\FONT(" number into out (false, out untouched, when the text named
    // none), counting its bytes against max_font_name_bytes: failure 1 beyond.
    bool copy_font_name(int number, mystring& out);

    // Counts one nesting level for its lifetime; failure 2 beyond ceqn_qvf_max_nesting.
    class nesting_guard {
    public:
        explicit nesting_guard(ceqn_import_mgr& reader);
        ~nesting_guard();
        nesting_guard(const nesting_guard&) = delete;
        nesting_guard& operator=(const nesting_guard&) = delete;

    private:
        ceqn_import_mgr& reader_;
    };

    // Wide enough for any three version numbers a file may carry.
    std::int64_t version_value() const {
        return std::int64_t{version_major} * 100 + std::int64_t{version_minor} * 10 + version_release;
    }

    myinputstream* stream = nullptr;
    ceqn_style styles[ceqn_style_count];
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    mystring font_names[ceqn_font_slot_count];
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    ceqn_color_table colors;
    float root_params[ceqn_root_param_count] = {};
    myarray<font_t*> fonts;
    mystring creator;
    mystring title;
    int version_major = 0;
    int version_minor = 0;
    int version_release = 0;
    std::uint8_t created_on_mac = 0;
    std::uint8_t clr_seen = 0;
    int sum_choice = ceqn_default_sum_choice;
    int int_choice = ceqn_default_int_choice;
    int background_color = 0;
    ceqn_glyph arrow_left;
    ceqn_glyph arrow_right;
    // The failure code that ended the last read, 0 when it succeeded; and what was wrong, in the
    // user's words, when the reader that refused the text said it (empty otherwise).
    std::uint32_t failure = 0;
    std::string failure_reason;
    // Refuses the text as malformed (failure 2), saying why.
    [[noreturn]] void refuse(std::string reason);
    int depth = 0;
    // What one read may build (see the constants above); tests lower them.
    std::uint32_t max_nodes = ceqn_qvf_max_nodes;
    std::uint32_t max_text_bytes = ceqn_qvf_max_text_bytes;
    std::uint32_t max_arguments = ceqn_qvf_max_arguments;
    std::uint64_t max_font_name_bytes = ceqn_qvf_max_font_name_bytes;

    void read_header();
    void version_alert();
    void read_setting_block();
    ceq* read_content(int level);

private:
    // The built-in styles, sizes, spacings, font slots, gaps, root parameters and arrowheads.
    void take_builtin_settings();
    // The block keyword and its "{"; then, one item at a time, whether another keyword follows
    // before the closing "}" (which it consumes) and which.
    void open_block(const char* keyword);
    bool next_in_block(std::string_view& key);
    void read_setting_line(std::string_view key);
    void free_fonts();
    // Adds a face to the missing-fonts list when it is not installed; each name is asked once a read.
    void check_font(const mystring& name);
    // Appends c to text that must stay within max_text_bytes (failure 1 beyond).
    void append_bounded(mystring& text, char c) const;
    static bool is_reserved_byte(char c);
    // Header, version alert, settings and content, under the read's node budget.
    ceq* read_equation(int level);
    // Blanks up to the end of data, without failing there.
    void skip_blanks_to_end();
    // Whether the text after a group's closing parenthesis goes on as a header would: blanks,
    // then a keyword or the header's closing brace, or the end of data. Looks ahead without
    // consuming anything.
    bool header_goes_on();
    static bool blank_byte(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    std::uint32_t skip_blanks_slow();
    // Bytes taken back after looking ahead (read_group's double-byte rule), next first.
    std::string pending_;
    // A stream over a buffer in memory is read straight from its bytes, moving the stream's own
    // position (at_) as it goes: a call through the stream for every byte cost more than the rest
    // of the tokenizer. Other streams are read through their calls (an empty window then).
    const char* window_ = nullptr;
    std::uint32_t window_size_ = 0;
    std::uint32_t no_window_at_ = 0;
    std::uint32_t* at_ = &no_window_at_;
    bool windowed() const { return at_ != &no_window_at_; }
    // The window from the position on: [window_cursor(), window_end()).
    const char* window_cursor() const { return window_ + *at_; }
    const char* window_end() const { return window_ + window_size_; }
    void window_move_to(const char* p) { *at_ = static_cast<std::uint32_t>(p - window_); }
    char peek_slow();
    char next_byte_slow();
    // Where read_keyword_view keeps a keyword it could not view in the text.
    mystring keyword_;
    // The argument read_arguments_each is gathering, its buffer kept from one argument and one list
    // to the next: a buffer made per argument cost more than the rest of reading content. A list
    // read while another is being read (from its each) gathers in a string of its own.
    mystring argument_;
    bool argument_in_use_ = false;
    // Past this a buffer kept after a list is let go, so that one long argument is not held on to.
    static constexpr std::uint32_t kept_argument_capacity = 4096;
    // Argument lists of items (attribute lists, templates, stretchy symbols) whose strings are kept
    // for the next list read into them: a string made and dropped for every argument cost more than
    // reading the item. One list for each item being read at once (a template's list lives while its
    // slots are read), at most kept_lists of them, each keeping at most kept_list_strings strings
    // of at most kept_list_string_capacity bytes.
    class kept_list;
    std::vector<std::unique_ptr<kept_list>> kept_lists_;
    std::uint32_t kept_lists_in_use_ = 0;
    std::uint32_t read_arguments_into(char open, char close, kept_list& list);

public:
    // One of the kept lists for an item's arguments, for as long as the item is read (a list of
    // its own beyond kept_lists in use at once). Item readers read their lists into one of these
    // rather than into a list of their own.
    class kept_list_use {
    public:
        explicit kept_list_use(ceqn_import_mgr& reader);
        ~kept_list_use();
        kept_list_use(const kept_list_use&) = delete;
        kept_list_use& operator=(const kept_list_use&) = delete;
        kept_list& list() const { return *list_; }
        // The list as the argument helpers (int_arg, arg...) take it.
        myclassarray<mystring>& arguments() const { return *arguments_; }
        // Reads a list as read_arguments does, into arguments().
        std::uint32_t read(char open, char close) const;

    private:
        ceqn_import_mgr& reader_;
        std::unique_ptr<kept_list> own_;
        kept_list* list_ = nullptr;
        myclassarray<mystring>* arguments_ = nullptr;
    };

    static constexpr std::uint32_t kept_lists = 16;
    static constexpr std::uint32_t kept_list_strings = 16;
    static constexpr std::uint32_t kept_list_string_capacity = 256;
    // The lists kept and the strings they keep, in use or spare (for tests of the bounds above).
    std::uint32_t kept_list_count() const { return static_cast<std::uint32_t>(kept_lists_.size()); }
    std::uint32_t kept_list_string_count() const;

private:
    // The record of each font number (the last "\FONT(" line of the number wins), so that a
    // character's font is found without walking a bucket.
    std::unordered_map<std::int32_t, font_t*> font_by_number_;
    // Face names this read has asked the font system about.
    std::unordered_set<std::string> checked_fonts_;
    // Bytes of font names this read's characters have copied.
    std::uint64_t font_name_bytes_ = 0;

    // The arguments of one settings line, as views into one buffer that every line of a read
    // reuses: a settings block is most of a text's lines, and a string made per argument cost more
    // than the rest of reading it. Read as read_arguments reads a list, with the same bounds.
    struct setting_arguments {
        std::string bytes;
        std::vector<std::uint32_t> ends;
        std::uint32_t count() const { return static_cast<std::uint32_t>(ends.size()); }
        // Argument i (failure 2 beyond the list).
        std::string_view operator[](std::uint32_t i) const;
    };
    std::uint32_t read_setting_arguments(setting_arguments& list);
    setting_arguments setting_args_;

    // Most texts carry the same settings block as the one read before them. A block read from the
    // built-in settings is remembered with what it made of them (one block per thread), and a block
    // of the same bytes read under the same version, origin and bounds takes that result over
    // instead of being read again. Only while the mirror still holds the built-in settings.
    bool mirror_pristine_ = true;
    // Which remembered block the mirror's built-in part (styles, sizes, spacings, font slots, gaps,
    // root parameters, arrowheads) holds the result of, 0 for none; and whether reset_for_read left
    // the built-in settings to be taken by the read.
    std::uint64_t mirror_block_ = 0;
    bool builtin_deferred_ = false;
    // What reset() does besides taking the built-in settings.
    void reset_all_but_builtin();
    // Takes the built-in settings now when reset_for_read left them.
    void take_deferred_builtin();
    // The same at the end of a read, whatever ended it.
    void settle_deferred_builtin();
    bool take_remembered_block();
    void remember_block(const char* text, std::size_t length, bool default_color) const;
};

template <typename Fn>
std::uint32_t ceqn_import_mgr::read_arguments_each(char open, char close, Fn&& each) {
    skip_blanks();
    if (peek() != open) throw fail_malformed_qvf;
    next_byte();
    mystring own;
    const bool shared = !argument_in_use_;
    mystring& current = shared ? argument_ : own;
    current.empty_keeping_buffer();
    struct release_argument {
        ceqn_import_mgr& reader;
        bool shared;
        ~release_argument() {
            if (!shared) return;
            reader.argument_in_use_ = false;
            if (reader.argument_.capacity() > kept_argument_capacity) reader.argument_.clear();
        }
    } release{*this, shared};
    argument_in_use_ = true;
    std::uint32_t count = 0;
    for (;;) {
        if (pending_.empty()) {
            // Plain bytes in one piece while they stay within the bound.
            const char* from = window_cursor();
            const char* end = from;
            const char* last = window_end();
            while (end != last && *end != close && *end != ',' && *end != '\\') ++end;
            // Up to the bound at most: the byte beyond it then fails below, where it always did.
            const std::uint32_t room = current.length() < max_text_bytes ? max_text_bytes - current.length() : 0;
            const auto plain =
                static_cast<std::uint32_t>(end - from) < room ? static_cast<std::uint32_t>(end - from) : room;
            current.append(from, plain);
            window_move_to(from + plain);
        }
        const char c = next_byte();
        if (c == close || c == ',') {
            each(static_cast<const mystring&>(current), count);
            ++count;
            if (c == close) return count;
            current.empty_keeping_buffer();
            continue;
        }
        if (c == '\\') {
            // A backslash makes a reserved byte plain and is kept before any other.
            const char following = next_byte();
            if (!is_reserved_byte(following)) append_bounded(current, c);
            append_bounded(current, following);
            continue;
        }
        append_bounded(current, c);
    }
}

// The thread's reader for one read, as a new reader would be: making and dropping a reader cost
// as much as reading a small equation. A read that starts while the thread's reader is in use (a
// read inside a read) gets a reader of its own.
class ceqn_thread_reader {
public:
    ceqn_thread_reader();
    ~ceqn_thread_reader();
    ceqn_thread_reader(const ceqn_thread_reader&) = delete;
    ceqn_thread_reader& operator=(const ceqn_thread_reader&) = delete;
    ceqn_import_mgr& operator*() const { return *reader_; }
    ceqn_import_mgr* operator->() const { return reader_; }

private:
    std::unique_ptr<ceqn_import_mgr> own_;
    ceqn_import_mgr* reader_ = nullptr;
};

// The alert text for a file of another version, cut to fit the message box's 1024 bytes.
std::string ceqn_version_alert_text(bool newer, const char* creator, std::size_t creator_length);

// Installs the reader behind new equations' "DefaultSetting7.5.qvd" (see core/model/ceqn.h).
void ceqn_install_default_settings_reader();
