// The compound-file reader over files the tests' own writer makes: streams from the mini stream and from sectors,
// free entries, name lookups; and damaged or hostile files, each refused with its code in bounded time.
#include "convert/import/word/ml_compound_file.h"

#include "support/compound_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using qv::test::compound_entry;

std::vector<std::uint8_t> bytes_of(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return data;
}

// Root; "Small" (mini stream); a free entry; "Large" (sectors); "Edge" of exactly the cutoff; "Below" one byte
// smaller; "Empty".
std::vector<compound_entry> sample_entries() {
    std::vector<compound_entry> entries(7);
    entries[0].name = u"Root Entry";
    entries[0].type = CCompoundFile::kRoot;
    entries[1].name = u"Small";
    entries[1].data = bytes_of(100, 1);
    entries[2].type = CCompoundFile::kFree;
    entries[3].name = u"Large";
    entries[3].data = bytes_of(5000, 2);
    entries[4].name = u"Edge";
    entries[4].data = bytes_of(4096, 3);
    entries[5].name = u"Below";
    entries[5].data = bytes_of(4095, 4);
    entries[6].name = u"Empty";
    qv::test::compound_link_children(entries, 0, {1, 3, 4, 5, 6});
    return entries;
}

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                      static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}
// Where directory entry i stands (the writer's directory is one chain from the header's first sector).
std::size_t entry_at(const std::vector<std::uint8_t>& file, std::size_t i) {
    return (get32(file, 48) + 1) * 512 + 128 * i;
}

std::vector<std::uint8_t> stream_of(const CCompoundFile& file, const std::u16string& name) {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!file.FindStream(name, &data, &size)) return {0xEE};
    return std::vector<std::uint8_t>(data, data + size);
}

TEST(CompoundFile, ReadsStreamsFromTheMiniStreamAndFromSectors) {
    const std::vector<compound_entry> entries = sample_entries();
    CWordImportStatus status;
    CCompoundFile file(qv::test::compound_file_write(entries), &status);
    ASSERT_TRUE(file.IsOpen()) << status.code();
    for (std::size_t i : {1u, 3u, 4u, 5u, 6u}) EXPECT_EQ(stream_of(file, entries[i].name), entries[i].data) << i;
    // The free entry keeps its place in the numbering: the entries after it are found by their positions.
    std::uint8_t entry[CCompoundFile::kEntrySize];
    EXPECT_FALSE(file.FindEntryByIndex(2, entry));
    ASSERT_TRUE(file.FindEntryByIndex(3, entry));
    EXPECT_EQ(entry[0], 'L');
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(file.FindStreamByIndex(5, &data, &size));
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), entries[5].data);
    const auto field = CCompoundFile::NameField(u"Edge");
    ASSERT_TRUE(file.FindEntry(field.data(), entry));
    EXPECT_EQ(CCompoundFile::U32(entry + CCompoundFile::kSizeAt), 4096u);
    EXPECT_EQ(status.code(), 0);
}

TEST(CompoundFile, FindStreamMatchesTheNameAsAPrefixFirstInDirectoryOrder) {
    std::vector<compound_entry> entries(3);
    entries[0].type = CCompoundFile::kRoot;
    entries[1].name = u"WordDocumentX";
    entries[1].data = {1};
    entries[2].name = u"WordDocument";
    entries[2].data = {2};
    qv::test::compound_link_children(entries, 0, {1, 2});
    CWordImportStatus status;
    CCompoundFile file(qv::test::compound_file_write(entries), &status);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(stream_of(file, u"WordDocument"), std::vector<std::uint8_t>{1});
    // FindEntry compares the whole name field.
    std::uint8_t entry[CCompoundFile::kEntrySize];
    ASSERT_TRUE(file.FindEntry(CCompoundFile::NameField(u"WordDocument").data(), entry));
    EXPECT_EQ(CCompoundFile::U32(entry + CCompoundFile::kSizeAt), 1u);
    EXPECT_EQ(entry[2 * 12], 0);
}

TEST(CompoundFile, AMissingFileIsCode4) {
    CWordImportStatus status;
    CCompoundFile file(std::string("/nonexistent/folder/x.doc"), &status);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(status.code(), CWordImportStatus::kOpenFailed);
}

struct damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    int code;
};

