#include "convert/import/word/ml_word_docx.h"

#include "convert/import/word/ml_compound_file.h"
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xslt.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace {

constexpr char kDocumentPart[] = "word/document.xml";
constexpr char kRelationshipsPart[] = "word/_rels/document.xml.rels";
constexpr char kMathTypeProgId[] = "Equation.DSMT4";
constexpr std::size_t kObjectHeaderSize = 28;
// Embedded objects and pictures of a document; far above any equation's.
constexpr std::size_t kMaxPartBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxEntryName = 260;
constexpr std::size_t kReadPiece = 64 * 1024;
// Office Math nests a level or two per structure; no formula comes near this.
constexpr int kMaxZoneDepth = 200;
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr char kDocumentStart[] =
    "<w:document xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
constexpr char kDocumentEnd[] = "</w:document>";
// Many zones in one input of the stylesheet, which then gives one math element for each.
constexpr char kZonesStart[] =
    "<zones xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
constexpr char kZonesEnd[] = "</zones>";
// The zone text of one pass of the stylesheet: enough zones that a pass's set-up is paid rarely, few enough that a
// pass holds little memory and a pass made again zone by zone costs little.
constexpr std::size_t kZonePassBytes = 64 * 1024;
// The same for zones given as nodes: Office Math takes about 16 bytes of text a node.
constexpr std::size_t kZonePassNodes = kZonePassBytes / 16;
// The lead byte of UTF-8 from U+E000 up: the private use area the stand-ins take, and the letters beyond 16 bits.
constexpr unsigned char kFirstStandInLead = 0xEE;

std::vector<CMlXMLElement> element_children(const CMlXMLNode& node) {
    std::vector<CMlXMLElement> children;
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling()) {
        if (child.GetNodeType() == CMlXMLNode::kElement) children.emplace_back(child);
    }
    return children;
}

// Xalan's strings are 16-bit units, and the stylesheet cuts a run character by character: a letter beyond 16 bits
// (mathematical bold u, fraktur a) is cut into the halves of its pair, which the output then refuses ("Invalid
// UTF-16 surrogate pair"), and the whole zone was lost. Such letters go through the stylesheet as stand-ins of the
// private use area and are put back into the MathML it makes, where the MathML reader reads them in their look.
class wide_letter_stand_ins {
public:
    // Replaces each letter beyond 16 bits of the zone's text by its stand-in. False, with the text unchanged, when
    // the zone holds no such letter, or holds a character of the stand-ins' range itself (it is then read as it is).
    bool Hide(std::string& xml) {
        // Most documents hold no such letter: a look at the lead bytes spares them the walk character by character.
        if (std::none_of(xml.begin(), xml.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; }))
            return false;
        std::string out;
        out.reserve(xml.size());
        for (std::size_t i = 0; i < xml.size();) {
            const auto lead = static_cast<unsigned char>(xml[i]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            const std::string character = xml.substr(i, length);
            i += length;
            if (length == 3 && Code(character) >= kFirstStandIn && Code(character) <= kLastStandIn) return false;
            if (length != 4) {
                out += character;
                continue;
            }
            auto found = std::find(letters_.begin(), letters_.end(), character);
            if (found == letters_.end()) {
                if (letters_.size() > kLastStandIn - kFirstStandIn) return false;
                letters_.push_back(character);
                found = letters_.end() - 1;
            }
            out += StandIn(static_cast<unsigned>(found - letters_.begin()));
        }
        if (letters_.empty()) return false;
        xml = std::move(out);
        return true;
    }

    void Restore(std::string& mathml) const {
        for (std::size_t n = 0; n < letters_.size(); ++n) {
            const std::string stand_in = StandIn(static_cast<unsigned>(n));
            for (std::size_t at = mathml.find(stand_in); at != std::string::npos;
                 at = mathml.find(stand_in, at + letters_[n].size()))
                mathml.replace(at, stand_in.size(), letters_[n]);
        }
    }

private:
    static constexpr unsigned kFirstStandIn = 0xE000;
    static constexpr unsigned kLastStandIn = 0xF8FF;

