#include "core/qvf/ceqn_import_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "core/base/failure_codes.h"
#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_reader_reports.h"
#include "core/qvf/qvf_number.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/fonts.h"

bool ceqn_reread_suppression = false;

namespace {

bool default_font_check(const char* name) {
    qv::platform::display_dc* dc = the_vm.display_dc();
    return dc == nullptr || dc->is_font_available(name);
}

ceqn_font_check font_check = default_font_check;

constexpr const char* k_alert_older_head = "This equation is created by an older version of Quorvelix \n";
constexpr const char* k_alert_older_tail =
    "Equation may not look the same as the original.\n\nWould you like Quorvelix to check older formats continuously?";
constexpr const char* k_alert_newer_head = "This equation is created by a newer version of Quorvelix! \n";
constexpr const char* k_alert_newer_tail =
    "Equation may not be displayed correctly.\n\nWould you like Quorvelix to check newer formats continuously?";

constexpr std::int32_t k_backcolor_min = 2;
constexpr int k_face_bits = 0x1F;
constexpr int k_rule_low_bits = 0x3;
constexpr int k_rule_underline_bits = 0xC;
constexpr int k_rule_underline = 4;
constexpr int k_rule_underline_full = 8;
// Attribute list positions.
enum attrib_position : std::uint32_t {
    at_nudge_x,
    at_nudge_y,
    at_size,
    at_style,
    at_class,
    at_font,
    at_point_size,
    at_face,
    at_color,
    at_rule,
    at_back_color,
};
// Style numbers the attribute lists may name: the 33 styles and the fixed fonts 33-37.
constexpr std::int32_t k_style_limit = 38;
constexpr std::uint32_t k_min_style_args = 3;
constexpr std::uint32_t k_gap_args = 12;
constexpr std::uint32_t k_min_font_args = 2;
constexpr std::uint32_t k_min_glyph_args = 7;
constexpr std::uint32_t k_clr_args = 9;
constexpr std::uint32_t k_clr_option_arg = 9;
constexpr std::uint32_t k_color_args = 6;
constexpr std::uint32_t k_arrow_fixed_args = 4;
constexpr std::uint32_t k_min_arrow_args = 14;
constexpr int k_old_spacing_last_version = 510;
constexpr double k_byte_max = 255.0;

bool is_blank_byte(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A search without the table mystring::find builds on the heap: every header's creator is searched.
bool contains(const mystring& text, std::string_view pattern) {
    return text.data() != nullptr &&
           std::string_view(text.data(), text.length()).find(pattern) != std::string_view::npos;
}

// Turns failure 5 into 2 around a reader that must report a bad number as malformed text.
template <typename Fn>
void numbers_as_malformed(Fn fn) {
    try {
        fn();
    } catch (std::uint32_t code) {
        throw code == fail_unexpected_token ? fail_malformed_qvf : code;
    }
}

std::uint16_t channel_of(std::uint16_t component) {
    return static_cast<std::uint16_t>(static_cast<int>(component * k_byte_max / color_full_scale + 0.5));
}

void compute_rgb(color_unit_t& c) {
    std::uint16_t rgb[3] = {0, 0, 0};
    if (c.space == color_space_rgb || c.space == color_space_rgb_alt) {
        std::memcpy(rgb, c.components, sizeof rgb);
    } else if (c.space == color_space_cmyk) {
        color_cmyk_to_rgb(c.components, rgb);
    } else if (c.space == color_space_gray) {
        rgb[0] = rgb[1] = rgb[2] = c.components[0];
    }
    c.rgb = channel_of(rgb[0]) | (std::uint32_t{channel_of(rgb[1])} << 8) | (std::uint32_t{channel_of(rgb[2])} << 16);
}

// Style names of files made on the Macintosh carry the face in the name.
void mac_style_name(mystring& name, std::int32_t& value) {
    struct suffix {
        const char* text;
        std::int32_t face;
    };
    static constexpr suffix suffixes[] = {{" Bold Italic", 3}, {" Bold", 1}, {" Italic", 2}};
    for (const suffix& s : suffixes) {
        int pos = -1;
        if (name.find(s.text, static_cast<std::uint32_t>(std::strlen(s.text)), pos) && pos >= 0) {
            mystring cut;
            name.substring(0, static_cast<std::uint32_t>(pos), cut);
            name = cut;
            value = s.face;
            return;
        }
    }
}

void require(bool ok) {
    if (!ok) throw fail_malformed_qvf;
}

}  // namespace

namespace {

struct missing_font_list {
    mystring text;
    // The names in text; forgotten once the document has emptied the text.
    std::unordered_set<std::string> names;
    bool cut_short = false;
};

missing_font_list& missing_fonts() {
    static missing_font_list list;
    return list;
}

void note_missing_font(const std::string& name) {
    missing_font_list& list = missing_fonts();
    if (list.text.empty()) {
        list.names.clear();
        list.cut_short = false;
    }
    if (list.cut_short || list.names.count(name) != 0) return;
    if (!list.text.empty()) list.text.append(", ");
    if (list.names.size() >= ceqn_missing_fonts_max_names) {
        list.text.append(ceqn_missing_fonts_more);
        list.cut_short = true;
        return;
    }
    list.text.append(name.data(), static_cast<std::uint32_t>(name.size()));
    list.names.insert(name);
}

}  // namespace

mystring& ceqn_missing_fonts() { return missing_fonts().text; }

ceqn_font_check ceqn_set_font_check(ceqn_font_check check) {
    const ceqn_font_check previous = font_check;
    font_check = check != nullptr ? check : default_font_check;
    return previous;
}

bool ceqn_font_installed(const char* name) { return font_check(name); }

std::string ceqn_version_alert_text(bool newer, const char* creator, std::size_t creator_length) {
    const std::size_t shown = creator_length < ceqn_alert_creator_bytes ? creator_length : ceqn_alert_creator_bytes;
    std::string text = newer ? k_alert_newer_head : k_alert_older_head;
    text += "   ";
    text.append(creator != nullptr ? creator : "", creator != nullptr ? shown : 0);
    text += "\n\n";
    text += newer ? k_alert_newer_tail : k_alert_older_tail;
    text += "\n ";
    if (text.size() >= ceqn_alert_message_bytes) text.resize(ceqn_alert_message_bytes - 1);
    return text;
}

class ceqn_import_mgr::kept_list : public myclassarray<mystring> {
public:
    kept_list() = default;
    kept_list(const kept_list&) = delete;
    kept_list& operator=(const kept_list&) = delete;
    ~kept_list() override {
        for (mystring* s : spare_) delete s;
    }

    // Empties the list; its strings become spare ones, within the bounds.
    void empty_keeping_strings() {
        for (std::uint32_t k = 0; k < count_; ++k) {
            mystring* s = data_[k];
            data_[k] = nullptr;
            if (s == nullptr) continue;
            if (spare_.size() < kept_list_strings && s->capacity() <= kept_list_string_capacity) {
                s->empty_keeping_buffer();
                spare_.push_back(s);
            } else {
                delete s;
            }
        }
        count_ = 0;
    }

    // Appends a copy of text, in a spare string when there is one.
    void append_copy(const mystring& text) {
        std::unique_ptr<mystring> copy;
        if (spare_.empty()) {
            copy = std::make_unique<mystring>(text);
        } else {
            copy.reset(spare_.back());
            spare_.pop_back();
            copy->assign(text.data(), text.length());
        }
        mystring* kept = copy.get();
        append(&kept, 1);
        copy.release();
    }

