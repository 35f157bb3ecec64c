/*
 * Loads and saves the import/export options through one table that pairs each settings key with
 * how it is stored, its default and an accessor for the field it fills. Load walks the table in
 * order, reading each key into the holder's record or into the holder's own fields, then makes the
 * speech clause settings agree. Save walks the same table over a copy and hands every value to the
 * store in a single write. Because both directions share the table, a new setting needs only one
 * entry whose kind matches its field's type. The program's single holder is a function-local
 * static reached through impexp_options.
 */
#include "export/options/impexp_options.h"

#include <utility>
#include <variant>
#include <vector>

#include "platform/system/system.h"

namespace {

using qv::platform::k_section_impexp_options;
using qv::platform::profile_store;

// One settings value: its key, how it is stored, its default and the field it fills.
enum class value_kind { flag, int16, int32, text, folder };
using field_ref = std::variant<std::int32_t*, std::int16_t*, std::string*>;
// One table row. fallback is the default for the flag and number kinds, and text_fallback is the
// default only for the text kind. Folder entries ignore both and default to the user's documents
// folder.
struct profile_entry {
    const char* key;
    value_kind kind;
    std::int32_t fallback;
    std::string_view text_fallback;
    // The returned pointer's alternative must match kind: flag and int32 need an int32_t field,
    // int16 an int16_t field, and text and folder a string. Otherwise std::get throws
    // std::bad_variant_access, in Load and in Save alike.
    field_ref (*field)(CImportExportOptions&);
};

// Reaches a field inside the holder's m_options record. The variant alternative follows the
// member's type, so an int16_t member yields an int16_t pointer.
template <auto member>
field_ref record_field(CImportExportOptions& o) {
    return &(o.m_options.*member);
}
// Reaches one of the holder's own fields: the naming, folder and batch settings that sit outside
// the record.
template <auto member>
field_ref object_field(CImportExportOptions& o) {
    return &(o.*member);
}

// In the order in which they are read and written.
const profile_entry k_entries[] = {
    {"CompactFormat", value_kind::flag, 1, {}, record_field<&impexp_options_t::CompactFormat>},
    {"EPSRGBColor", value_kind::flag, 0, {}, record_field<&impexp_options_t::EPSRGBColor>},
    {"EPSByChar", value_kind::flag, 1, {}, record_field<&impexp_options_t::EPSByChar>},
    {"EPSIncludeTIFF", value_kind::flag, 1, {}, record_field<&impexp_options_t::EPSIncludeTIFF>},
    {"EPSIncludeMathML", value_kind::flag, 0, {}, record_field<&impexp_options_t::EPSIncludeMathML>},
    {"ClipboardOLE", value_kind::flag, 1, {}, record_field<&impexp_options_t::ClipboardOLE>},
    {"ClipboardWMF", value_kind::flag, 1, {}, record_field<&impexp_options_t::ClipboardWMF>},
    {"ClipboardBITMAP", value_kind::flag, 1, {}, record_field<&impexp_options_t::ClipboardBITMAP>},
    {"ClipboardText", value_kind::flag, 0, {}, record_field<&impexp_options_t::ClipboardText>},
    {"ClipboardTextIdx", value_kind::int16, 2, {}, record_field<&impexp_options_t::ClipboardTextIdx>},
    {"MathMLExpFormat", value_kind::int16, 2, {}, record_field<&impexp_options_t::MathMLExpFormat>},
    {"MathMLExpEntity", value_kind::int16, 0, {}, record_field<&impexp_options_t::MathMLExpEntity>},
    {"MathMLExpQVFAnno", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLExpQVFAnno>},
    {"MathMLExpTeXAnno", value_kind::flag, 0, {}, record_field<&impexp_options_t::MathMLExpTeXAnno>},
    {"MathMLExpContentMarkup", value_kind::flag, 0, {}, record_field<&impexp_options_t::MathMLExpContentMarkup>},
    {"MathMLExpHTMLHeader", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLExpHTMLHeader>},
    {"MathExpWarningComment", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathExpWarningComment>},
    {"MathMLImpAllMathtags", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLImpAllMathtags>},
    {"MathMLImpQVFAnno", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLImpQVFAnno>},
    {"MathMLImpTexAnno", value_kind::flag, 0, {}, record_field<&impexp_options_t::MathMLImpTexAnno>},
    {"MathMLImpIgnoreDTDPath", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLImpIgnoreDTDPath>},
    {"MathMLImpUseMathBlockForMSWord",
     value_kind::flag,
     0,
     {},
     record_field<&impexp_options_t::MathMLImpUseMathBlockForMSWord>},
    {"MathMLImpIndentOutput", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathMLImpIndentOutput>},
    {"SVGExportEmbedQVFonts", value_kind::flag, 1, {}, record_field<&impexp_options_t::SVGExportEmbedQVFonts>},
    {"SVGExportXMLHeader", value_kind::flag, 1, {}, record_field<&impexp_options_t::SVGExportXMLHeader>},
    {"LaTeXExpQVFAnno", value_kind::flag, 1, {}, record_field<&impexp_options_t::LaTeXExpQVFAnno>},
    {"LaTeXExpWarningComment", value_kind::flag, 1, {}, record_field<&impexp_options_t::LaTeXExpWarningComment>},
    {"LaTeXExpDocumentClass", value_kind::flag, 1, {}, record_field<&impexp_options_t::LaTeXExpDocumentClass>},
    {"LaTeXExpMathStyle", value_kind::int16, 0, {}, record_field<&impexp_options_t::LaTeXExpMathStyle>},
    {"LaTeXExpNewLine", value_kind::int16, 0, {}, record_field<&impexp_options_t::LaTeXExpNewLine>},
    {"LaTeXExpPackages", value_kind::int32, 0, {}, record_field<&impexp_options_t::LaTeXExpPackages>},
    {"LaTeXImpAllBlocks", value_kind::flag, 1, {}, record_field<&impexp_options_t::LaTeXImpAllBlocks>},
    {"LaTeXImpQVFAnno", value_kind::flag, 1, {}, record_field<&impexp_options_t::LaTeXImpQVFAnno>},
    {"MathTypeImpMathML", value_kind::flag, 0, {}, record_field<&impexp_options_t::MathTypeImpMathML>},
    {"MathTypeImpMTEF", value_kind::flag, 1, {}, record_field<&impexp_options_t::MathTypeImpMTEF>},
    {"OLE_Format2", value_kind::int16, 0, {}, record_field<&impexp_options_t::OLE_Format2>},
    {"AsciiMathDelimiter", value_kind::int16, 0, {}, record_field<&impexp_options_t::AsciiMathDelimiter>},
    {"AsciiMathOmitAsterisk", value_kind::flag, 0, {}, record_field<&impexp_options_t::AsciiMathOmitAsterisk>},
    {"MathSpeechReadByWord", value_kind::int16, 1, {}, record_field<&impexp_options_t::MathSpeechReadByWord>},
    {"MathSpeechReadByWholeNumber",
     value_kind::int16,
     1,
     {},
     record_field<&impexp_options_t::MathSpeechReadByWholeNumber>},
    {"MathSpeechAllEndClause", value_kind::int16, 0, {}, record_field<&impexp_options_t::MathSpeechAllEndClause>},
    {"MathSpeechEndClause", value_kind::int16, 0, {}, record_field<&impexp_options_t::MathSpeechEndClause>},
    {"MathSpeechDashBetween", value_kind::int16, 1, {}, record_field<&impexp_options_t::MathSpeechDashBetween>},
    {"MathSpeechUseLink", value_kind::int16, 0, {}, record_field<&impexp_options_t::MathSpeechUseLink>},
    {"SpeechDefaultLink", value_kind::text, 0, k_default_speech_link,
     record_field<&impexp_options_t::SpeechDefaultLink>},
    {"UseDafaultNameFormatSaveAs",
     value_kind::flag,
     1,
     {},
     object_field<&CImportExportOptions::UseDafaultNameFormatSaveAs>},
    {"UserDefineNameFormatSaveAs", value_kind::text, 0, k_default_name_format,
     object_field<&CImportExportOptions::UserDefineNameFormatSaveAs>},
    {"NextValueInNameSaveAs", value_kind::int32, 1, {}, object_field<&CImportExportOptions::NextValueInNameSaveAs>},
    {"UseDefaultPathSaveAs", value_kind::flag, 0, {}, object_field<&CImportExportOptions::UseDefaultPathSaveAs>},
    {"DefaultPathSaveAs", value_kind::folder, 0, {}, object_field<&CImportExportOptions::DefaultPathSaveAs>},
    {"UseDefaultPathConvert", value_kind::flag, 0, {}, object_field<&CImportExportOptions::UseDefaultPathConvert>},
    {"DefaultPathConvert", value_kind::folder, 0, {}, object_field<&CImportExportOptions::DefaultPathConvert>},
    {"UseDefaultPathStyleSet", value_kind::flag, 0, {}, object_field<&CImportExportOptions::UseDefaultPathStyleSet>},
    {"DefaultPathStyleSet", value_kind::folder, 0, {}, object_field<&CImportExportOptions::DefaultPathStyleSet>},
    {"ConvertFileSaveAsType", value_kind::int32, 0, {}, object_field<&CImportExportOptions::ConvertFileSaveAsType>},
    {"ConvertFileMacroFormat", value_kind::text, 0, k_default_name_format,
     object_field<&CImportExportOptions::ConvertFileMacroFormat>},
    {"ConvertFileNextNumber", value_kind::int32, 1, {}, object_field<&CImportExportOptions::ConvertFileNextNumber>},
    {"ConvertFileSaveLog", value_kind::flag, 0, {}, object_field<&CImportExportOptions::ConvertFileSaveLog>},
    {"PNGWhiteBackground", value_kind::flag, 0, {}, record_field<&impexp_options_t::PNGWhiteBackground>},
    {"EPSUseMinBoundingBox", value_kind::flag, 1, {}, record_field<&impexp_options_t::EPSUseMinBoundingBox>},
};

}  // namespace