    static unsigned Code(const std::string& three) {
        return (static_cast<unsigned char>(three[0]) & 0x0Fu) << 12 |
               (static_cast<unsigned char>(three[1]) & 0x3Fu) << 6 | (static_cast<unsigned char>(three[2]) & 0x3Fu);
    }
    static std::string StandIn(unsigned n) {
        const unsigned code = kFirstStandIn + n;
        return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    }

    std::vector<std::string> letters_;
};

class unzip_package {
public:
    explicit unzip_package(const std::string& path) : file_(unzOpen64(path.c_str())) {}
    ~unzip_package() {
        if (file_ != nullptr) unzClose(file_);
    }
    unzip_package(const unzip_package&) = delete;
    unzip_package& operator=(const unzip_package&) = delete;

    // Reads the first entry of that exact name; stops on a failed read (a negative result) and at max_bytes.
    // failure() then says why.
    template <class Buffer>
    bool Read(const std::string& name, Buffer& out, std::size_t max_bytes) {
        failure_ = "it is not a ZIP package this program reads";
        if (file_ == nullptr) return false;
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(file_, &info) != UNZ_OK) return false;
        failure_ = "it has no part " + name;
        int result = unzGoToFirstFile(file_);
        // The walk is bounded by the entry count the directory gives (and the directory's own length).
        for (ZPOS64_T entry = 0; result == UNZ_OK && entry <= info.number_entry; ++entry) {
            char entry_name[kMaxEntryName + 1] = {};
            unz_file_info64 file_info{};
            if (unzGetCurrentFileInfo64(file_, &file_info, entry_name, sizeof entry_name - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK) {
                failure_ = "its list of parts is damaged";
                return false;
            }
            if (name == entry_name) return ReadCurrent(name, out, max_bytes);
            result = unzGoToNextFile(file_);
        }
        return false;
    }

private:
    template <class Buffer>
    bool ReadCurrent(const std::string& name, Buffer& out, std::size_t max_bytes) {
        const std::string damaged = "the part " + name + " is damaged: it does not unpack";
        failure_ = damaged;
        if (unzOpenCurrentFile(file_) != UNZ_OK) return false;
        out.clear();
        std::vector<char> piece(kReadPiece);
        bool sound = true;
        for (;;) {
            const int count = unzReadCurrentFile(file_, piece.data(), static_cast<unsigned>(piece.size()));
            if (count < 0) {
                sound = false;
                break;
            }
            if (count == 0) break;
            if (static_cast<std::size_t>(count) > max_bytes - out.size()) {
                // Said as a bound, whatever size the entry claims: a bomb's part is too large, not unreadable.
                failure_ = "the part " + name + " holds more than " + std::to_string(max_bytes) +
                           " bytes once unpacked, more than this program reads of a part";
                sound = false;
                break;
            }
            out.insert(out.end(), piece.begin(), piece.begin() + count);
        }
        // Closing checks the data against its checksum once it was read whole.
        const int closed = unzCloseCurrentFile(file_);
        if (sound && closed != UNZ_OK) failure_ = damaged;
        return sound && closed == UNZ_OK;
    }

public:
    const std::string& failure() const { return failure_; }

private:
    unzFile file_;
    std::string failure_;
};

}  // namespace

std::string_view cml_omml_stylesheet_text();
std::string_view cml_omml_stylesheet() { return cml_omml_stylesheet_text(); }

bool unzip_entry_data(const std::string& package, const std::string& entry, std::vector<std::uint8_t>& data,
                      std::size_t max_bytes, std::string* why) {
    unzip_package zip(package);
    if (zip.Read(entry, data, max_bytes)) return true;
    if (why != nullptr) *why = zip.failure();
    return false;
}

std::string word_xml_failure() {
    // The parser's finding with its place, without the name of the function that reported it.
    std::string message = CMlError::GetInstance().GetMessage();
    for (const char* prefix : {"CMlXMLDocument::CreateByXML ", "XML Exception: "}) {
        if (message.rfind(prefix, 0) == 0) message.erase(0, std::strlen(prefix));
    }
    return message.empty() ? std::string("it is not well-formed XML") : message;
}

bool unzip_entry_text(const std::string& package, const std::string& entry, std::string& text, std::size_t max_bytes,
                      std::string* why) {
    unzip_package zip(package);
    if (zip.Read(entry, text, max_bytes)) return true;
    if (why != nullptr) *why = zip.failure();
    return false;
}

