/*
 * Reads an equation's EPS head. eps_postscript finds the PostScript text, line_reader splits it
 * into lines, and walk_head hands each head line or native-block payload line to callbacks. The
 * header reader, the native-data extractor and the flag-offset finder are each one such walk with
 * their own callbacks. A callback returning false ends its walk early.
 */
#include "plugin/eps/equation_eps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qv::plugin {

namespace {

constexpr unsigned char k_dos_magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr std::size_t k_dos_header_bytes = 32;

// Reads four bytes least significant first: bytes 20 00 00 00 give 32. The caller has already
// checked that the file holds 32 bytes.
std::uint32_t little_endian_32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The lines of a text, each cut to k_eps_line_characters; a CR LF pair is one line end.
class line_reader {
public:
    explicit line_reader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t end = text_.find_first_of("\r\n", pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        // Only the first k_eps_line_characters characters are returned, but the position still
        // moves to the line end, so the rest of a long line is dropped rather than read as a new
        // line.
        line = text_.substr(pos_, std::min(stop - pos_, k_eps_line_characters));
        pos_ = stop;
        // A lone CR, a lone LF or a CR LF pair each end one line: a, CR LF, LF, b gives the lines
        // a, empty, b. A final line end yields no empty last line.
        if (pos_ < text_.size()) {
            if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
            ++pos_;
        }
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Walks the head: every line outside a native block (up to k_eps_head_lines of them) goes to
// `on_line`; a native block's payload lines go to `on_payload`. Answers whether a begin line was
// seen and whether its block ended.
template <class Line, class Payload>
void walk_head(std::string_view text, Line on_line, Payload on_payload, bool& began, bool& ended) {
    line_reader lines(text);
    std::string_view line;
    int counted = 0;
    began = ended = false;
    bool inside = false;
    while (lines.next(line)) {
        if (inside) {
            if (starts_with(line, k_eps_native_end_key)) {
                inside = false;
                ended = true;
            } else {
                on_payload(line);
            }
            continue;
        }
        // The begin line itself counts toward the limit; payload and end lines do not. A block
        // with no end line takes every remaining line as payload.
        if (counted++ >= k_eps_head_lines) return;
        // Only the first begin line opens a block; a later one goes to on_line like any other
        // line.
        if (!began && starts_with(line, k_eps_native_begin_key)) {
            began = inside = true;
            continue;
        }
        if (!on_line(line)) return;
    }
}

}  // namespace

double leading_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    // from_chars accepts a minus but not a plus, so one plus is skipped here. It does accept inf
    // and nan, which the finiteness check turns into 0, as it does unreadable or out-of-range
    // text.
    if (at < text.size() && text[at] == '+') ++at;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::optional<std::string_view> eps_postscript(std::string_view file) {
    if (file.size() < 4 || !std::equal(file.begin(), file.begin() + 4, reinterpret_cast<const char*>(k_dos_magic)))
        return file;
    if (file.size() < k_dos_header_bytes) return std::nullopt;
    // Held as 64-bit and compared as length > size - offset, so a huge pair cannot wrap around. An
    // offset inside the 32-byte header is refused.
    const std::uint64_t offset = little_endian_32(file, 4), length = little_endian_32(file, 8);
    if (offset < k_dos_header_bytes || offset > file.size() || length > file.size() - offset) return std::nullopt;
    return file.substr(offset, length);
}

double parse_baseline_value(std::string_view line) {
    constexpr std::size_t column = 12;
    if (line.size() <= column) return 0;
    const std::string_view value = line.substr(column);
    return leading_number(value.substr(0, value.find(' ')));
}

std::optional<eps_bounding_box> parse_bounding_box(std::string_view line) {
    constexpr std::size_t column = 15;
    std::string_view fields[4];
    std::size_t field = 0, start = column;
    // Fields are split at single spaces from column 15, one past the key and its space:
    // "%%BoundingBox: 0 -3 120 18" gives left 0, top -3, right 120, bottom 18. A doubled space or
    // too few fields leave empty fields, which read as 0.
    for (std::size_t at = column; at <= line.size() && field < 4; ++at) {
        if (at == line.size() || line[at] == ' ') {
            fields[field++] = line.substr(start, at - start);
            start = at + 1;
        }
    }
    for (const std::string_view f : fields)
        if (f.size() > k_eps_field_characters) return std::nullopt;
    return eps_bounding_box{leading_number(fields[0]), leading_number(fields[1]), leading_number(fields[2]),
                            leading_number(fields[3])};
}

bool parse_show_baseline(std::string_view line) {
    constexpr std::size_t column = 12;
    return line.size() <= column || line[column] != '0';
}

bool read_equation_header(std::string_view file, equation_header& out, header_lines which) {
    out = {};
    const auto text = eps_postscript(file);
    if (!text) return false;
    const bool last = which == header_lines::last_wins;
    auto on_line = [&](std::string_view line) {
        // With first_wins a key is read only while its value is unset. A box that failed to parse
        // stays unset, so a later bounding-box line is still tried.
        if ((last || !out.box) && starts_with(line, k_eps_bounding_box_key)) {
            out.box = parse_bounding_box(line);
        } else if ((last || !out.baseline) && starts_with(line, k_eps_baseline_key)) {
            out.baseline = parse_baseline_value(line);
        } else if ((last || !out.show_baseline) && starts_with(line, k_eps_show_baseline_key)) {
            out.show_baseline = parse_show_baseline(line);
        }
        // Stopping once all three are set spares reading the rest of the head; last_wins reads all
        // of it.
        return last || !(out.box && out.baseline && out.show_baseline);
    };
    bool began = false, ended = false;
    walk_head(
        *text, on_line, [](std::string_view) {}, began, ended);
    return true;
}

bool extract_native_data(std::string_view file, std::string& out) {
    out.clear();
    const auto text = eps_postscript(file);
    if (!text) return false;
    bool began = false, ended = false;
    walk_head(
        *text, [&](std::string_view) { return !began; },
        [&](std::string_view line) {
            if (line.size() > k_eps_native_line_prefix) out.append(line.substr(k_eps_native_line_prefix));
        },
        began, ended);
    if (!began || !ended) {
        out.clear();
        return false;
    }
    return true;
}

std::optional<std::size_t> show_baseline_flag_offset(std::string_view file) {
    const auto text = eps_postscript(file);
    if (!text) return std::nullopt;
    constexpr std::size_t column = 12;
    std::optional<std::size_t> offset;
    bool began = false, ended = false;
    walk_head(
        *text,
        [&](std::string_view line) {
            if (!starts_with(line, k_eps_show_baseline_key)) return true;
            // The offset is counted from the start of the whole file, not of the PostScript
            // section, so it stays right for a DOS binary EPS. A line too short for column 12
            // leaves nullopt but still stops the walk.
            if (line.size() > column) offset = static_cast<std::size_t>(line.data() - file.data()) + column;
            return false;
        },
        [](std::string_view) {}, began, ended);
    return offset;
}

}  // namespace qv::plugin