// The record's defaults include the speech address, so GetFactoryValues returns a record with it
// filled in.
impexp_options_t::impexp_options_t() : SpeechDefaultLink(k_default_speech_link) {}

// A holder starts with an empty SpeechDefaultLink, unlike a default record. Load fills it from the
// store, or from k_default_speech_link when the key is missing.
CImportExportOptions::CImportExportOptions() { m_options.SpeechDefaultLink.clear(); }

// The default is normalised first: a fallback of 1 reads as 1 when the key is missing, and any
// other fallback reads as 0. The result is 1 only when the stored number is exactly 1, so a stored
// 2 or -1 reads as 0.
std::int32_t CImportExportOptions::GetProfileBool(profile_store& store, std::string_view section, std::string_view key,
                                                  std::int32_t fallback) {
    return store.get_int(section, key, fallback == 1 ? 1 : 0) == 1 ? 1 : 0;
}

// Any value other than 1 is written as 0; the result is whatever the store's write reports.
bool CImportExportOptions::WriteProfileBool(profile_store& store, std::string_view section, std::string_view key,
                                            std::int32_t value) {
    return store.write_int(section, key, value == 1 ? 1 : 0);
}

void CImportExportOptions::Load(profile_store& store) {
    // The shell's documents folder, asked once for the three default folders.
    const std::string documents = qv::platform::user_documents_folder();
    // Entries are read in table order. The clause adjustment after the loop runs only once all of
    // them are read, so it sees the final values of both speech clause fields.
    for (const profile_entry& e : k_entries) {
        const field_ref field = e.field(*this);
        switch (e.kind) {
            case value_kind::flag:
                *std::get<std::int32_t*>(field) = GetProfileBool(store, k_section_impexp_options, e.key, e.fallback);
                break;
            // For example, a stored 70000 keeps 4464 (70000 - 65536). A stored 40000 becomes
            // -25536, since the low 16 bits are read as signed.
            case value_kind::int16:
                // A 16-bit field keeps the low 16 bits of what is stored.
                *std::get<std::int16_t*>(field) = static_cast<std::int16_t>(
                    static_cast<std::uint16_t>(store.get_int(k_section_impexp_options, e.key, e.fallback)));
                break;
            case value_kind::int32:
                *std::get<std::int32_t*>(field) = store.get_int(k_section_impexp_options, e.key, e.fallback);
                break;
            // The text default comes from the table: the speech address for SpeechDefaultLink,
            // "{DOCNAME}" for the two name formats.
            case value_kind::text:
                *std::get<std::string*>(field) = store.get_string(k_section_impexp_options, e.key, e.text_fallback);
                break;
            // Every folder entry shares the one documents folder fetched above as its default.
            case value_kind::folder:
                *std::get<std::string*>(field) = store.get_string(k_section_impexp_options, e.key, documents);
                break;
        }
    }
    // The rule is enforced only here, at load. A record changed afterwards is not checked again,
    // and Save writes both fields as they stand.
    if (m_options.MathSpeechAllEndClause == 0) m_options.MathSpeechEndClause = 0;
}

