#include "export/pdf/eps_to_pdf.h"

#include <hpdf.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <unordered_map>

#include "core/base/utf8.h"
#include "export/body/product_chars.h"
#include "export/eps/eps_font_names.h"
#include "export/eps/eps_glyph_names.h"
#include "platform/fonts/fonts.h"
#include "platform/system/replace_file.h"
#include "platform/system/system.h"

// Named rather than anonymous: the converter's state below is declared in the header, and a member of a type
// with internal linkage in it is a warning wherever this file is compiled as part of a larger unit.
namespace eps_to_pdf_parts {

namespace fs = std::filesystem;

constexpr char k_cr = '\r';
constexpr char k_native_begin[] = "%%QVFDataBegin";
constexpr char k_native_end[] = "%%QVFDataEnd";
// Library errors that name a font the library cannot use, and the one of a licence that forbids
// embedding it.
constexpr unsigned long k_invalid_font_errors[] = {0x102D, 0x102E, 0x102F, 0x104E, 0x104F,
                                                   0x1050, 0x1061, 0x1064, 0x1075};
constexpr unsigned long k_no_embedding_error = 0x105D;
constexpr double k_per_mille = 1000.0;
constexpr double k_full_scaling = 100.0;
// The library's largest font size, and its smallest and largest page side (points).
constexpr double k_largest_font_size = 300.0;
constexpr double k_least_page_side = HPDF_MIN_PAGE_SIZE;
constexpr double k_largest_page_side = HPDF_MAX_PAGE_SIZE;
// The library's error for a page side outside those.
constexpr unsigned long k_invalid_page_size_error = HPDF_PAGE_INVALID_SIZE;

void HPDF_STDCALL on_library_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
    static_cast<ceps2pdf*>(user_data)->library_error(error_no, detail_no);
}

// The lines of a text ended by carriage returns (a line feed after one is taken with it).
template <typename Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!fn(text.substr(pos, end - pos))) return;
        pos = end;
        if (pos < text.size() && text[pos] == k_cr) ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) {
    return is_space(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// A name or number token's end.
std::size_t token_end(std::string_view s, std::size_t i) {
    while (i < s.size() && !is_delimiter(s[i])) ++i;
    return i;
}

// A number as PostScript writes it, whatever the C locale.
bool parse_number(std::string_view s, double& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// The string literal from s[i] == '(' on; i is left after its ')'.
bool read_string(std::string_view s, std::size_t& i, std::string& out) {
    int depth = 0;
    ++i;
    while (i < s.size()) {
        const char c = s[i++];
        if (c == '(') {
            ++depth;
            out.push_back(c);
        } else if (c == ')') {
            if (depth == 0) return true;
            --depth;
            out.push_back(c);
        } else if (c == '\\') {
            if (i >= s.size()) return false;
            const char e = s[i++];
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k)
                            v = v * 8 + (s[i++] - '0');
                        out.push_back(static_cast<char>(v & 0xFF));
                    } else {
                        out.push_back(e);  // "\(", "\)", "\\" and any other escaped byte
                    }
                    break;
            }
        } else {
            out.push_back(c);
        }
    }
    return false;
}

// Unicode of a glyph name: "uniXXXX", a name of the font's own glyph table, or of the writer's.
std::uint32_t unicode_of_glyph(std::string_view font, std::string_view name) {
    if (name.size() == 7 && name.substr(0, 3) == "uni") {
        std::uint32_t v = 0;
        for (char c : name.substr(3)) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return 0;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return v;
    }
    {
        std::lock_guard<std::mutex> lock(eps_font_names_lock());
        for (const auto& [code, glyph] : eps_glyph_names(font))
            if (glyph == name) return code;
    }
    for (const eps_glyph_name_t* g = eps_glyph_name_table; g->code != 0; ++g)
        if (std::string_view(g->name, strnlen(g->name, sizeof g->name)) == name) return g->code;
    return 0;
}

// Whether a file starts as a TrueType font (or collection) does: the library reads no other kind.
bool is_truetype_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char head[4] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "\0\1\0\0", 4) == 0 || std::memcmp(head, "true", 4) == 0 ||
           std::memcmp(head, "ttcf", 4) == 0;
}

// A PostScript name that may become part of a file name: no separators and no "..".
bool is_plain_font_name(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// The character a code shown in a font stands for, for the text a reader copies or searches: the
// product faces keep their glyphs at codes of their own layout (also reached at U+F000 plus the code),
// other faces hold the code page's characters. 0 when the code stands for none.
std::uint32_t unicode_of_code(std::string_view postscript_name, std::uint32_t code) {
    constexpr std::uint32_t k_symbol_area = 0xF000, k_byte_codes = 256, k_c1_first = 0x80, k_c1_last = 0x9F;
    const std::string_view family = postscript_name.substr(0, postscript_name.find('-'));
    if (product_char_family(family)) {
        const std::uint32_t byte =
            code >= k_symbol_area && code < k_symbol_area + k_byte_codes ? code - k_symbol_area : code;
        if (byte < k_byte_codes) {
            if (const std::uint32_t shown = product_char_unicode(family, byte); shown != 0) return shown;
        }
    }
    if (code >= k_c1_first && code <= k_c1_last) {
        const int mapped = qv::platform::map_c1_char(static_cast<int>(code));
        return mapped > 0 ? static_cast<std::uint32_t>(mapped) : 0;
    }
    const bool scalar = code >= 0x20 && (code < 0xD800 || code > 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    return scalar ? code : 0;
}

// A character as the hex digits of its UTF-16 code units.
void append_utf16_hex(std::string& out, std::uint32_t c) {
    constexpr std::uint32_t k_planes = 0x10000, k_high = 0xD800, k_low = 0xDC00, k_ten_bits = 0x3FF;
    char digits[16];
    if (c < k_planes) {
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(c));
    } else {
        c -= k_planes;
        std::snprintf(digits, sizeof digits, "%04X%04X", static_cast<unsigned>(k_high + (c >> 10)),
                      static_cast<unsigned>(k_low + (c & k_ten_bits)));
    }
    out.append(digits);
}

struct path_segment {
    enum class step { move, line, curve, close } kind;
    double p[6];
};

}  // namespace eps_to_pdf_parts
using namespace eps_to_pdf_parts;