TEST(CompoundFile, DamagedFilesAreRefusedWithTheirCode) {
    const std::vector<damage> cases = {
        {"511 bytes", [](auto& f) { f.resize(511); }, CWordImportStatus::kNotCompound},
        {"eighth signature byte", [](auto& f) { f[7] ^= 1; }, CWordImportStatus::kNotCompound},
        {"sector shift 30", [](auto& f) { f[30] = 30; }, CWordImportStatus::kNotCompound},
        {"sector shift 7", [](auto& f) { f[30] = 7; }, CWordImportStatus::kNotCompound},
        {"mini sector shift 12", [](auto& f) { f[32] = 12; }, CWordImportStatus::kNotCompound},
        {"more table sectors than the file has", [](auto& f) { put32(f, 44, 0x00FFFFFF); },
         CWordImportStatus::kReadFailed},
        {"table sector past the end", [](auto& f) { put32(f, 76, 100000); }, CWordImportStatus::kReadFailed},
        {"table beyond the header's 109 with no chain",
         [](auto& f) {
             f.resize(f.size() + 200 * 512, 0);
             put32(f, 44, 110);
             put32(f, 68, CCompoundFile::kEndOfChain);
         },
         CWordImportStatus::kReadFailed},
        {"table chain beyond the header that loops",
         [](auto& f) {
             const std::size_t first = f.size() / 512 - 1;
             f.resize(f.size() + 200 * 512, 0);
             put32(f, 44, 150);
             put32(f, 68, static_cast<std::uint32_t>(first));
             // The sector's last number names itself: the chain never ends.
             put32(f, (first + 1) * 512 + 508, static_cast<std::uint32_t>(first));
         },
         CWordImportStatus::kReadFailed},
        {"directory chain that loops",
         [](auto& f) {
             const std::uint32_t directory = get32(f, 48);
             put32(f, 512 + 4 * directory, directory);
         },
         CWordImportStatus::kReadFailed},
        {"stream size past the file", [](auto& f) { put32(f, entry_at(f, 3) + 120, 0x7FFFFFF0); },
         CWordImportStatus::kReadFailed},
        {"stream start past the table", [](auto& f) { put32(f, entry_at(f, 3) + 116, 0x00FFFFF0); },
         CWordImportStatus::kReadFailed},
        {"mini stream chain cut short", [](auto& f) { put32(f, entry_at(f, 1) + 120, 4000); },
         CWordImportStatus::kReadFailed},
        {"mini stream start past the mini table", [](auto& f) { put32(f, entry_at(f, 1) + 116, 5000); },
         CWordImportStatus::kReadFailed},
        {"file cut inside a stream", [](auto& f) { f.resize(f.size() - 700); }, CWordImportStatus::kReadFailed},
    };
    const auto started = std::chrono::steady_clock::now();
    for (const damage& c : cases) {
        std::vector<std::uint8_t> file = qv::test::compound_file_write(sample_entries());
        c.apply(file);
        CWordImportStatus status;
        CCompoundFile compound(std::move(file), &status);
        EXPECT_FALSE(compound.IsOpen()) << c.what;
        EXPECT_EQ(status.code(), c.code) << c.what;
        EXPECT_EQ(stream_of(compound, u"Small"), std::vector<std::uint8_t>{0xEE}) << c.what;
    }
    // Every walk is bounded by the file: all of these together take far less than this.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(CompoundFile, AVersion4FileWithLargeSectorsReads) {
    // The same streams laid out with 4096-byte sectors: the writer's version 3 file, every sector moved.
    const std::vector<compound_entry> entries = sample_entries();
    const std::vector<std::uint8_t> v3 = qv::test::compound_file_write(entries);
    const std::size_t sectors = v3.size() / 512 - 1;
    std::vector<std::uint8_t> v4((sectors + 1) * 4096, 0);
    std::copy(v3.begin(), v3.begin() + 512, v4.begin());
    v4[26] = 4;
    v4[30] = 12;
    for (std::size_t s = 0; s < sectors; ++s)
        std::copy(v3.begin() + static_cast<std::ptrdiff_t>((s + 1) * 512),
                  v3.begin() + static_cast<std::ptrdiff_t>((s + 2) * 512),
                  v4.begin() + static_cast<std::ptrdiff_t>((s + 1) * 4096));
    // Each 512-byte table sector now fills only the start of a 4096-byte one; the rest reads as free entries.
    for (std::size_t s = 0; s < sectors; ++s) {
        if (get32(v3, 512 + 4 * s) == 0xFFFFFFFDu) {
            std::fill(v4.begin() + static_cast<std::ptrdiff_t>((s + 1) * 4096 + 512),
                      v4.begin() + static_cast<std::ptrdiff_t>((s + 2) * 4096), 0xFF);
        }
    }
    CWordImportStatus status;
    CCompoundFile file(std::move(v4), &status);
    ASSERT_TRUE(file.IsOpen()) << status.code();
    EXPECT_EQ(stream_of(file, u"Small"), entries[1].data);
    EXPECT_EQ(stream_of(file, u"Large").size(), 5000u);
}

}  // namespace
