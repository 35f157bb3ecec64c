#pragma once
// Pictures whose equation data is missing or damaged, made from one the program exported: the carrier of the data
// renamed, a character of the data changed, the file cut inside the data. Found by the carriers' own signatures, so
// that each damage lands where a user's broken file would break; the messages about them are read by place.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test {

// The kinds of picture a damage is made in: "dos.eps" is the DOS binary EPS `export` writes for ".eps", "eps" the
// plain PostScript section of it; the others by their extension ("pdf", "png", "svg", "jpg", "gif", "bmp", "wmf",
// "emf").
// The extension a kind's files take.
std::string picture_extension(std::string_view kind);
// The picture of `kind` made of what `export` wrote to a file of that extension.
std::string picture_of_kind(std::string_view kind, const std::string& exported);

// Where a picture's equation data starts and ends in the file: the first character of the wrapped or bare text (the
// packed block of a metafile) and just past its last one (npos when the carrier does not say).
struct equation_data_span {
    std::size_t start = std::string::npos;
    std::size_t end = std::string::npos;
};
equation_data_span equation_data_in(std::string_view kind, const std::string& picture);

enum class picture_damage {
    no_carrier,       // the carrier's signature changed: the file holds no equation data
    first_character,  // the data's first character changed
    cut,              // the file ends 40 bytes into the data
    check_sum,        // a character of the check sum at the data's end changed
};

struct damaged_picture {
    picture_damage damage;
    const char* name;  // for file names and traces
    std::string bytes;
    // The byte changed, which a message about it should name a place around; npos for a damage that changes none.
    std::size_t at = std::string::npos;
};

// Every damage of `picture` (of `kind`): the check sum's only where the carrier says where the data ends.
std::vector<damaged_picture> damaged_pictures(std::string_view kind, const std::string& picture);

// The places a message names: every "at byte N" and "at bytes N to M", as ranges, in the order named.
std::vector<std::pair<std::size_t, std::size_t>> places_named(const std::string& text);

}  // namespace qv::test