std::string eps2pdf_error_text(int code) {
    switch (code) {
        case eps2pdf_library:
            return "Error from Haru PDF library.";
        case eps2pdf_eps_format:
            return "Unexpected Postscript command or EPS Format from the equation.";
        case eps2pdf_font_not_found:
            return "Font file not found for the specified PS Font name.";
        case eps2pdf_system:
            return "Windows function returned error.";
        case eps2pdf_font_folder:
            return "Registory key does not exist for the font.";
        case eps2pdf_invalid_font:
            return "Invalid font or font not found to the PDF library.";
        case eps2pdf_no_embedding:
            return "Font property or License does not allow font-embedding in PDF.";
        default:
            return "Unknown Error from the PDF library.";
    }
}

bool eps_tokenize(std::string_view s, std::vector<eps_token>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (is_space(c)) {
            ++i;
        } else if (c == '%') {
            break;  // a comment runs to the end of the line
        } else if (c == '(') {
            eps_token t;
            t.type = eps_token::kind::string;
            if (!read_string(s, i, t.text)) return false;
            out.push_back(std::move(t));
        } else if (c == '[') {
            eps_token t;
            t.type = eps_token::kind::names;
            ++i;
            for (;;) {
                while (i < s.size() && is_space(s[i])) ++i;
                if (i >= s.size()) return false;
                if (s[i] == ']') {
                    ++i;
                    break;
                }
                if (s[i] != '/') return false;
                const std::size_t e = token_end(s, i + 1);
                t.names.emplace_back(s.substr(i + 1, e - i - 1));
                i = e;
            }
            out.push_back(std::move(t));
        } else if (c == '/') {
            const std::size_t e = token_end(s, i + 1);
            eps_token t;
            t.type = eps_token::kind::name;
            t.text = std::string(s.substr(i + 1, e - i - 1));
            out.push_back(std::move(t));
            i = e;
        } else if (is_delimiter(c)) {
            eps_token t;  // a lone delimiter (a procedure brace): an operator the body never calls
            t.text = std::string(1, c);
            out.push_back(std::move(t));
            ++i;
        } else {
            const std::size_t e = token_end(s, i);
            eps_token t;
            t.text = std::string(s.substr(i, e - i));
            if (parse_number(t.text, t.value)) t.type = eps_token::kind::number;
            out.push_back(std::move(t));
            i = e;
        }
    }
    return true;
}

struct ceps2pdf::impl {
    explicit impl(ceps2pdf& o) : owner(o) {}
    ceps2pdf& owner;
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    // PostScript name -> the library's font name.
    std::vector<std::pair<std::string, std::string>> fonts;
    // Each font shown with: the PostScript name it was selected by first, its codes shown (the
    // library writes each character's code as it is, two bytes, and finds the glyph through the
    // file's character map) and the stream of its character map to Unicode, written at the end.
    struct shown_font {
        std::string postscript_name;
        std::set<std::uint32_t> codes;
        HPDF_Dict to_unicode = nullptr;
    };
    std::map<HPDF_Font, shown_font> shown;
    // The font selected last, its size and its horizontal stretch (percent).
    HPDF_Font font = nullptr;
    std::string font_name;
    double font_size = 0, scaling = k_full_scaling;
    // Body (x, y), points with y downward, to page space: (x + tx, ty - y).
    double tx = 0, ty = 0;
    bool have_transform = false;
    double page_w = 0, page_h = 0;
    // The path being built, written to the page when it is painted.
    std::vector<path_segment> path;
    double cur_x = 0, cur_y = 0;
    double line_width = 1;
    std::vector<eps_token> stack;
    struct saved_state {
        std::vector<path_segment> path;
        double line_width;
        HPDF_Font font;
        std::string font_name;
        double font_size, scaling;
    };
    std::vector<saved_state> saved;

    int& error() { return owner.error_; }
    bool fail(int code) {
        if (error() == eps2pdf_ok) error() = code;
        return false;
    }
    bool ok() const { return owner.error_ == eps2pdf_ok; }

    // ---- fonts ----

    std::string find_font(std::string_view ps) const {
        for (const auto& [name, lib] : fonts)
            if (name == ps) return lib;
        return {};
    }

    // A file for a PostScript name: the product's own faces by file name in the product's font
    // folder, every other face (and a product face filed under another name) from the installed
    // fonts' name tables.
    fs::path locate(const std::string& n, long& index) const {
        index = 0;
        if (!is_plain_font_name(n)) return {};
        if (n.rfind("QV", 0) == 0) {
            const fs::path p = qv::platform::font_dir() / (n + ".ttf");
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p;
        }
        std::lock_guard<std::mutex> lock(eps_font_names_lock());
        const std::optional<eps_font_file> font = eps_font_file_of(n);
        if (!font) return {};
        return font->path;
    }

