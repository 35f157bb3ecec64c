// Writing an equation as text of another notation: the converter settings each notation takes
// from the import/export options, the creator comment and native data that let LaTeX and MathML
// be read back exactly, and the one place that turns QVF text into notation text for the file
// writers (Save by type) and the clipboard alike.
#pragma once

#include <string>
#include <vector>

#include "convert/tree/ml_settings.h"
#include "export/options/impexp_options.h"

namespace qv::app {

// The notations the document writes as text.
enum class text_notation {
    latex,       // LaTeX converter flavour 0
    ams_latex,   // flavour 1
    mediawiki,   // flavour 2 (MediaWiki TeXvc)
    bare_latex,  // flavour 8: no creator comment, no native data
    mathml,      // MathML 2.0
    asciimath,
    speech,       // spoken-math text
    mathematica,  // Wolfram Alpha input
    plain_tex,    // the Plain TeX writer
    google_docs,  // Plain TeX in its Google Docs form
    qvf,          // the QVF text itself
};

// Where the text goes: a file carries the TeX annotation in MathML, the clipboard never does.
enum class text_target { file, clipboard };

inline constexpr const char* k_program_version_text = "v7.74";
inline constexpr const char* k_export_error_format = "Error while Exporting!!\n%s.";
// A Google Docs equation this long or longer may not show there; the user is told unless the
// "GoogleEqTooLong" setting is off.
inline constexpr std::size_t k_google_docs_length_limit = 200;
inline constexpr const char* k_google_docs_too_long =
    "The length of TeX expression in the Clipboard is longer than 200 bytes.\nGoogle Docs Equation Editor may not "
    "display a longer expression.\n\nThis message can be turned On or Off from Preferences-Misc dialog.";

latex_export_options_t latex_settings(const impexp_options_t& options, int flavour);
mathml_export_options_t mathml_settings(const impexp_options_t& options);
asciimath_options_t asciimath_settings(const impexp_options_t& options);
speech_options_t speech_settings(const impexp_options_t& options);

// "Quorvelix Pro Win v7.74" + the converter's name + the local date and time ("%4d.%d.%d %02d:%02d").
std::string creator_comment(const char* converter_name);
// The wrapped packed form of the QVF text; empty when it cannot be packed.
std::string wrapped_native_text(const std::string& qvf);

// The text of the equation `qvf` in `notation` under `options`. The converter's warnings are shown
// in one message box before the text is given back; a failure is shown ("Error while
// Exporting!!", or the missing writer named) and answers false with `out` untouched.
bool notation_text(const std::string& qvf, text_notation notation, const impexp_options_t& options, text_target target,
                   std::string& out);
// The same text without a message: what the converter left out is listed in `losses`, in the user's words and
// each once; a failure's reason is in `failure` (without the converter's internal names).
bool notation_text_listed(const std::string& qvf, text_notation notation, const impexp_options_t& options,
                          text_target target, std::string& out, std::vector<std::string>& losses, std::string& failure);

}  // namespace qv::app