namespace {

struct docx_scanner {
    std::vector<docx_object>& objects;
    // Whether each zone is written as text (the tree is not kept) or given as its element.
    bool zone_text = true;

    void ReadVmlObject(const CMlXMLElement& object) {
        docx_object record;
        record.kind = docx_object::kMathType;
        for (const CMlXMLElement& child : element_children(object)) {
            const std::string name = child.GetNodeName();
            if (name == "v:shape") {
                for (const CMlXMLElement& image : element_children(child)) {
                    if (image.GetNodeName() != "v:imagedata") continue;
                    record.image_rel_id = image.GetAttribute("r:id");
                    break;
                }
            } else if (name == "o:OLEObject") {
                record.prog_id = child.GetAttribute("ProgID");
                record.ole_rel_id = child.GetAttribute("r:id");
            }
        }
        if (record.prog_id == kMathTypeProgId) objects.push_back(std::move(record));
    }

    void ReadBlip(const CMlXMLElement& fill) {
        docx_object record;
        record.kind = docx_object::kPicture;
        for (const CMlXMLElement& child : element_children(fill)) {
            if (child.GetNodeName() != "a:blip") continue;
            record.image_rel_id = child.GetAttribute("r:embed");
            break;
        }
        objects.push_back(std::move(record));
    }

    // The stylesheet's templates recurse once or more per level of a zone: a zone nested deeper than any formula
    // is skipped (its text left empty) rather than handed to it.
    static int Depth(const CMlXMLNode& node, int limit) {
        int deepest = 0;
        for (const CMlXMLElement& child : element_children(node)) {
            deepest = std::max(deepest, 1 + Depth(child, limit - 1));
            if (deepest > limit) break;
        }
        return deepest;
    }

    void ReadMath(const CMlXMLElement& math) {
        docx_object record;
        record.kind = docx_object::kOfficeMath;
        if (Depth(math, kMaxZoneDepth) <= kMaxZoneDepth) {
            if (zone_text) {
                record.math_xml = math.GetTreeXML();
            } else {
                record.math = math;
            }
        }
        objects.push_back(std::move(record));
    }

    void Scan(const CMlXMLNode& node) {
        for (const CMlXMLElement& child : element_children(node)) {
            const std::string name = child.GetNodeName();
            if (name == "w:object") {
                ReadVmlObject(child);
            } else if (name == "pic:blipFill") {
                ReadBlip(child);
            } else if (name == "m:oMath") {
                ReadMath(child);
            } else {
                Scan(child);
            }
        }
    }
};

}  // namespace

// The part is read into the light tree: the scan only walks it, and a zone's text is written from it.
bool docx_scan_objects(const std::string& document_xml, std::vector<docx_object>& objects, CWordImportStatus* status) {
    CMlXMLTree document;
    if (!document.CreateByXML(document_xml)) {
        status->set_code(CWordImportStatus::kXmlParse,
                         std::string("the part ") + kDocumentPart + ": " + word_xml_failure());
        return false;
    }
    docx_scanner scanner{objects, true};
    scanner.Scan(document.GetRootElement());
    return true;
}

bool docx_scan_objects(const std::string& document_xml, CMlXMLTree& document, std::vector<docx_object>& objects,
                       CWordImportStatus* status) {
    if (!document.CreateByXML(document_xml)) {
        status->set_code(CWordImportStatus::kXmlParse,
                         std::string("the part ") + kDocumentPart + ": " + word_xml_failure());
        return false;
    }
    docx_scanner scanner{objects, false};
    scanner.Scan(document.GetRootElement());
    return true;
}

CWordDocxImporter::CWordDocxImporter(const word_import_request& request, CWordImportStatus* status,
                                     std::vector<std::string>* output)
    : request_(request), status_(status), output_(output) {
    request_.output_folder = word_folder(request_.output_folder);
    request_.picture_folder = word_folder(request_.picture_folder);
    if (request_.mathml_dtd_path.size() > 255) request_.mathml_dtd_path.resize(255);
}

CWordDocxImporter::~CWordDocxImporter() = default;

cml_import_settings_t CWordDocxImporter::Settings() const {
    cml_import_settings_t settings;
    settings.compact = static_cast<std::int16_t>(request_.format_option);
    settings.platform = static_cast<std::int16_t>(request_.target_platform);
    settings.version = 774;
    settings.math_index = 1;
    std::memcpy(settings.dtd_path, request_.mathml_dtd_path.c_str(), request_.mathml_dtd_path.size() + 1);
    return settings;
}