    std::uint32_t strings() const { return count_ + static_cast<std::uint32_t>(spare_.size()); }

private:
    std::vector<mystring*> spare_;
};

ceqn_import_mgr::kept_list_use::kept_list_use(ceqn_import_mgr& reader) : reader_(reader) {
    if (reader_.kept_lists_in_use_ < kept_lists) {
        if (reader_.kept_lists_in_use_ == reader_.kept_lists_.size()) {
            reader_.kept_lists_.push_back(std::make_unique<kept_list>());
        }
        list_ = reader_.kept_lists_[reader_.kept_lists_in_use_].get();
        ++reader_.kept_lists_in_use_;
    } else {
        own_ = std::make_unique<kept_list>();
        list_ = own_.get();
    }
    arguments_ = list_;
}

ceqn_import_mgr::kept_list_use::~kept_list_use() {
    if (own_ != nullptr) return;
    list_->empty_keeping_strings();
    --reader_.kept_lists_in_use_;
}

std::uint32_t ceqn_import_mgr::kept_list_use::read(char open, char close) const {
    return reader_.read_arguments_into(open, close, *list_);
}

void ceqn_import_mgr::take_builtin_settings() {
    const ceqn_builtin_settings& builtin = ceqn_builtin();
    for (int i = 0; i < ceqn_style_count; ++i) styles[i] = builtin.styles[i];
    std::copy(std::begin(builtin.sizes), std::end(builtin.sizes), sizes);
    std::copy(std::begin(builtin.spacings), std::end(builtin.spacings), spacings);
    for (int i = 0; i < ceqn_font_slot_count; ++i) font_names[i] = builtin.read_font_names[i];
    std::memcpy(gap, builtin.gap, sizeof gap);
    std::memcpy(root_params, builtin.root_params, sizeof root_params);
    arrow_left.assign(*ceqn_default_arrow_left());
    arrow_right.assign(*ceqn_default_arrow_right());
    mirror_block_ = 0;
    builtin_deferred_ = false;
}

ceqn_import_mgr::ceqn_import_mgr() {
    ceqn_table tables;
    take_builtin_settings();
    fonts.append_null(font_bucket_count);
}

ceqn_import_mgr::~ceqn_import_mgr() { free_fonts(); }

void ceqn_import_mgr::reset() {
    take_builtin_settings();
    reset_all_but_builtin();
}

void ceqn_import_mgr::take_deferred_builtin() {
    if (builtin_deferred_) take_builtin_settings();
}

void ceqn_import_mgr::settle_deferred_builtin() {
    // A read that failed before its settings block leaves the mirror as reset() does; the failure
    // it reports stays the one that ended it.
    try {
        take_deferred_builtin();
    } catch (std::uint32_t) {
    } catch (const std::bad_alloc&) {}
}

void ceqn_import_mgr::reset_all_but_builtin() {
    attach(nullptr);
    colors.remove_all();
    colors.next_id = color_first_added_id;
    free_fonts();
    creator.clear();
    title.clear();
    version_major = 0;
    version_minor = 0;
    version_release = 0;
    created_on_mac = 0;
    clr_seen = 0;
    sum_choice = ceqn_default_sum_choice;
    int_choice = ceqn_default_int_choice;
    background_color = 0;
    failure = 0;
    failure_reason.clear();
    depth = 0;
    max_nodes = ceqn_qvf_max_nodes;
    max_text_bytes = ceqn_qvf_max_text_bytes;
    max_arguments = ceqn_qvf_max_arguments;
    max_font_name_bytes = ceqn_qvf_max_font_name_bytes;
    keyword_.clear();
    checked_fonts_.clear();
    font_name_bytes_ = 0;
    mirror_pristine_ = true;
}

void ceqn_import_mgr::trim() {
    // Scratch buffers of this size hold any ordinary text's lines and arguments.
    constexpr std::size_t k_kept_scratch_bytes = 64u << 10;
    attach(nullptr);
    free_fonts();
    colors.remove_all();
    creator.clear();
    title.clear();
    keyword_.clear();
    checked_fonts_.clear();
    if (pending_.capacity() > k_kept_scratch_bytes) std::string().swap(pending_);
    if (setting_args_.bytes.capacity() > k_kept_scratch_bytes) std::string().swap(setting_args_.bytes);
    if (setting_args_.ends.capacity() > k_kept_scratch_bytes / sizeof(std::uint32_t)) {
        std::vector<std::uint32_t>().swap(setting_args_.ends);
    }
}

namespace {

struct thread_reader_slot {
    std::unique_ptr<ceqn_import_mgr> reader;
    bool in_use = false;
};

thread_reader_slot& thread_reader() {
    thread_local thread_reader_slot slot;
    return slot;
}

}  // namespace

ceqn_thread_reader::ceqn_thread_reader() {
    thread_reader_slot& slot = thread_reader();
    if (slot.in_use) {
        own_ = std::make_unique<ceqn_import_mgr>();
        reader_ = own_.get();
        return;
    }
    if (!slot.reader) {
        slot.reader = std::make_unique<ceqn_import_mgr>();
    } else {
        slot.reader->reset_for_read();
    }
    slot.in_use = true;
    reader_ = slot.reader.get();
}

ceqn_thread_reader::~ceqn_thread_reader() {
    if (own_) return;
    thread_reader_slot& slot = thread_reader();
    slot.reader->trim();
    slot.in_use = false;
}

void ceqn_import_mgr::free_fonts() {
    // Every record is in the look-up as well: without one there the buckets are empty, and most
    // texts name no font of their own.
    if (font_by_number_.empty()) return;
    font_by_number_.clear();
    for (std::uint32_t i = 0; i < fonts.count(); ++i) {
        font_t* f = nullptr;
        fonts.get(i, &f);
        while (f != nullptr) {
            font_t* next = f->next;
            delete f;
            f = next;
        }
        font_t* none = nullptr;
        fonts.set(i, &none);
    }
}

// ---- tokenizer ----

void ceqn_import_mgr::attach(myinputstream* in) {
    window_ = nullptr;
    window_size_ = 0;
    no_window_at_ = 0;
    at_ = &no_window_at_;
    stream = in;
    pending_.clear();
    if (auto* buffer = dynamic_cast<mybufferinputstream*>(in); buffer != nullptr && buffer->data() != nullptr) {
        window_ = buffer->data();
        window_size_ = buffer->size();
        at_ = &buffer->reader_position();
    }
}

bool ceqn_import_mgr::at_end() const {
    if (!pending_.empty()) return false;
    if (windowed()) return *at_ >= window_size_;
    return stream == nullptr || stream->available() == 0;
}

char ceqn_import_mgr::peek_slow() {
    if (!pending_.empty()) return pending_.back();
    if (windowed() || stream == nullptr) throw fail_end_of_data;
    return stream->peek_byte();
}

char ceqn_import_mgr::next_byte_slow() {
    if (!pending_.empty()) {
        const char c = pending_.back();
        pending_.pop_back();
        return c;
    }
    if (windowed() || stream == nullptr) throw fail_end_of_data;
    return stream->read_byte();
}

std::uint32_t ceqn_import_mgr::skip_blanks_slow() {
    if (stream == nullptr) throw fail_end_of_data;
    if (pending_.empty() && windowed()) {
        const char* from = window_cursor();
        const char* end = window_end();
        const char* p = from;
        while (p != end && is_blank_byte(*p)) ++p;
        window_move_to(p);
        const auto count = static_cast<std::uint32_t>(p - from);
        // As below: at the end of data only when no blank was there to skip.
        if (count == 0 && p == end) throw fail_end_of_data;
        return count;
    }
    std::uint32_t count = 0;
    for (;;) {
        if (at_end() && count > 0) return count;
        if (!is_blank_byte(peek())) return count;
        next_byte();
        ++count;
    }
}

bool ceqn_import_mgr::header_goes_on() {
    constexpr std::size_t k_look_limit = 256;
    std::string seen;
    bool goes_on = true;
    while (seen.size() < k_look_limit && !at_end()) {
        const char c = next_byte();
        seen.push_back(c);
        if (is_blank_byte(c)) continue;
        if (c == '}') break;
        goes_on = c == '\\' && !at_end() && is_letter(peek());
        break;
    }
    // Put back what was looked at, the next byte last in the buffer.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) pending_.push_back(*it);
    return goes_on;
}

void ceqn_import_mgr::skip_blanks_to_end() {
    while (!at_end() && is_blank_byte(peek())) next_byte();
}

bool ceqn_import_mgr::is_blank(const char* text) {
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text) {
        if (!is_blank_byte(*text)) return false;
    }
    return true;
}

