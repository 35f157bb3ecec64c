// The converter functions: the only way in from the rest of the editor to the notation converters. Each runs one
// converter that lives for the call and returns whether it succeeded; the reason for a failure is left in the
// process-wide CMlError and the remarks in CMlWarning, both reset at the start of the call (cml_is_latex_text
// resets nothing itself). Output texts are assigned only when the conversion succeeds.
#pragma once

#include "convert/tree/ml_settings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// QVF text to MathML, with the generator comment and the native-data and TeX annotation texts.
bool cml_qvf_to_mathml(const std::string& qvf, std::string& mathml, const mathml_export_options_t& settings,
                       const std::string& comment, const std::string& native_data, const std::string& tex);
bool cml_mathml_to_qvf(const std::string& mathml, std::string& qvf, const cml_import_settings_t& settings);
// Dialect 8 (bare LaTeX) is read as plain LaTeX and written as bare LaTeX.
bool cml_qvf_to_latex(const std::string& qvf, std::string& latex, const latex_export_options_t& options,
                      const std::string& comment, const std::string& native_data, const std::string& third);
// Reads the math segment the settings' math_index names. A segment in display dollars is the program's Plain TeX:
// it is not read here (the result is false), and plain_tex is set with plain_text holding it in its "$$" pair,
// for the Plain TeX reader.
bool cml_latex_to_qvf(const std::string& latex, std::string& qvf, const cml_import_settings_t& settings,
                      bool& plain_tex, std::string& plain_text);
// The first comment and the "Quorvelix" and "TeX" annotation texts of a MathML equation.
bool cml_mathml_get_qvf_data(const std::string& mathml, const cml_import_settings_t& settings, std::string& comment,
                             std::string& native_data, std::string& tex);
// The comment lines the program's LaTeX writer puts into the math segment the settings' math_index names (the
// texts after "%Translator ", "%Quorvelix " and "%TeX "), or (plain_tex true) a Plain TeX segment in its "$$" pair.
bool cml_latex_document_to_qvf(const std::string& latex, const cml_import_settings_t& settings, std::string& translator,
                               std::string& native_data, std::string& tex, bool& plain_tex, std::string& plain_text);
bool cml_mtef_to_qvf(const std::uint8_t* data, std::size_t length, std::string& qvf,
                     const cml_import_settings_t& settings);
// cml_mtef_to_qvf, and when it gives nothing, the direct MTEF import of the MTEF its carrier holds: how the editor
// reads pasted, dropped and opened MathType data. When both fail, the converter error is the MathType reader's.
bool cml_mtef_to_qvf_or_direct(const std::uint8_t* data, std::size_t length, std::string& qvf,
                               const cml_import_settings_t& settings);
// Count the equations of a text; with retry, a LaTeX text without math delimiters counts as one.
bool cml_mathml_file_to_qvf(const std::string& mathml, const cml_import_settings_t& settings, std::int16_t& count);
// A MathML text parsed once, for a file of many equations: equation n (the settings' math_index) read from it gives
// what cml_mathml_get_qvf_data and cml_mathml_to_qvf give for the whole text, without parsing the text again for
// each equation. Each call resets the error record and the remarks as the functions above do.
class cml_mathml_equations {
public:
    cml_mathml_equations();
    ~cml_mathml_equations();
    cml_mathml_equations(const cml_mathml_equations&) = delete;
    cml_mathml_equations& operator=(const cml_mathml_equations&) = delete;

    // Parses the text and counts its math elements (cml_mathml_file_to_qvf's count); false when it does not parse.
    bool Parse(const std::string& mathml, const cml_import_settings_t& settings, std::int16_t& count);
    bool GetQvfData(const cml_import_settings_t& settings, std::string& comment, std::string& native_data,
                    std::string& tex);
    bool ToQvf(const cml_import_settings_t& settings, std::string& qvf);

private:
    struct parsed_text;
    std::unique_ptr<parsed_text> parsed_;
};
bool cml_latex_file_to_qvf(const std::string& latex, const cml_import_settings_t& settings, std::int16_t& count,
                           bool retry);
// The byte ranges [first, second) of a LaTeX text's math segments, delimiters included, in one pass: each range
// read alone (math_index 1) gives the equation its segment gives in the whole text. None for a text without
// delimiters, which the retry of cml_latex_file_to_qvf counts. False only when memory runs out. Leaves the error
// record as it found it.
bool cml_latex_segment_spans(const std::string& latex, std::vector<std::pair<std::size_t, std::size_t>>& spans);
// Whether a text is taken for LaTeX rather than AsciiMath or spoken text.
bool cml_is_latex_text(const std::string& text);
bool cml_qvf_to_asciimath(const std::string& qvf, std::string& asciimath, const asciimath_options_t& settings);
// Refuses, before the reset, an empty text and one holding a control character other than tab, LF and CR or a
// byte above 127.
bool cml_asciimath_to_qvf(const std::string& asciimath, std::string& qvf, const cml_import_settings_t& settings);
bool cml_qvf_to_mathematica(const std::string& qvf, std::string& mathematica, const asciimath_options_t& settings);
// The address of a Wolfram Alpha query for the equation; a blank equation leaves query unchanged.
bool cml_qvf_to_wolfram_query(const std::string& qvf, std::string& query, const asciimath_options_t& settings);
bool cml_qvf_to_mathspeech(const std::string& qvf, std::string& speech, const speech_options_t& settings);
bool cml_mathspeech_to_qvf(const std::string& speech, std::string& qvf, const cml_import_settings_t& settings);

// The pieces of the functions above that work on text alone.

// cml_is_latex_text with the count of math segments taken from count_segments, which is asked only when the
// text's first tests leave the question open; it returns false when it cannot count.
bool cml_is_latex_text_counted(const std::string& text,
                               const std::function<bool(const std::string&, std::int16_t&)>& count_segments);
// Where a MathML text begins after leading tabs, line ends and blanks and then one UTF-8 byte-order mark.
std::size_t cml_mathml_text_start(const std::string& mathml);
// Whether the AsciiMath reader is given the text: not empty, no byte below 32 other than tab, LF and CR, and
// every byte above 127 part of a well-formed UTF-8 character.
bool cml_is_asciimath_input(const std::string& asciimath);
// Every run of blanks becomes one blank; other white space stays.
std::string cml_collapse_blanks(std::string text);
// The Wolfram Alpha query address of a Mathematica text: trimmed of blanks, without the blank inside "( " and
// " )", a blank written as "+" and every byte but an ASCII letter or digit percent-encoded. A blank text leaves
// query unchanged.
void cml_make_wolfram_query(const std::string& mathematica, std::string& query);

// Where the query goes; the text follows it.
inline constexpr char kCmlWolframQueryAddress[] = "https://www.wolframalpha.com/input/?i=";
