// The import/export options: one value record that every converter, picture writer, reader and
// clipboard routine takes its choices from, and beside it the file-naming, default-folder and batch
// settings. All of it lives in the settings section "ImpExpOptions" (60 values), read once at
// start-up and written once at exit. Readers never look at the holder's fields: each takes a copy
// of the record (GetOptions) at the start of its work, so a change made meanwhile does not reach it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

// The record; each field bears the name of its settings key. Flags hold 0 or 1.
struct impexp_options_t {
    std::int32_t CompactFormat = 1;
    std::int32_t EPSRGBColor = 0;
    std::int32_t EPSByChar = 1;
    std::int32_t EPSIncludeTIFF = 1;
    std::int32_t EPSIncludeMathML = 0;
    std::int16_t MathMLExpFormat = 2;  // 0 no namespace, 1 "m:" prefix, 2 namespace attribute
    std::int16_t MathMLExpEntity = 0;  // 0 Unicode, 1 xhtml-math-f.dtd entities, 2 mathml.dtd entities
    std::int32_t MathMLExpQVFAnno = 1;
    std::int32_t MathMLExpTeXAnno = 0;
    std::int32_t MathMLExpContentMarkup = 0;
    std::int32_t MathMLExpHTMLHeader = 1;
    std::int32_t MathExpWarningComment = 1;
    std::int32_t MathMLImpUseMathBlockForMSWord = 0;
    std::int32_t MathMLImpIndentOutput = 1;
    std::int32_t MathMLImpAllMathtags = 1;
    std::int32_t MathMLImpQVFAnno = 1;
    std::int32_t MathMLImpTexAnno = 0;
    std::int32_t MathMLImpIgnoreDTDPath = 1;
    std::int32_t SVGExportEmbedQVFonts = 1;
    std::int32_t SVGExportXMLHeader = 1;
    std::int32_t EPSUseMinBoundingBox = 1;
    std::int32_t LaTeXExpQVFAnno = 1;
    std::int32_t LaTeXExpWarningComment = 1;
    std::int32_t LaTeXExpDocumentClass = 1;
    std::int16_t LaTeXExpMathStyle = 0;  // 0 inline, 1 display
    std::int16_t LaTeXExpNewLine = 0;    // 0 LF, 1 CR, 2 CR LF
    std::int32_t LaTeXExpPackages = 0;
    std::int32_t LaTeXImpAllBlocks = 1;
    std::int32_t LaTeXImpQVFAnno = 1;
    std::int32_t MathTypeImpMathML = 0;
    std::int32_t MathTypeImpMTEF = 1;
    std::int32_t ClipboardWMF = 1;
    std::int32_t ClipboardBITMAP = 1;
    std::int32_t PNGWhiteBackground = 0;
    std::int32_t ClipboardOLE = 1;
    std::int32_t ClipboardText = 0;
    std::int16_t ClipboardTextIdx = 2;  // 1 MathML, 2 AMS LaTeX, 3 LaTeX, 4 Plain TeX, 5 MediaWiki, 7 QVF
    std::int16_t OLE_Format2 = 0;
    std::int16_t AsciiMathDelimiter = 0;
    std::int32_t AsciiMathOmitAsterisk = 0;
    std::int16_t MathSpeechReadByWord = 1;
    std::int16_t MathSpeechReadByWholeNumber = 1;
    std::int16_t MathSpeechAllEndClause = 0;
    std::int16_t MathSpeechEndClause = 0;  // 0 whenever MathSpeechAllEndClause is 0
    std::int16_t MathSpeechDashBetween = 1;
    std::int16_t MathSpeechUseLink = 0;  // 0 the speech voice, 1 the built-in web address, 2 SpeechDefaultLink
    std::string SpeechDefaultLink;

    impexp_options_t();
    void assign(const impexp_options_t& other) { *this = other; }
    bool operator==(const impexp_options_t& other) const = default;
};

// The text-to-speech web address the speech text is appended to, unless the user gave another.
inline constexpr std::string_view k_default_speech_link =
    "https://translate.google.com/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=";
inline constexpr std::string_view k_default_name_format = "{DOCNAME}";

// The holder: the record and the settings of file naming, default folders and batch conversion.
class CImportExportOptions {
public:
    CImportExportOptions();
    virtual ~CImportExportOptions() = default;

    // Reads the 60 values of "ImpExpOptions"; a missing one takes its default. The three default
    // folders default to the user's documents folder.
    void Load(qv::platform::profile_store& store);
    void Load() { Load(qv::platform::profile()); }
    // Writes the 60 values at once; false when they could not be stored.
    bool Save(qv::platform::profile_store& store) const;
    bool Save() const { return Save(qv::platform::profile()); }

    impexp_options_t GetOptions() const { return m_options; }
    // A record of the defaults; the holder is not changed.
    static impexp_options_t GetFactoryValues() { return impexp_options_t(); }

    void SetDefaultPathSaveAs(std::string path) { DefaultPathSaveAs = std::move(path); }
    void SetDefaultPathConvert(std::string path) { DefaultPathConvert = std::move(path); }
    void SetDefaultPathStyleSet(std::string path) { DefaultPathStyleSet = std::move(path); }
    std::string GetDefaultPathSaveAs() const { return DefaultPathSaveAs; }
    std::string GetDefaultPathConvert() const { return DefaultPathConvert; }
    std::string GetDefaultPathStyleSet() const { return DefaultPathStyleSet; }

    // A flag read: 1 only when the stored value is 1 (a missing value reads as the default).
    static std::int32_t GetProfileBool(qv::platform::profile_store& store, std::string_view section,
                                       std::string_view key, std::int32_t fallback);
    static bool WriteProfileBool(qv::platform::profile_store& store, std::string_view section, std::string_view key,
                                 std::int32_t value);

    // The record and the object's own fields, assigned directly by the dialogs that edit them.
    impexp_options_t m_options;
    std::int32_t UseDafaultNameFormatSaveAs = 1;
    std::string UserDefineNameFormatSaveAs;
    std::int32_t NextValueInNameSaveAs = 1;
    std::int32_t UseDefaultPathSaveAs = 0;
    std::string DefaultPathSaveAs;
    std::int32_t UseDefaultPathConvert = 0;
    std::string DefaultPathConvert;
    std::int32_t UseDefaultPathStyleSet = 0;
    std::string DefaultPathStyleSet;
    std::int32_t ConvertFileSaveAsType = 0;  // 0 the source's name, 1 a name from the template
    std::string ConvertFileMacroFormat;
    std::int32_t ConvertFileNextNumber = 1;
    std::int32_t ConvertFileSaveLog = 0;
};

// The program's one holder, loaded at start-up by the application.
CImportExportOptions& impexp_options();
