#include "export/native/native_block.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/pack/packed_block.h"
#include "export/native/native_problem.h"

namespace {

constexpr unsigned char k_alphabet_start = '0';
constexpr int k_bits_per_character = 6;
constexpr unsigned k_value_mask = 0x3F;

// The wrapped form keeps these four out of its text (they mean something in XML, in comments or
// in the carriers' own escapes); each stands in for one character of the alphabet.
struct substitution {
    char packed;
    char written;
};
constexpr substitution k_substitutions[] = {{'<', '('}, {'>', ')'}, {'@', '*'}, {'\\', '|'}};

constexpr char written_form(char c) {
    for (const substitution& s : k_substitutions) {
        if (c == s.packed) return s.written;
    }
    return c;
}

char packed_form(char c) {
    for (const substitution& s : k_substitutions) {
        if (c == s.written) return s.packed;
    }
    return c;
}

// Characters a wrapped block may be broken with when it is carried in lines.
bool is_wrap_filler(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '%'; }

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The two characters of each 12-bit value, in their order: a group of three bytes is written as
// two look-ups instead of four shifts and masks, and the native block of every picture goes
// through here.
constexpr unsigned k_pair_bits = 2 * k_bits_per_character;
struct character_pairs {
    char pair[1u << k_pair_bits][2];
};
constexpr char bare_form(unsigned value) { return static_cast<char>(k_alphabet_start + value); }
constexpr char wrapped_form(unsigned value) { return written_form(bare_form(value)); }
template <char (*Form)(unsigned)>
constexpr character_pairs make_character_pairs() {
    character_pairs t{};
    for (unsigned v = 0; v < (1u << k_pair_bits); ++v) {
        t.pair[v][0] = Form(v >> k_bits_per_character);
        t.pair[v][1] = Form(v & k_value_mask);
    }
    return t;
}
constexpr character_pairs k_character_pairs = make_character_pairs<bare_form>();
// The same with the wrapped form's substitutions made: the wrapped block is written in one pass.
constexpr character_pairs k_wrapped_pairs = make_character_pairs<wrapped_form>();

// The characters of `count` bytes, from `pairs`, at `o` (pack_6bit_length(count) of them).
void pack_6bit_into(const void* data, std::size_t count, const character_pairs& pairs, char* o) {
    const auto* in = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    constexpr unsigned k_pair_mask = (1u << k_pair_bits) - 1;
    for (; i + 3 <= count; i += 3) {
        const unsigned bits = unsigned{in[i]} << 16 | unsigned{in[i + 1]} << 8 | in[i + 2];
        std::memcpy(o, pairs.pair[bits >> k_pair_bits], 2);
        std::memcpy(o + 2, pairs.pair[bits & k_pair_mask], 2);
        o += 4;
    }
    // A last group of one or two bytes: its bits, most significant first, with zero bits where
    // bytes are missing, give one character more than it has bytes. A pair's second character is
    // the one of its low six bits.
    if (const std::size_t group = count - i; group != 0) {
        unsigned bits = unsigned{in[i]} << 16;
        if (group > 1) bits |= unsigned{in[i + 1]} << 8;
        for (std::size_t v = 0; v <= group; ++v)
            *o++ = pairs.pair[(bits >> (k_bits_per_character * (3 - static_cast<int>(v)))) & k_value_mask][1];
    }
}

struct packed_buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};
using packed_ptr = std::unique_ptr<packed_buffer, packed_buffer_deleter>;

}  // namespace

std::size_t pack_6bit_length(std::size_t count) {
    const std::size_t rest = count % 3;
    return 4 * (count / 3) + (rest == 0 ? 0 : rest + 1);
}

std::string pack_6bit(const void* data, std::size_t count) {
    std::string out(pack_6bit_length(count), '\0');
    pack_6bit_into(data, count, k_character_pairs, out.data());
    return out;
}

void append_6bit_lines(std::string& out, const void* data, std::size_t count, std::string_view line_start) {
    // A line's characters are those of whole groups of three bytes: each line packs bytes of its own,
    // written in place.
    static_assert(k_native_line_characters % 4 == 0, "a line holds whole groups of three bytes");
    constexpr std::size_t k_line_bytes = k_native_line_characters / 4 * 3;
    const std::size_t lines = (count + k_line_bytes - 1) / k_line_bytes;
    std::size_t at = out.size();
    out.resize(at + lines * line_start.size() + pack_6bit_length(count));
    const auto* in = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < count; i += k_line_bytes) {
        const std::size_t n = std::min(k_line_bytes, count - i);
        std::memcpy(out.data() + at, line_start.data(), line_start.size());
        at += line_start.size();
        pack_6bit_into(in + i, n, k_character_pairs, out.data() + at);
        at += pack_6bit_length(n);
    }
}

std::string encode_native_block(const void* data, std::size_t count) {
    std::string out(k_native_wrap_prefix.size() + pack_6bit_length(count) + k_native_wrap_suffix.size(), '\0');
    char* o = out.data();
    std::memcpy(o, k_native_wrap_prefix.data(), k_native_wrap_prefix.size());
    o += k_native_wrap_prefix.size();
    pack_6bit_into(data, count, k_wrapped_pairs, o);
    o += pack_6bit_length(count);
    std::memcpy(o, k_native_wrap_suffix.data(), k_native_wrap_suffix.size());
    return out;
}

