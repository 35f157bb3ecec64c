#include "core/pack/inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/pack/deflate_format.h"

namespace {

using namespace deflate_format;

// A decoding table entry packs: bits 0-7 the code length, bits 8-15 the operation, bits 16-31 a value.
// Codes longer than the table's primary bits continue in a subtable that the primary entry links to.
enum entry_op : uint32_t {
    op_literal = 0x00,  // value: the byte
    op_base = 0x10,     // low nibble: extra bits; value: length or distance base
    op_end = 0x20,      // end of block
    op_link = 0x40,     // low nibble: subtable index bits; value: subtable offset
    op_invalid = 0x80,
};

constexpr uint32_t make_entry(uint32_t op, uint32_t value, uint32_t length = 0) {
    return (value << 16) | (op << 8) | length;
}
constexpr uint32_t entry_op_of(uint32_t e) { return (e >> 8) & 0xFF; }
constexpr uint32_t entry_value(uint32_t e) { return e >> 16; }
constexpr unsigned entry_length(uint32_t e) { return e & 0xFF; }
constexpr uint32_t invalid_entry = make_entry(op_invalid, 0);

constexpr unsigned literal_primary_bits = 10;
constexpr unsigned distance_primary_bits = 8;
constexpr unsigned code_length_primary_bits = max_length_code_bits;
// Room for the primary table plus the largest subtables any prefix code can need.
constexpr unsigned literal_table_size =
    (1u << literal_primary_bits) + fixed_literal_length_symbols * (1u << (max_code_bits - literal_primary_bits));
constexpr unsigned distance_table_size =
    (1u << distance_primary_bits) + fixed_distance_symbols * (1u << (max_code_bits - distance_primary_bits));
constexpr unsigned code_length_table_size = 1u << code_length_primary_bits;

// The first output array holds this much when the expected size is larger; it doubles from there.
constexpr size_t initial_output_capacity = 256 * 1024;
// ... or, when the stream is long, room for this many times its length: as a rule the expected size
// then fits at once, while a short stream claiming a huge size still starts small.
constexpr size_t input_expansion_guess = 8;
// Spare bytes past a match that let the copy move whole pieces of up to this size.
constexpr size_t copy_slack = 40;

// The operation each symbol of the literal/length and distance alphabets decodes to.
uint32_t literal_length_entry(unsigned s) {
    if (s < end_of_block) return make_entry(op_literal, s);
    if (s == end_of_block) return make_entry(op_end, 0);
    if (s < first_length_symbol + length_codes) {
        const unsigned c = s - first_length_symbol;
        return make_entry(op_base | length_extra[c], length_base[c]);
    }
    return invalid_entry;  // 286 and 287 have fixed codes but no meaning
}
uint32_t distance_entry(unsigned s) {
    if (s < distance_symbols) return make_entry(op_base | distance_extra[s], distance_base[s]);
    return invalid_entry;  // 30 and 31 likewise
}
uint32_t code_length_entry(unsigned s) { return make_entry(op_literal, s); }

enum class code_kind { code_lengths, symbols };

// Builds a decoding table from code lengths. Refuses over-subscribed codes, and incomplete codes
// except a lone one-bit code of the symbol alphabets (the format allows one distance code); a code
// with no lengths at all decodes nothing and fails when used.
template <typename EntryOf>
bool build_table(const uint8_t* lengths, unsigned n, unsigned primary_bits, code_kind kind, EntryOf entry_of,
                 uint32_t* table) {
    unsigned count[max_code_bits + 1] = {};
    for (unsigned s = 0; s < n; ++s) count[lengths[s]]++;
    int left = 1;
    unsigned max_len = 0, codes = 0;
    for (unsigned len = 1; len <= max_code_bits; ++len) {
        left = (left << 1) - static_cast<int>(count[len]);
        if (left < 0) return false;
        if (count[len]) max_len = len;
        codes += count[len];
    }
    const unsigned primary_size = 1u << primary_bits;
    if (left > 0 && codes != 0 && (kind == code_kind::code_lengths || max_len != 1)) return false;
    // A complete code writes every entry of the primary table and of each subtable; only no code at
    // all and a lone one-bit code leave entries that must refuse.
    if (left > 0) std::fill(table, table + primary_size, invalid_entry);
    if (codes == 0) return true;

    unsigned next_code[max_code_bits + 1];
    first_canonical_codes(count, next_code);
    // Subtable sizes per primary prefix, in index bits; only codes longer than the primary bits
    // need them.
    uint8_t sub_bits[1u << literal_primary_bits];
    uint32_t sub_offset[1u << literal_primary_bits];
    if (max_len > primary_bits) {
        std::fill(sub_bits, sub_bits + primary_size, uint8_t{0});
        unsigned codes_at[max_code_bits + 1];
        std::copy(std::begin(next_code), std::end(next_code), codes_at);
        for (unsigned s = 0; s < n; ++s) {
            const unsigned len = lengths[s];
            if (len <= primary_bits) continue;
            const unsigned rev = reverse_code(codes_at[len]++, len);
            const unsigned prefix = rev & (primary_size - 1);
            sub_bits[prefix] = static_cast<uint8_t>(std::max<unsigned>(sub_bits[prefix], len - primary_bits));
        }
        unsigned next_free = primary_size;
        for (unsigned prefix = 0; prefix < primary_size; ++prefix) {
            if (!sub_bits[prefix]) continue;
            table[prefix] = make_entry(op_link | sub_bits[prefix], next_free);
            sub_offset[prefix] = next_free;
            next_free += 1u << sub_bits[prefix];
        }
    }
    for (unsigned s = 0; s < n; ++s) {
        const unsigned len = lengths[s];
        if (!len) continue;
        const unsigned rev = reverse_code(next_code[len]++, len);
        const uint32_t e = entry_of(s) | len;
        if (len <= primary_bits) {
            for (unsigned i = rev; i < primary_size; i += 1u << len) table[i] = e;
        } else {
            const unsigned prefix = rev & (primary_size - 1);
            const unsigned size = 1u << sub_bits[prefix];
            for (unsigned i = rev >> primary_bits; i < size; i += 1u << (len - primary_bits))
                table[sub_offset[prefix] + i] = e;
        }
    }
    return true;
}

struct fixed_tables_t {
    uint32_t literal[literal_table_size];
    uint32_t distance[distance_table_size];
    fixed_tables_t() {
        uint8_t lengths[fixed_literal_length_symbols];
        for (unsigned s = 0; s < fixed_literal_length_symbols; ++s) lengths[s] = fixed_literal_length_bits(s);
        build_table(lengths, fixed_literal_length_symbols, literal_primary_bits, code_kind::symbols,
                    literal_length_entry, literal);
        std::fill(std::begin(lengths), std::end(lengths), fixed_distance_bits);
        build_table(lengths, fixed_distance_symbols, distance_primary_bits, code_kind::symbols, distance_entry,
                    distance);
    }
};

class myinflate {
public:
    myinflate(const uint8_t* input, size_t input_length, size_t max_size, size_t capacity_limit, inflate_output& out)
        : in_(input), in_length_(input_length), max_size_(max_size), capacity_limit_(capacity_limit), out_(out) {}

