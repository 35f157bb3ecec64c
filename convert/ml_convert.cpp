#include "convert/ml_convert.h"

#include "convert/readers/asciimath/ml_asciimath.h"
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/mathml/ml_mathml.h"
#include "convert/readers/mathtype/ml_mathtype.h"
#include "convert/readers/mathtype/mtef_import.h"
#include "convert/readers/speech/ml_mathspeech.h"
#include "convert/tree/ml_base.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/ml_text.h"
#include "convert/writers/ml_qvf_asciimath.h"
#include "convert/writers/ml_qvf_ltx.h"
#include "convert/writers/ml_qvf_mathml.h"
#include "convert/writers/ml_qvf_mathspeech.h"
#include "convert/xml/ml_xml.h"
#include "core/base/utf8.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr int kOutOfMemory = 1;
constexpr std::uint16_t kDialectBare = 8;
constexpr std::uint16_t kDialectLatex = 0;
// What cml_is_latex_text reads the text with: compact, Windows, version 7.7.4.
constexpr std::int16_t kProbeCompact = 1;
constexpr std::int16_t kProbePlatform = 0;
constexpr std::int16_t kProbeVersion = 774;
// A backquote this early, with another after it, marks AsciiMath.
constexpr std::size_t kBackquoteReach = 100;

void StartCall() {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
}

bool IsBlank(char c) { return c == ' '; }
bool IsLeadingSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// A reader's tree, token and element lists and remarks are many small blocks of the heap, and the heap keeps their
// room once they are gone; the equation the caller makes next of the reader's QVF text takes its nodes from pools of
// their own, which that room does not serve. After a large text the room goes back to the system as the reader ends,
// so that the two do not add up.
constexpr std::size_t kReaderRoomGivenBackFrom = std::size_t{64} << 10;

void GiveBackReaderRoom(std::size_t text_bytes) {
    if (text_bytes >= kReaderRoomGivenBackFrom) malloc_trim(0);
}

