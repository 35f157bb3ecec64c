#include "app/clipboard/paste_source.h"

#include <algorithm>
#include <cstdint>

#include "app/document/doc_open.h"
#include "app/document/plain_tex_text.h"
#include "app/ole/data_object_translator.h"
#include "app/values/program_helpers.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "export/native/native_block.h"
#include "export/svg/svg_native.h"

namespace qv::app {

namespace {

using source = ceqn_paste_source;

source insert(std::string text) { return {source::kind::insert, std::move(text)}; }
source type(std::string text) { return {source::kind::type, std::move(text)}; }
source refuse() { return {}; }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void report_import_failure(const char* notation, const std::string& failure) {
    message_box_printf("Error while Importing %s!!\n%s.", notation, failure.c_str());
}
void report_import_failure(const char* notation) { report_import_failure(notation, converter_failure_text()); }

// The QVF text of wrapped native characters that start at `at`; nullopt when they do not decode.
std::optional<std::string> native_text_at(std::string_view text, std::size_t at) {
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at);
    // The wrapped form ends with its suffix; what follows belongs to the carrier.
    const std::size_t end = rest.find(k_native_wrap_suffix);
    if (end != std::string_view::npos) rest = rest.substr(0, end + k_native_wrap_suffix.size());
    return native_text_from_characters(rest);
}

bool latex_text_to_qvf(const std::string& text, const impexp_options_t& options, std::string& qvf) {
    bool plain = false;
    std::string plain_text;
    return cml_latex_to_qvf(text, qvf, import_settings(options, import_notation::latex, 1), plain, plain_text);
}

// How a display segment the LaTeX converter leaves to Plain TeX is tried again as LaTeX: false when
// nothing is left to change.
using latex_round = bool (*)(std::string& display);

// Pasted text: its first "$$", and the next "$$" from the second character after it, become "$".
bool double_dollars_to_single(std::string& display) {
    const std::size_t first = display.find("$$");
    if (first == std::string::npos) return false;
    display.replace(first, 2, "$");
    const std::size_t second = display.find("$$", first + 2);
    if (second != std::string::npos) display.replace(second, 2, "$");
    return true;
}

// Typed TeX: its first "$", and the next "$" from the second character after it, become blanks.
bool blank_outer_dollars(std::string& display) {
    const std::size_t first = display.find('$');
    if (first == std::string::npos) return false;
    display[first] = ' ';
    const std::size_t second = display.find('$', first + 2);
    if (second != std::string::npos) display[second] = ' ';
    return true;
}

struct latex_attempt {
    std::optional<std::string> qvf;
    // The converter warned: it kept words it does not know as text, or replaced characters.
    bool lossy = false;
    // The converter failed (not merely left a display segment): its message, not shown yet.
    std::optional<std::string> failure;
};

// LaTeX, with a display segment tried again as `round` makes it inline. Each round takes a dollar
// away, so the rounds end.
latex_attempt latex_in_rounds(std::string text, const cml_import_settings_t& settings, latex_round round) {
    while (true) {
        std::string qvf;
        bool plain = false;
        std::string display;
        if (cml_latex_to_qvf(text, qvf, settings, plain, display))
            return {std::move(qvf), !CMlWarning::GetInstance().GetRecords().empty(), std::nullopt};
        if (!plain) return {std::nullopt, false, converter_failure_text()};
        if (!round(display)) return {};
        text = std::move(display);
    }
}

// The program's Plain TeX. A read that had to leave groups empty has lost part of the text, so it
// does not count: the text is kept (typed, or left selected) instead.
std::optional<std::string> plain_tex_source(const std::string& text) {
    if (text.find('$') == std::string::npos) return std::nullopt;
    plain_tex_import read = plain_tex_to_qvf(text);
    if (read.qvf.empty() || !read.absorbed.empty()) return std::nullopt;
    return std::move(read.qvf);
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Words of spoken math: a text with one of them is tried as spoken text before AsciiMath.
constexpr std::string_view k_spoken_words[] = {"plus",   "minus",    "equals", "times",  "multipl",
                                               "divide", "subtract", "square", " over ", "add"};

std::optional<std::string> mathml_source(const std::string& text, const impexp_options_t& options) {
    if (options.MathMLImpQVFAnno != 0) {
        const std::size_t name = text.find("\"Quorvelix\"");
        if (name != std::string::npos) {
            if (auto qvf = native_text_at(text, text.find(k_native_wrap_prefix, name))) return qvf;
        }
    }
    if (options.MathMLImpTexAnno != 0) {
        const std::size_t annotation = text.find("<annotation");
        const std::size_t tex = annotation == std::string::npos ? annotation : text.find("TeX\"", annotation);
        const std::size_t open = tex == std::string::npos ? tex : text.find('>', tex);
        const std::size_t close = open == std::string::npos ? open : text.find("</annotation", open);
        if (close != std::string::npos) {
            latex_attempt tex =
                latex_in_rounds(text.substr(open + 1, close - open - 1),
                                import_settings(options, import_notation::latex, 1), double_dollars_to_single);
            if (tex.qvf) return tex.qvf;
        }
    }
    std::string qvf;
    if (cml_mathml_to_qvf(text, qvf, import_settings(options, import_notation::mathml, 1))) return qvf;
    report_import_failure("MathML");
    return std::nullopt;
}

// The conversions of a text that is none of the marked kinds: spoken text and AsciiMath (in the
// order the words suggest), then LaTeX.
std::optional<std::string> converted_text(const std::string& original, const impexp_options_t& options) {
    std::string text = original;
    std::replace(text.begin(), text.end(), static_cast<char>(161), '*');
    std::string qvf;
    if (!cml_is_latex_text(text)) {
        const std::string lower = lower_case(text);
        const bool spoken = std::any_of(std::begin(k_spoken_words), std::end(k_spoken_words),
                                        [&](std::string_view word) { return contains(lower, word); });
        const auto speech = [&] {
            return cml_mathspeech_to_qvf(text, qvf, import_settings(options, import_notation::speech, 1));
        };
        const auto ascii = [&] {
            return cml_asciimath_to_qvf(text, qvf, import_settings(options, import_notation::asciimath, 1));
        };
        if (spoken ? (speech() || ascii()) : (ascii() || speech())) return qvf;
    }
    latex_attempt latex =
        latex_in_rounds(text, import_settings(options, import_notation::latex, 1), double_dollars_to_single);
    if (latex.qvf && !latex.lossy) return latex.qvf;
    // The original text, without the replacement above, is the Plain TeX reader's. It is also asked
    // when LaTeX kept words as text, as it does with the dialect's own ("\\matrix", "\\tover"); LaTeX's
    // complaint is only worth showing when Plain TeX cannot read the text either.
    if (auto plain = plain_tex_source(original)) return plain;
    if (latex.qvf) return latex.qvf;
    if (latex.failure) report_import_failure("LaTeX", *latex.failure);
    return std::nullopt;
}

// TeX typed into the equation, converted as LaTeX (a display segment tried again as an inline one
// with its outer dollars blanked), else, or when LaTeX kept words as text, as Plain TeX. LaTeX's
// complaint is only worth showing when Plain TeX cannot read the text either.
std::optional<std::string> typed_tex_source(const std::string& text, const impexp_options_t& options) {
    latex_attempt latex =
        latex_in_rounds(text, import_settings(options, import_notation::latex, 1), blank_outer_dollars);
    if (latex.qvf && !latex.lossy) return latex.qvf;
    if (auto plain = plain_tex_source(text)) return plain;
    if (latex.qvf) return latex.qvf;
    if (latex.failure) report_import_failure("TeX", *latex.failure);
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> png_native_block(std::string_view png) {
    constexpr std::string_view marker = "tEXtQuorvelix";
    constexpr std::size_t keyword_and_zero = 10;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = png.find(marker, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + 1;
        // The chunk's length stands in the 4 bytes before its type, and covers the keyword, its
        // zero byte and the block; the block must lie inside the data.
        if (at < 4) continue;
        std::uint32_t length = 0;
        for (std::size_t i = at - 4; i < at; ++i) length = length << 8 | static_cast<unsigned char>(png[i]);
        if (length < keyword_and_zero) continue;
        const std::size_t start = at + 4 + keyword_and_zero;
        if (start > png.size() || length - keyword_and_zero > png.size() - start) continue;
        return png.substr(start, length - keyword_and_zero);
    }
}

std::string decode_url_dollars(const std::string& text) {
    const std::size_t first = text.find("%24");
    const std::size_t last = text.rfind("%24");
    if (first == std::string::npos || last == first) return text;
    const std::string part = text.substr(first, last + 3 - first);
    if (part.size() <= 5) return text;
    std::string decoded;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '%' && i + 2 < part.size() && hex_value(part[i + 1]) >= 0 && hex_value(part[i + 2]) >= 0) {
            const char byte = static_cast<char>(hex_value(part[i + 1]) * 16 + hex_value(part[i + 2]));
            decoded += byte == '\0' ? ' ' : byte;
            i += 2;
        } else {
            decoded += part[i];
        }
    }
    return decoded;
}

ceqn_paste_source find_paste_source(const clipboard& board, const ceqn_paste_inputs& inputs,
                                    const impexp_options_t& options) {
    // 1. A dropped equation object, already translated.
    if (inputs.native_text != nullptr) return insert(*inputs.native_text);
    // Typed TeX from the selection; the clipboard is not looked at.
    if (inputs.tex_text != nullptr) {
        if (auto converted = typed_tex_source(*inputs.tex_text, options)) return insert(*converted);
        qv::platform::ui().beep(qv::platform::message_icon::error);
        return refuse();
    }

    // 2. Text that is to be typed as it stands.
    std::optional<std::string> text =
        inputs.drop_text != nullptr ? std::optional<std::string>(*inputs.drop_text) : board.get(k_mime_text);
    if (text) {
        if (inputs.as_text) {
            if (text->size() > ceqn_paste_type_max_bytes) {
                qv::platform::message_box(k_paste_as_text_too_long, std::string());
                return refuse();
            }
            return type(*text);
        }
        if (text->size() == 1) return type(*text);
    }

    // 3. Our own format (a drop of text does not look at the clipboard's equation).
    if (inputs.drop_text == nullptr) {
        if (std::optional<std::string> native = board.get(k_mime_qvf)) return insert(*native);
        // 4. An equation object another program put there.
        if ((board.has(k_format_embedded_object) || board.has(k_format_embed_source)) &&
            board.has(k_format_object_descriptor)) {
            std::string qvf;
            CDataObjectTranslator translator;
            if (translator.Translate(&board, qvf) == 1) return insert(qvf);
        }
        // 5. Pictures with the native data inside.
        if (std::optional<std::string> svg = board.get(k_mime_svg)) {
            std::string characters;
            if (svg_read_native_data(*svg, characters)) {
                if (auto qvf = native_text_from_characters(characters)) return insert(*qvf);
            }
        }
        if (std::optional<std::string> png = board.get(k_mime_png)) {
            const std::optional<std::string_view> block = png_native_block(*png);
            if (block && block->size() >= k_png_native_min_bytes) {
                if (auto qvf = native_text_from_characters(*block)) return insert(*qvf);
            }
        }
    }

    // 6. The text.
    if (!text || text->empty()) return refuse();
    const auto first = static_cast<unsigned char>((*text)[0]);
    if (text->size() == 1 && (first <= 33 || first >= 128)) return refuse();
    std::string qvf;
    if (contains(*text, "MathType!MTEF!") || contains(*text, "MathType@MTEF@")) {
        // What the MathType reader gives nothing for, the direct import reads from the same MTEF.
        if (cml_mtef_to_qvf_or_direct(reinterpret_cast<const std::uint8_t*>(text->data()), text->size(), qvf,
                                      import_settings(options, import_notation::mtef, 1))) {
            return insert(qvf);
        }
        report_import_failure("MathType");
    }
    const std::size_t wiki = text->find("<math>");
    if (wiki != std::string::npos && text->find("<m", wiki + 6) == std::string::npos) {
        const std::size_t close = text->find("</math>", wiki);
        const std::string inner =
            text->substr(wiki + 6, close == std::string::npos ? std::string::npos : close - wiki - 6);
        if (latex_text_to_qvf(inner, options, qvf)) return insert(qvf);
        report_import_failure("Wiki equation");
    }
    if (contains(*text, "<math") || contains(*text, "<m:math")) {
        if (auto converted = mathml_source(*text, options)) return insert(*converted);
    }
    if (options.LaTeXImpQVFAnno != 0) {
        if (auto native = native_text_at(*text, text->find(k_native_wrap_prefix))) return insert(*native);
    }
    const std::size_t information = text->find("\\INFORMATION");
    const std::size_t content = information == std::string::npos ? information : text->find("\\CONTENT", information);
    if (content != std::string::npos && text->find("\\B", content) != std::string::npos) return insert(*text);

    *text = decode_url_dollars(*text);
    if (text->size() < k_paste_short_text) {
        const std::string shortened = trimmed(*text);
        if (shortened == "_" || shortened == "^" || starts_with(shortened, "http") || starts_with(shortened, "www") ||
            starts_with(shortened, "ftp")) {
            return type(*text);
        }
    }
    if (auto converted = converted_text(*text, options)) return insert(*converted);
    // What no reader takes is typed (within the typing bound).
    return type(*text);
}

}  // namespace qv::app
