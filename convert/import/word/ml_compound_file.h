// The compound-file (OLE2 structured storage) reader, versions 3 and 4: reads the whole file into memory at open
// and answers lookups of its directory entries and streams. Everything a table or a chain says is checked against
// the file: sector sizes of 512 or 4096 bytes (mini sectors of 64), tables and streams no larger than the file,
// chain walks no longer than the table they follow, so a damaged or hostile file is refused with a code rather than
// read out of bounds, looped over or allocated as it claims.
#pragma once

#include "convert/import/word/ml_word_import.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CCompoundFile {
public:
    static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
    static constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
    static constexpr std::size_t kEntrySize = 128;
    static constexpr std::size_t kNameSize = 64;

    // Directory entry fields callers read.
    static constexpr std::size_t kTypeAt = 66;
    static constexpr std::size_t kLeftAt = 68;
    static constexpr std::size_t kRightAt = 72;
    static constexpr std::size_t kChildAt = 76;
    static constexpr std::size_t kClsidAt = 80;
    static constexpr std::size_t kStartAt = 116;
    static constexpr std::size_t kSizeAt = 120;
    enum EntryType { kFree = 0, kStorage = 1, kStream = 2, kRoot = 5 };

    struct Entry {
        std::uint32_t index = 0;
        std::array<std::uint8_t, kEntrySize> entry{};
        std::vector<std::uint8_t> data;
    };

    // Reads the file at path; on failure the status's code says why (4 cannot open, 2 not a compound file,
    // 6 a read outside the file or a broken table or chain, 1 out of memory).
    CCompoundFile(const std::string& path, CWordImportStatus* status);
    // The same over bytes already in memory (an object embedded in a package).
    CCompoundFile(std::vector<std::uint8_t> bytes, CWordImportStatus* status);

    bool IsOpen() const { return open_; }

    // The first entry in directory order whose name begins with the given UTF-16LE bytes.
    bool FindStream(const void* name, std::size_t length, const std::uint8_t** data, std::size_t* size) const;
    // The same with a name given as text (each character one UTF-16 unit).
    bool FindStream(const std::u16string& name, const std::uint8_t** data, std::size_t* size) const;
    // The entry whose whole 64-byte name field equals the one given.
    bool FindEntry(const std::uint8_t* name_field, std::uint8_t* entry) const;
    bool FindStreamByIndex(std::uint32_t index, const std::uint8_t** data, std::size_t* size) const;
    bool FindEntryByIndex(std::uint32_t index, std::uint8_t* entry) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    // The 64-byte name field of a name (UTF-16LE, zero-padded).
    static std::array<std::uint8_t, kNameSize> NameField(const std::u16string& name);
    static std::uint32_t U32(const std::uint8_t* at);

private:
    void Open();
    bool Fail(int code, std::string detail = {});
    bool ReadFat();
    bool ReadMiniFat();
    bool ReadDirectory();
    bool ReadStream(Entry& entry, bool from_mini_stream);
    // The file sector's bytes, null when it lies outside the file.
    const std::uint8_t* Sector(std::uint32_t sector) const;
    // Follows one chain from start, at most limit steps, giving each sector number to visit; false on a number
    // outside the table or a chain longer than the limit (a loop).
    template <class Visit>
    bool Walk(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t limit, Visit visit) const;
    const Entry* ByIndex(std::uint32_t index) const;

    CWordImportStatus* status_;
    std::vector<std::uint8_t> file_;
    bool open_ = false;
    std::size_t sector_size_ = 512;
    std::size_t mini_sector_size_ = 64;
    std::size_t sector_count_ = 0;
    std::uint32_t cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::vector<Entry> entries_;
};