void RemoveBlankBeside(std::string& text, const std::string& pair, std::size_t blank_offset) {
    std::size_t at = text.find(pair);
    while (at != std::string::npos) {
        text.erase(at + blank_offset, 1);
        at = text.find(pair, at);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pieces that work on text alone

std::size_t cml_mathml_text_start(const std::string& mathml) {
    std::size_t start = 0;
    while (start < mathml.size() && IsLeadingSpace(mathml[start])) ++start;
    if (mathml.compare(start, 3, "\xEF\xBB\xBF") == 0) start += 3;
    return start;
}

bool cml_is_asciimath_input(const std::string& asciimath) {
    if (asciimath.empty()) return false;
    for (std::size_t i = 0; i < asciimath.size();) {
        const unsigned char byte = static_cast<unsigned char>(asciimath[i]);
        if (byte > 127) {
            // Text here is UTF-8: a character outside ASCII is taken whole; stray bytes are no text at all.
            char32_t code = 0;
            const std::size_t length = utf8_decode(asciimath, i, code);
            if (length == 0) return false;
            i += length;
            continue;
        }
        if (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        ++i;
    }
    return true;
}

std::string cml_collapse_blanks(std::string text) {
    // One pass, each character moved once: a blank erased at a time moved the rest of the text every time, which a
    // long formula of many blanks paid as the square of its length.
    std::size_t kept = 0;
    for (const char c : text) {
        if (IsBlank(c) && kept > 0 && IsBlank(text[kept - 1])) continue;
        text[kept++] = c;
    }
    text.resize(kept);
    return text;
}

void cml_make_wolfram_query(const std::string& mathematica, std::string& query) {
    std::string text = CMlBase::TrimBlanks(mathematica);
    if (text.empty()) return;
    RemoveBlankBeside(text, "( ", 1);
    RemoveBlankBeside(text, " )", 0);
    std::string encoded = kCmlWolframQueryAddress;
    for (char c : text) {
        if (IsBlank(c)) {
            encoded += '+';
        } else if (cml_is_ascii_letter(c) || cml_is_ascii_digit(c)) {
            encoded += c;
        } else {
            // Everything else, control characters and the bytes of non-ASCII characters too: a browser must not
            // be handed them raw.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            encoded += escape;
        }
    }
    query = encoded;
}

bool cml_is_latex_text_counted(const std::string& text,
                               const std::function<bool(const std::string&, std::int16_t&)>& count_segments) {
    // A NUL byte: a binary file, which a backslash among its bytes does not make LaTeX.
    if (text.find('\0') != std::string::npos) return false;
    if (text.find("amath") != std::string::npos) return false;
    if (text.find('$') == std::string::npos) {
        const std::size_t backquote = text.find('`');
        if (backquote < kBackquoteReach && text.find('`', backquote + 1) != std::string::npos) return false;
    }
    std::int16_t count = 0;
    if (count_segments(text, count) && count != 0) return true;
    const std::size_t backslash = text.find('\\');
    if (backslash == std::string::npos) return false;
    if (backslash + 1 == text.size()) return true;
    const char next = text[backslash + 1];
    return !IsBlank(next) && !cml_is_ascii_digit(next);
}

// ---------------------------------------------------------------------------------------------------------------
// The converter functions

bool cml_qvf_to_mathml(const std::string& qvf, std::string& mathml, const mathml_export_options_t& settings,
                       const std::string& comment, const std::string& native_data, const std::string& tex) {
    StartCall();
    try {
        CMlQvf writer(settings, comment, native_data, tex);
        return writer.ReadQvf(qvf) && writer.OutputMathML(mathml);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_qvf_to_mathml");
        return false;
    }
}

bool cml_mathml_to_qvf(const std::string& mathml, std::string& qvf, const cml_import_settings_t& settings) {
    StartCall();
    bool read = false;
    try {
        CMlMathML reader(settings);
        read = reader.ReadMathML(mathml.substr(cml_mathml_text_start(mathml))) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_to_qvf");
    }
    GiveBackReaderRoom(mathml.size());
    return read;
}

bool cml_qvf_to_latex(const std::string& qvf, std::string& latex, const latex_export_options_t& options,
                      const std::string& comment, const std::string& native_data, const std::string& third) {
    StartCall();
    // The writer reads bare LaTeX as plain LaTeX; only its output step is told the caller's dialect.
    latex_export_options_t reading = options;
    if (reading.flavour == kDialectBare) reading.flavour = kDialectLatex;
    try {
        CMlQvfLtx writer(reading, comment, native_data, third);
        if (!writer.ReadQvf(qvf)) return false;
        return writer.OutputLatex(latex, options.flavour);
    } catch (const std::bad_alloc&) {
        // An equation too large for the memory left fails like any other; the caller's text stays.
        cml_report_error(kOutOfMemory, "cml_qvf_to_latex");
        return false;
    }
}

bool cml_latex_to_qvf(const std::string& latex, std::string& qvf, const cml_import_settings_t& settings,
                      bool& plain_tex, std::string& plain_text) {
    StartCall();
    bool read = false;
    try {
        CMlLatex reader(settings);
        read = reader.ReadLatex(latex, plain_tex, plain_text) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_latex_to_qvf");
    }
    GiveBackReaderRoom(latex.size());
    return read;
}

bool cml_mathml_get_qvf_data(const std::string& mathml, const cml_import_settings_t& settings, std::string& comment,
                             std::string& native_data, std::string& tex) {
    StartCall();
    try {
        CMlMathML reader(settings);
        return reader.GetQvfData(mathml.substr(cml_mathml_text_start(mathml)), comment, native_data, tex);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_get_qvf_data");
        return false;
    }
}

bool cml_latex_document_to_qvf(const std::string& latex, const cml_import_settings_t& settings, std::string& translator,
                               std::string& native_data, std::string& tex, bool& plain_tex, std::string& plain_text) {
    StartCall();
    try {
        CMlLatex reader(settings);
        return reader.ReadHeaderComments(latex, translator, native_data, tex, plain_tex, plain_text);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_latex_document_to_qvf");
        return false;
    }
}

bool cml_mtef_to_qvf(const std::uint8_t* data, std::size_t length, std::string& qvf,
                     const cml_import_settings_t& settings) {
    StartCall();
    try {
        CMlMathType reader(settings);
        return reader.Read(data, length) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mtef_to_qvf");
        return false;
    }
}

bool cml_mtef_to_qvf_or_direct(const std::uint8_t* data, std::size_t length, std::string& qvf,
                               const cml_import_settings_t& settings) {
    if (cml_mtef_to_qvf(data, length, qvf, settings)) return true;
    const int code = CMlError::GetInstance().GetCode();
    const std::string message = CMlError::GetInstance().GetMessage();
    try {
        CMlMathType extractor(settings);
        std::string direct;
        if (extractor.ExtractMTEF(data, length) &&
            mtef_import(extractor.GetMtef().data(), extractor.GetMtef().size(), false, direct)) {
            StartCall();
            qvf = std::move(direct);
            return true;
        }
    } catch (const std::bad_alloc&) {}
    CMlError::GetInstance().Set(code, message);
    return false;
}

bool cml_mathml_file_to_qvf(const std::string& mathml, const cml_import_settings_t& settings, std::int16_t& count) {
    StartCall();
    try {
        CMlMathML reader(settings);
        return reader.ReadMathML(mathml.substr(cml_mathml_text_start(mathml)), count);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_file_to_qvf");
        return false;
    }
}

struct cml_mathml_equations::parsed_text {
    CMlMathML::Parsed text;
};

cml_mathml_equations::cml_mathml_equations() = default;

cml_mathml_equations::~cml_mathml_equations() = default;

bool cml_mathml_equations::Parse(const std::string& mathml, const cml_import_settings_t& settings,
                                 std::int16_t& count) {
    StartCall();
    count = 0;
    parsed_.reset();
    try {
        auto parsed = std::make_unique<parsed_text>();
        CMlMathML reader(settings);
        if (!reader.Parse(mathml.substr(cml_mathml_text_start(mathml)), parsed->text)) return false;
        count = static_cast<std::int16_t>(std::min<std::size_t>(parsed->text.maths.size(), INT16_MAX));
        parsed_ = std::move(parsed);
        return true;
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_equations::Parse");
        return false;
    }
}

bool cml_mathml_equations::GetQvfData(const cml_import_settings_t& settings, std::string& comment,
                                      std::string& native_data, std::string& tex) {
    StartCall();
    if (!parsed_) return false;
    try {
        CMlMathML reader(settings);
        return reader.GetQvfData(parsed_->text, settings.math_index, comment, native_data, tex);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_equations::GetQvfData");
        return false;
    }
}

bool cml_mathml_equations::ToQvf(const cml_import_settings_t& settings, std::string& qvf) {
    StartCall();
    if (!parsed_) return false;
    try {
        CMlMathML reader(settings);
        return reader.ReadMathML(parsed_->text, settings.math_index) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathml_equations::ToQvf");
        return false;
    }
}

bool cml_latex_file_to_qvf(const std::string& latex, const cml_import_settings_t& settings, std::int16_t& count,
                           bool retry) {
    StartCall();
    try {
        CMlLatex reader(settings);
        return reader.ReadLatexSegments(latex, count, retry);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_latex_file_to_qvf");
        return false;
    }
}

bool cml_latex_segment_spans(const std::string& latex, std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    // The search's own end leaves the error record as the caller's last conversion left it (why no segment
    // closes is that conversion's to tell).
    const int code = CMlError::GetInstance().GetCode();
    const std::string message = CMlError::GetInstance().GetMessage();
    const bool past_the_bound = CMlError::GetInstance().PastTheBound();
    bool found = true;
    try {
        cml_import_settings_t settings;
        CMlLatex reader(settings);
        reader.SegmentSpans(latex, spans);
    } catch (const std::bad_alloc&) {
        spans.clear();
        found = false;
    }
    CMlError::GetInstance().Set(code, message, past_the_bound);
    return found;
}

bool cml_is_latex_text(const std::string& text) {
    return cml_is_latex_text_counted(text, [](const std::string& latex, std::int16_t& count) {
        cml_import_settings_t probe;
        probe.compact = kProbeCompact;
        probe.platform = kProbePlatform;
        probe.version = kProbeVersion;
        return cml_latex_file_to_qvf(latex, probe, count, false);
    });
}

bool cml_qvf_to_asciimath(const std::string& qvf, std::string& asciimath, const asciimath_options_t& settings) {
    StartCall();
    try {
        CMlQvfAsciiMath writer(settings);
        std::string text;
        if (!writer.ReadQvf(qvf) || !writer.OutputAsciiMath(text)) return false;
        asciimath = cml_collapse_blanks(std::move(text));
        return true;
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_qvf_to_asciimath");
        return false;
    }
}

bool cml_asciimath_to_qvf(const std::string& asciimath, std::string& qvf, const cml_import_settings_t& settings) {
    StartCall();
    bool read = false;
    try {
        // The reader refuses what is no text itself, saying which character and where.
        CMlAsciiMath reader(settings);
        read = reader.ReadAsciiMath(asciimath) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_asciimath_to_qvf");
    }
    GiveBackReaderRoom(asciimath.size());
    return read;
}

bool cml_qvf_to_mathematica(const std::string& qvf, std::string& mathematica, const asciimath_options_t& settings) {
    StartCall();
    try {
        CMlQvfAsciiMath writer(settings);
        std::string text;
        if (!writer.ReadQvf(qvf) || !writer.OutputMathematica(text)) return false;
        mathematica = cml_collapse_blanks(std::move(text));
        return true;
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_qvf_to_mathematica");
        return false;
    }
}

bool cml_qvf_to_wolfram_query(const std::string& qvf, std::string& query, const asciimath_options_t& settings) {
    std::string mathematica;
    if (!cml_qvf_to_mathematica(qvf, mathematica, settings)) return false;
    cml_make_wolfram_query(mathematica, query);
    return true;
}

bool cml_qvf_to_mathspeech(const std::string& qvf, std::string& speech, const speech_options_t& settings) {
    StartCall();
    try {
        CMlQvfMathSpeech writer(settings);
        std::string text;
        if (!writer.ReadQvf(qvf) || !writer.OutputMathSpeech(text)) return false;
        speech = std::move(text);
        return true;
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_qvf_to_mathspeech");
        return false;
    }
}

bool cml_mathspeech_to_qvf(const std::string& speech, std::string& qvf, const cml_import_settings_t& settings) {
    StartCall();
    bool read = false;
    try {
        CMlMathSpeech reader(settings);
        read = reader.ReadMathSpeech(speech) && reader.OutputQvf(qvf);
    } catch (const std::bad_alloc&) {
        cml_report_error(kOutOfMemory, "cml_mathspeech_to_qvf");
    }
    GiveBackReaderRoom(speech.size());
    return read;
}
