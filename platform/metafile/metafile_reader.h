// Reading the comments of metafiles: the GDI comment records of an enhanced metafile, and of a
// Windows metafile (plain or with the placeable header) the comments it holds, which is what
// loading it as an enhanced metafile gives: the enhanced metafile it carries in its own comment
// escapes when it carries one (as a metafile converted from an enhanced one does), else one
// comment for each comment escape.
//
// Records are walked within the bytes given: a record whose size is too small, not a multiple of
// four (enhanced) or runs past the end ends the walk, with the comments met before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::platform {

// Record types and escape numbers the reader knows.
inline constexpr std::uint32_t k_emr_header = 1;
inline constexpr std::uint32_t k_emr_eof = 14;
inline constexpr std::uint32_t k_emr_gdicomment = 70;
inline constexpr std::uint32_t k_emf_signature = 0x464D4520;  // " EMF"
inline constexpr std::uint16_t k_meta_escape = 0x0626;
inline constexpr std::uint16_t k_meta_eof = 0x0000;
inline constexpr std::uint16_t k_escape_mfcomment = 15;
inline constexpr std::uint32_t k_placeable_wmf_key = 0x9AC6CDD7;
// The comment escapes that carry an enhanced metafile in pieces start with this identifier.
inline constexpr std::uint32_t k_wmf_emf_comment_id = 0x43464D57;  // "WMFC"

// Called with each comment's data in turn; answers false to stop.
using metafile_comment_visitor = std::function<bool(std::string_view comment)>;

// The bytes start with an enhanced-metafile header record.
bool is_enhanced_metafile(std::string_view bytes);
// Visits the GDI comment records of an enhanced metafile; false when the bytes are not one.
bool for_each_emf_comment(std::string_view bytes, const metafile_comment_visitor& visit);
// Visits the comments of a Windows metafile (see the top); false when the bytes are not one.
bool for_each_wmf_comment(std::string_view bytes, const metafile_comment_visitor& visit);
// Either kind.
bool for_each_metafile_comment(std::string_view bytes, const metafile_comment_visitor& visit);

}  // namespace qv::platform
