// Why a picture gives no equation, in the user's words: what its carrier of native data lacks, or where in
// the file the data it carries is damaged. The finders of the carriers tell what they did not find and
// where the characters they found lie in the file; the words for a block that does not unpack come from
// here, with the file offset (from 0) of the character the fault was found in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where the characters (or bytes) a finder hands back lie in the file: runs of them that stand one after
// another in the file, each from the character it starts at. A carrier that breaks the data into pieces
// (comment lines, GIF sub-blocks) adds a run for each piece.
class native_data_place {
public:
    // Character `first` of the data, and those after it up to the next run, stand from `offset` on.
    void add_run(std::size_t first, std::uint64_t offset);
    bool known() const { return !runs_.empty(); }
    // The file offset of character `index` of the data; an index past the last character counts on from the
    // last run (the end of the data is where it was cut short).
    std::uint64_t offset_of(std::size_t index) const;
    // Where the data starts in the file.
    std::uint64_t start() const { return offset_of(0); }

private:
    std::vector<std::pair<std::size_t, std::uint64_t>> runs_;
};

// What a finder tells beyond the data it hands back.
struct native_search {
    // When it found none: what the file lacks, or what of its carrier is damaged ("no \"tEXt\" chunk with the
    // keyword \"Quorvelix\"").
    std::string missing;
    // When it found some: where its characters lie in the file.
    native_data_place place;
    // For the comment-line form: where the text searched for it starts in the file (a DOS binary EPS's
    // PostScript section, the end of a PDF), and what that text is, for the words when no block is found
    // ("in the first 102400 bytes of its PostScript").
    std::uint64_t text_offset = 0;
    std::string searched;
    // Damage the finder saw in a carrier it still took data from (GIF sub-blocks that run past the file's end,
    // then read as one unsplit extension): said instead of the unpacking's fault when the data does not unpack.
    std::string damage;
};

// Why the wrapped or bare characters of a carrier (up to their first NUL) give no QVF text: the block they
// stand for does not unpack. In the user's words, starting "its equation data at byte N", with the file
// offset of the fault when the place is known; empty when the block unpacks.
std::string native_characters_problem(std::string_view characters, const native_data_place& place);
// The same for a packed block a carrier holds as it is (metafiles): `place` counts its bytes.
std::string packed_block_problem(std::string_view block, const native_data_place& place);
// The words for data whose block unpacks but whose QVF text does not read.
std::string native_text_problem(const native_data_place& place);