    bool run(size_t& consumed);

private:
    // Bit input, LSB first. Past the end of the input the buffer is filled with zero bytes; any use of
    // them is caught at the next refill or at the end, so a cut stream never passes.
    bool refill() {
        if (in_length_ - std::min(in_pos_, in_length_) >= 8) {
            uint64_t word;
            std::memcpy(&word, in_ + in_pos_, 8);
            bit_buffer_ |= word << bit_count_;
            in_pos_ += (63 - bit_count_) >> 3;
            bit_count_ |= 56;
            return true;
        }
        return refill_near_end();
    }
    bool refill_near_end() {
        if (past_end()) return false;
        while (bit_count_ <= 56) {
            const uint64_t byte = in_pos_ < in_length_ ? in_[in_pos_] : 0;
            bit_buffer_ |= byte << bit_count_;
            ++in_pos_;
            bit_count_ += 8;
        }
        return true;
    }
    // True when bits beyond the input have been used.
    bool past_end() const { return in_pos_ * 8 - bit_count_ > in_length_ * 8; }
    uint32_t take(unsigned count) {
        const uint32_t v = static_cast<uint32_t>(bit_buffer_ & ((uint64_t{1} << count) - 1));
        bit_buffer_ >>= count;
        bit_count_ -= count;
        return v;
    }

