// The carriers of MTEF: finding which one holds the data, and taking the MTEF bytes out of it.
#include "convert/readers/mathtype/ml_mathtype.h"

#include "convert/tree/ml_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace mtef_carrier {

constexpr std::string_view kTextMarkers[] = {"MathType!MTEF!", "MathType@MTEF@"};
constexpr std::string_view kMtef = "MTEF";
constexpr std::string_view kAnnotation = "annotation encoding='MathType-MTEF'";
constexpr std::string_view kAnnotationHeader = "MathType@MTEF@5@5@+=";
constexpr char kTerminator = '!';
constexpr std::size_t kPictFileHeader = 512;
constexpr std::string_view kPictMath = "MATH";
constexpr std::size_t kPictMathHead = 10;
constexpr int kPictChecksummed = 1;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeader = 22;
constexpr std::size_t kMetafileHeader = 18;
constexpr int kMetafileHeaderWords = 9;
constexpr int kEscapeFunction = 0x0626;
constexpr std::size_t kRecordHead = 6;
constexpr std::size_t kEscapeHead = 4;
constexpr std::string_view kMathTypeUU = "MathTypeUU";
constexpr std::string_view kDesignScience = "Design Science, Inc.";
constexpr std::size_t kDesignScienceAt = 18;
constexpr std::size_t kDesignScienceLengthAt = 14;
constexpr std::size_t kDesignScienceDataAt = 39;

int Big16(const std::uint8_t* at) { return at[0] << 8 | at[1]; }
int Little16(const std::uint8_t* at) { return at[0] | at[1] << 8; }
std::uint32_t Little32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The value of a character of the text form's alphabet, -1 outside it.
int AlphabetValue(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '-') return 63;
    return -1;
}

bool HasTextMarker(std::string_view text) {
    // A line holds a marker exactly when the whole text does, the markers holding no line feed.
    return std::any_of(std::begin(kTextMarkers), std::end(kTextMarkers),
                       [&](std::string_view marker) { return text.find(marker) != std::string_view::npos; });
}

bool IsBare(const std::uint8_t* data, std::size_t length) {
    if (length < 4) return false;
    return std::any_of(mtef_bare_headers.begin(), mtef_bare_headers.end(),
                       [&](const auto& header) { return std::memcmp(header.data(), data, 4) == 0; });
}

bool IsPict(const std::uint8_t* data, std::size_t length) {
    const int low = static_cast<std::int16_t>(length & 0xFFFF);
    if (length >= kPictFileHeader + 2 &&
        static_cast<std::int16_t>(Big16(data + kPictFileHeader)) == low - static_cast<int>(kPictFileHeader))
        return true;
    return length >= 2 && static_cast<std::size_t>(Big16(data)) == (length & 0xFFFF);
}

bool IsPlaceableWmf(const std::uint8_t* data, std::size_t length) {
    if (length < kPlaceableHeader || Little32(data) != kPlaceableKey) return false;
    int sum = 0;
    for (std::size_t at = 0; at < 20; at += 2) sum ^= Little16(data + at);
    return sum == Little16(data + 20);
}

bool IsPlainWmf(const std::uint8_t* data, std::size_t length) {
    if (length < kMetafileHeader) return false;
    const int type = Little16(data);
    // The header's size field counts the whole metafile in 16-bit words.
    return (type == 1 || type == 2) && Little16(data + 2) == kMetafileHeaderWords &&
           static_cast<std::uint64_t>(Little32(data + 6)) * 2 == length;
}

}  // namespace mtef_carrier

using namespace mtef_carrier;

mtef_source mtef_detect_source(const std::uint8_t* data, std::size_t length) {
    if (data == nullptr || length == 0) return mtef_source::none;
    if (HasTextMarker(std::string_view(reinterpret_cast<const char*>(data), length))) return mtef_source::text;
    if (IsPict(data, length)) return mtef_source::pict;
    if (IsPlaceableWmf(data, length)) return mtef_source::placeable_wmf;
    if (IsPlainWmf(data, length)) return mtef_source::wmf;
    if (IsBare(data, length)) return mtef_source::bare;
    return mtef_source::none;
}