    bool load_font(const std::string& ps) {
        std::string n = ps;
        for (int attempt = 0; attempt < 3; ++attempt) {
            long index = 0;
            const fs::path p = locate(n, index);
            if (!p.empty() && is_truetype_file(p)) {
                const std::string file = p.string();
                owner.set_step("loading the font file " + file + " for " + ps);
                const bool collection = p.extension() == ".ttc";
                const char* lib =
                    collection ? HPDF_LoadTTFontFromFile2(doc, file.c_str(), static_cast<HPDF_UINT>(index), HPDF_TRUE)
                               : HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
                if (!ok() || lib == nullptr) return fail(eps2pdf_library);
                fonts.emplace_back(ps, lib);
                return true;
            }
            if (attempt == 0) {
                // "Name-Regular" and "NameRegular" (and the same with Roman, Bold, Italic) name one face.
                bool changed = false;
                for (const char* style : {"Regular", "Roman", "Bold", "Italic"}) {
                    const std::size_t at = n.find(style);
                    if (at == std::string::npos) continue;
                    if (at > 0 && n[at - 1] == '-')
                        n.erase(at - 1, 1);
                    else
                        n.insert(at, "-");
                    changed = true;
                    break;
                }
                if (!changed) return false;
            } else if (attempt == 1) {
                // The family alone for its regular face.
                std::size_t at = n.find("Regular");
                if (at == std::string::npos) at = n.find("Roman");
                if (at == std::string::npos) return false;
                if (at > 0 && n[at - 1] == '-') --at;
                n.erase(at);
            }
        }
        return false;
    }

    bool select_font(const std::string& ps, double size, double stretch) {
        std::string lib = find_font(ps);
        if (lib.empty()) {
            if (!load_font(ps)) return fail(eps2pdf_font_not_found);
            lib = find_font(ps);
        }
        owner.set_step("selecting the font " + ps);
        font = HPDF_GetFont(doc, lib.c_str(), "UTF-8");
        if (!ok() || font == nullptr) return fail(eps2pdf_library);
        if (!shown.contains(font)) {
            // The library's own map for these fonts is an encoding, which readers refuse as a map to
            // Unicode: ours replaces it.
            shown_font& f = shown[font];
            f.postscript_name = ps;
            f.to_unicode = HPDF_DictStream_New(doc->mmgr, doc->xref);
            if (f.to_unicode == nullptr || HPDF_Dict_Add(font, "ToUnicode", f.to_unicode) != HPDF_OK || !ok())
                return fail(eps2pdf_library);
        }
        font_name = ps;
        font_size = size;
        scaling = stretch;
        return true;
    }

    // ---- drawing ----

    double px(double x) const { return x + tx; }
    double py(double y) const { return ty - y; }