bool ceqn_import_mgr::is_blank(const mystring& text) {
    for (std::uint32_t i = 0; i < text.length(); ++i) {
        const char c = text.data()[i];
        if (c != '\0' && !is_blank_byte(c)) return false;
    }
    return true;
}

bool ceqn_import_mgr::is_reserved_byte(char c) { return ceqn_export_mgr::is_reserved(c); }

void ceqn_import_mgr::append_bounded(mystring& text, char c) const {
    if (text.length() >= max_text_bytes) throw fail_out_of_memory;
    text.append(c);
}

void ceqn_import_mgr::read_keyword(mystring& out) {
    out.clear();
    skip_blanks();
    if (at_end()) return;
    require(peek() == '\\');
    out.append(next_byte());
    if (pending_.empty()) {
        // The letters in one piece, as long as they stay within the bound (beyond it the loop
        // below fails at the same byte as ever).
        const char* from = window_cursor();
        const char* end = from;
        const char* last = window_end();
        while (end != last && is_letter(*end)) ++end;
        const auto letters = static_cast<std::uint32_t>(end - from);
        if (out.length() + letters <= max_text_bytes) {
            out.append(from, letters);
            window_move_to(end);
        }
    }
    while (!at_end() && is_letter(peek())) append_bounded(out, next_byte());
}

std::string_view ceqn_import_mgr::read_keyword_view() {
    skip_blanks();
    if (at_end()) return {};
    require(peek() == '\\');
    if (pending_.empty() && windowed()) {
        // peek() found the backslash in the window.
        const char* from = window_cursor();
        const char* end = from + 1;
        const char* last = window_end();
        while (end != last && is_letter(*end)) ++end;
        const auto length = static_cast<std::uint32_t>(end - from);
        // Within the bound (beyond it read_keyword fails at the same byte as ever).
        if (length == 1 || length <= max_text_bytes) {
            window_move_to(end);
            return std::string_view(from, length);
        }
    }
    read_keyword(keyword_);
    return keyword_.data() != nullptr ? std::string_view(keyword_.data(), keyword_.length()) : std::string_view();
}

void ceqn_import_mgr::skip_group(char open, char close) {
    skip_blanks();
    require(peek() == open);
    next_byte();
    int level = 0;
    for (;;) {
        if (level == 0 && peek() == close) {
            next_byte();
            return;
        }
        const char c = next_byte();
        if (c == '\\') {
            if (ceqn_export_mgr::is_reserved(peek())) next_byte();
        } else if (c == '{') {
            ++level;
        } else if (c == '}') {
            --level;
        }
    }
}

void ceqn_import_mgr::read_group(char open, char close, mystring& out) {
    out.clear();
    skip_blanks();
    require(peek() == open);
    next_byte();
    int level = 0;
    for (;;) {
        if (pending_.empty()) {
            // Plain bytes (no escape, brace, closing byte or high byte) in one piece while they stay
            // within the bound: beyond it the byte after them fails below, where it always did.
            const char* from = window_cursor();
            const char* end = from;
            const char* last = window_end();
            while (end != last && *end != close && *end != '\\' && *end != '{' && *end != '}' &&
                   static_cast<unsigned char>(*end) < 0x80) {
                ++end;
            }
            const std::uint32_t room = out.length() < max_text_bytes ? max_text_bytes - out.length() : 0;
            const auto plain =
                static_cast<std::uint32_t>(end - from) < room ? static_cast<std::uint32_t>(end - from) : room;
            out.append(from, plain);
            window_move_to(from + plain);
        }
        if (level == 0 && peek() == close) {
            next_byte();
            return;
        }
        const char c = next_byte();
        if (static_cast<unsigned char>(c) >= 0x80 && !at_end() && (peek() == '\\' || peek() == '{' || peek() == '}')) {
            // A double-byte character whose trail byte is a reserved one.
            const char second = next_byte();
            const char third = at_end() ? '\0' : peek();
            append_bounded(out, c);
            bool literal = static_cast<unsigned char>(third) >= 0x80 || third == '\0';
            if (third == ')' && second == '\\') {
                // A trail byte "\" before the group's end, or a ")" escaped after a high byte
                // (as in "caf\xe9\)"): only the first leaves a header going on after the ")".
                next_byte();
                literal = header_goes_on();
                pending_.push_back(')');
            }
            if (literal) {
                append_bounded(out, second);
            } else {
                pending_.push_back(second);
            }
            continue;
        }
        if (c == '\\') {
            if (ceqn_export_mgr::is_reserved(peek())) {
                append_bounded(out, next_byte());
            } else {
                append_bounded(out, c);
            }
            continue;
        }
        if (c == '{') ++level;
        if (c == '}') --level;
        append_bounded(out, c);
    }
}

std::uint32_t ceqn_import_mgr::read_arguments(char open, char close, myclassarray<mystring>& list) {
    list.clear();
    list.init();
    // The whole list is held at once: its bytes together stay within max_text_bytes.
    std::uint64_t held = 0;
    return read_arguments_each(open, close, [&](const mystring& text, std::uint32_t) {
        held += text.length();
        if (list.count() >= max_arguments || held > max_text_bytes) throw fail_out_of_memory;
        auto copy = std::make_unique<mystring>(text);
        mystring* kept = copy.get();
        list.append(&kept, 1);
        copy.release();
    });
}

std::uint32_t ceqn_import_mgr::read_arguments_into(char open, char close, kept_list& kept) {
    kept.empty_keeping_strings();
    // The whole list is held at once, as read_arguments holds it.
    std::uint64_t held = 0;
    return read_arguments_each(open, close, [&](const mystring& text, std::uint32_t) {
        held += text.length();
        if (kept.count() >= max_arguments || held > max_text_bytes) throw fail_out_of_memory;
        kept.append_copy(text);
    });
}

std::uint32_t ceqn_import_mgr::kept_list_string_count() const {
    std::uint32_t n = 0;
    for (const auto& list : kept_lists_) n += list->strings();
    return n;
}

void ceqn_import_mgr::skip_arguments() {
    const char groups[3][2] = {{'[', ']'}, {'(', ')'}, {'{', '}'}};
    for (const auto& g : groups) {
        skip_blanks_to_end();
        if (at_end() || peek() != g[0]) continue;
        skip_group(g[0], g[1]);
    }
}

void ceqn_import_mgr::extract_number(const char* text, mystring& out) {
    out.clear();
    if (text == nullptr) throw fail_unexpected_token;
    while (is_blank_byte(*text)) ++text;
    bool minus = false;
    bool point = false;
    bool digit = false;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        if (c >= '0' && c <= '9') {
            digit = true;
            out.append(c);
        } else if (c == '-' && !minus) {
            minus = true;
            out.append(c);
        } else if (c == '.' && !point) {
            point = true;
            out.append(c);
        } else if (!is_blank_byte(c)) {
            throw fail_unexpected_token;
        }
    }
    if (!digit) throw fail_unexpected_token;
}

namespace {

// extract_number's clean number in a buffer on the stack, for the short texts numbers are: the
// text as a C string (up to its first NUL byte), blanks dropped, checked as extract_number checks
// it. False (nothing thrown) for a text too long for the buffer, which takes the general way.
constexpr std::size_t k_short_number = 64;
bool extract_short_number(std::string_view text, char (&out)[k_short_number]) {
    const char* p = text.data();
    std::size_t n = text.size();
    if (p == nullptr) n = 0;
    if (const void* nul = n != 0 ? std::memchr(p, '\0', n) : nullptr)
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - p);
    if (n >= k_short_number) return false;
    std::size_t at = 0;
    while (at < n && is_blank_byte(p[at])) ++at;
    std::size_t length = 0;
    bool minus = false, point = false, digit = false;
    for (; at < n; ++at) {
        const char c = p[at];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && !minus) {
            minus = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (is_blank_byte(c)) {
            continue;
        } else {
            throw fail_unexpected_token;
        }
        out[length++] = c;
    }
    if (!digit) throw fail_unexpected_token;
    out[length] = '\0';
    return true;
}

std::string_view view_of(const mystring& text) {
    return text.data() != nullptr ? std::string_view(text.data(), text.length()) : std::string_view();
}