bool CWordDocxImporter::Run() {
    if ((!request_.equations_in_memory && !make_folder_path(request_.output_folder)) ||
        (request_.save_pictures && !make_folder_path(request_.picture_folder))) {
        status_->set_code(CWordImportStatus::kFolderFailed);
        return false;
    }
    std::string text;
    std::string why;
    if (!unzip_entry_text(request_.source, kDocumentPart, text, kCmlMaxXmlTextBytes, &why)) {
        status_->set_code(CWordImportStatus::kUnzipFailed, why);
        return false;
    }
    // The zones go to the stylesheet as nodes of the scanned tree, unless the part holds characters the stylesheet
    // cannot take as they stand (letters beyond 16 bits), which the text form's stand-ins carry.
    const bool zones_as_nodes = std::none_of(text.begin(), text.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= kFirstStandInLead; });
    CMlXMLTree document;
    std::vector<docx_object> objects;
    if (zones_as_nodes ? !docx_scan_objects(text, document, objects, status_)
                       : !docx_scan_objects(text, objects, status_))
        return false;
    text.clear();
    if (!unzip_entry_text(request_.source, kRelationshipsPart, text, kCmlMaxXmlTextBytes, &why)) {
        status_->set_code(CWordImportStatus::kUnzipFailed, why);
        return false;
    }
    {
        CMlXMLDocument relationships;
        if (!relationships.CreateByXML(text)) {
            status_->set_code(CWordImportStatus::kXmlParse,
                              std::string("the part ") + kRelationshipsPart + ": " + word_xml_failure());
            return false;
        }
        for (const CMlXMLElement& child : element_children(relationships.GetRootElement())) {
            if (child.GetNodeName() == "Relationship")
                relationships_.emplace_back(child.GetAttribute("Id"), child.GetAttribute("Target"));
        }
    }
    // The Office Math zones are made MathML together, before the objects are taken in their order.
    std::vector<std::optional<std::string>> zone_mathml;
    if (zones_as_nodes) {
        std::vector<CMlXMLElement> zones;
        for (const docx_object& object : objects) {
            if (object.kind == docx_object::kOfficeMath) zones.push_back(object.math);
        }
        OfficeMathZonesToMathML(zones, zone_mathml);
    } else {
        std::vector<std::string> zones;
        for (docx_object& object : objects) {
            if (object.kind == docx_object::kOfficeMath) zones.push_back(std::move(object.math_xml));
        }
        OfficeMathZonesToMathML(zones, zone_mathml);
    }
    std::size_t zone = 0;
    for (const docx_object& object : objects) {
        std::string target;
        if (object.kind == docx_object::kMathType) {
            if (!FindRelationshipTarget(object.ole_rel_id, target) || !ConvertMathType("word/" + target)) return false;
        } else if (object.kind == docx_object::kOfficeMath) {
            if (!WriteOfficeMath(zone_mathml[zone++])) return false;
        }
        if (request_.save_pictures && object.kind != docx_object::kOfficeMath) {
            if (!FindRelationshipTarget(object.image_rel_id, target) || !ExtractPicture("word/" + target)) return false;
        }
        ++n_;
    }
    if (n_ == 1) {
        status_->set_code(CWordImportStatus::kNoEquation);
        return false;
    }
    return true;
}

bool CWordDocxImporter::FindRelationshipTarget(const std::string& id, std::string& target) const {
    for (const auto& [key, value] : relationships_) {
        if (key == id) {
            target = value;
            return true;
        }
    }
    return false;
}

bool CWordDocxImporter::WriteEquation(const std::string& text, std::vector<std::string> losses) {
    if (!losses.empty()) status_->AddLosses({output_->size(), n_, std::move(losses)});
    if (request_.equations_in_memory) {
        output_->push_back(text);
        return true;
    }
    const std::string path = request_.output_folder + request_.name + "_" + std::to_string(n_) + ".tmp";
    const int code = word_write_file(path, text.data(), text.size());
    if (code != CWordImportStatus::kNone) {
        status_->set_code(code);
        return false;
    }
    output_->push_back(path);
    return true;
}

