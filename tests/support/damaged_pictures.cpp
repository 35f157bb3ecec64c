#include "support/damaged_pictures.h"

#include <cstdint>
#include <string_view>

namespace qv::test {

namespace {

// How far into its data a cut picture ends.
constexpr std::size_t k_cut_into_data = 40;

std::uint32_t little_endian_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

bool comment_line_kind(std::string_view kind) { return kind == "eps" || kind == "dos.eps" || kind == "pdf"; }

// A character of the data changed into another the alphabet has.
void change(std::string& bytes, std::size_t at) { bytes[at] = bytes[at] == '1' ? '2' : '1'; }

// The data's last character changed in the highest of its six bits: when the packed bytes are not a multiple of
// three its low bits are filler, and a change there alone changes no byte (the length, and so the filler, follows
// the date the picture was written at). The wrapped form writes four characters as stand-ins.
void change_last(std::string& bytes, std::size_t at, bool wrapped) {
    constexpr std::string_view plain = "<>@\\";
    constexpr std::string_view stand_ins = "()*|";
    char c = bytes[at];
    if (const std::size_t i = stand_ins.find(c); wrapped && i != std::string_view::npos) c = plain[i];
    c = static_cast<char>('0' + ((c - '0') ^ 32));
    if (const std::size_t i = plain.find(c); wrapped && i != std::string_view::npos) c = stand_ins[i];
    bytes[at] = c;
}

}  // namespace

std::string picture_extension(std::string_view kind) { return kind == "dos.eps" ? "eps" : std::string(kind); }

std::string picture_of_kind(std::string_view kind, const std::string& exported) {
    // The DOS binary header gives where the PostScript section starts and how long it is.
    if (kind == "eps") return exported.substr(little_endian_at(exported, 4), little_endian_at(exported, 8));
    return exported;
}

equation_data_span equation_data_in(std::string_view kind, const std::string& bytes) {
    equation_data_span span;
    if (comment_line_kind(kind)) {
        const std::size_t begin = kind == "pdf" ? bytes.rfind("%%QVFDataBegin") : bytes.find("%%QVFDataBegin");
        span.start = bytes.find("%% ", begin + 1) + 3;
        // The last payload line's line break stands just before the end line.
        span.end = bytes.find("%%QVFDataEnd", begin) - 1;
    } else if (kind == "png") {
        const std::size_t keyword = bytes.find("tEXtQuorvelix");
        span.start = keyword + 14;
        span.end =
            keyword + 4 +
            (static_cast<unsigned char>(bytes[keyword - 2]) << 8 | static_cast<unsigned char>(bytes[keyword - 1]));
    } else if (kind == "svg") {
        span.start = bytes.find("QVFDATA") + 7;
        span.end = bytes.find("-->", span.start);
    } else if (kind == "jpg") {
        span.start = bytes.find("Quorvelix") + 9;
        span.end = bytes.find('\0', span.start);
    } else if (kind == "gif") {
        span.start = bytes.find("QuorveliQVF") + 12;  // after the first sub-block's size byte
    } else if (kind == "bmp") {
        span.start = bytes.find("QuorveliQVF ") + 12;
        span.end = bytes.size();
    } else if (kind == "wmf" || kind == "emf") {
        const std::size_t signature = bytes.find("Quorvelix");
        span.start = signature + 13;
        span.end = span.start + little_endian_at(bytes, signature + 9);
    }
    return span;
}

std::vector<damaged_picture> damaged_pictures(std::string_view kind, const std::string& picture) {
    const equation_data_span data = equation_data_in(kind, picture);
    std::vector<damaged_picture> damaged;
    if (data.start >= picture.size()) return damaged;

    std::string without = picture;
    const std::size_t signature = comment_line_kind(kind) ? picture.rfind("%%QVFDataBegin") + 13
                                  : kind == "svg"         ? picture.find("QVFDATA") + 6
                                                          : picture.rfind("Quorveli") + 7;
    without[signature] = '#';
    damaged.push_back({picture_damage::no_carrier, "no-carrier", without});

    std::string first = picture;
    change(first, data.start);
    damaged.push_back({picture_damage::first_character, "first-character", first, data.start});

    damaged.push_back({picture_damage::cut, "cut", picture.substr(0, data.start + k_cut_into_data)});

    if (data.end != std::string::npos) {
        // The data's last character is one of the check sum's; the wrapped form ends in ".qvf" after it.
        const bool wrapped = !comment_line_kind(kind) && kind != "wmf" && kind != "emf";
        const std::size_t last = data.end - (wrapped ? 5 : 1);
        std::string sum = picture;
        change_last(sum, last, wrapped);
        damaged.push_back({picture_damage::check_sum, "check-sum", sum, last});
    }
    return damaged;
}

std::vector<std::pair<std::size_t, std::size_t>> places_named(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t at = text.find("at byte"); at != std::string::npos; at = text.find("at byte", at + 1)) {
        const bool range = text.compare(at, 9, "at bytes ") == 0;
        const std::size_t number = at + (range ? 9 : 8);
        std::size_t digits = 0;
        const std::size_t from = std::stoul(text.substr(number), &digits, 10);
        std::size_t to = from;
        const std::size_t after = number + digits;
        if (range && text.compare(after, 4, " to ") == 0) to = std::stoul(text.substr(after + 4));
        places.emplace_back(from, to);
    }
    return places;
}

}  // namespace qv::test