// Most numbers of a text are written as plain digits after an optional minus; these are read
// straight from the text. Anything else (blanks, a point, a long number) takes the general way.
constexpr std::size_t k_plain_int_digits = 9;  // any nine digits fit an int
bool plain_int(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.size() > k_plain_int_digits) return false;
    const bool minus = text[0] == '-';
    if (minus && text.size() == 1) return false;
    std::int32_t v = 0;
    for (std::size_t i = minus ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = minus ? -v : v;
    return true;
}

// Up to 15 significant digits with a point: the digits as a whole number are exact in a double,
// and so is the power of ten that divides them, so the one division is rounded once, exactly as a
// full decimal conversion rounds.
constexpr std::size_t k_plain_float_digits = 15;
constexpr double k_powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
bool plain_float(std::string_view text, float& value) {
    if (text.empty() || text.size() > k_plain_float_digits + 2) return false;
    std::size_t i = 0;
    const bool minus = text[0] == '-';
    if (minus) ++i;
    std::int64_t digits = 0;
    std::size_t count = 0;
    std::size_t decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (c - '0');
        ++count;
        if (point) ++decimals;
    }
    if (count == 0 || count > k_plain_float_digits) return false;
    const double v = static_cast<double>(digits) / k_powers_of_ten[decimals];
    value = static_cast<float>(minus ? -v : v);
    return true;
}

// parse_int and parse_float of a text.
std::int32_t int_of(std::string_view text) {
    if (std::int32_t value = 0; plain_int(text, value)) return value;
    char buffer[k_short_number];
    mystring clean;
    const char* p = buffer;
    if (!extract_short_number(text, buffer)) {
        const std::string copy(text);
        ceqn_import_mgr::extract_number(copy.c_str(), clean);
        p = clean.c_str();
    }
    const char* digits = *p == '-' ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return 0;  // "%d" finds no integer in ".5" or "-.5"
    std::int32_t value = 0;
    if (!qvf_parse_int(p, value)) throw fail_unexpected_token;  // beyond the int range
    return value;
}

float float_of(std::string_view text) {
    if (float value = 0.0f; plain_float(text, value)) return value;
    char buffer[k_short_number];
    mystring clean;
    const char* p = buffer;
    if (!extract_short_number(text, buffer)) {
        const std::string copy(text);
        ceqn_import_mgr::extract_number(copy.c_str(), clean);
        p = clean.c_str();
    }
    float value = 0.0f;
    return qvf_parse_float(p, value) ? value : 0.0f;
}

}  // namespace

std::int32_t ceqn_import_mgr::parse_int(const mystring& text) { return int_of(view_of(text)); }

float ceqn_import_mgr::parse_float(const mystring& text) { return float_of(view_of(text)); }

std::string_view ceqn_import_mgr::setting_arguments::operator[](std::uint32_t i) const {
    if (i >= ends.size()) throw fail_malformed_qvf;
    const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes.data() + start, ends[i] - start);
}

std::uint32_t ceqn_import_mgr::read_setting_arguments(setting_arguments& list) {
    list.bytes.clear();
    list.ends.clear();
    skip_blanks();
    if (peek() != '(') throw fail_malformed_qvf;
    next_byte();
    std::size_t start = 0;
    const auto append = [&](char c) {
        if (list.bytes.size() - start >= max_text_bytes) throw fail_out_of_memory;
        list.bytes.push_back(c);
    };
    for (;;) {
        if (pending_.empty()) {
            // Plain bytes in one piece while they stay within the bound.
            const char* from = window_cursor();
            const char* end = from;
            const char* last = window_end();
            while (end != last && *end != ')' && *end != ',' && *end != '\\') ++end;
            // Up to the bound at most: the byte beyond it then fails below, where it always did.
            const std::size_t held = list.bytes.size() - start;
            const std::size_t room = held < max_text_bytes ? max_text_bytes - held : 0;
            const std::size_t plain = std::min(static_cast<std::size_t>(end - from), room);
            list.bytes.append(from, plain);
            window_move_to(from + plain);
        }
        const char c = next_byte();
        if (c == ')' || c == ',') {
            // The whole list is held at once: its bytes together stay within max_text_bytes.
            if (list.ends.size() >= max_arguments || list.bytes.size() > max_text_bytes) throw fail_out_of_memory;
            list.ends.push_back(static_cast<std::uint32_t>(list.bytes.size()));
            if (c == ')') return list.count();
            start = list.bytes.size();
            continue;
        }
        if (c == '\\') {
            // A backslash makes a reserved byte plain and is kept before any other.
            const char following = next_byte();
            if (!is_reserved_byte(following)) append(c);
            append(following);
            continue;
        }
        append(c);
    }
}

mystring* ceqn_import_mgr::arg(myclassarray<mystring>& list, std::uint32_t i) {
    mystring* s = nullptr;
    list.get(i, &s);
    return s;
}

std::int32_t ceqn_import_mgr::int_arg(myclassarray<mystring>& list, std::uint32_t i) {
    const mystring* s = arg(list, i);
    if (s == nullptr) throw fail_malformed_qvf;
    return parse_int(*s);
}

float ceqn_import_mgr::float_arg(myclassarray<mystring>& list, std::uint32_t i) {
    const mystring* s = arg(list, i);
    if (s == nullptr) throw fail_malformed_qvf;
    return parse_float(*s);
}

void ceqn_import_mgr::read_attributes(ceq_attrib& a, std::uint32_t mask) {
    a = ceq_attrib{};
    numbers_as_malformed([&] {
        const kept_list_use use(*this);
        kept_list& list = use.list();
        const std::uint32_t n = read_arguments_into('[', ']', list);
        const auto given = [&](std::uint32_t pos) { return pos < n && !is_blank(*arg(list, pos)); };
        std::uint32_t present = 0;
        if (given(at_nudge_x)) a.nudge_x = int_arg(list, at_nudge_x);
        if (given(at_nudge_y)) a.nudge_y = int_arg(list, at_nudge_y);
        const auto wanted = [&](std::uint32_t pos, std::uint32_t bit) { return (mask & bit) != 0 && given(pos); };
        if (wanted(at_size, CEQ_HAS_SIZE)) {
            a.size_level = int_arg(list, at_size);
            require(a.size_level >= 0 && a.size_level < ceqn_size_count);
            present |= CEQ_HAS_SIZE;
        }
        if (wanted(at_style, CEQ_HAS_STYLE)) {
            a.style = int_arg(list, at_style);
            require(a.style >= 0 && a.style < k_style_limit);
            present |= CEQ_HAS_STYLE;
        }
        if (wanted(at_class, CEQ_HAS_CLASS)) {
            a.spacing_class = int_arg(list, at_class);
            require(a.spacing_class >= 0 && a.spacing_class < ceqn_gap_columns);
            present |= CEQ_HAS_CLASS;
        }
        if (wanted(at_font, CEQ_HAS_FONT)) {
            a.font_number = int_arg(list, at_font);
            require(a.font_number >= 0);
            present |= CEQ_HAS_FONT;
        }
        if (wanted(at_point_size, CEQ_HAS_POINTSIZE)) {
            // Bounded as the settings' sizes are: a larger one is damage and is passed over, so that
            // the item keeps the size of its size level.
            const float points = float_arg(list, at_point_size);
            if (std::fabs(points) <= ceqn_qvf_max_length_pt) {
                a.point_size = points;
                present |= CEQ_HAS_POINTSIZE;
            }
        }
        if (wanted(at_face, CEQ_HAS_FACE)) {
            a.face = (int_arg(list, at_face) >> 1) & k_face_bits;
            present |= CEQ_HAS_FACE;
        }
        if (wanted(at_color, CEQ_HAS_COLOR)) {
            // Only a colour the writer writes back counts as given: it writes colours above 0 (0 is the
            // normal text colour every item has), so a 0 taken as given would be written as no colour
            // and read back as another equation.
            a.color = int_arg(list, at_color);
            if (a.color > 0) present |= CEQ_HAS_COLOR;
        }
        if ((mask & (CEQ_BOX_RULE | CEQ_UNDERLINE | CEQ_UNDERLINE_FULL)) != 0 && given(at_rule)) {
            const int rule = int_arg(list, at_rule);
            present |= static_cast<std::uint32_t>(rule & k_rule_low_bits) << CEQ_BOX_RULE_SHIFT;
            if ((rule & k_rule_underline_bits) == k_rule_underline) present |= CEQ_UNDERLINE;
            if ((rule & k_rule_underline_bits) == k_rule_underline_full) present |= CEQ_UNDERLINE_FULL;
        }
        if (wanted(at_back_color, CEQ_HAS_BACKCOLOR)) {
            const std::int32_t back = int_arg(list, at_back_color);
            if (back >= k_backcolor_min) {
                a.back_color = back;
                present |= CEQ_HAS_BACKCOLOR;
            }
        }
        a.present = static_cast<std::int32_t>(present);
    });
}