// The embedded object is read from memory: it never needs a file of its own on disk.
bool CWordDocxImporter::ConvertMathType(const std::string& part) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!unzip_entry_data(request_.source, part, bytes, kMaxPartBytes, &why)) {
        status_->set_code(CWordImportStatus::kUnzipFailed, why);
        return false;
    }
    CCompoundFile object(std::move(bytes), status_);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::string text;
    std::vector<std::string> losses;
    if (object.IsOpen() && object.FindStream(u"Equation Native", &data, &size)) {
        cml_import_settings_t settings = Settings();
        if (size < kObjectHeaderSize) {
            status_->LogDetail(kWordLogMathTypeNotSupported);
            return true;
        }
        if (!word_mathtype_to_qvf(data + kObjectHeaderSize, size - kObjectHeaderSize, settings,
                                  "in the part " + part + " of the document", text, losses, status_))
            return true;
    } else if (object.IsOpen() && object.FindStream(u"Contents", &data, &size) && size >= kObjectHeaderSize) {
        text.assign(reinterpret_cast<const char*>(data) + kObjectHeaderSize, size - kObjectHeaderSize);
    } else {
        status_->set_code(CWordImportStatus::kNoNativeData);
        return false;
    }
    return WriteEquation(text, std::move(losses));
}

// The extension is taken from the part's name only when it is letters and digits: anything else (a separator, a
// parent-folder step) could place the picture outside its folder.
bool CWordDocxImporter::ExtractPicture(const std::string& part) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!unzip_entry_data(request_.source, part, bytes, kMaxPartBytes, &why)) {
        status_->set_code(CWordImportStatus::kUnzipFailed, why);
        return false;
    }
    std::string extension;
    const std::size_t dot = part.rfind('.');
    if (dot != std::string::npos && dot + 1 < part.size() &&
        std::all_of(part.begin() + static_cast<std::ptrdiff_t>(dot) + 1, part.end(),
                    [](unsigned char c) { return std::isalnum(c) != 0; }))
        extension = part.substr(dot);
    const std::string path = request_.picture_folder + request_.name + "_" + std::to_string(n_) + extension;
    status_->LogTarget(path);
    if (!backup_existing_file(path, request_.rename_existing_pictures, status_)) {
        status_->set_code(CWordImportStatus::kFileExists);
        return false;
    }
    const int code = word_write_file(path, bytes.data(), bytes.size());
    if (code != CWordImportStatus::kNone) {
        status_->set_code(code);
        return false;
    }
    return true;
}

// The stylesheet is compiled once for the document, not once per zone.
bool CWordDocxImporter::CompileStylesheet() {
    if (!transformer_) {
        transformer_ = std::make_unique<CMlXsltTransformer>();
        compiled_ = transformer_->Compile(std::string(cml_omml_stylesheet()));
    }
    return compiled_;
}

bool CWordDocxImporter::OfficeMathToMathML(const std::string& math_xml, std::string& mathml) {
    if (math_xml.empty() || !CompileStylesheet()) return false;
    std::string zone = math_xml;
    wide_letter_stand_ins wide;
    const bool hidden = wide.Hide(zone);
    mathml_fixup_context context(status_, request_.target_platform);
    if (!transformer_->Transform(std::string(kXmlDeclaration) + kDocumentStart + zone + kDocumentEnd, context))
        return false;
    if (hidden) context.ChangeText([&](std::string& text) { wide.Restore(text); });
    if (!context.Fixup(mathml)) return false;
    mathml = std::string(kXmlDeclaration) + mathml;
    return true;
}

void CWordDocxImporter::OfficeMathZonesToMathML(const std::vector<std::string>& zones,
                                                std::vector<std::optional<std::string>>& mathml) {
    mathml.assign(zones.size(), std::nullopt);
    std::vector<std::size_t> pass;
    std::size_t bytes = 0;
    const auto make_pass = [&] {
        if (!TransformZones(zones, pass, mathml)) {
            for (const std::size_t i : pass) {
                std::string one;
                if (OfficeMathToMathML(zones[i], one)) mathml[i] = std::move(one);
            }
        }
        pass.clear();
        bytes = 0;
    };
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // A zone left empty (nested too deeply) has no MathML.
        if (zones[i].empty()) continue;
        pass.push_back(i);
        bytes += zones[i].size();
        if (bytes >= kZonePassBytes) make_pass();
    }
    if (!pass.empty()) make_pass();
}

