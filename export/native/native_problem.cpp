#include "export/native/native_problem.h"

#include <algorithm>
#include <memory>

#include "core/pack/packed_block.h"
#include "export/native/native_block.h"

namespace {

struct packed_buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};

// The packed block's fields, from its start.
constexpr std::size_t k_length_field_at = 2;
constexpr std::size_t k_length_field_bytes = 4;
constexpr std::size_t k_check_sum_bytes = 4;

// Where the bytes of a packed block stand in the file: `first(k)` is the file offset of the first character (or
// byte) that byte k of the block is made of, `last(k)` that of the last; without a known place, the bytes of the
// block itself.
struct block_places {
    const native_data_place& place;
    // The characters' text for a block decoded from characters; empty for a block carried as it is.
    std::string_view text;
    bool characters = false;

    std::uint64_t first(std::size_t k) const { return locate(k, false); }
    // Just past the last character (or byte): where data cut short ends.
    std::string before_end(std::size_t size) const {
        const std::size_t end = characters ? text.size() : size;
        return " before byte " + std::to_string(place.known() ? place.offset_of(end) : end) + of_block();
    }
    std::uint64_t last(std::size_t k) const { return locate(k, true); }
    std::string at(std::size_t k) const { return " at byte " + std::to_string(first(k)) + of_block(); }
    std::string bytes(std::size_t k, std::size_t count) const {
        const std::uint64_t from = first(k);
        const std::uint64_t to = last(k + count - 1);
        if (from == to) return " at byte " + std::to_string(from) + of_block();
        return " at bytes " + std::to_string(from) + " to " + std::to_string(to) + of_block();
    }

private:
    std::string of_block() const { return place.known() ? std::string() : " of the packed block"; }
    std::uint64_t locate(std::size_t k, bool second) const {
        if (!characters) return place.known() ? place.offset_of(k) : k;
        // Each group of three bytes is written as four characters; byte r of a group is made of its characters
        // r and r + 1.
        const std::size_t n = k / 3 * 4 + k % 3 + (second ? 1 : 0);
        const std::size_t in_text = native_character_position(text, n);
        return place.known() ? place.offset_of(in_text) : in_text;
    }
};

// The words for a block of `size` bytes that did not unpack.
std::string fault_words(const unpack_failure& failure, std::size_t size, const block_places& places) {
    switch (failure.fault) {
        case unpack_fault::none:
            return {};
        case unpack_fault::too_short:
            return "it holds " + std::to_string(size) + " bytes, too few for a packed block";
        case unpack_fault::no_magic:
            return "it does not begin as a packed block does (wrong" + places.bytes(failure.at, 1) + ")";
        case unpack_fault::length_field:
            return "its length field" + places.bytes(k_length_field_at, k_length_field_bytes) +
                   " gives an impossible length";
        case unpack_fault::broken_stream:
            if (failure.at >= size)
                return "its compressed data is cut short: the data ends" + places.before_end(size) + ", after " +
                       std::to_string(failure.unpacked) + " of the " + std::to_string(failure.length_field) +
                       " bytes it should give";
            return "its compressed data breaks" + places.at(failure.at) + ", after " +
                   std::to_string(failure.unpacked) + " of the " + std::to_string(failure.length_field) +
                   " bytes it should give";
        case unpack_fault::wrong_length:
            return "its compressed data ends" + places.at(failure.at) + " after " + std::to_string(failure.unpacked) +
                   " of the " + std::to_string(failure.length_field) + " bytes its length field gives";
        case unpack_fault::no_check_sum:
            return "it is cut short: the data ends" + places.before_end(size) + ", where its check sum should follow";
        case unpack_fault::wrong_check_sum:
            return "what it unpacks to does not match its check sum" + places.bytes(failure.at, k_check_sum_bytes) +
                   ": a byte before it is damaged";
        case unpack_fault::no_memory:
            return "there is not memory enough to unpack it";
    }
    return {};
}

// Why `block` does not unpack; empty when it unpacks.
std::string block_problem(std::string_view block, const block_places& places) {
    const std::string at = places.place.known() ? " at byte " + std::to_string(places.place.start()) : std::string();
    const std::string head = "its equation data" + at + " does not unpack: ";
    if (block.size() > packed_block_max_length)
        return head + "it holds " + std::to_string(block.size()) + " bytes, more than any packed block";
    unpack_failure failure;
    std::uint32_t size = 0;
    const std::unique_ptr<packed_buffer, packed_buffer_deleter> unpacked(
        unpack_block(block.data(), static_cast<std::uint32_t>(block.size()), &size, &failure));
    if (unpacked) return {};
    // Characters that begin almost as the wrapped form does are that form with its mark damaged: decoded as the
    // bare form they cannot begin as a block does.
    if (failure.fault == unpack_fault::no_magic && places.characters &&
        !places.text.starts_with(k_native_wrap_prefix)) {
        std::size_t same = 0;
        for (std::size_t i = 0; i < k_native_wrap_prefix.size() && i < places.text.size(); ++i)
            same += places.text[i] == k_native_wrap_prefix[i] ? 1 : 0;
        if (same >= k_native_wrap_prefix.size() / 2) {
            const std::uint64_t mark = places.place.known() ? places.place.start() : 0;
            return head + "its mark \"" + std::string(k_native_wrap_prefix) + "\" at bytes " + std::to_string(mark) +
                   " to " + std::to_string(mark + k_native_wrap_prefix.size() - 1) + " is damaged";
        }
    }
    return head + fault_words(failure, block.size(), places);
}

}  // namespace

void native_data_place::add_run(std::size_t first, std::uint64_t offset) {
    // A run that goes on where the last one would stand adds nothing.
    if (!runs_.empty() && offset_of(first) == offset) return;
    runs_.emplace_back(first, offset);
}

std::uint64_t native_data_place::offset_of(std::size_t index) const {
    if (runs_.empty()) return 0;
    auto run =
        std::upper_bound(runs_.begin(), runs_.end(), index,
                         [](std::size_t i, const std::pair<std::size_t, std::uint64_t>& r) { return i < r.first; });
    if (run != runs_.begin()) --run;
    return run->second + (index >= run->first ? index - run->first : 0);
}

std::string native_characters_problem(std::string_view characters, const native_data_place& place) {
    const std::string_view text = characters.substr(0, characters.find('\0'));
    return block_problem(decode_native_block(text), block_places{place, text, true});
}

std::string packed_block_problem(std::string_view block, const native_data_place& place) {
    return block_problem(block, block_places{place, {}, false});
}

std::string native_text_problem(const native_data_place& place) {
    const std::string at = place.known() ? " at byte " + std::to_string(place.start()) : std::string();
    return "its equation data" + at + " unpacks, but the equation text it holds does not read";
}
