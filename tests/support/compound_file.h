#pragma once
// Named streams of OLE compound files (read with the program's compound-file reader: a damaged file gives no
// stream), and a writer of such files for tests that need objects, documents or damage of their own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// The stream of that name (as the directory spells it) of a compound file, or nothing.
std::optional<std::vector<std::uint8_t>> compound_file_stream(const std::vector<std::uint8_t>& file,
                                                              const std::u16string& name);

// The MTEF an embedded equation's "Equation Native" stream holds after its header (the header's first 16-bit
// word is its own length).
std::optional<std::vector<std::uint8_t>> equation_native_mtef(const std::vector<std::uint8_t>& file);

}  // namespace qv::test

namespace qv::test {

// One directory entry for compound_file_write: links are entry indexes (0xFFFFFFFF for none) and are written as
// given, so a test can make any tree, or a broken one.
struct compound_entry {
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    std::u16string name;
    int type = 2;  // 1 storage, 2 stream, 5 root
    std::array<std::uint8_t, 16> clsid{};
    std::vector<std::uint8_t> data;
    std::uint32_t left = none;
    std::uint32_t right = none;
    std::uint32_t child = none;
};

// A version 3 compound file (512-byte sectors) holding the entries in order (the first is the root): streams
// smaller than 4096 bytes in the mini stream, the others in sectors of their own, after the allocation table,
// the directory and the mini table. Up to 109 table sectors.
std::vector<std::uint8_t> compound_file_write(const std::vector<compound_entry>& entries);

// Makes the entries of children the children of parent: the first is its child, each next one the right sibling
// of the one before.
void compound_link_children(std::vector<compound_entry>& entries, std::uint32_t parent,
                            const std::vector<std::uint32_t>& children);

}  // namespace qv::test