    void move_to(double x, double y) {
        path.push_back({path_segment::step::move, {x, y}});
        cur_x = x;
        cur_y = y;
    }
    void line_to(double x, double y) {
        if (path.empty()) {
            move_to(x, y);
            return;
        }
        path.push_back({path_segment::step::line, {x, y}});
        cur_x = x;
        cur_y = y;
    }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
        if (path.empty()) move_to(x1, y1);
        path.push_back({path_segment::step::curve, {x1, y1, x2, y2, x3, y3}});
        cur_x = x3;
        cur_y = y3;
    }
    void close_path() {
        if (!path.empty()) path.push_back({path_segment::step::close, {}});
    }
    // An elliptic arc about (xc, yc) from angle a0 to a1 (degrees, counter-clockwise in body space
    // as PostScript's arc runs in the writer's flipped space), joined to the path by a line.
    void arc(double xc, double yc, double rx, double ry, double a0, double a1) {
        while (a1 < a0) a1 += 360;
        const double total = (a1 - a0) * std::numbers::pi / 180;
        const int parts = std::max(1, static_cast<int>(std::ceil(total / (std::numbers::pi / 2) - 1e-9)));
        const double step = total / parts;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        double a = a0 * std::numbers::pi / 180;
        const double sx = xc + rx * std::cos(a), sy = yc + ry * std::sin(a);
        if (path.empty())
            move_to(sx, sy);
        else
            line_to(sx, sy);
        for (int i = 0; i < parts; ++i) {
            const double b = a + step;
            curve_to(xc + rx * (std::cos(a) - k * std::sin(a)), yc + ry * (std::sin(a) + k * std::cos(a)),
                     xc + rx * (std::cos(b) + k * std::sin(b)), yc + ry * (std::sin(b) - k * std::cos(b)),
                     xc + rx * std::cos(b), yc + ry * std::sin(b));
            a = b;
        }
    }

    void emit_path() {
        for (const path_segment& s : path) {
            switch (s.kind) {
                case path_segment::step::move:
                    HPDF_Page_MoveTo(page, px(s.p[0]), py(s.p[1]));
                    break;
                case path_segment::step::line:
                    HPDF_Page_LineTo(page, px(s.p[0]), py(s.p[1]));
                    break;
                case path_segment::step::curve:
                    HPDF_Page_CurveTo(page, px(s.p[0]), py(s.p[1]), px(s.p[2]), py(s.p[3]), px(s.p[4]), py(s.p[5]));
                    break;
                case path_segment::step::close:
                    HPDF_Page_ClosePath(page);
                    break;
            }
        }
    }
    enum class paint { fill, stroke, clip };
    bool paint_path(paint how) {
        if (path.empty()) return ok();
        if (how == paint::stroke) HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(line_width));
        emit_path();
        switch (how) {
            case paint::fill:
                HPDF_Page_Fill(page);
                break;
            case paint::stroke:
                HPDF_Page_Stroke(page);
                break;
            case paint::clip:
                HPDF_Page_Clip(page);
                HPDF_Page_EndPath(page);
                break;
        }
        path.clear();
        return ok();
    }

    bool show(const std::string& utf8, double x, double y) {
        if (font == nullptr) return fail(eps2pdf_eps_format);
        if (utf8.empty() || font_size <= 0) return true;
        // The stretch and any size beyond the library's largest go into the text matrix, which has
        // no limits (the horizontal scaling and the font size have).
        double size = font_size, k = 1;
        if (size > k_largest_font_size) {
            k = size / k_largest_font_size;
            size = k_largest_font_size;
        }
        const double a = k * scaling / k_full_scaling;
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
        HPDF_Page_SetTextMatrix(page, static_cast<HPDF_REAL>(a), 0, 0, static_cast<HPDF_REAL>(k),
                                static_cast<HPDF_REAL>(px(x)), static_cast<HPDF_REAL>(py(y)));
        HPDF_Page_ShowText(page, utf8.c_str());
        HPDF_Page_EndText(page);
        span_shown = true;
        if (const auto f = shown.find(font); f != shown.end()) {
            for (std::size_t i = 0; i < utf8.size();) {
                char32_t c = 0;
                const std::size_t n = utf8_decode(utf8, i, c);
                if (n == 0) {
                    ++i;
                    continue;
                }
                f->second.codes.insert(static_cast<std::uint32_t>(c));
                i += n;
            }
        }
        return ok();
    }

    // Every shown font's map from its codes to the characters they stand for.
    bool write_to_unicode() {
        constexpr std::size_t k_entries_per_block = 100;
        for (const auto& [lib_font, f] : shown) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
            for (const std::uint32_t code : f.codes) {
                const std::uint32_t u = code <= 0xFFFF ? unicode_of_code(f.postscript_name, code) : 0;
                if (u != 0) entries.emplace_back(code, u);
            }
            std::string cmap =
                "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
            for (std::size_t i = 0; i < entries.size(); i += k_entries_per_block) {
                const std::size_t n = std::min(k_entries_per_block, entries.size() - i);
                cmap.append(std::to_string(n)).append(" beginbfchar\n");
                for (std::size_t k = i; k < i + n; ++k) {
                    cmap.push_back('<');
                    append_utf16_hex(cmap, entries[k].first);
                    cmap.append("> <");
                    append_utf16_hex(cmap, entries[k].second);
                    cmap.append(">\n");
                }
                cmap.append("endbfchar\n");
            }
            cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
            f.to_unicode->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
            if (HPDF_Stream_Write(f.to_unicode->stream, reinterpret_cast<const HPDF_BYTE*>(cmap.data()),
                                  static_cast<HPDF_UINT>(cmap.size())) != HPDF_OK)
                return fail(eps2pdf_library);
        }
        return ok();
    }

    // The writer's radical sign (13 numbers, as its procedure takes them), built in the sign's own
    // space: origin at its bottom left, one unit the full size, y upward.
    bool radical(const double* v, bool reversed) {
        const double bw = v[0], bh = v[1], pf = v[2], bl = v[3], bb = v[4], lw = v[5], tt = v[6];
        const double r1 = v[7], r2 = v[8], r3 = v[9], r4 = v[10], r5 = v[11], te = v[12];
        if (pf == 0) return fail(eps2pdf_eps_format);
        const double th = lw / pf, th2 = tt / pf, th3 = te / pf, w = bw / pf, h = bh / pf;
        // Sign space to body space.
        auto X = [&](double x) { return bl + x * pf; };
        auto Y = [&](double y) { return bb - y * pf; };
        HPDF_Page_GSave(page);
        const double saved_width = line_width;
        if (!reversed) {
            const double vl = r1 == 0 ? 0 : r5 * h * r3 / r1;
            move_to(X(th3), Y(h * r4));
            line_to(X(th3 + r1), Y(h * r4 + r5 * h));
            line_to(X(r3 + th3), Y(0));
            line_to(X(r2 + th3), Y(h - th));
            line_to(X(w), Y(h - th));
            line_to(X(w), Y(h));
            line_to(X(r3), Y(h));
            line_to(X(r3), Y(h * r4 + vl));
            line_to(X(0), Y(h * r4));
            close_path();
            paint_path(paint::clip);
            move_to(X(th3), Y(0));
            line_to(X(th3), Y(h * r4));
            line_to(X(0), Y(h * r4 + th3));
            line_to(X(0), Y(h));
            line_to(X(w), Y(h));
            line_to(X(w), Y(0));
            close_path();
            paint_path(paint::clip);
            move_to(X(th3), Y(h * r4));
            line_to(X(th3 + r1), Y(h * r4 + r5 * h));
            line_to(X(r3 + th3), Y(0));
            line_width = th2 * 2 * pf;
            paint_path(paint::stroke);
            move_to(X(r3 + th3), Y(0));
            line_to(X(r2 + th3), Y(h - th));
            line_to(X(w), Y(h - th));
            line_width = th * 2 * pf;
            paint_path(paint::stroke);
        } else {
            move_to(X(0), Y(h - th));
            line_to(X(w - (r2 + th3)), Y(h - th));
            line_to(X(w - (r3 + th3)), Y(th2));
            line_to(X(w - r1 - th3), Y(h * r4 + h * r5 - th3 + th2));
            line_to(X(w - th3), Y(h * r4));
            line_width = th * pf;
            paint_path(paint::stroke);
        }
        line_width = saved_width;
        HPDF_Page_GRestore(page);
        return ok();
    }

    // ---- the body ----

    bool numbers(std::size_t n, double* out) {
        if (stack.size() < n) return fail(eps2pdf_eps_format);
        for (std::size_t i = 0; i < n; ++i) {
            const eps_token& t = stack[stack.size() - n + i];
            if (t.type != eps_token::kind::number) return fail(eps2pdf_eps_format);
            out[i] = t.value;
        }
        stack.resize(stack.size() - n);
        return true;
    }

    bool set_color(std::size_t n) {
        double v[4] = {};
        if (!numbers(n, v)) return false;
        auto c = [](double x) { return static_cast<HPDF_REAL>(std::clamp(x, 0.0, 1.0)); };
        if (n == 1) {
            HPDF_Page_SetGrayFill(page, c(v[0]));
            HPDF_Page_SetGrayStroke(page, c(v[0]));
        } else if (n == 3) {
            HPDF_Page_SetRGBFill(page, c(v[0]), c(v[1]), c(v[2]));
            HPDF_Page_SetRGBStroke(page, c(v[0]), c(v[1]), c(v[2]));
        } else {
            HPDF_Page_SetCMYKFill(page, c(v[0]), c(v[1]), c(v[2]), c(v[3]));
            HPDF_Page_SetCMYKStroke(page, c(v[0]), c(v[1]), c(v[2]), c(v[3]));
        }
        return ok();
    }

    bool op(const std::string& name) {
        double v[16] = {};
        if (name == "BUZ0sh" || name == "BUZ0gsh") {
            if (!numbers(2, v) || stack.empty()) return fail(eps2pdf_eps_format);
            const eps_token text = std::move(stack.back());
            stack.pop_back();
            std::string utf8;
            if (name == "BUZ0sh") {
                if (text.type != eps_token::kind::string) return fail(eps2pdf_eps_format);
                for (unsigned char b : text.text) utf8_append(utf8, b);
            } else {
                if (text.type != eps_token::kind::names) return fail(eps2pdf_eps_format);
                for (const std::string& g : text.names) {
                    if (g == ".notdef") continue;  // a character without a glyph shows nothing
                    const std::uint32_t u = unicode_of_glyph(font_name, g);
                    if (u == 0) return fail(eps2pdf_eps_format);
                    utf8_append(utf8, u);
                }
            }
            return show(utf8, v[0], v[1]);
        }
        if (name == "BUZ0sf" || name == "BUZ0vsf") {
            if (stack.empty() || stack.back().type != eps_token::kind::name) return fail(eps2pdf_eps_format);
            const std::string ps = stack.back().text;
            stack.pop_back();
            if (name == "BUZ0sf") {
                if (!numbers(1, v)) return false;
                return select_font(ps, v[0], k_full_scaling);
            }
            if (!numbers(3, v) || v[2] <= 0) return fail(eps2pdf_eps_format);
            return select_font(ps, v[0] * v[2] / k_per_mille, k_full_scaling * v[1] / v[2]);
        }
        if (name == "BUZ0line") {
            if (!numbers(4, v)) return false;
            path.clear();
            move_to(v[0], v[1]);
            line_to(v[2], v[1]);
            line_to(v[2], v[3]);
            line_to(v[0], v[3]);
            close_path();
            return paint_path(paint::fill);
        }
        if (name == "BUZ0sqr" || name == "BUZ0rsqr") {
            if (!numbers(13, v)) return false;
            path.clear();
            return radical(v, name == "BUZ0rsqr");
        }
        if (name == "BUZ0angle" || name == "BUZ0slash" || name == "BUZ0bracket") {
            const std::size_t points = name == "BUZ0angle" ? 3 : name == "BUZ0slash" ? 2 : 4;
            if (!numbers(points * 2 + 1, v)) return false;
            path.clear();
            for (std::size_t i = 0; i < points; ++i) i == 0 ? move_to(v[0], v[1]) : line_to(v[2 * i], v[2 * i + 1]);
            line_width = v[points * 2];
            return paint_path(paint::stroke);
        }
        if (name == "BUZ0ellipse") {
            if (!numbers(5, v)) return false;
            path.clear();
            arc(v[2], v[3], v[0], v[1], 0, 360);
            close_path();
            line_width = v[4];
            return paint_path(paint::stroke);
        }
        if (name == "BUZ0ellipse2") {
            if (!numbers(6, v)) return false;
            arc(v[0], v[1], v[2], v[3], v[4], v[5]);
            return true;
        }
        if (name == "BUZ0oval" || name == "BUZ0ovalfill") {
            const bool fill = name == "BUZ0ovalfill";
            if (!numbers(fill ? 6 : 7, v)) return false;
            const double* a = fill ? v : v + 1;
            if (fill) path.clear();
            arc(a[0], a[1], a[2], a[3], a[4], a[5]);
            if (fill) {
                close_path();
                return paint_path(paint::fill);
            }
            line_width = v[0];
            return paint_path(paint::stroke);
        }
        if (name == "BUZ0rrect" || name == "BUZ0rrectfill" || name == "BUZ0rRrect" || name == "BUZ0rRrectfill") {
            const bool fill = name.ends_with("fill");
            const bool inverted = name.starts_with("BUZ0rR");
            if (!numbers(fill ? 6 : 7, v)) return false;
            const double* a = fill ? v : v + 1;
            const double xt = a[0], yt = a[1], w = a[2], h = a[3], rw = a[4], rh = a[5];
            path.clear();
            if (!inverted) {
                move_to(xt + rw, yt);
                line_to(xt + w - rw, yt);
                arc(xt + w - rw, yt + rh, rw, rh, 270, 360);
                line_to(xt + w, yt + h - rh);
                arc(xt + w - rw, yt + h - rh, rw, rh, 0, 90);
                line_to(xt + rw, yt + h);
                arc(xt + rw, yt + h - rh, rw, rh, 90, 180);
                line_to(xt, yt + rh);
                arc(xt + rw, yt + rh, rw, rh, 180, 270);
            } else {
                move_to(xt + w - rw, yt);
                line_to(xt + rw, yt);
                arc(xt, yt, rw, rh, 0, 90);
                line_to(xt, yt + h - rh);
                arc(xt, yt + h, rw, rh, 270, 360);
                line_to(xt + w - rw, yt + h);
                arc(xt + w, yt + h, rw, rh, 180, 270);
                line_to(xt + w, yt + rh);
                arc(xt + w, yt, rw, rh, 90, 180);
            }
            close_path();
            if (fill) return paint_path(paint::fill);
            line_width = v[0];
            return paint_path(paint::stroke);
        }
        if (name == "BUZ0circle") {
            if (!numbers(4, v)) return false;
            path.clear();
            arc(v[1], v[2], v[3], v[3], 0, 360);
            close_path();
            line_width = v[0];
            return paint_path(paint::stroke);
        }
        if (name == "arc") {
            if (!numbers(5, v)) return false;
            arc(v[0], v[1], v[2], v[2], v[3], v[4]);
            return true;
        }
        if (name == "rectstroke" || name == "rectfill") {
            if (!numbers(4, v)) return false;
            path.clear();
            move_to(v[0], v[1]);
            line_to(v[0] + v[2], v[1]);
            line_to(v[0] + v[2], v[1] + v[3]);
            line_to(v[0], v[1] + v[3]);
            close_path();
            return paint_path(name == "rectfill" ? paint::fill : paint::stroke);
        }
        if (name == "newpath") {
            path.clear();
            return true;
        }
        if (name == "moveto" || name == "lineto") {
            if (!numbers(2, v)) return false;
            name == "moveto" ? move_to(v[0], v[1]) : line_to(v[0], v[1]);
            return true;
        }
        if (name == "curveto") {
            if (!numbers(6, v)) return false;
            curve_to(v[0], v[1], v[2], v[3], v[4], v[5]);
            return true;
        }
        if (name == "closepath") {
            close_path();
            return true;
        }
        if (name == "fill") return paint_path(paint::fill);
        if (name == "stroke") return paint_path(paint::stroke);
        if (name == "setlinewidth") {
            if (!numbers(1, v)) return false;
            line_width = v[0];
            return true;
        }
        if (name == "setlinecap" || name == "setlinejoin") {
            if (!numbers(1, v)) return false;
            const bool round = v[0] == 1;
            if (name == "setlinecap")
                HPDF_Page_SetLineCap(page, round ? HPDF_ROUND_END : HPDF_BUTT_END);
            else
                HPDF_Page_SetLineJoin(page, round ? HPDF_ROUND_JOIN : HPDF_MITER_JOIN);
            return ok();
        }
        if (name == "setgray") return set_color(1);
        if (name == "setrgbcolor") return set_color(3);
        if (name == "setcmykcolor") return set_color(4);
        if (name == "findcmykcustomcolor") {
            // A custom colour is drawn with its CMYK equivalent.
            if (stack.empty()) return fail(eps2pdf_eps_format);
            stack.pop_back();
            if (!set_color(4)) return false;
            stack.push_back(eps_token{});  // stands for the colour until setcustomcolor
            return true;
        }
        if (name == "setcustomcolor") {
            if (stack.size() < 2) return fail(eps2pdf_eps_format);
            stack.resize(stack.size() - 2);
            return true;
        }
        if (name == "gsave") {
            // The path and the line width are part of the state saved, as in PostScript.
            saved.push_back({path, line_width, font, font_name, font_size, scaling});
            HPDF_Page_GSave(page);
            return ok();
        }
        if (name == "grestore") {
            if (saved.empty()) return true;
            const saved_state& s = saved.back();
            path = s.path;
            line_width = s.line_width;
            font = s.font;
            font_name = s.font_name;
            font_size = s.font_size;
            scaling = s.scaling;
            saved.pop_back();
            HPDF_Page_GRestore(page);
            return ok();
        }
        // Anything else draws nothing here: its operands go with it.
        stack.clear();
        return true;
    }

    // ---- the picture's text ----

    // A span of marked content whose ActualText is the picture's text in reading order
    // (eps_begin_actual_text), open while its drawing is replayed; where it was drawn, for a span that shows no
    // glyph. Its start is written once its text is whole, before the first drawing line after it.
    bool in_span = false, span_shown = false, span_pending = false;
    double span_x = 0, span_y = 0;
    std::string span_units;

    // Operators written to the page's content as they stand: the library has none for marked content.
    bool write_content(std::string_view text) {
        const auto* attr = static_cast<HPDF_PageAttr>(page->attr);
        if (HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                              static_cast<HPDF_UINT>(text.size())) != HPDF_OK)
            return fail(eps2pdf_library);
        return ok();
    }

    // "XXXX XXXX ...": UTF-16 code units in hexadecimal, taken into the span's text.
    bool take_units(std::string_view units) {
        std::size_t i = 0;
        while (i < units.size()) {
            if (units[i] == ' ') {
                ++i;
                continue;
            }
            const std::string_view unit = units.substr(i, std::min<std::size_t>(units.find(' ', i), units.size()) - i);
            const bool hex = std::all_of(unit.begin(), unit.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
            if (!hex || unit.size() != 4) return fail(eps2pdf_eps_format);
            span_units.append(unit);
            i += unit.size();
        }
        return true;
    }

    // "x y XXXX XXXX ...": where the drawing stands, then the first code units of its text.
    bool begin_span(std::string_view rest) {
        if (in_span && !end_span()) return false;
        std::size_t second = rest.find(' ');
        second = second == std::string_view::npos ? second : rest.find(' ', second + 1);
        std::vector<eps_token> at;
        if (second == std::string_view::npos || !eps_tokenize(rest.substr(0, second), at) || at.size() != 2 ||
            at[0].type != eps_token::kind::number || at[1].type != eps_token::kind::number)
            return fail(eps2pdf_eps_format);
        span_units.clear();
        if (!take_units(rest.substr(second + 1)) || span_units.empty()) return fail(eps2pdf_eps_format);
        in_span = span_pending = true;
        span_shown = false;
        span_x = at[0].value;
        span_y = at[1].value;
        return true;
    }

    // More of the text of a span not yet started.
    bool continue_span(std::string_view units) {
        if (!span_pending) return fail(eps2pdf_eps_format);
        return take_units(units);
    }

    // The span's start, with its whole text, before what it marks.
    bool start_pending_span() {
        if (!span_pending) return true;
        span_pending = false;
        std::string content = "/Span <</ActualText <FEFF";
        content.append(span_units).append(">>> BDC\n");
        return write_content(content);
    }

    // Readers place a span's text where the glyphs inside it are: a span of lines alone gets an
    // invisible space at its drawing's left and baseline.
    bool end_span() {
        if (!in_span) return true;
        if (!start_pending_span()) return false;
        in_span = false;
        if (!span_shown && font != nullptr) {
            HPDF_Page_SetTextRenderingMode(page, HPDF_INVISIBLE);
            if (!show(" ", span_x, span_y)) return false;
            HPDF_Page_SetTextRenderingMode(page, HPDF_FILL);
        }
        return write_content("EMC\n");
    }

    bool body() {
        static constexpr std::string_view k_span_start = "%QVActualText ", k_span_more = "%QVActualText+ ",
                                          k_span_end = "%QVActualTextEnd";
        std::vector<eps_token> tokens;
        bool good = true;
        for_each_line(owner.body_, [&](std::string_view line) {
            if (line.starts_with(k_span_more)) {
                good = continue_span(line.substr(k_span_more.size()));
                return good;
            }
            if (line.starts_with(k_span_start) || line == k_span_end) {
                good = line == k_span_end ? end_span() : begin_span(line.substr(k_span_start.size()));
                return good;
            }
            if (!start_pending_span()) {
                good = false;
                return false;
            }
            if (!eps_tokenize(line, tokens)) {
                good = fail(eps2pdf_eps_format);
                return false;
            }
            for (eps_token& t : tokens) {
                if (t.type != eps_token::kind::op) {
                    stack.push_back(std::move(t));
                } else if (!op(t.text)) {
                    good = false;
                    return false;
                }
            }
            stack.clear();
            return true;
        });
        return good && end_span() && ok();
    }

    // ---- the header ----

    bool header() {
        bool good = true;
        bool in_fonts = false;
        double llx = 0, lly = 0, urx = 0, ury = 0;
        bool have_box = false, have_exact_box = false;
        page_w = HPDF_Page_GetWidth(page);
        page_h = HPDF_Page_GetHeight(page);
        ty = page_h;
        std::vector<eps_token> tokens;
        for_each_line(owner.eps_, [&](std::string_view line) {
            if (line.rfind("%%", 0) != 0) {
                // The writer's one transform: "1 -1 x y translate scale".
                if (line.ends_with("translate scale") && eps_tokenize(line, tokens) && tokens.size() == 6 &&
                    tokens[2].type == eps_token::kind::number && tokens[3].type == eps_token::kind::number) {
                    tx = tokens[2].value;
                    ty = tokens[3].value;
                    have_transform = true;
                }
                return true;
            }
            const std::size_t space = line.find(' ');
            const std::string_view key = line.substr(0, space);
            const std::string rest =
                space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1));
            if (key == "%%Creator:" || key == "%%Title:") {
                HPDF_SetInfoAttr(owner_doc(), key == "%%Creator:" ? HPDF_INFO_CREATOR : HPDF_INFO_TITLE, rest.c_str());
                in_fonts = false;
            } else if (key == "%%CreationDate:") {
                const std::time_t now = std::time(nullptr);
                std::tm t{};
                localtime_r(&now, &t);
                HPDF_Date d{};
                d.year = t.tm_year + 1900;
                d.month = t.tm_mon + 1;
                d.day = t.tm_mday;
                d.ind = ' ';
                HPDF_SetInfoDateAttr(owner_doc(), HPDF_INFO_CREATION_DATE, d);
                in_fonts = false;
            } else if (key == "%%DocumentFonts:" || (key == "%%+" && in_fonts)) {
                in_fonts = true;
                if (rest.empty() || rest.find(' ') != std::string::npos) {
                    good = fail(eps2pdf_eps_format);
                    return false;
                }
                if (find_font(rest).empty() && !load_font(rest)) {
                    error() = eps2pdf_font_not_found;
                    good = false;
                    return false;
                }
            } else if (key == "%%BoundingBox:" || key == "%%HiResBoundingBox:") {
                // The exact box makes the page when there is one; the whole-point box otherwise.
                in_fonts = false;
                const bool exact = key == "%%HiResBoundingBox:";
                if (have_exact_box && !exact) return true;
                have_box = eps_tokenize(rest, tokens) && tokens.size() == 4 &&
                           std::all_of(tokens.begin(), tokens.end(),
                                       [](const eps_token& t) { return t.type == eps_token::kind::number; });
                if (have_box) {
                    llx = tokens[0].value;
                    lly = tokens[1].value;
                    urx = tokens[2].value;
                    ury = tokens[3].value;
                    have_box = urx >= llx && ury >= lly;
                }
                have_exact_box = exact && have_box;
            } else if (key == "%%Dimensions:") {
                in_fonts = false;
            } else if (key == "%%EndComments") {
                in_fonts = false;
            } else if (key != "%%+") {
                in_fonts = false;
            }
            if (!ok()) {
                good = false;
                return false;
            }
            return true;
        });
        if (!good) return false;
        if (!have_box) return fail(eps2pdf_eps_format);
        // The page is the EPS's bounding box; the body's y runs downward from the writer's origin.
        page_w = std::max(urx - llx, k_least_page_side);
        page_h = std::max(ury - lly, k_least_page_side);
        // A side beyond the library's largest page is refused as an invalid page size: the step says how large
        // the page would be.
        char step[160];
        std::snprintf(step, sizeof step,
                      "making a page of %.1f x %.1f pt, where a PDF page is at most %.0f pt wide and high", page_w,
                      page_h, k_largest_page_side);
        owner.set_step(step);
        HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(page_w));
        HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(page_h));
        tx -= llx;
        ty -= lly;
        if (!have_transform) return fail(eps2pdf_eps_format);
        return ok();
    }
    HPDF_Doc owner_doc() const { return doc; }
};