    bool grow(size_t needed);
    void update_limits() {
        safe_end_ = std::min(max_size_, out_.capacity >= copy_slack ? out_.capacity - copy_slack : 0);
    }

    bool stored_block();
    bool dynamic_tables();
    bool huffman_block(const uint32_t* literal, const uint32_t* distance);

    const uint8_t* in_;
    size_t in_length_;
    size_t in_pos_ = 0;
    uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
    size_t max_size_;
    size_t capacity_limit_;
    size_t safe_end_ = 0;  // output positions below this have room for a word-wise copy
    inflate_output& out_;
    uint32_t literal_table_[literal_table_size];
    uint32_t distance_table_[distance_table_size];
};

bool myinflate::grow(size_t needed) {
    const size_t want = out_.size + needed;
    if (want > max_size_) return false;
    if (want + copy_slack <= out_.capacity) return true;
    size_t capacity = out_.capacity;
    if (capacity == 0) {
        const size_t guess =
            in_length_ < SIZE_MAX / input_expansion_guess ? in_length_ * input_expansion_guess : SIZE_MAX;
        capacity = std::min(capacity_limit_, std::max(initial_output_capacity, guess));
    }
    while (capacity < want + copy_slack && capacity < capacity_limit_)
        capacity = capacity > capacity_limit_ / 2 ? capacity_limit_ : capacity * 2;
    if (capacity < want) return false;
    if (capacity != out_.capacity) {
        void* bytes = std::realloc(out_.bytes, capacity);
        if (!bytes) return false;
        out_.bytes = static_cast<unsigned char*>(bytes);
        out_.capacity = capacity;
        update_limits();
    }
    return true;
}

bool myinflate::stored_block() {
    take(bit_count_ & 7);
    if (bit_count_ < 2 * stored_length_bits && !refill()) return false;
    const uint32_t len = take(stored_length_bits);
    const uint32_t nlen = take(stored_length_bits);
    if (len != (~nlen & stored_length_mask)) return false;
    // Hand back the whole bytes still in the bit buffer: the data is copied straight from the input.
    in_pos_ -= bit_count_ / 8;
    bit_buffer_ = 0;
    bit_count_ = 0;
    if (in_pos_ > in_length_ || in_length_ - in_pos_ < len) return false;
    if (!grow(len)) return false;
    if (len) std::memcpy(out_.bytes + out_.size, in_ + in_pos_, len);
    out_.size += len;
    in_pos_ += len;
    return true;
}

bool myinflate::dynamic_tables() {
    if (!refill()) return false;
    const unsigned hlit = take(hlit_bits) + first_length_symbol;
    const unsigned hdist = take(hdist_bits) + min_distance_codes;
    const unsigned hclen = take(hclen_bits) + min_code_length_codes;
    if (hlit > literal_length_symbols || hdist > distance_symbols) return false;
    uint8_t cl_lengths[code_length_symbols] = {};
    for (unsigned i = 0; i < hclen; ++i) {
        if (bit_count_ < code_length_bits && !refill()) return false;
        cl_lengths[code_length_order[i]] = static_cast<uint8_t>(take(code_length_bits));
    }
    uint32_t cl_table[code_length_table_size];
    if (!build_table(cl_lengths, code_length_symbols, code_length_primary_bits, code_kind::code_lengths,
                     code_length_entry, cl_table))
        return false;

    uint8_t lengths[literal_length_symbols + distance_symbols];
    const unsigned total = hlit + hdist;
    for (unsigned i = 0; i < total;) {
        if (!refill()) return false;
        const uint32_t e = cl_table[bit_buffer_ & (code_length_table_size - 1)];
        if (entry_op_of(e) != op_literal) return false;
        take(entry_length(e));
        const unsigned symbol = entry_value(e);
        if (symbol < repeat_previous) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        unsigned value = 0;
        if (symbol == repeat_previous) {
            if (i == 0) return false;
            value = lengths[i - 1];
        }
        const repeat_code_t& code = repeat_code(symbol);
        const unsigned repeat = code.min_count + take(code.extra_bits);
        if (repeat > total - i) return false;
        std::fill_n(lengths + i, repeat, static_cast<uint8_t>(value));
        i += repeat;
    }
    if (lengths[end_of_block] == 0) return false;
    return build_table(lengths, hlit, literal_primary_bits, code_kind::symbols, literal_length_entry, literal_table_) &&
           build_table(lengths + hlit, hdist, distance_primary_bits, code_kind::symbols, distance_entry,
                       distance_table_);
}

bool myinflate::huffman_block(const uint32_t* literal, const uint32_t* distance) {
    constexpr uint64_t literal_mask = (1u << literal_primary_bits) - 1;
    constexpr uint64_t distance_mask = (1u << distance_primary_bits) - 1;
    // The decoder's state lives in locals here: output goes through a byte pointer, which may alias
    // any member, so members would be stored and loaded again around every byte written. The members
    // are brought up to date around each call that reads them.
    const uint8_t* const in = in_;
    uint64_t bits = bit_buffer_;
    unsigned count = bit_count_;
    size_t in_pos = in_pos_;
    unsigned char* out = out_.bytes;
    size_t size = out_.size;
    size_t safe_end = safe_end_;
    const auto save = [&] {
        bit_buffer_ = bits;
        bit_count_ = count;
        in_pos_ = in_pos;
        out_.size = size;
    };
    const auto load = [&] {
        bits = bit_buffer_;
        count = bit_count_;
        in_pos = in_pos_;
        out = out_.bytes;
        size = out_.size;
        safe_end = safe_end_;
    };
    const auto consume = [&](unsigned n) {
        bits >>= n;
        count -= n;
    };
    const auto low_bits = [&](unsigned n) { return static_cast<uint32_t>(bits & ((uint64_t{1} << n) - 1)); };
    for (;;) {
        // One refill covers the longest symbol: 15 + 5 bits of length, 15 + 13 bits of distance; or
        // three literals of up to 15 bits.
        if (in_pos + 8 <= in_length_) {
            uint64_t word;
            std::memcpy(&word, in + in_pos, 8);
            bits |= word << count;
            in_pos += (63 - count) >> 3;
            count |= 56;
        } else {
            save();
            if (!refill_near_end()) return false;
            load();
        }
        uint32_t e = literal[bits & literal_mask];
        if (entry_op_of(e) == op_literal) {
            consume(entry_length(e));
            if (size >= safe_end) {
                save();
                if (!grow(1)) return false;
                load();
            }
            out[size++] = static_cast<unsigned char>(entry_value(e));
            e = literal[bits & literal_mask];
            if (entry_op_of(e) != op_literal || size >= safe_end) continue;
            consume(entry_length(e));
            out[size++] = static_cast<unsigned char>(entry_value(e));
            e = literal[bits & literal_mask];
            if (entry_op_of(e) != op_literal || size >= safe_end) continue;
            consume(entry_length(e));
            out[size++] = static_cast<unsigned char>(entry_value(e));
            continue;
        }
        if (entry_op_of(e) & op_link) {
            e = literal[entry_value(e) + ((bits >> literal_primary_bits) & ((1u << (entry_op_of(e) & 0xF)) - 1))];
            if (entry_op_of(e) == op_literal) {
                consume(entry_length(e));
                if (size >= safe_end) {
                    save();
                    if (!grow(1)) return false;
                    load();
                }
                out[size++] = static_cast<unsigned char>(entry_value(e));
                continue;
            }
        }
        uint32_t op = entry_op_of(e);
        if (!(op & op_base)) {
            if (op != op_end) {
                save();
                return false;
            }
            consume(entry_length(e));
            save();
            return true;
        }
        consume(entry_length(e));
        const unsigned length = entry_value(e) + low_bits(op & 0xF);
        consume(op & 0xF);
        e = distance[bits & distance_mask];
        if (entry_op_of(e) & op_link)
            e = distance[entry_value(e) + ((bits >> distance_primary_bits) & ((1u << (entry_op_of(e) & 0xF)) - 1))];
        op = entry_op_of(e);
        if (!(op & op_base)) {
            save();
            return false;
        }
        consume(entry_length(e));
        const size_t dist = entry_value(e) + low_bits(op & 0xF);
        consume(op & 0xF);
        if (dist > size) {
            save();
            return false;
        }
        if (size + length > safe_end) {
            save();
            if (!grow(length)) return false;
            load();
        }
        unsigned char* dst = out + size;
        const unsigned char* src = dst - dist;
        if (size + length <= safe_end) {
            // In pieces as wide as the distance allows, past the match's end into the array's spare
            // bytes; each read ends at or before the bytes being written.
            if (dist >= 32 && length > 40) {
                for (unsigned i = 0; i < length; i += 32) std::memcpy(dst + i, src + i, 32);
            } else if (dist >= 8) {
                // Five words at once cover most matches without a loop.
                unsigned i = 0;
                do {
                    std::memcpy(dst + i, src + i, 8);
                    std::memcpy(dst + i + 8, src + i + 8, 8);
                    std::memcpy(dst + i + 16, src + i + 16, 8);
                    std::memcpy(dst + i + 24, src + i + 24, 8);
                    std::memcpy(dst + i + 32, src + i + 32, 8);
                    i += 40;
                } while (i < length);
            } else if (dist == 1) {
                std::memset(dst, src[0], length);
            } else {
                // A short period: its first repeats one byte at a time, then words taken a whole
                // number of periods (at least eight bytes) back.
                const unsigned period = static_cast<unsigned>(dist) * ((8 + static_cast<unsigned>(dist) - 1) / dist);
                unsigned i = 0;
                for (; i < period && i < length; ++i) dst[i] = src[i];
                for (; i < length; i += 8) std::memcpy(dst + i, dst + i - period, 8);
            }
        } else {
            for (unsigned i = 0; i < length; ++i) dst[i] = src[i];
        }
        size += length;
    }
}

bool myinflate::run(size_t& consumed) {
    static const fixed_tables_t fixed_tables;
    update_limits();
    // Where decoding stopped: the byte holding the next bit not yet used, at most the input's end.
    const auto stopped = [&] { return std::min((in_pos_ * 8 - bit_count_) / 8, in_length_); };
    bool last;
    do {
        if (bit_count_ < block_header_bits && !refill()) {
            consumed = stopped();
            return false;
        }
        last = take(final_flag_bits);
        const unsigned type = take(block_type_bits);
        bool ok;
        switch (type) {
            case block_stored:
                ok = stored_block();
                break;
            case block_fixed:
                ok = huffman_block(fixed_tables.literal, fixed_tables.distance);
                break;
            case block_dynamic:
                ok = dynamic_tables() && huffman_block(literal_table_, distance_table_);
                break;
            default:
                ok = false;
                break;
        }
        if (!ok || past_end()) {
            consumed = stopped();
            return false;
        }
    } while (!last);
    consumed = in_pos_ - bit_count_ / 8;
    return true;
}

}  // namespace

bool inflate_raw(const void* input, size_t input_length, size_t max_size, size_t capacity_limit, inflate_output& out,
                 size_t& consumed) {
    consumed = 0;
    if (max_size > capacity_limit) return false;
    auto decoder =
        std::make_unique<myinflate>(static_cast<const uint8_t*>(input), input_length, max_size, capacity_limit, out);
    return decoder->run(consumed);
}