void ceqn_import_mgr::apply_attributes(ceq* node, const ceq_attrib& a, int level) {
    const auto present = static_cast<std::uint32_t>(a.present);
    node->nudge.set(a.nudge_x, a.nudge_y);
    node->size_level = (present & CEQ_HAS_SIZE) != 0 ? a.size_level : level;
    if ((present & CEQ_HAS_STYLE) != 0) node->style = a.style;
    if ((present & CEQ_HAS_CLASS) != 0) node->spacing_class = a.spacing_class;
    if ((present & CEQ_HAS_FONT) != 0) {
        copy_font_name(a.font_number, node->cell.name);
        node->style = ceqn_style_default;
    }
    if ((present & CEQ_HAS_FACE) != 0) node->cell.face = a.face;
    if ((present & CEQ_HAS_POINTSIZE) != 0 && a.point_size > 0.0f) node->cell.size = a.point_size;
    if ((present & CEQ_HAS_COLOR) != 0) node->color = a.color;
    if ((present & CEQ_HAS_BACKCOLOR) != 0) node->back_color = a.back_color;
    node->flags |= present;
}

// ---- nesting ----

ceqn_import_mgr::nesting_guard::nesting_guard(ceqn_import_mgr& reader) : reader_(reader) {
    if (reader_.depth >= ceqn_qvf_max_nesting) throw fail_malformed_qvf;
    ++reader_.depth;
}

ceqn_import_mgr::nesting_guard::~nesting_guard() { --reader_.depth; }

// ---- header and settings ----

void ceqn_import_mgr::open_block(const char* keyword) {
    require(read_keyword_view() == keyword);
    skip_blanks();
    require(next_byte() == '{');
}

bool ceqn_import_mgr::next_in_block(std::string_view& key) {
    skip_blanks();
    if (peek() == '}') {
        next_byte();
        return false;
    }
    key = read_keyword_view();
    return true;
}

void ceqn_import_mgr::read_header() {
    while (!at_end() && peek() != '\\') next_byte();
    open_block("\\INFORMATION");
    std::string_view key;
    while (next_in_block(key)) {
        if (key == "\\CREATOR") {
            read_group('(', ')', creator);
            created_on_mac = contains(creator, "Mac") ? 1 : 0;
        } else if (key == "\\TITLE") {
            read_group('(', ')', title);
        } else if (key == "\\VERSION") {
            setting_arguments& list = setting_args_;
            require(read_setting_arguments(list) >= 3);
            version_major = int_of(list[0]);
            version_minor = int_of(list[1]);
            version_release = int_of(list[2]);
        } else if (key == "\\DATE") {
            setting_arguments& list = setting_args_;
            require(read_setting_arguments(list) >= 3);
            for (std::uint32_t i = 0; i < 3; ++i) int_of(list[i]);
        } else if (key == "\\EXPLAIN") {
            mystring ignored;
            read_group('(', ')', ignored);
        } else {
            skip_arguments();
        }
    }
}

void ceqn_import_mgr::version_alert() {
    ceqn_program_values& program = ceqn_program();
    const std::int64_t value = version_value();
    if (program.alert_diff_format == 0 || version_major == 0 || ceqn_reread_suppression ||
        value == ceqn_qvf_version_value) {
        return;
    }
    const bool newer = value > ceqn_qvf_version_value;
    int& check = newer ? program.check_newer : program.check_older;
    if (check == 0) return;
    ceqn_reader_reports* reports = ceqn_installed_reader_reports();
    if (reports == nullptr) return;
    if (!reports->version_alert(ceqn_version_alert_text(newer, creator.data(), creator.length()))) check = 0;
}

namespace {

// The thread's last settings block read from the built-in settings, and what it made of them.
// Blocks with font lines are not kept: their reading also asks the font system about each face.
struct remembered_settings {
    // The bytes after the block's "{", up to and including its closing "}".
    std::string text;
    // What else the reading depended on.
    std::int64_t version = 0;
    std::uint8_t created_on_mac = 0;
    std::uint32_t max_text_bytes = 0;
    std::uint32_t max_arguments = 0;
    // The mirror after it.
    ceqn_style styles[ceqn_style_count];
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    mystring font_names[ceqn_font_slot_count];
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    // The colours the block's lines gave; none: the user's default colour, taken anew each time.
    std::vector<color_unit_t> colors;
    float root_params[ceqn_root_param_count] = {};
    int sum_choice = 0;
    int int_choice = 0;
    int background_color = 0;
    ceqn_glyph arrow_left;
    ceqn_glyph arrow_right;
    std::uint8_t clr_seen = 0;
    bool valid = false;
    // Tells this block from the thread's blocks before it (a reader's mirror names the one it holds).
    std::uint64_t generation = 0;
};

// Longer blocks are read every time (a settings block is some 4 KB).
constexpr std::size_t k_remembered_block_max_bytes = 64u << 10;

remembered_settings& remembered_block() {
    thread_local remembered_settings block;
    return block;
}

}  // namespace

bool ceqn_import_mgr::take_remembered_block() {
    const remembered_settings& r = remembered_block();
    if (!r.valid || r.version != version_value() || r.created_on_mac != created_on_mac ||
        r.max_text_bytes != max_text_bytes || r.max_arguments != max_arguments) {
        return false;
    }
    const char* from = window_cursor();
    if (static_cast<std::size_t>(window_end() - from) < r.text.size() ||
        std::memcmp(from, r.text.data(), r.text.size()) != 0) {
        return false;
    }
    // A mirror left holding this very block's result by reset_for_read has its built-in part already.
    if (!builtin_deferred_ || mirror_block_ != r.generation) {
        for (int i = 0; i < ceqn_style_count; ++i) styles[i] = r.styles[i];
        for (int i = 0; i < ceqn_size_count; ++i) sizes[i] = r.sizes[i];
        for (int i = 0; i < ceqn_spacing_count; ++i) spacings[i] = r.spacings[i];
        for (int i = 0; i < ceqn_font_slot_count; ++i) font_names[i] = r.font_names[i];
        std::memcpy(gap, r.gap, sizeof gap);
        std::memcpy(root_params, r.root_params, sizeof root_params);
        arrow_left.assign(r.arrow_left);
        arrow_right.assign(r.arrow_right);
    }
    builtin_deferred_ = false;
    mirror_block_ = r.generation;
    for (const color_unit_t& c : r.colors) colors.add_with_id(c);
    if (colors.count() == 0) colors.add_default_color();
    sum_choice = r.sum_choice;
    int_choice = r.int_choice;
    background_color = r.background_color;
    clr_seen = r.clr_seen;
    window_move_to(from + r.text.size());
    return true;
}

