/*
 * Parses a compound file held wholly in memory. The header gives the sector size, then the sector
 * table is gathered from the header's own list and the DIFAT chain. The small-stream table and the
 * directory are read by following chains through that table, and the root entry and every stream
 * are copied out in full into their Entry. Both constructors end in Open, which sets open_ only
 * when every step succeeds; any failure records a code in the shared status and leaves the object
 * closed, so every lookup then returns false or null. Lookups match entries by raw name bytes or
 * by directory index.
 */
#include "convert/import/word/ml_compound_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace {

// The header fills the first sector-sized block, so sector n starts at (n + 1) × sector size.
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The header itself holds this many sector-table sector numbers, from offset 76; any more come
// from the DIFAT chain.
constexpr std::size_t kHeaderFatEntries = 109;
// Sector numbers at or above this are markers (free, end of chain, table sectors), never data.
constexpr std::uint32_t kLastSector = 0xFFFFFFFAu;
// The only sector shifts the format has: 512-byte sectors (version 3) and 4096-byte ones (version 4), with
// 64-byte mini sectors in both.
constexpr std::uint16_t kShiftVersion3 = 9;
constexpr std::uint16_t kShiftVersion4 = 12;
constexpr std::uint16_t kMiniShift = 6;

// Little-endian; the header reads that use it all fall within the 512 bytes Open checks first.
std::uint16_t u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

}  // namespace