bool mtef_holds_equation(const std::uint8_t* data, std::size_t length) {
    CMlError& error = CMlError::GetInstance();
    const int code = error.GetCode();
    const std::string message = error.GetMessage();
    bool found = false;
    try {
        const cml_import_settings_t settings{};
        CMlMathType probe(settings);
        probe.ExtractMTEF(data, length);
        found = probe.FoundMtef();
    } catch (const std::bad_alloc&) {
        found = false;
    }
    error.Set(code, message);
    return found;
}

bool CMlMathType::ExtractMTEF(const std::uint8_t* data, std::size_t length) {
    mtef_.clear();
    const mtef_source source = mtef_detect_source(data, length);
    carrier_ = source;
    carrier_at_ = 0;
    carrier_size_ = length;
    found_mtef_ = source == mtef_source::text || source == mtef_source::bare;
    bool extracted = false;
    switch (source) {
        case mtef_source::none:
            return Fail(kIllegalData,
                        "CMlMathType::ExtractMTData no MathType data: neither bare MTEF, its text form, a PICT "
                        "picture nor a Windows metafile");
        case mtef_source::text:
            extracted = ReadEncoded(data, length);
            break;
        case mtef_source::pict:
            extracted = ReadPICT(data, length);
            // Bare MTEF whose first word happens to equal its length looks like a picture without its file
            // header; it holds no "MATH" block, and is taken as what its header says it is.
            if (!extracted && IsBare(data, length)) {
                CMlError::GetInstance().Reset();
                mtef_.assign(data, data + length);
                carrier_ = mtef_source::bare;
                carrier_at_ = 0;
                found_mtef_ = true;
                extracted = true;
            }
            break;
        case mtef_source::placeable_wmf:
        case mtef_source::wmf:
            extracted = ReadWMF(data, length, source == mtef_source::placeable_wmf);
            break;
        case mtef_source::bare:
            mtef_.assign(data, data + length);
            extracted = true;
            break;
    }
    if (!extracted) mtef_.clear();
    return extracted;
}

bool CMlMathType::ReadEncoded(const std::uint8_t* data, std::size_t length) {
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    char terminator = kTerminator;
    bool started = false;
    std::vector<int> values;
    const auto scan = [&](std::string_view part) {
        for (char c : part) {
            if (c == terminator) return true;
            const int value = AlphabetValue(c);
            if (value >= 0) values.push_back(value);
        }
        return false;
    };
    bool ended = false;
    for (std::size_t start = 0; start <= text.size() && !ended;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t mtef = line.find(kMtef);
        if (!started && mtef == std::string_view::npos) continue;
        if (line.find(kAnnotation) != std::string_view::npos) {
            const std::size_t header = line.find(kAnnotationHeader);
            if (header != std::string_view::npos) {
                std::string data_text(line.substr(header + kAnnotationHeader.size()));
                std::replace(data_text.begin(), data_text.end(), '@', '!');
                std::replace(data_text.begin(), data_text.end(), '=', '-');
                ended = scan(data_text);
            } else {
                ended = scan(line);
            }
            started = false;
            continue;
        }
        if (!started) {
            if (mtef > 0 && mtef + kMtef.size() < line.size() && line[mtef - 1] == line[mtef + kMtef.size()])
                terminator = line[mtef - 1];
            const std::size_t cr = line.find('\r', mtef);
            if (cr != std::string_view::npos) ended = scan(line.substr(cr + 1));
            started = true;
            continue;
        }
        ended = scan(line);
    }
    if (!ended)
        return Fail(kCannotExtract, std::string("CMlMathType::ReadEncoded the text form ends without its closing '") +
                                        terminator + "'");
    mtef_.assign((values.size() + 3) / 4 * 3, 0);
    values.resize((values.size() + 3) / 4 * 4, 0);
    for (std::size_t group = 0; group < values.size() / 4; ++group) {
        const int a = values[group * 4], b = values[group * 4 + 1], c = values[group * 4 + 2],
                  d = values[group * 4 + 3];
        mtef_[group * 3] = static_cast<std::uint8_t>((a | b << 6) & 0xFF);
        mtef_[group * 3 + 1] = static_cast<std::uint8_t>((b >> 2 | c << 4) & 0xFF);
        mtef_[group * 3 + 2] = static_cast<std::uint8_t>((c >> 4 | d << 2) & 0xFF);
    }
    return true;
}