ceps2pdf::ceps2pdf(std::string eps, std::string body) : eps_(std::move(eps)), body_(std::move(body)) {}
ceps2pdf::~ceps2pdf() = default;

std::string ceps2pdf::error_detail() const {
    if (library_error_no_ == 0) return {};
    char number[96];
    std::snprintf(number, sizeof number, "libharu error 0x%04lX (%sdetail %lu)", library_error_no_,
                  library_error_no_ == k_invalid_page_size_error ? "an invalid page size, " : "", library_detail_no_);
    return failed_step_.empty() ? std::string(number) : std::string(number) + " while " + failed_step_;
}

void ceps2pdf::library_error(unsigned long error_no, unsigned long detail_no) {
    if (error_ != eps2pdf_ok) return;
    library_error_no_ = error_no;
    library_detail_no_ = detail_no;
    failed_step_ = step_;
    if (error_no == k_no_embedding_error)
        error_ = eps2pdf_no_embedding;
    else if (std::find(std::begin(k_invalid_font_errors), std::end(k_invalid_font_errors), error_no) !=
             std::end(k_invalid_font_errors))
        error_ = eps2pdf_invalid_font;
    else
        error_ = eps2pdf_library;
}

bool ceps2pdf::convert(std::string& pdf) {
    error_ = eps2pdf_ok;
    library_error_no_ = library_detail_no_ = 0;
    step_ = "starting the document";
    failed_step_.clear();
    pdf.clear();
    const std::size_t begin = eps_.find(k_native_begin);
    const std::size_t end = begin == std::string::npos ? begin : eps_.find(k_native_end, begin);
    if (end == std::string::npos) {
        error_ = eps2pdf_eps_format;
        return false;
    }
    impl p(*this);
    p.doc = HPDF_New(on_library_error, this);
    if (p.doc == nullptr) {
        error_ = eps2pdf_library;
        return false;
    }
    HPDF_UseUTFEncodings(p.doc);
    HPDF_SetCompressionMode(p.doc, HPDF_COMP_ALL);
    p.page = HPDF_AddPage(p.doc);
    const auto save = [&] {
        set_step("saving the document");
        return HPDF_SaveToStream(p.doc) == HPDF_OK;
    };
    if (error_ == eps2pdf_ok && p.header() && (set_step("drawing the page"), p.body()) &&
        (set_step("mapping the fonts' codes to characters"), p.write_to_unicode()) && save() && error_ == eps2pdf_ok) {
        HPDF_UINT32 size = HPDF_GetStreamSize(p.doc);
        pdf.resize(size);
        // Reading up to the end is reported as an error through the handler: it is how the library
        // says the document is all there.
        const int before = error_;
        const HPDF_STATUS read = HPDF_ReadFromStream(p.doc, reinterpret_cast<HPDF_BYTE*>(pdf.data()), &size);
        if (read == HPDF_STREAM_EOF || read == HPDF_OK) {
            error_ = before;
            library_error_no_ = library_detail_no_ = 0;
        } else if (error_ == eps2pdf_ok)
            error_ = eps2pdf_library;
        pdf.resize(size);
    } else if (error_ == eps2pdf_ok) {
        error_ = eps2pdf_library;
    }
    HPDF_Free(p.doc);
    // The native block goes in as PDF comment lines just before the file's final "startxref", where
    // it moves no object: readers find the cross-reference table from the end of the file as usual,
    // and the block is still the last one in the file.
    const std::size_t tail = error_ == eps2pdf_ok ? pdf.rfind("startxref") : std::string::npos;
    if (error_ == eps2pdf_ok && tail == std::string::npos) error_ = eps2pdf_library;
    if (error_ != eps2pdf_ok) {
        pdf.clear();
        return false;
    }
    pdf.insert(tail, eps_.substr(begin, end + std::strlen(k_native_end) - begin) + "\r");
    return true;
}

bool ceps2pdf::run(const std::string& path) {
    std::string pdf;
    if (!convert(pdf)) return false;
    // The file is written whole under a temporary name and then renamed, so that a failed export
    // leaves no half-written picture and an existing file is replaced only by a complete one.
    if (!qv::platform::replace_file(path, pdf)) {
        error_ = eps2pdf_system;
        return false;
    }
    return true;
}