std::string decode_native_block(std::string_view text) {
    std::string characters;
    if (text.substr(0, k_native_wrap_prefix.size()) == k_native_wrap_prefix) {
        characters.reserve(text.size());
        for (const char c : text.substr(k_native_wrap_prefix.size())) {
            if (!is_wrap_filler(c)) characters.push_back(packed_form(c));
        }
        if (characters.ends_with(k_native_wrap_suffix))
            characters.resize(characters.size() - k_native_wrap_suffix.size());
    } else {
        characters.assign(text);
    }
    std::string out;
    out.reserve(characters.size() / 4 * 3 + 2);
    for (std::size_t i = 0; i < characters.size(); i += 4) {
        std::uint8_t s[4] = {};
        const std::size_t group = characters.size() - i < 4 ? characters.size() - i : 4;
        for (std::size_t k = 0; k < group; ++k) {
            s[k] = static_cast<std::uint8_t>(static_cast<unsigned char>(characters[i + k]) - k_alphabet_start);
        }
        // Each pair of neighbouring values inside the group gives one byte.
        if (group > 1) out.push_back(static_cast<char>(static_cast<std::uint8_t>((s[0] << 2) | ((s[1] >> 4) & 3))));
        if (group > 2) out.push_back(static_cast<char>(static_cast<std::uint8_t>((s[1] << 4) | ((s[2] >> 2) & 15))));
        if (group > 3) out.push_back(static_cast<char>(static_cast<std::uint8_t>((s[2] << 6) | (s[3] & 63))));
    }
    return out;
}

std::size_t native_character_position(std::string_view text, std::size_t n) {
    if (!text.starts_with(k_native_wrap_prefix)) return std::min(n, text.size());
    std::size_t kept = 0;
    for (std::size_t at = k_native_wrap_prefix.size(); at < text.size(); ++at) {
        if (is_wrap_filler(text[at])) continue;
        if (kept == n) return at;
        ++kept;
    }
    return text.size();
}

bool is_block_begin_line(std::string_view line) { return line.starts_with(k_native_block_begin); }
bool is_block_end_line(std::string_view line) { return line.starts_with(k_native_block_end); }

bool extract_native_block(std::string_view text, std::string& out) { return extract_native_block(text, out, nullptr); }

bool extract_native_block(std::string_view text, std::string& out, native_search* search) {
    out.clear();
    const std::uint64_t base = search != nullptr ? search->text_offset : 0;
    const std::string_view searched = search != nullptr ? std::string_view(search->searched) : std::string_view();
    const auto no_begin_line = [&] {
        return "it holds no equation data: no \"" + std::string(k_native_block_begin) + "\" line" +
               (searched.empty() ? std::string() : " " + std::string(searched));
    };
    if (text.size() > k_native_block_max_text) {
        // A PDF's text starts at its last begin line, or is the whole file when it has none.
        if (search == nullptr) return false;
        if (!is_block_begin_line(text)) {
            search->missing = no_begin_line();
        } else {
            search->missing = "its equation data at byte " + std::to_string(base) + " and what follows it hold " +
                              std::to_string(text.size()) + " bytes, more than the " +
                              std::to_string(k_native_block_max_text) + " it is looked for in";
        }
        return false;
    }
    constexpr std::size_t k_payload_start = 3;  // after "%% "
    bool in_block = false;
    std::size_t begin_line = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !is_line_break(text[end])) ++end;
        const bool followed_by_break = end < text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.size() > k_native_block_max_line) line = line.substr(0, k_native_block_max_line);
        if (!in_block) {
            // The text after the last line break never begins a block.
            if (followed_by_break && is_block_begin_line(line)) {
                in_block = true;
                begin_line = start;
            }
        } else if (is_block_end_line(line)) {
            return true;
        } else if (line.size() > k_payload_start) {
            if (search != nullptr) search->place.add_run(out.size(), base + start + k_payload_start);
            out.append(line.substr(k_payload_start));
        }
        start = end + 1;
    }
    out.clear();
    if (search != nullptr) {
        search->place = native_data_place();
        if (in_block) {
            search->missing = "its equation data at byte " + std::to_string(base + begin_line) + " has no \"" +
                              std::string(k_native_block_end) + "\" line after it: the file is cut short or damaged";
        } else {
            search->missing = no_begin_line();
        }
    }
    return false;
}

std::optional<std::string> pack_native_text(std::string_view qvf) {
    if (qvf.size() > packed_block_max_length - packed_length_bias) return std::nullopt;
    // The settings after the header are the same for most equations; the header (title, date)
    // differs from one to the next.
    const std::size_t settings = qvf.find("\\SETTING");
    std::uint32_t size = 0;
    packed_ptr packed(pack_block(qvf.data(), static_cast<std::uint32_t>(qvf.size()), &size,
                                 settings == std::string_view::npos ? 0 : settings));
    if (!packed) return std::nullopt;
    return std::string(packed->bytes, size);
}

std::optional<std::string> unpack_native_block(std::string_view block) {
    if (block.size() > packed_block_max_length) return std::nullopt;
    std::uint32_t size = 0;
    packed_ptr unpacked(unpack_block(block.data(), static_cast<std::uint32_t>(block.size()), &size));
    if (!unpacked || size < packed_length_bias) return std::nullopt;
    return std::string(unpacked->bytes, size - packed_length_bias);
}

std::optional<std::string> native_text_from_characters(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return unpack_native_block(decode_native_block(text));
}