bool CMlMathType::ReadPICT(const std::uint8_t* data, std::size_t length) {
    static constexpr char kContext[] = "CMlMathType::ReadPICT";
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    const std::size_t at = length > kPictFileHeader ? bytes.find(kPictMath, kPictFileHeader) : std::string_view::npos;
    if (at == std::string_view::npos) return Fail(kCannotExtract, std::string(kContext) + " no MATH block");
    found_mtef_ = true;
    carrier_at_ = at;
    if (length - at < kPictMathHead)
        return Fail(kCannotExtract, std::string(kContext) + " the MATH block's head runs past the picture's end");
    const int format = Big16(data + at + 4);
    const int count = static_cast<std::int16_t>(Big16(data + at + 6));
    const int checksum = Big16(data + at + 8);
    // The length is the picture's word: it may be negative or run past the picture's end.
    const std::size_t start = at + kPictMathHead;
    if (count <= 0 || static_cast<std::size_t>(count) > length - start)
        return Fail(kCannotExtract, std::string(kContext) + " the MATH block claims " + std::to_string(count) +
                                        " bytes of MTEF, " + std::to_string(length - start) + " follow");
    mtef_.assign(data + start, data + start + count);
    if (format == kPictChecksummed) {
        unsigned sum = 0;
        for (std::uint8_t byte : mtef_) sum = (sum + byte) & 0xFFFF;
        if (static_cast<int>(sum) != checksum)
            return Fail(kCannotExtract, std::string(kContext) + " the MATH block's checksum " +
                                            std::to_string(checksum) + " is not its data's " + std::to_string(sum));
    }
    return true;
}

bool CMlMathType::ReadWMF(const std::uint8_t* data, std::size_t length, bool placeable) {
    static constexpr char kContext[] = "CMlMathType::ReadWMF";
    std::size_t at = (placeable ? kPlaceableHeader : 0) + kMetafileHeader;
    while (at + kRecordHead <= length) {
        const std::uint64_t words = Little32(data + at);
        const int function = Little16(data + at + 4);
        if (words < 3)
            return Fail(kCannotExtract, std::string(kContext) + " the record at byte " + std::to_string(at) +
                                            " is shorter than its own head");
        const std::uint64_t parameters = words * 2 - kRecordHead;
        const std::size_t first = at + kRecordHead;
        if (parameters > length - first) {
            // A metafile cut short inside its MathType comment is a MathType equation that cannot be read whole.
            const std::string_view rest(reinterpret_cast<const char*>(data + first), length - first);
            if (function == kEscapeFunction && rest.find(kMathTypeUU) != std::string_view::npos) {
                found_mtef_ = true;
                carrier_at_ = first;
                return Fail(kCannotExtract, std::string(kContext) + " the metafile ends inside its MathType comment: " +
                                                "the record at byte " + std::to_string(at) + " claims " +
                                                std::to_string(parameters) + " bytes, " +
                                                std::to_string(length - first) + " follow");
            }
            break;
        }
        at = first + static_cast<std::size_t>(parameters);
        if (function != kEscapeFunction || parameters < kEscapeHead) continue;
        const std::uint8_t* comment = data + first + kEscapeHead;
        const std::size_t comment_size = static_cast<std::size_t>(parameters) - kEscapeHead;
        const std::string_view text(reinterpret_cast<const char*>(comment), comment_size);
        std::size_t mtef_at = 0;
        int count = 0;
        if (text.substr(0, kMathTypeUU.size()) == kMathTypeUU && comment_size >= kMathTypeUU.size() + 2) {
            count = static_cast<std::int16_t>(Little16(comment + kMathTypeUU.size()));
            mtef_at = kMathTypeUU.size() + 2;
        } else if (comment_size >= kDesignScienceDataAt &&
                   text.substr(kDesignScienceAt, kDesignScience.size()) == kDesignScience) {
            count = static_cast<std::int16_t>(Little16(comment + kDesignScienceLengthAt));
            mtef_at = kDesignScienceDataAt;
        } else {
            continue;
        }
        if (count <= 0) continue;
        found_mtef_ = true;
        carrier_at_ = first + kEscapeHead + mtef_at;
        if (static_cast<std::size_t>(count) > comment_size - mtef_at)
            return Fail(kCannotExtract, std::string(kContext) + " the MathType comment claims " +
                                            std::to_string(count) + " bytes of MTEF, " +
                                            std::to_string(comment_size - mtef_at) + " follow");
        mtef_.assign(comment + mtef_at, comment + mtef_at + count);
        return true;
    }
    return Fail(kCannotExtract, std::string(kContext) + " no MathType comment in the metafile");
}