void ceqn_import_mgr::remember_block(const char* text, std::size_t length, bool default_color) const {
    remembered_settings& r = remembered_block();
    r.valid = false;
    if (length > k_remembered_block_max_bytes || !font_by_number_.empty()) return;
    thread_local std::uint64_t blocks_remembered = 0;
    r.generation = ++blocks_remembered;
    r.text.assign(text, length);
    r.version = version_value();
    r.created_on_mac = created_on_mac;
    r.max_text_bytes = max_text_bytes;
    r.max_arguments = max_arguments;
    for (int i = 0; i < ceqn_style_count; ++i) r.styles[i] = styles[i];
    for (int i = 0; i < ceqn_size_count; ++i) r.sizes[i] = sizes[i];
    for (int i = 0; i < ceqn_spacing_count; ++i) r.spacings[i] = spacings[i];
    for (int i = 0; i < ceqn_font_slot_count; ++i) r.font_names[i] = font_names[i];
    std::memcpy(r.gap, gap, sizeof gap);
    r.colors.clear();
    for (std::uint32_t i = 0; !default_color && i < colors.count(); ++i) {
        color_unit_t c;
        if (colors.get(i, &c)) r.colors.push_back(c);
    }
    std::memcpy(r.root_params, root_params, sizeof root_params);
    r.sum_choice = sum_choice;
    r.int_choice = int_choice;
    r.background_color = background_color;
    r.arrow_left.assign(arrow_left);
    r.arrow_right.assign(arrow_right);
    r.clr_seen = clr_seen;
    r.valid = true;
}

void ceqn_import_mgr::reset_for_read() {
    const remembered_settings& r = remembered_block();
    if (mirror_block_ == 0 || !r.valid || r.generation != mirror_block_) {
        reset();
        return;
    }
    reset_all_but_builtin();
    builtin_deferred_ = true;
}

void ceqn_import_mgr::read_setting_block() {
    open_block("\\SETTING");
    // Taken from (or kept for) the next text only when read from the built-in settings, straight
    // from a buffer.
    const bool pristine = mirror_pristine_;
    mirror_pristine_ = false;
    const char* start = pristine && pending_.empty() && windowed() ? window_cursor() : nullptr;
    if (start != nullptr && take_remembered_block()) return;
    take_deferred_builtin();
    mirror_block_ = 0;
    std::string_view key;
    while (next_in_block(key)) {
        if (key == "\\SPACING" || key == "\\sp") {
            // A spacing line that cannot be read is passed over.
            try {
                read_setting_line(key);
            } catch (std::uint32_t) {}
            continue;
        }
        numbers_as_malformed([&] { read_setting_line(key); });
    }
    const bool default_color = colors.count() == 0;
    if (default_color) colors.add_default_color();
    // Nothing was taken back into the look-ahead: the block's bytes are the window's up to here.
    if (start != nullptr && pending_.empty()) {
        remember_block(start, static_cast<std::size_t>(window_cursor() - start), default_color);
        const remembered_settings& r = remembered_block();
        if (r.valid) mirror_block_ = r.generation;
    }
}

void ceqn_import_mgr::read_setting_line(std::string_view k) {
    // Keys are compared as views: the lines of a settings block are the bulk of most texts.
    const auto is = [&](std::string_view a, std::string_view b = {}) { return k == a || (!b.empty() && k == b); };
    setting_arguments& list = setting_args_;
    const auto int_arg = [&](std::uint32_t i) { return int_of(list[i]); };
    const auto float_arg = [&](std::uint32_t i) { return float_of(list[i]); };
    const auto text_arg = [&](std::uint32_t i) {
        mystring text;
        const std::string_view v = list[i];
        text.assign(v.data(), static_cast<std::uint32_t>(v.size()));
        return text;
    };
    if (is("\\STYLE", "\\st")) {
        require(read_setting_arguments(list) >= k_min_style_args);
        const std::int32_t index = int_arg(0);
        require(index >= 0);
        if (index >= ceqn_style_count) return;
        const std::string_view written = list[1];
        std::int32_t value = int_arg(2);
        // Each line is moved to its own entry as it is read, so that entries the text leaves out
        // (or that damage cuts off) keep their built-in values in their own places.
        const bool file_order = version_value() >= ceqn_qvf_style_order_version;
        ceqn_style& style = styles[file_order ? ceqn_style_memory_index(index) : index];
        if (created_on_mac != 0 && written.find("QVa ") != std::string_view::npos) {
            mystring name = text_arg(1);
            mac_style_name(name, value);
            style.name = name;
        } else if (view_of(style.name) != written) {
            // The name there mostly is the one written, shared with the built-in settings: kept.
            style.name.assign(written.data(), static_cast<std::uint32_t>(written.size()));
        }
        style.value = value;
    } else if (is("\\SIZE", "\\sz") || is("\\SPACING", "\\sp")) {
        const bool size = is("\\SIZE", "\\sz");
        require(read_setting_arguments(list) >= 3);
        const std::int32_t index = int_arg(0);
        require(index >= 0);
        const std::int32_t unit = int_arg(1);
        const float value = float_arg(2);
        if (index >= (size ? ceqn_size_count : ceqn_spacing_count)) return;
        const cunit length(unit, value);
        // Beyond the bound (or not a number) the line is passed over and the value before it stays.
        if (!(std::fabs(length.to_points(ceqn_qvf_length_base_pt)) <= ceqn_qvf_max_length_pt)) return;
        cunit& u = size ? sizes[index] : spacings[index];
        u = length;
        const std::int64_t v = version_value();
        if (!size && index == spacing_integral_vertical_shift && v >= 1 && v <= k_old_spacing_last_version) {
            u = cunit(cunit::unit_percent, 0.0f);
        }
    } else if (is("\\GAP")) {
        require(read_setting_arguments(list) == k_gap_args);
        const std::int32_t row = int_arg(0);
        require(row >= 0);
        int values[ceqn_gap_columns];
        for (int c = 0; c < ceqn_gap_columns; ++c) values[c] = int_arg(static_cast<std::uint32_t>(c) + 1);
        if (row >= ceqn_gap_rows) return;
        for (int c = 0; c < ceqn_gap_columns; ++c) gap[row][c] = values[c];
    } else if (is("\\FONT")) {
        require(read_setting_arguments(list) >= k_min_font_args);
        const std::int32_t number = int_arg(0);
        require(number >= 0);
        const mystring name = text_arg(1);
        if (auto known = font_by_number_.find(number); known != font_by_number_.end()) {
            // A later line of the same number wins; its record already heads the lookup.
            known->second->name = name;
        } else {
            auto f = std::make_unique<font_t>();
            f->number = number;
            f->name = name;
            font_by_number_.emplace(number, f.get());
            const auto bucket = static_cast<std::uint32_t>(number % font_bucket_count);
            fonts.get(bucket, &f->next);
            font_t* head = f.release();
            fonts.set(bucket, &head);
        }
        if (ceqn_program().check_missing_font == 1) check_font(name);
    } else if (is("\\GLYPH")) {
        const std::uint32_t n = read_setting_arguments(list);
        require(n >= k_min_glyph_args);
        for (std::uint32_t i = 0; i < n; ++i) float_of(list[i]);
    } else if (is("\\ROOT")) {
        require(read_setting_arguments(list) >= ceqn_root_param_count);
        for (int i = 0; i < ceqn_root_param_count; ++i) root_params[i] = float_arg(static_cast<std::uint32_t>(i));
    } else if (is("\\QVFONTS", "\\mf")) {
        require(read_setting_arguments(list) >= k_min_font_args);
        const std::int32_t slot = int_arg(0);
        require(slot >= 0);
        if (slot >= ceqn_font_slot_count) return;
        const std::string_view name = list[1];
        mystring& held = font_names[slot];
        held.assign(name.data(), static_cast<std::uint32_t>(name.size()));
        ceqn_fix_variable_font_name(held, slot);
        // Mostly the built-in name: its shared bytes then go on to the equations instead of a copy each.
        const mystring& builtin = ceqn_builtin().read_font_names[slot];
        if (mystring_equal(held, builtin)) held = builtin;
    } else if (is("\\CLR")) {
        const std::uint32_t n = read_setting_arguments(list);
        require(n >= k_clr_args);
        color_unit_t c{};
        c.id = int_arg(0);
        color_unit_set_name(c, std::string(list[1]).c_str());
        c.space = static_cast<std::uint16_t>(int_arg(2));
        c.flag = static_cast<std::uint16_t>(int_arg(3));
        for (std::uint32_t i = 0; i < 4; ++i) c.components[i] = static_cast<std::uint16_t>(int_arg(4 + i));
        c.percent = float_arg(8);
        c.option = static_cast<std::int16_t>(n > k_clr_option_arg ? int_arg(k_clr_option_arg) : 1);
        compute_rgb(c);
        colors.add_with_id(c);
        clr_seen = 1;
    } else if (is("\\COLOR")) {
        if (clr_seen != 0) {
            read_setting_arguments(list);
            return;
        }
        require(read_setting_arguments(list) >= k_color_args);
        color_unit_t c{};
        c.id = int_arg(0);
        color_unit_set_name(c, std::string(list[1]).c_str());
        for (std::uint32_t i = 0; i < 3; ++i) {
            const mystring text = text_arg(2 + i);
            double fraction = 0.0;
            if (contains(text, ".")) {
                fraction = parse_float(text);
            } else {
                // A whole number is taken as a byte value 0-255.
                fraction = parse_int(text) / k_byte_max;
            }
            if (fraction < 0.0) fraction = 0.0;
            if (fraction > 1.0) fraction = 1.0;
            c.components[i] = static_cast<std::uint16_t>(fraction * color_full_scale + 0.5);
        }
        c.percent = float_arg(5);
        c.space = color_space_rgb;
        c.flag = 1;
        c.option = 1;
        compute_rgb(c);
        colors.add_with_id(c);
    } else if (is("\\BKCLR")) {
        read_setting_arguments(list);
        const std::int32_t v = int_arg(0);
        background_color = v >= k_backcolor_min ? v : 0;
    } else if (is("\\SUM") || is("\\INT")) {
        read_setting_arguments(list);
        const std::int32_t v = int_arg(0);
        // A choice outside its table would index past it later: keep the one there is.
        if (is("\\SUM")) {
            if (v >= ceqn_sum_choice_first && v <= ceqn_sum_choice_last) sum_choice = v;
        } else if (v >= ceqn_int_choice_first && v <= ceqn_int_choice_last) {
            int_choice = v;
        }
    } else if (is("\\ARROWLEFT", "\\al") || is("\\ARROWRIGHT", "\\ar")) {
        const std::uint32_t n = read_setting_arguments(list);
        require(n >= k_min_arrow_args);
        const std::int32_t count = int_arg(0);
        const std::int32_t value = int_arg(1);
        const std::int32_t length = int_arg(2);
        const std::int32_t height = int_arg(3);
        const std::uint32_t pairs = (n - k_arrow_fixed_args) / 2;
        const bool complete = (n - k_arrow_fixed_args) % 2 == 0;
        std::unique_ptr<mypoint[]> points(new mypoint[pairs]);
        for (std::uint32_t i = 0; i < pairs; ++i) {
            points[i].set(int_arg(k_arrow_fixed_args + 2 * i), int_arg(k_arrow_fixed_args + 2 * i + 1));
        }
        // An outline that does not hold the points it announces, or that no arrow can be sized or
        // drawn from (no scale, a negative size), is not used: the built-in arrowhead stays.
        if (!complete || count < 1 || static_cast<std::uint32_t>(count) != pairs) return;
        ceqn_glyph read;
        read.set_points(pairs, points.get(), value, length, height);
        if (!read.usable_arrowhead()) return;
        ceqn_glyph& g = is("\\ARROWLEFT", "\\al") ? arrow_left : arrow_right;
        g.assign(read);
    } else {
        skip_arguments();
    }
}

