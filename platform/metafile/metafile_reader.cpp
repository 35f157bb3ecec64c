#include "platform/metafile/metafile_reader.h"

#include <string>

namespace qv::platform {

namespace {

std::uint32_t u32(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t u16(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Enhanced metafile: every record is a type, a size in bytes (a multiple of four) and its data.
constexpr std::size_t k_emr_record_head = 8;
constexpr std::size_t k_emr_header_min_size = 88;
constexpr std::size_t k_emr_signature_at = 40;
constexpr std::size_t k_emr_comment_size_at = 8;
constexpr std::size_t k_emr_comment_data_at = 12;

// Windows metafile: an optional placeable header, a header of HeaderSize words, then records of a
// size in 16-bit words, a function number and its parameters.
constexpr std::size_t k_placeable_header_bytes = 22;
constexpr std::size_t k_wmf_header_bytes = 18;
constexpr std::uint16_t k_wmf_header_words = 9;
constexpr std::size_t k_wmf_record_head = 6;
constexpr std::size_t k_wmf_record_min_words = 3;
constexpr std::size_t k_escape_function_at = 6;
constexpr std::size_t k_escape_count_at = 8;
constexpr std::size_t k_escape_data_at = 10;

// The comment escapes that carry an enhanced metafile: identifier, type 1, version, checksum,
// flags, piece count, this piece's size, bytes still to come, the whole size, then the piece.
constexpr std::uint32_t k_wmf_emf_comment_type = 1;
constexpr std::size_t k_wmf_emf_type_at = 4;
constexpr std::size_t k_wmf_emf_piece_size_at = 22;
constexpr std::size_t k_wmf_emf_total_size_at = 30;
constexpr std::size_t k_wmf_emf_piece_at = 34;

// Gathers the pieces of an enhanced metafile carried in comment escapes.
class emf_pieces {
public:
    // Takes one comment; false when it is not a piece (or not one that fits).
    bool take(std::string_view comment) {
        if (comment.size() < k_wmf_emf_piece_at || u32(comment, 0) != k_wmf_emf_comment_id ||
            u32(comment, k_wmf_emf_type_at) != k_wmf_emf_comment_type)
            return false;
        const std::uint32_t piece = u32(comment, k_wmf_emf_piece_size_at);
        const std::uint32_t total = u32(comment, k_wmf_emf_total_size_at);
        if (piece > comment.size() - k_wmf_emf_piece_at) return damaged();
        if (!started_) {
            started_ = true;
            total_ = total;
        }
        // A piece that names another whole or goes beyond it belongs to no metafile we can build.
        if (total != total_ || piece > total_ - bytes_.size()) return damaged();
        bytes_.append(comment.substr(k_wmf_emf_piece_at, piece));
        return true;
    }
    bool complete() const { return started_ && !damaged_ && bytes_.size() == total_; }
    const std::string& bytes() const { return bytes_; }

private:
    bool damaged() {
        damaged_ = true;
        return false;
    }
    bool started_ = false;
    bool damaged_ = false;
    std::uint32_t total_ = 0;
    std::string bytes_;
};

// Visits the comment escapes of a Windows metafile's records.
bool walk_wmf_comments(std::string_view bytes, const metafile_comment_visitor& visit) {
    std::size_t at = 0;
    if (bytes.size() >= k_placeable_header_bytes && u32(bytes, 0) == k_placeable_wmf_key) at = k_placeable_header_bytes;
    if (bytes.size() - at < k_wmf_header_bytes) return false;
    const std::uint16_t type = u16(bytes, at);
    if ((type != 1 && type != 2) || u16(bytes, at + 2) != k_wmf_header_words) return false;
    at += std::size_t{k_wmf_header_words} * 2;
    while (bytes.size() - at >= k_wmf_record_head) {
        const std::uint64_t size = std::uint64_t{u32(bytes, at)} * 2;
        const std::uint16_t function = u16(bytes, at + 4);
        if (function == k_meta_eof) break;
        if (size < k_wmf_record_min_words * 2 || size > bytes.size() - at) break;
        const std::string_view record = bytes.substr(at, static_cast<std::size_t>(size));
        if (function == k_meta_escape && record.size() >= k_escape_data_at &&
            u16(record, k_escape_function_at) == k_escape_mfcomment) {
            const std::uint16_t count = u16(record, k_escape_count_at);
            if (count > record.size() - k_escape_data_at) break;
            if (!visit(record.substr(k_escape_data_at, count))) break;
        }
        at += static_cast<std::size_t>(size);
    }
    return true;
}

}  // namespace

bool is_enhanced_metafile(std::string_view bytes) {
    return bytes.size() >= k_emr_header_min_size && u32(bytes, 0) == k_emr_header &&
           u32(bytes, 4) >= k_emr_header_min_size && u32(bytes, k_emr_signature_at) == k_emf_signature;
}

bool for_each_emf_comment(std::string_view bytes, const metafile_comment_visitor& visit) {
    if (!is_enhanced_metafile(bytes)) return false;
    std::size_t at = 0;
    while (bytes.size() - at >= k_emr_record_head) {
        const std::uint32_t type = u32(bytes, at);
        const std::uint32_t size = u32(bytes, at + 4);
        if (size < k_emr_record_head || size % 4 != 0 || size > bytes.size() - at) break;
        if (type == k_emr_gdicomment && size >= k_emr_comment_data_at) {
            const std::string_view record = bytes.substr(at, size);
            const std::uint32_t count = u32(record, k_emr_comment_size_at);
            if (count > record.size() - k_emr_comment_data_at) break;
            if (!visit(record.substr(k_emr_comment_data_at, count))) break;
        }
        if (type == k_emr_eof) break;
        at += size;
    }
    return true;
}

bool for_each_wmf_comment(std::string_view bytes, const metafile_comment_visitor& visit) {
    // A metafile converted from an enhanced one carries the original, which is what loading it
    // gives back; its other comments are then not part of what is loaded.
    emf_pieces pieces;
    if (!walk_wmf_comments(bytes, [&](std::string_view comment) {
            pieces.take(comment);
            return true;
        }))
        return false;
    if (pieces.complete() && for_each_emf_comment(pieces.bytes(), visit)) return true;
    return walk_wmf_comments(bytes, visit);
}

bool for_each_metafile_comment(std::string_view bytes, const metafile_comment_visitor& visit) {
    if (is_enhanced_metafile(bytes)) return for_each_emf_comment(bytes, visit);
    return for_each_wmf_comment(bytes, visit);
}

}  // namespace qv::platform
