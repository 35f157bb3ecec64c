/*
 * Reads named streams out of compound files through the program's own CCompoundFile reader, takes
 * the MTEF bytes out of an "Equation Native" stream, and writes version 3 compound files from a
 * list of directory entries. The writer first packs small streams into a mini stream with its own
 * chain table. It then counts the sectors each part needs, sizes the allocation table so that it
 * also covers itself, and lays every chain out as consecutive sectors in a fixed order. Sector n
 * sits at byte (n + 1) * 512, because the header fills the first 512 bytes.
 */
#include "support/compound_file.h"

#include "convert/import/word/ml_compound_file.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qv::test {

namespace {

// Reads a little-endian 16-bit value and gives 0 when fewer than two bytes remain; the bytes 0x1C
// 0x00 give 28.
std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<std::uint32_t>(b[at] | b[at + 1] << 8) : 0;
}

}  // namespace

// Read with the program's own compound-file reader: the stream whose whole name is the one given.
std::optional<std::vector<std::uint8_t>> compound_file_stream(const std::vector<std::uint8_t>& file,
                                                              const std::u16string& name) {
    CWordImportStatus status;
    const CCompoundFile compound(file, &status);
    std::uint8_t entry[CCompoundFile::kEntrySize];
    if (!compound.FindEntry(CCompoundFile::NameField(name).data(), entry) ||
        entry[CCompoundFile::kTypeAt] != CCompoundFile::kStream)
        return std::nullopt;
    // FindEntry gives only the raw 128-byte directory record. The stream's data comes from the
    // first entry of Entries() whose record matches those bytes.
    for (const CCompoundFile::Entry& candidate : compound.Entries()) {
        if (std::equal(candidate.entry.begin(), candidate.entry.end(), entry)) return candidate.data;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> equation_native_mtef(const std::vector<std::uint8_t>& file) {
    auto stream = compound_file_stream(file, u"Equation Native");
    // At least two bytes are needed to hold the header's length word.
    if (!stream || stream->size() < 2) return std::nullopt;
    const std::size_t header = u16(*stream, 0);
    // A length past the end gives nothing, and a length equal to the size gives an empty MTEF. A
    // length word of 28 in a 100-byte stream leaves 72 bytes.
    if (header > stream->size()) return std::nullopt;
    return std::vector<std::uint8_t>(stream->begin() + static_cast<std::ptrdiff_t>(header), stream->end());
}

}  // namespace qv::test

namespace qv::test {

namespace {

// kFree marks unused table slots, kEnd ends a chain and kFatMark marks the sectors that hold the
// table itself.
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
constexpr std::uint32_t kEnd = 0xFFFFFFFEu;
constexpr std::uint32_t kFatMark = 0xFFFFFFFDu;
constexpr std::size_t kSector = 512;
constexpr std::size_t kMini = 64;
// Streams shorter than this go to the mini stream; the same value is written as the header's
// cutoff.
constexpr std::size_t kCutoff = 4096;

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
// Rounds up, so 0 bytes need 0 sectors and 100 bytes need 2 mini sectors of 64.
std::size_t sectors_for(std::size_t bytes, std::size_t size) { return (bytes + size - 1) / size; }

}  // namespace

// Left links are not touched, and an empty list leaves the parent's child as it was.
void compound_link_children(std::vector<compound_entry>& entries, std::uint32_t parent,
                            const std::vector<std::uint32_t>& children) {
    if (children.empty()) return;
    entries[parent].child = children.front();
    for (std::size_t i = 0; i + 1 < children.size(); ++i) entries[children[i]].right = children[i + 1];
}

std::vector<std::uint8_t> compound_file_write(const std::vector<compound_entry>& entries) {
    // The mini stream: every small stream, each from a mini sector of its own.
    std::vector<std::uint8_t> mini_stream;
    std::vector<std::uint32_t> mini_table;
    std::vector<std::uint32_t> starts(entries.size(), kEnd);
    // Index 0 is the root, which owns the mini stream. Empty streams and storages keep kEnd as
    // their start.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const compound_entry& e = entries[i];
        if (e.type != 2 || e.data.empty() || e.data.size() >= kCutoff) continue;
        const std::size_t count = sectors_for(e.data.size(), kMini);
        starts[i] = static_cast<std::uint32_t>(mini_table.size());
        for (std::size_t k = 0; k < count; ++k)
            mini_table.push_back(k + 1 < count ? static_cast<std::uint32_t>(mini_table.size() + 1) : kEnd);
        mini_stream.insert(mini_stream.end(), e.data.begin(), e.data.end());
        // Padding to whole mini sectors makes the next stream begin at a mini sector of its own.
        mini_stream.resize(mini_table.size() * kMini, 0);
    }
    // Each directory entry takes 128 bytes, so 4 fit in a sector and 5 entries need 2 sectors.
    const std::size_t directory_sectors = sectors_for(entries.size() * 128, kSector);
    const std::size_t mini_table_sectors = sectors_for(mini_table.size() * 4, kSector);
    const std::size_t mini_stream_sectors = sectors_for(mini_stream.size(), kSector);
    std::size_t large_sectors = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].type == 2 && entries[i].data.size() >= kCutoff)
            large_sectors += sectors_for(entries[i].data.size(), kSector);
    }
    const std::size_t others = directory_sectors + mini_table_sectors + mini_stream_sectors + large_sectors;
    std::size_t fat_sectors = 1;
    while (fat_sectors * (kSector / 4) < fat_sectors + others) ++fat_sectors;
    const std::size_t total = fat_sectors + others;

    std::vector<std::uint32_t> fat(fat_sectors * (kSector / 4), kFree);
    std::size_t next = 0;
    // Gives count consecutive sectors starting at `next` and links them in order. With count 0 it
    // returns kEnd and does not move `next`.
    auto chain = [&](std::size_t count) {
        const std::size_t first = next;
        for (std::size_t k = 0; k < count; ++k)
            fat[next + k] = k + 1 < count ? static_cast<std::uint32_t>(next + k + 1) : kEnd;
        next += count;
        return count == 0 ? kEnd : static_cast<std::uint32_t>(first);
    };
    // The table's own sectors come first, as 0 to fat_sectors - 1, which is what the header's list
    // at 76 names.
    for (std::size_t k = 0; k < fat_sectors; ++k) fat[next++] = kFatMark;
    const std::uint32_t directory_start = chain(directory_sectors);
    const std::uint32_t mini_table_start = chain(mini_table_sectors);
    const std::uint32_t mini_stream_start = chain(mini_stream_sectors);
    // One sector more than total, for the header.
    std::vector<std::uint8_t> file((total + 1) * kSector, 0);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const compound_entry& e = entries[i];
        if (e.type != 2 || e.data.size() < kCutoff) continue;
        starts[i] = chain(sectors_for(e.data.size(), kSector));
        // Large streams follow the mini stream. The unused tail of each stream's last sector stays
        // zero.
        std::copy(e.data.begin(), e.data.end(), file.begin() + static_cast<std::ptrdiff_t>((starts[i] + 1) * kSector));
    }
    // The root's start and size describe the mini stream. When the mini stream is empty, its start
    // is kEnd.
    starts[0] = mini_stream_start;

    static constexpr std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    // Sector shift 9 and mini sector shift 6 give the 512- and 64-byte sizes used above, and
    // 0xFFFE marks little-endian byte order.
    put16(file, 24, 0x3E);
    put16(file, 26, 3);
    put16(file, 28, 0xFFFE);
    put16(file, 30, 9);
    put16(file, 32, 6);
    put32(file, 44, static_cast<std::uint32_t>(fat_sectors));
    put32(file, 48, directory_start);
    put32(file, 56, kCutoff);
    put32(file, 60, mini_table_sectors == 0 ? kEnd : mini_table_start);
    put32(file, 64, static_cast<std::uint32_t>(mini_table_sectors));
    // No further list sectors follow, so the 109 header slots are the only place that names table
    // sectors.
    put32(file, 68, kEnd);
    for (std::size_t j = 0; j < 109; ++j)
        put32(file, 76 + 4 * j, j < fat_sectors ? static_cast<std::uint32_t>(j) : kFree);
    for (std::size_t k = 0; k < fat.size(); ++k) put32(file, kSector + 4 * k, fat[k]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const compound_entry& e = entries[i];
        // The directory sectors are consecutive, so entry i lies 128 * i bytes after the first
        // one.
        const std::size_t at = (directory_start + 1) * kSector + 128 * i;
        for (std::size_t c = 0; c < e.name.size() && c < 31; ++c) put16(file, at + 2 * c, e.name[c]);
        // The name length is in bytes and counts the zero terminator left by the zeroed buffer: a
        // 10-character name gives 22.
        put16(file, at + 64, static_cast<std::uint32_t>(2 * (std::min<std::size_t>(e.name.size(), 31) + 1)));
        file[at + 66] = static_cast<std::uint8_t>(e.type);
        file[at + 67] = 1;
        put32(file, at + 68, e.left);
        put32(file, at + 72, e.right);
        put32(file, at + 76, e.child);
        std::copy(e.clsid.begin(), e.clsid.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 80));
        put32(file, at + 116, starts[i]);
        // Storages are written with the size of whatever data they were given.
        put32(file, at + 120, static_cast<std::uint32_t>(i == 0 ? mini_stream.size() : e.data.size()));
    }
    for (std::size_t k = 0; k < mini_table.size(); ++k)
        put32(file, (mini_table_start + 1) * kSector + 4 * k, mini_table[k]);
    // With no mini stream its start is kEnd, so this guard keeps the copy from aiming far past the
    // buffer.
    if (!mini_stream.empty())
        std::copy(mini_stream.begin(), mini_stream.end(),
                  file.begin() + static_cast<std::ptrdiff_t>((mini_stream_start + 1) * kSector));
    return file;
}

}  // namespace qv::test