// Every entry is written, not only the changed ones. The flag normalisation below matches
// GetProfileBool, so a saved flag reads back as it was written.
bool CImportExportOptions::Save(profile_store& store) const {
    // The entries reach the fields of a holder they may change; saving reads a copy.
    CImportExportOptions self = *this;
    std::vector<std::pair<std::string, qv::platform::profile_value>> values;
    // One pair per table entry, so the vector never grows past this reservation.
    values.reserve(std::size(k_entries));
    for (const profile_entry& e : k_entries) {
        const field_ref field = e.field(self);
        qv::platform::profile_value value;
        switch (e.kind) {
            case value_kind::flag:
                // A flag field holding anything but 1 is saved as 0. For example, a field set to 2
                // comes back from the next Load as 0.
                value = std::int32_t{*std::get<std::int32_t*>(field) == 1 ? 1 : 0};
                break;
            case value_kind::int16:
                // The value is widened with its sign kept. A field of -25536 (read from a stored
                // 40000) is saved as -25536 and reads back unchanged.
                value = std::int32_t{*std::get<std::int16_t*>(field)};
                break;
            case value_kind::int32:
                value = *std::get<std::int32_t*>(field);
                break;
            case value_kind::text:
            case value_kind::folder:
                value = *std::get<std::string*>(field);
                break;
        }
        values.emplace_back(e.key, std::move(value));
    }
    // All values go to the store in one call, and that call's result is Save's result.
    return store.write_values(k_section_impexp_options, values);
}

// Constructed on the first call and shared by every caller after it. Until Load runs, it holds the
// constructors' values: an empty speech address, and empty folders and name formats.
CImportExportOptions& impexp_options() {
    static CImportExportOptions options;
    return options;
}
