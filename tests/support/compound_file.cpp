#include "support/compound_file.h"

#include <cstddef>

namespace qv::test {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderTableEntries = 109;
constexpr std::size_t kDirectoryEntry = 128;
constexpr std::uint32_t kLastRegular = 0xFFFFFFFA;
constexpr int kStreamEntry = 2;

std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<std::uint32_t>(b[at] | b[at + 1] << 8) : 0;
}
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 4 <= b.size() ? u16(b, at) | u16(b, at + 2) << 16 : 0;
}

class compound_reader {
public:
    explicit compound_reader(const std::vector<std::uint8_t>& file) : file_(file) {
        if (file.size() < kHeaderSize) return;
        const std::uint32_t shift = u16(file, 30);
        const std::uint32_t mini_shift = u16(file, 32);
        if (shift < 7 || shift > 16 || mini_shift > shift) return;
        sector_ = std::size_t{1} << shift;
        mini_sector_ = std::size_t{1} << mini_shift;
        cutoff_ = u32(file, 56);
        const std::uint32_t table_sectors = u32(file, 44);
        for (std::size_t i = 0; i < kHeaderTableEntries && i < table_sectors; ++i) {
            const std::vector<std::uint8_t> part = sector(u32(file, 76 + i * 4));
            for (std::size_t at = 0; at + 4 <= part.size(); at += 4) table_.push_back(u32(part, at));
        }
        directory_ = chain(u32(file, 48), table_, [this](std::uint32_t s) { return sector(s); });
        const std::vector<std::uint8_t> mini =
            chain(u32(file, 60), table_, [this](std::uint32_t s) { return sector(s); });
        for (std::size_t at = 0; at + 4 <= mini.size(); at += 4) mini_table_.push_back(u32(mini, at));
        if (directory_.size() >= kDirectoryEntry)
            mini_stream_ = chain(u32(directory_, 116), table_, [this](std::uint32_t s) { return sector(s); });
        valid_ = true;
    }

    std::optional<std::vector<std::uint8_t>> stream(const std::u16string& name) const {
        if (!valid_) return std::nullopt;
        for (std::size_t entry = 0; entry + kDirectoryEntry <= directory_.size(); entry += kDirectoryEntry) {
            const std::uint32_t name_bytes = u16(directory_, entry + 64);
            if (name_bytes < 2 || name_bytes > 64 || directory_[entry + 66] != kStreamEntry) continue;
            std::u16string entry_name;
            for (std::size_t at = 0; at + 2 < name_bytes; at += 2)
                entry_name.push_back(static_cast<char16_t>(u16(directory_, entry + at)));
            if (entry_name != name) continue;
            const std::uint32_t start = u32(directory_, entry + 116);
            const std::uint32_t size = u32(directory_, entry + 120);
            std::vector<std::uint8_t> data =
                size < cutoff_ ? chain(start, mini_table_, [this](std::uint32_t s) { return mini_sector(s); })
                               : chain(start, table_, [this](std::uint32_t s) { return sector(s); });
            if (data.size() < size) return std::nullopt;
            data.resize(size);
            return data;
        }
        return std::nullopt;
    }

private:
    std::vector<std::uint8_t> sector(std::uint32_t index) const {
        const std::size_t at = kHeaderSize + static_cast<std::size_t>(index) * sector_;
        if (index >= kLastRegular || at + sector_ > file_.size()) return {};
        return {file_.begin() + static_cast<std::ptrdiff_t>(at),
                file_.begin() + static_cast<std::ptrdiff_t>(at + sector_)};
    }
    std::vector<std::uint8_t> mini_sector(std::uint32_t index) const {
        const std::size_t at = static_cast<std::size_t>(index) * mini_sector_;
        if (at + mini_sector_ > mini_stream_.size()) return {};
        return {mini_stream_.begin() + static_cast<std::ptrdiff_t>(at),
                mini_stream_.begin() + static_cast<std::ptrdiff_t>(at + mini_sector_)};
    }
    template <class Read>
    std::vector<std::uint8_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& table, Read read) const {
        std::vector<std::uint8_t> out;
        // A chain longer than its table has a loop.
        for (std::size_t steps = 0; start < kLastRegular && start < table.size() && steps <= table.size(); ++steps) {
            const std::vector<std::uint8_t> part = read(start);
            if (part.empty()) break;
            out.insert(out.end(), part.begin(), part.end());
            start = table[start];
        }
        return out;
    }

    const std::vector<std::uint8_t>& file_;
    bool valid_ = false;
    std::size_t sector_ = 512;
    std::size_t mini_sector_ = 64;
    std::uint32_t cutoff_ = 4096;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> mini_table_;
    std::vector<std::uint8_t> directory_;
    std::vector<std::uint8_t> mini_stream_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> compound_file_stream(const std::vector<std::uint8_t>& file,
                                                              const std::u16string& name) {
    return compound_reader(file).stream(name);
}

std::optional<std::vector<std::uint8_t>> equation_native_mtef(const std::vector<std::uint8_t>& file) {
    auto stream = compound_file_stream(file, u"Equation Native");
    if (!stream || stream->size() < 2) return std::nullopt;
    const std::size_t header = u16(*stream, 0);
    if (header > stream->size()) return std::nullopt;
    return std::vector<std::uint8_t>(stream->begin() + static_cast<std::ptrdiff_t>(header), stream->end());
}

}  // namespace qv::test