// ---- content ----

namespace {

enum class item_reader { kind, box, character, templ, variable, accent };

// Item keywords are at most four bytes long: a keyword is matched as one number made of its bytes
// and its length, with no call for each keyword it is not.
constexpr std::size_t k_packed_keyword_bytes = 4;
constexpr std::uint64_t k_not_a_keyword = ~std::uint64_t{0};

constexpr std::uint64_t packed_keyword(std::string_view keyword) {
    if (keyword.size() > k_packed_keyword_bytes) return k_not_a_keyword;
    std::uint64_t packed = std::uint64_t{keyword.size()} << 32;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        packed |= std::uint64_t{static_cast<unsigned char>(keyword[i])} << (8 * i);
    }
    return packed;
}

struct keyword_entry {
    constexpr keyword_entry(std::string_view keyword_, item_reader reader_, int value_)
        : keyword(packed_keyword(keyword_)), reader(reader_), value(value_) {}
    std::uint64_t keyword;
    item_reader reader;
    int value;  // the node kind, or the character class
};

// The content keywords and what reads each.
constexpr keyword_entry k_keywords[] = {
    {"\\B", item_reader::box, ceq_kind_box},
    {"\\M", item_reader::kind, ceq_kind_multibox},
    {"\\R", item_reader::kind, ceq_kind_rowbox},
    {"\\L", item_reader::kind, ceq_kind_largeop},
    {"\\VS", item_reader::kind, ceq_kind_widesymbol},
    {"\\I", item_reader::kind, ceq_kind_integral},
    {"\\C", item_reader::character, 0},
    {"\\S", item_reader::character, 2},
    {"\\W", item_reader::character, 3},
    {"\\u", item_reader::character, 4},
    {"\\VP", item_reader::kind, ceq_kind_vphantom},
    {"\\HP", item_reader::kind, ceq_kind_hphantom},
    {"\\HF", item_reader::kind, ceq_kind_hfill},
    {"\\MS", item_reader::kind, ceq_kind_mathstrut},
    {"\\MSA", item_reader::kind, ceq_kind_mathstrut_ascent},
    {"\\MSD", item_reader::kind, ceq_kind_mathstrut_descent},
    {"\\MSH", item_reader::kind, ceq_kind_mathstrut_h},
    {"\\SP", item_reader::kind, ceq_kind_space},
    {"\\LS", item_reader::kind, ceq_kind_linespace},
    {"\\T", item_reader::templ, ceq_kind_template},
    {"\\V", item_reader::variable, ceq_kind_stretchy},
    {"\\A", item_reader::accent, ceq_kind_accent},
};
static_assert(
    [] {
        for (const keyword_entry& k : k_keywords) {
            if (k.keyword == k_not_a_keyword) return false;
        }
        return true;
    }(),
    "every item keyword fits a packed keyword");

void free_run(ceq* first) {
    while (first != nullptr) {
        ceq* next = first->next;
        ceq_free_tree(first);
        first = next;
    }
}

const ceqn_element* registered(int kind) {
    const ceqn_element* e = ceqn_element_for_kind(kind);
    if (e == nullptr) throw fail_malformed_qvf;
    return e;
}

// Styles every box of a tree just read. Each item was styled on its own as it was read, so a
// function name split over two items, or a capital under an overarrow, only gets its style once
// the whole row is there; after this the styles follow from the content alone and do not depend
// on how the writer happened to split the text into items. The depth is bounded by the reader's
// nesting limit.
void auto_style_boxes(ceq* node) {
    for (; node != nullptr; node = node->next) {
        if (node->kind == ceq_kind_box) ceqn_auto_style_run(node);
        auto_style_boxes(node->first_child);
    }
}

}  // namespace

ceq* ceqn_import_mgr::read_box(std::int32_t subkind, int level) {
    const ceqn_box_reader reader = ceqn_registered_box_reader();
    if (reader == nullptr) throw fail_malformed_qvf;
    return reader(this, subkind, level);
}

const mystring* ceqn_import_mgr::font_name(int number) const {
    const auto found = font_by_number_.find(number);
    return found != font_by_number_.end() ? &found->second->name : nullptr;
}

bool ceqn_import_mgr::copy_font_name(int number, mystring& out) {
    const mystring* name = font_name(number);
    if (name == nullptr) return false;
    font_name_bytes_ += name->length();
    if (font_name_bytes_ > max_font_name_bytes) throw fail_out_of_memory;
    out = *name;
    return true;
}

void ceqn_import_mgr::check_font(const mystring& name) {
    // The name as the font system takes it.
    const std::string_view written(name.data() != nullptr ? name.data() : "", name.length());
    std::string face = qv::platform::cut_face_name(written);
    if (face.empty() || checked_fonts_.count(face) != 0 || checked_fonts_.size() >= ceqn_qvf_max_font_checks) return;
    checked_fonts_.insert(face);
    if (!font_check(face.c_str())) note_missing_font(face);
}