std::uint32_t CCompoundFile::U32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Encodes the name as UTF-16LE into a zero-filled field; a name longer than kNameSize / 2 code
// units is cut, and a shorter one is padded with zero bytes, which FindEntry's whole-field compare
// depends on.
std::array<std::uint8_t, CCompoundFile::kNameSize> CCompoundFile::NameField(const std::u16string& name) {
    std::array<std::uint8_t, kNameSize> field{};
    for (std::size_t i = 0; i < name.size() && 2 * i + 1 < kNameSize; ++i) {
        field[2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
        field[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    return field;
}

// Reads the whole file into memory; open failure, allocation failure and read error each set their
// own status code and skip Open.
CCompoundFile::CCompoundFile(const std::string& path, CWordImportStatus* status) : status_(status) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(CWordImportStatus::kOpenFailed);
        return;
    }
    try {
        file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        Fail(CWordImportStatus::kMemory);
        return;
    }
    // The iterator copy stops at end of file or on an error; bad() tells a read error apart from
    // the normal end.
    if (in.bad()) {
        Fail(CWordImportStatus::kReadFailed, "the file could not be read to its end");
        return;
    }
    Open();
}

CCompoundFile::CCompoundFile(std::vector<std::uint8_t> bytes, CWordImportStatus* status)
    : status_(status), file_(std::move(bytes)) {
    Open();
}

// Returns false so checks can end with return Fail(...); status_ is dereferenced, so it must not
// be null.
bool CCompoundFile::Fail(int code, std::string detail) {
    status_->set_code(code, std::move(detail));
    open_ = false;
    return false;
}

void CCompoundFile::Open() {
    // The length is tested first, so the eight-byte signature compare never reads past a short
    // buffer.
    if (file_.size() < kHeaderSize || !std::equal(std::begin(kSignature), std::end(kSignature), file_.begin())) {
        Fail(CWordImportStatus::kNotCompound, file_.size() < kHeaderSize
                                                  ? "it is shorter than a compound file's header"
                                                  : "it does not begin with a compound file's signature");
        return;
    }
    const std::uint8_t* header = file_.data();
    const std::uint16_t shift = u16(header + 30);
    // Only shifts 9 and 12 pass, with a mini shift of 6, so sector_size_ is 512 or 4096 from here
    // on.
    if ((shift != kShiftVersion3 && shift != kShiftVersion4) || u16(header + 32) != kMiniShift) {
        Fail(CWordImportStatus::kNotCompound, "its header gives sector sizes no compound file has");
        return;
    }
    // For example, a 1,300-byte file with 512-byte sectors gives sector_count_ = (788 + 511) / 512
    // = 2: sector 0 at 512 and sector 1 at 1,024, cut short at 1,300.
    sector_size_ = std::size_t{1} << shift;
    mini_sector_size_ = std::size_t{1} << kMiniShift;
    // Sector n begins at (n + 1) x S; a last sector cut short still counts, its bytes are checked where read.
    sector_count_ = file_.size() > sector_size_ ? (file_.size() - sector_size_ + sector_size_ - 1) / sector_size_ : 0;
    // Streams smaller than this, other than the root, are read from the mini stream.
    cutoff_ = U32(header + 56);
    try {
        // The order matters: the small-stream table and directory chains are followed through
        // fat_, and ReadDirectory's stream reads need mini_fat_.
        if (!ReadFat() || !ReadMiniFat() || !ReadDirectory()) return;
    } catch (const std::bad_alloc&) {
        Fail(CWordImportStatus::kMemory);
        return;
    }
    open_ = true;
}

// Returns only whole sectors, so a cut-short last sector gives null here; the table and directory
// reads reject it, while ReadStream reads partial pieces itself.
const std::uint8_t* CCompoundFile::Sector(std::uint32_t sector) const {
    if (sector >= sector_count_) return nullptr;
    const std::size_t at = (static_cast<std::size_t>(sector) + 1) * sector_size_;
    if (at + sector_size_ > file_.size()) return nullptr;
    return file_.data() + at;
}

// Follows a chain from start through table until kEndOfChain, calling visit for each sector; visit
// returning false ends the walk with success. It fails when the chain exceeds limit steps, which
// ends a cyclic chain, or reaches a number outside the table.
template <class Visit>
bool CCompoundFile::Walk(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t limit,
                         Visit visit) const {
    std::uint32_t sector = start;
    for (std::size_t steps = 0; sector != kEndOfChain; ++steps) {
        if (steps >= limit || sector >= table.size()) return false;
        if (!visit(sector)) return true;
        sector = table[sector];
    }
    return true;
}

// Offset 44 gives the number of sector-table sectors.
bool CCompoundFile::ReadFat() {
    const std::uint8_t* header = file_.data();
    const std::uint32_t fat_sectors = U32(header + 44);
    // A table cannot have more sectors than the file.
    if (fat_sectors > sector_count_)
        return Fail(CWordImportStatus::kReadFailed, "the sector table claims more sectors than the file holds");
    std::vector<std::uint32_t> fat_sector_numbers;
    fat_sector_numbers.reserve(fat_sectors);
    for (std::size_t j = 0; j < kHeaderFatEntries && j < fat_sectors; ++j)
        fat_sector_numbers.push_back(U32(header + 76 + 4 * j));
    // Beyond the header's 109 the numbers stand in the chain of DIFAT sectors, each ending with the next one's
    // number; the chain is no longer than the file has sectors.
    std::uint32_t difat = U32(header + 68);
    // The last four bytes of each DIFAT sector link to the next one, so a 512-byte sector holds
    // 127 numbers.
    const std::size_t per_sector = sector_size_ / 4 - 1;
    // The steps are bounded by sector_count_, so a cyclic DIFAT chain ends in failure instead of
    // looping.
    for (std::size_t steps = 0; fat_sector_numbers.size() < fat_sectors; ++steps) {
        const std::uint8_t* sector = steps < sector_count_ ? Sector(difat) : nullptr;
        if (sector == nullptr)
            return Fail(CWordImportStatus::kReadFailed, "the chain of sector table sectors leads outside the file");
        for (std::size_t k = 0; k < per_sector && fat_sector_numbers.size() < fat_sectors; ++k)
            fat_sector_numbers.push_back(U32(sector + 4 * k));
        difat = U32(sector + 4 * per_sector);
    }
    // Each table sector adds sector_size_ / 4 entries, 128 for 512-byte sectors.
    fat_.reserve(fat_sectors * (sector_size_ / 4));
    for (std::uint32_t number : fat_sector_numbers) {
        const std::uint8_t* sector = Sector(number);
        if (sector == nullptr)
            return Fail(CWordImportStatus::kReadFailed, "a sector of the sector table lies outside the file");
        for (std::size_t at = 0; at < sector_size_; at += 4) fat_.push_back(U32(sector + at));
    }
    return true;
}

// The count is read from offset 64 and the chain start from offset 60. A zero count leaves
// mini_fat_ empty, and any later small-stream read of nonzero size then fails.
bool CCompoundFile::ReadMiniFat() {
    const std::uint8_t* header = file_.data();
    const std::uint32_t count = U32(header + 64);
    if (count == 0) return true;
    if (count > sector_count_)
        return Fail(CWordImportStatus::kReadFailed, "the small-stream table claims more sectors than the file holds");
    mini_fat_.reserve(count * (sector_size_ / 4));
    std::uint32_t read = 0;
    bool sound = true;
    const bool walked = Walk(U32(header + 60), fat_, sector_count_, [&](std::uint32_t number) {
        const std::uint8_t* sector = Sector(number);
        // The assignment yields false, recording the failure and stopping the walk in one step.
        if (sector == nullptr) return sound = false;
        for (std::size_t at = 0; at < sector_size_; at += 4) mini_fat_.push_back(U32(sector + at));
        // Stops once count sectors are read; a chain that ends sooner leaves read below count.
        return ++read < count;
    });
    if (!walked || !sound || read < count)
        return Fail(CWordImportStatus::kReadFailed, "the chain of the small-stream table is broken");
    return true;
}

bool CCompoundFile::ReadDirectory() {
    std::vector<std::uint8_t> directory;
    bool sound = true;
    // The chain starts at offset 48; the directory is its sectors concatenated, so a trailing
    // partial record is left out by the loop's bound.
    const bool walked = Walk(U32(file_.data() + 48), fat_, sector_count_, [&](std::uint32_t number) {
        const std::uint8_t* sector = Sector(number);
        if (sector == nullptr) return sound = false;
        directory.insert(directory.end(), sector, sector + sector_size_);
        return true;
    });
    if (!walked || !sound) return Fail(CWordImportStatus::kReadFailed, "the chain of the directory is broken");
    // Streams may share sectors only in a damaged file; every stream's bytes together stay within twice the file
    // (the mini streams are read once inside the root's data and once each), so such a file cannot multiply it.
    std::size_t budget = 2 * file_.size();
    for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
        const std::uint32_t index = static_cast<std::uint32_t>(at / kEntrySize);
        const std::uint8_t type = directory[at + kTypeAt];
        // Free entries are dropped, so positions in entries_ stop matching directory indexes,
        // which is why each Entry keeps its index.
        if (type == kFree) continue;
        Entry entry;
        entry.index = index;
        std::copy_n(directory.begin() + static_cast<std::ptrdiff_t>(at), kEntrySize, entry.entry.begin());
        // Only the root (index 0) and stream entries get their data read; the others are kept with
        // empty data.
        if (index == 0 || type == kStream) {
            const std::uint32_t size = U32(entry.entry.data() + kSizeAt);
            // For a 10,000-byte file the budget starts at 20,000; a root of 8,000 and streams of
            // 9,000 leave 3,000, so a further 4,000-byte claim fails even though it is below the
            // file size.
            if (size > file_.size() || size > budget)
                return Fail(CWordImportStatus::kReadFailed, "directory entry " + std::to_string(index) + " claims " +
                                                                std::to_string(size) +
                                                                " bytes, more than the file holds");
            budget -= size;
            // The root is always read from full sectors, since its data is the mini stream the
            // other reads use.
            const bool mini = index != 0 && size < cutoff_;
            if (!ReadStream(entry, mini))
                return Fail(CWordImportStatus::kReadFailed,
                            "the sector chain of directory entry " + std::to_string(index) + " is broken");
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

// Copies exactly size bytes, with the last piece cut to what remains.
bool CCompoundFile::ReadStream(Entry& entry, bool from_mini_stream) {
    const std::size_t size = U32(entry.entry.data() + kSizeAt);
    if (size == 0) return true;
    entry.data.reserve(size);
    bool sound = true;
    const std::uint32_t start = U32(entry.entry.data() + kStartAt);
    if (from_mini_stream) {
        // The mini stream is the data of the first kept entry, which is the root when entry 0 is
        // not free.
        const std::vector<std::uint8_t>* mini_stream = entries_.empty() ? nullptr : &entries_.front().data;
        if (mini_stream == nullptr) return false;
        const bool walked = Walk(start, mini_fat_, mini_fat_.size(), [&](std::uint32_t number) {
            // Mini sector n lies at n × 64 within the mini stream, so sector 3 covers bytes 192 to
            // 255.
            const std::size_t at = static_cast<std::size_t>(number) * mini_sector_size_;
            const std::size_t piece = std::min(mini_sector_size_, size - entry.data.size());
            if (at + piece > mini_stream->size()) return sound = false;
            entry.data.insert(entry.data.end(), mini_stream->begin() + static_cast<std::ptrdiff_t>(at),
                              mini_stream->begin() + static_cast<std::ptrdiff_t>(at + piece));
            return entry.data.size() < size;
        });
        return walked && sound && entry.data.size() == size;
    }
    const bool walked = Walk(start, fat_, sector_count_, [&](std::uint32_t number) {
        const std::size_t piece = std::min(sector_size_, size - entry.data.size());
        // Sector() is not used here so that a cut-short last sector can still give its partial
        // piece, bounded by the file size below.
        if (number >= kLastSector || number >= sector_count_) return sound = false;
        const std::size_t at = (static_cast<std::size_t>(number) + 1) * sector_size_;
        if (at + piece > file_.size()) return sound = false;
        entry.data.insert(entry.data.end(), file_.begin() + static_cast<std::ptrdiff_t>(at),
                          file_.begin() + static_cast<std::ptrdiff_t>(at + piece));
        return entry.data.size() < size;
    });
    return walked && sound && entry.data.size() == size;
}

// Compares the first length bytes of each raw name field, and the first match wins; the pointer
// refers into data this object owns.
bool CCompoundFile::FindStream(const void* name, std::size_t length, const std::uint8_t** data,
                               std::size_t* size) const {
    if (!open_ || length > kNameSize) return false;
    for (const Entry& entry : entries_) {
        if (std::memcmp(entry.entry.data(), name, length) != 0) continue;
        *data = entry.data.data();
        *size = entry.data.size();
        return true;
    }
    return false;
}

// Only 2 × name.size() bytes are compared, with no terminator, so a name that begins a longer
// entry name matches that entry too.
bool CCompoundFile::FindStream(const std::u16string& name, const std::uint8_t** data, std::size_t* size) const {
    const std::array<std::uint8_t, kNameSize> field = NameField(name);
    return FindStream(field.data(), std::min(kNameSize, 2 * name.size()), data, size);
}

// Compares the whole zero-padded field, so only an exact name matches; entry must have room for
// kEntrySize bytes.
bool CCompoundFile::FindEntry(const std::uint8_t* name_field, std::uint8_t* entry) const {
    if (!open_) return false;
    for (const Entry& candidate : entries_) {
        if (std::memcmp(candidate.entry.data(), name_field, kNameSize) != 0) continue;
        std::memcpy(entry, candidate.entry.data(), kEntrySize);
        return true;
    }
    return false;
}

// Linear search by the stored directory index, since free entries were dropped.
const CCompoundFile::Entry* CCompoundFile::ByIndex(std::uint32_t index) const {
    if (!open_) return nullptr;
    for (const Entry& entry : entries_) {
        if (entry.index == index) return &entry;
    }
    return nullptr;
}

bool CCompoundFile::FindStreamByIndex(std::uint32_t index, const std::uint8_t** data, std::size_t* size) const {
    const Entry* entry = ByIndex(index);
    if (entry == nullptr) return false;
    *data = entry->data.data();
    *size = entry->data.size();
    return true;
}

bool CCompoundFile::FindEntryByIndex(std::uint32_t index, std::uint8_t* entry) const {
    const Entry* found = ByIndex(index);
    if (found == nullptr) return false;
    std::memcpy(entry, found->entry.data(), kEntrySize);
    return true;
}