// The stylesheet's result goes straight into the repairs' tree, with no text written and parsed again between them.
bool CWordDocxImporter::TransformZones(const std::vector<std::string>& zones, const std::vector<std::size_t>& pass,
                                       std::vector<std::optional<std::string>>& mathml) {
    if (!CompileStylesheet()) return false;
    std::string text;
    for (const std::size_t i : pass) text += zones[i];
    // One table of stand-ins for the pass: a stand-in is put back wherever it ends, as it is for one zone.
    wide_letter_stand_ins wide;
    const bool hidden = wide.Hide(text);
    // A pass that fails is made again zone by zone, which says what failed: nothing is reported from here.
    CWordImportStatus unreported;
    mathml_fixup_context context(&unreported, request_.target_platform);
    if (!transformer_->Transform(std::string(kXmlDeclaration) + kZonesStart + text + kZonesEnd, context)) return false;
    text.clear();
    if (hidden) context.ChangeText([&](std::string& changed) { wide.Restore(changed); });
    std::vector<std::string> each;
    if (!context.FixupEach(each) || each.size() != pass.size()) return false;
    for (std::size_t k = 0; k < pass.size(); ++k) mathml[pass[k]] = kXmlDeclaration + each[k];
    return true;
}

namespace {

std::size_t node_count(const CMlXMLNode& node) {
    std::size_t count = 1;
    for (CMlXMLNode child = node.GetFirstChild(); !child.IsNull(); child = child.GetNextSibling())
        count += node_count(child);
    return count;
}

}  // namespace

void CWordDocxImporter::OfficeMathZonesToMathML(const std::vector<CMlXMLElement>& zones,
                                                std::vector<std::optional<std::string>>& mathml) {
    mathml.assign(zones.size(), std::nullopt);
    std::vector<std::size_t> pass;
    std::size_t nodes = 0;
    const auto make_pass = [&] {
        if (!TransformZoneTrees(zones, pass, mathml)) {
            // Made again as text, which says what failed, zone by zone if need be.
            std::vector<std::string> texts(zones.size());
            for (const std::size_t i : pass) texts[i] = zones[i].GetTreeXML();
            if (!TransformZones(texts, pass, mathml)) {
                for (const std::size_t i : pass) {
                    std::string one;
                    if (OfficeMathToMathML(texts[i], one)) mathml[i] = std::move(one);
                }
            }
        }
        pass.clear();
        nodes = 0;
    };
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // A zone left out (nested too deeply) has no MathML.
        if (zones[i].IsNull()) continue;
        pass.push_back(i);
        nodes += node_count(zones[i]);
        if (nodes >= kZonePassNodes) make_pass();
    }
    if (!pass.empty()) make_pass();
}

bool CWordDocxImporter::TransformZoneTrees(const std::vector<CMlXMLElement>& zones,
                                           const std::vector<std::size_t>& pass,
                                           std::vector<std::optional<std::string>>& mathml) {
    if (!CompileStylesheet()) return false;
    std::vector<CMlXMLElement> elements;
    elements.reserve(pass.size());
    for (const std::size_t i : pass) elements.push_back(zones[i]);
    CWordImportStatus unreported;
    mathml_fixup_context context(&unreported, request_.target_platform);
    if (!transformer_->Transform("zones", elements, context)) return false;
    std::vector<std::string> each;
    if (!context.FixupEach(each) || each.size() != pass.size()) return false;
    for (std::size_t k = 0; k < pass.size(); ++k) mathml[pass[k]] = kXmlDeclaration + each[k];
    return true;
}

bool CWordDocxImporter::WriteOfficeMath(const std::optional<std::string>& mathml) {
    std::string text;
    if (!mathml) {
        status_->LogDetail(kWordLogOfficeMathNotSupported);
        return true;
    }
    if (!cml_mathml_to_qvf(*mathml, text, Settings())) {
        // The MathML reader's reason, as it gives it for a MathML file: a table larger than an equation's matrix
        // says the limit.
        status_->LogDetail(std::string(kWordLogOfficeMathNotSupported) + ": " + cml_failure_reason());
        return true;
    }
    return WriteEquation(text);
}