ceq* ceqn_import_mgr::read_element(int level) {
    nesting_guard guard(*this);
    skip_blanks();
    const char c = peek();
    if (c == '#') {
        next_byte();
        return nullptr;
    }
    if (c == '&' || c == '|') {
        ceq* node = registered(c == '&' ? ceq_kind_align : ceq_kind_mathstrut)->read_element(this, level);
        next_byte();
        return node;
    }
    if (c != '\\') {
        next_byte();
        return nullptr;
    }
    const std::uint64_t key = packed_keyword(read_keyword_view());
    for (const keyword_entry& k : k_keywords) {
        if (key != k.keyword) continue;
        switch (k.reader) {
            case item_reader::box:
                return read_box(0, level);
            case item_reader::kind:
                return registered(k.value)->read_element(this, level);
            case item_reader::character:
                return registered(ceq_kind_char)->read_char(this, k.value, level);
            case item_reader::templ:
                return read_template(level);
            case item_reader::variable:
                return read_variable(level);
            case item_reader::accent:
                return read_accent(level);
        }
    }
    skip_arguments();
    return nullptr;
}

ceq* ceqn_import_mgr::read_template(int level) {
    skip_blanks();
    ceq_attrib a;
    if (peek() == '[') read_attributes(a, CEQ_HAS_SIZE | CEQ_HAS_COLOR);
    const kept_list_use use(*this);
    kept_list& list = use.list();
    read_arguments_into('(', ')', list);
    require(!is_blank(*arg(list, 0)));
    std::int32_t code = 0;
    numbers_as_malformed([&] { code = int_arg(list, 0); });
    require(code >= 0);
    ceq* node = nullptr;
    if (code < ctempl_code_count) {
        const ceqn_element* e = template_element_for_code(code);
        require(e != nullptr);
        node = e->read_template(this, &list, level);
    }
    if (node == nullptr) {
        // No node: its body must still be passed over, or its closing brace would end the
        // enclosing box.
        skip_blanks_to_end();
        if (!at_end() && peek() == '{') skip_group('{', '}');
        return nullptr;
    }
    apply_attributes(node, a, level);
    return node;
}

ceq* ceqn_import_mgr::read_variable(int level) {
    skip_blanks();
    ceq_attrib a;
    if (peek() == '[') read_attributes(a, ceqn_mask_variable);
    const kept_list_use use(*this);
    kept_list& list = use.list();
    read_arguments_into('(', ')', list);
    require(!is_blank(*arg(list, 0)));
    std::int32_t code = 0;
    numbers_as_malformed([&] { code = int_arg(list, 0); });
    // Codes not below the table's size as unsigned numbers, the negative ones among them, come from a
    // newer version: the message, and no node.
    if (static_cast<std::uint32_t>(code) >= static_cast<std::uint32_t>(cvariable_code_count)) {
        if (ceqn_reader_reports* reports = ceqn_installed_reader_reports()) {
            reports->unsupported_variable(ceqn_unsupported_variable_message);
        }
        return nullptr;
    }
    const ceqn_element* e = variable_element_for_code(code);
    require(e != nullptr);
    ceq* node = e->read_template(this, &list, level);
    if (node == nullptr) return nullptr;
    // A stretchy symbol takes only the bold bit of a face.
    a.face &= ceqn_face_bold;
    if (a.face == 0) a.present &= ~static_cast<std::int32_t>(CEQ_HAS_FACE);
    apply_attributes(node, a, level);
    return node;
}

ceq* ceqn_import_mgr::read_accent(int level) {
    ceq* accent = registered(ceq_kind_accent)->read_element(this, level);
    try {
        skip_blanks();
        require(peek() == '{');
    } catch (...) {
        ceq_free_tree(accent);
        throw;
    }
    ceq* box = nullptr;
    try {
        box = read_box(0, level);
    } catch (...) {
        ceq_free_tree(accent);
        throw;
    }
    ceq* first = ceq_free_node_keep_children(box);
    const int position = accent != nullptr ? accent->subkind : -1;
    // Every position 0-4 has its slot; an accent below keeps the place its own layout gives it.
    const bool attachable = position >= 0 && position < k_accent_position_count;
    if (first != nullptr && first->kind == ceq_kind_char && attachable) {
        ceq_attach_accent(first, position, accent);
    } else {
        // Nothing can carry it: it would belong to no tree.
        ceq_free_tree(accent);
    }
    return first;
}

ceq* ceqn_import_mgr::read_content(int level) {
    open_block("\\CONTENT");
    ceq* root = read_element(level);
    try {
        // The root is one box (a row, several lines or a row box); anything else, or a run of
        // characters, is no equation the writer or the layout could take.
        require(ceq_is_box_like(root) && root->next == nullptr);
        skip_blanks();
        require(next_byte() == '}');
    } catch (...) {
        free_run(root);
        throw;
    }
    return root;
}

ceq* ceqn_import_mgr::read_equation(int level) {
    ceq_node_budget budget(max_nodes);
    try {
        read_header();
        version_alert();
        read_setting_block();
        ceq* root = read_content(level);
        try {
            auto_style_boxes(root);
        } catch (...) {
            ceq_free_tree(root);
            throw;
        }
        return root;
    } catch (std::uint32_t code) {
        // The budget ran out, not the memory: the text asks for more nodes than an equation may hold, and the
        // user is told that bound rather than a shortage the machine never had.
        if (code == fail_out_of_memory && budget.made() >= max_nodes)
            failure_reason = "more than " + std::to_string(max_nodes) + " nodes, the most one equation holds";
        throw;
    }
}

void ceqn_import_mgr::refuse(std::string reason) {
    failure_reason = std::move(reason);
    throw fail_malformed_qvf;
}

ceq* ceqn_import_mgr::read(myinputstream* in, int level) {
    failure = 0;
    failure_reason.clear();
    if (in == nullptr) return nullptr;
    attach(in);
    checked_fonts_.clear();
    font_name_bytes_ = 0;
    depth = 0;
    ceq* root = nullptr;
    try {
        root = read_equation(level);
    } catch (std::uint32_t code) {
        failure = code;
    } catch (const std::bad_alloc&) {
        failure = fail_out_of_memory;
    }
    settle_deferred_builtin();
    attach(nullptr);
    return root;
}

void ceqn_import_mgr::read_settings(myinputstream* in) {
    failure = 0;
    failure_reason.clear();
    if (in == nullptr) return;
    attach(in);
    checked_fonts_.clear();
    try {
        read_header();
        read_setting_block();
    } catch (std::uint32_t code) {
        failure = code;
    } catch (const std::bad_alloc&) {
        failure = fail_out_of_memory;
    }
    settle_deferred_builtin();
    attach(nullptr);
}

void ceqn_import_mgr::apply_settings(ceqn& eqn, bool with_colors) const {
    for (int i = 0; i < ceqn_style_count; ++i) eqn.styles[i] = styles[i];
    for (int i = 0; i < ceqn_size_count; ++i) eqn.sizes[i] = sizes[i];
    for (int i = 0; i < ceqn_spacing_count; ++i) eqn.spacings[i] = spacings[i];
    for (int i = 0; i < ceqn_font_slot_count; ++i) eqn.font_names[i] = font_names[i];
    std::memcpy(eqn.gap, gap, sizeof gap);
    eqn.set_sum_choice(sum_choice);
    eqn.set_int_choice(int_choice);
    eqn.background_color = background_color;
    eqn.arrow_left.assign(arrow_left);
    eqn.arrow_right.assign(arrow_right);
    if (with_colors) {
        eqn.set_color_table(colors);
        eqn.title = title;
    }
}

namespace {

void read_default_settings(ceqn& eqn, const char* data, std::size_t length) {
    if (data == nullptr || length > ceqn_default_settings_max_bytes) return;
    mybufferinputstream in(data, static_cast<std::uint32_t>(length));
    ceqn_import_mgr reader;
    reader.read_settings(&in);
    reader.apply_settings(eqn, false);
}

}  // namespace

void ceqn_install_default_settings_reader() { ceqn_set_default_settings_reader(read_default_settings); }
