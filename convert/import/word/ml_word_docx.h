// The Word Open XML (.docx) import: the main document part and its relationships read straight out of the package
// with minizip; MathType objects (their embedded compound file holds MTEF or the program's own QVF text), Office
// Math zones (turned into MathML by the program's own stylesheet, repaired, and read by the MathML reader) and, on
// request, pictures, in document order.
#pragma once

#include "convert/import/word/ml_word_import.h"
#include "convert/import/word/ml_word_mathml.h"
#include "convert/tree/ml_settings.h"
#include "convert/xml/ml_xml.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMlXsltTransformer;

struct docx_object {
    enum Kind { kMathType = 0, kPicture = 1, kOfficeMath = 2 };
    int kind = kMathType;
    std::string prog_id;
    std::string ole_rel_id;
    std::string image_rel_id;
    std::string math_xml;
    // The zone in the tree its scan kept (null when the scan kept none, or the zone is nested too deeply).
    CMlXMLElement math;
};

// Finds the objects of a document part in document order; false (code 10 in status) when it is not well-formed.
bool docx_scan_objects(const std::string& document_xml, std::vector<docx_object>& objects, CWordImportStatus* status);
// The same scan into a tree the caller keeps: each zone is given as its element there, its text left empty.
bool docx_scan_objects(const std::string& document_xml, CMlXMLTree& document, std::vector<docx_object>& objects,
                       CWordImportStatus* status);

// Reads one package entry whole; false when the package cannot be read, the entry is missing, a read fails, the
// data does not match its checksum, or it holds more than max_bytes once unpacked (whatever size it claims).
// `why`, when given, says which and why in the user's words ("the part word/document.xml holds more than 33554432
// bytes once unpacked").
bool unzip_entry_data(const std::string& package, const std::string& entry, std::vector<std::uint8_t>& data,
                      std::size_t max_bytes, std::string* why = nullptr);
bool unzip_entry_text(const std::string& package, const std::string& entry, std::string& text, std::size_t max_bytes,
                      std::string* why = nullptr);
// Why the last XML parse failed, with its line and column, as the parser found it.
std::string word_xml_failure();

// The text of the program's Office Math stylesheet.
std::string_view cml_omml_stylesheet();

class CWordDocxImporter {
public:
    CWordDocxImporter(const word_import_request& request, CWordImportStatus* status, std::vector<std::string>* output);
    ~CWordDocxImporter();

    bool Run();

    // The MathML an Office Math zone becomes (after the repairs); false when it cannot be transformed.
    bool OfficeMathToMathML(const std::string& math_xml, std::string& mathml);
    // The MathML of each zone, as OfficeMathToMathML gives it (none where it gives none), made in passes of many
    // zones: one run of the stylesheet and one parse for the repairs take a pass's zones together. A pass that fails
    // (a zone the stylesheet refuses) is made again zone by zone, so that one zone never costs the others theirs.
    void OfficeMathZonesToMathML(const std::vector<std::string>& zones,
                                 std::vector<std::optional<std::string>>& mathml);
    // The same, the zones given as elements of a light tree (a null one has no MathML), which go to the stylesheet
    // as nodes, not as text. For zones that hold no character from U+E000 up (no letter beyond 16 bits, none of the
    // private use area): those go through the text form, whose stand-ins carry them.
    void OfficeMathZonesToMathML(const std::vector<CMlXMLElement>& zones,
                                 std::vector<std::optional<std::string>>& mathml);

private:
    bool CompileStylesheet();
    bool TransformZones(const std::vector<std::string>& zones, const std::vector<std::size_t>& pass,
                        std::vector<std::optional<std::string>>& mathml);
    bool TransformZoneTrees(const std::vector<CMlXMLElement>& zones, const std::vector<std::size_t>& pass,
                            std::vector<std::optional<std::string>>& mathml);
    bool WriteOfficeMath(const std::optional<std::string>& mathml);
    bool FindRelationshipTarget(const std::string& id, std::string& target) const;
    bool ConvertMathType(const std::string& part);
    bool ExtractPicture(const std::string& part);
    // The equation's text to the caller's list (or its file), with what the reader could not keep of it.
    bool WriteEquation(const std::string& text, std::vector<std::string> losses = {});
    cml_import_settings_t Settings() const;

    word_import_request request_;
    CWordImportStatus* status_;
    std::vector<std::string>* output_;
    std::uint32_t n_ = 1;
    std::vector<std::pair<std::string, std::string>> relationships_;
    std::unique_ptr<CMlXsltTransformer> transformer_;
    bool compiled_ = false;
};
