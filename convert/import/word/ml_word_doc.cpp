#include "convert/import/word/ml_word_doc.h"

#include "convert/import/word/ml_word_picture.h"
#include "convert/ml_convert.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

constexpr std::size_t kFibSize = 898;
constexpr std::uint16_t kRefusedIdent = 0x37FE;
constexpr std::uint16_t kFirstNFib = 105;
constexpr std::uint16_t kComplexFlag = 0x0004;
constexpr std::uint16_t kTable1Flag = 0x0200;
constexpr std::size_t kFcStshf = 162;
constexpr std::size_t kFcPlcfSed = 202;
constexpr std::size_t kFcPlcfBteChpx = 250;
constexpr std::size_t kFcPlcfBtePapx = 258;
constexpr std::size_t kFcClx = 418;
constexpr std::size_t kPcdSize = 8;
constexpr std::uint32_t kCompressedFlag = 0x40000000u;
constexpr std::size_t kPageSize = 512;
// A CHPX page holds crun + 1 offsets of four bytes and crun one-byte offsets before its last byte.
constexpr std::size_t kMaxRunsPerPage = (kPageSize - 1 - 4) / 5;
constexpr std::size_t kPicfSize = 68;
// Every equation stream starts with a header of this size before its data.
constexpr std::size_t kObjectHeaderSize = 28;
constexpr std::uint16_t kPictureChar = 0x01;
constexpr std::uint16_t kFieldSeparator = 0x14;

// The class of an object storage, by its CLSID bytes as stored (little-endian fields).
enum object_kind { kUnknownKind = 0, kOwnKind = 1, kMathTypeKind = 2 };
struct known_class {
    std::uint8_t clsid[16];
    object_kind kind;
};
constexpr known_class kKnownClasses[] = {
    {{0xCA, 0x78, 0xB1, 0xC5, 0x8D, 0xF0, 0xD1, 0x4F, 0xB0, 0x10, 0xC0, 0x44, 0x6B, 0xDE, 0x6B, 0xF8}, kOwnKind},
    {{0x03, 0xCE, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}, kMathTypeKind},
    {{0x02, 0xCE, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}, kMathTypeKind},
};

object_kind class_kind(const std::uint8_t* clsid) {
    for (const known_class& known : kKnownClasses) {
        if (std::memcmp(known.clsid, clsid, 16) == 0) return known.kind;
    }
    return kUnknownKind;
}

std::uint16_t u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// Opcodes whose operand is fixed: opcode and operand length.
struct sprm_size {
    std::uint16_t opcode;
    std::uint8_t size;
};
constexpr sprm_size kSprmSizes[] = {
    {0x2A33, 0}, {0x4804, 2}, {0x4807, 2},  {0x4845, 2}, {0x4852, 2}, {0x485F, 2}, {0x4863, 2}, {0x4867, 2},
    {0x486B, 2}, {0x486D, 2}, {0x486E, 2},  {0x4873, 2}, {0x4874, 2}, {0x4888, 2}, {0x4A41, 2}, {0x4A43, 2},
    {0x4A4D, 2}, {0x4A4F, 2}, {0x4A50, 2},  {0x4A51, 2}, {0x4A5E, 2}, {0x4A60, 2}, {0x4A61, 2}, {0x8840, 2},
    {0xCA71, 2}, {0xCA4A, 3}, {0xEA08, 3},  {0xEA3F, 3}, {0x4866, 4}, {0x6805, 4}, {0x6815, 4}, {0x6816, 4},
    {0x6817, 4}, {0x6864, 4}, {0x6865, 4},  {0x6870, 4}, {0x6877, 4}, {0x6887, 4}, {0x6A09, 4}, {0x6A12, 4},
    {0xCA72, 4}, {0xCA57, 7}, {0xCA62, 39},
};

}  // namespace

void CWordStream::Need(std::size_t n) const {
    if (n > size_ - position_) throw std::out_of_range("read past the end of a Word stream");
}

void CWordStream::Seek(std::int64_t offset, int origin) {
    std::int64_t base = 0;
    if (origin == kFromCurrent) base = static_cast<std::int64_t>(position_);
    if (origin == kFromEnd) base = static_cast<std::int64_t>(size_);
    const std::int64_t target = origin == kFromEnd ? base - offset : base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(size_)) throw std::out_of_range("seek outside a Word stream");
    position_ = static_cast<std::size_t>(target);
}

std::size_t CWordStream::Read(void* out, std::size_t n) {
    const std::size_t count = std::min(n, Left());
    if (count > 0) std::memcpy(out, data_ + position_, count);
    position_ += count;
    return count;
}

std::uint8_t CWordStream::ReadByte() {
    Need(1);
    return data_[position_++];
}

std::uint16_t CWordStream::ReadU16() {
    Need(2);
    const std::uint16_t value = u16(data_ + position_);
    position_ += 2;
    return value;
}

std::uint32_t CWordStream::ReadU32() {
    Need(4);
    const std::uint32_t value = CCompoundFile::U32(data_ + position_);
    position_ += 4;
    return value;
}

void CWordStream::Skip(std::size_t n) {
    Need(n);
    position_ += n;
}

CWordDocImporter::CWordDocImporter(const word_import_request& request, CWordImportStatus* status,
                                   std::vector<std::string>* output)
    : request_(request), status_(status), output_(output) {
    request_.output_folder = word_folder(request_.output_folder);
    request_.picture_folder = word_folder(request_.picture_folder);
}

bool CWordDocImporter::Run() {
    if ((!request_.equations_in_memory && !make_folder_path(request_.output_folder)) ||
        (request_.save_pictures && !make_folder_path(request_.picture_folder))) {
        status_->set_code(CWordImportStatus::kFolderFailed);
        return false;
    }
    file_ = std::make_unique<CCompoundFile>(request_.source, status_);
    if (!file_->IsOpen()) return false;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // The FIB's fields up to the piece table's must be there: a shorter stream is not a document of these versions.
    if (!file_->FindStream(u"WordDocument", &data, &size) || size < kFibSize) {
        status_->set_code(CWordImportStatus::kBadFormat, size < kFibSize && data != nullptr
                                                             ? "the stream WordDocument holds " + std::to_string(size) +
                                                                   " bytes, fewer than its header"
                                                             : std::string("it has no stream WordDocument"));
        return false;
    }
    fib_.assign(data, data + kFibSize);
    if (u16(fib_.data()) == kRefusedIdent || u16(fib_.data() + 2) < kFirstNFib) return false;
    word_ = std::make_unique<CWordStream>(data, size);
    const std::uint16_t flags = u16(fib_.data() + 10);
    if (!file_->FindStream((flags & kTable1Flag) != 0 ? u"1Table" : u"0Table", &data, &size)) {
        status_->set_code(CWordImportStatus::kBadFormat,
                          std::string("it has no stream ") + ((flags & kTable1Flag) != 0 ? "1Table" : "0Table"));
        return false;
    }
    table_ = std::make_unique<CWordStream>(data, size);
    if (file_->FindStream(u"Data", &data, &size)) data_ = std::make_unique<CWordStream>(data, size);
    if ((flags & kComplexFlag) != 0) {
        status_->set_code(CWordImportStatus::kComplex);
        return false;
    }
    if (!Load()) return false;
    if (n_ == 1) {
        status_->set_code(CWordImportStatus::kNoEquation);
        return false;
    }
    return true;
}

bool CWordDocImporter::Load() {
    try {
        return ReadPieceTable() && CheckOtherTables() && ReadChpxBinTable() && ExtractObjects();
    } catch (const std::out_of_range& damage) {
        status_->set_code(CWordImportStatus::kBadFormat, damage.what());
        return false;
    } catch (const std::bad_alloc&) {
        status_->set_code(CWordImportStatus::kMemory);
        return false;
    }
}

CWordStream CWordDocImporter::TableRange(std::uint32_t fc, std::uint32_t lcb) const {
    if (fc > table_->Size() || lcb > table_->Size() - fc) throw std::out_of_range("table outside the table stream");
    return CWordStream(table_->Data() + fc, lcb);
}

bool CWordDocImporter::ReadPieceTable() {
    CWordStream clx =
        TableRange(CCompoundFile::U32(fib_.data() + kFcClx), CCompoundFile::U32(fib_.data() + kFcClx + 4));
    while (clx.Left() > 0) {
        const std::uint8_t clxt = clx.ReadByte();
        if (clxt == 1) {
            const std::int16_t modifiers = static_cast<std::int16_t>(clx.ReadU16());
            if (modifiers < 0) throw std::out_of_range("negative property size in the piece table");
            clx.Skip(static_cast<std::size_t>(modifiers));
            continue;
        }
        if (clxt != 2) {
            status_->set_code(CWordImportStatus::kBadFormat,
                              "the piece table holds an entry of kind " + std::to_string(clxt) + ", which is none");
            return false;
        }
        const std::uint32_t lcb = clx.ReadU32();
        // The piece table is k + 1 positions and k descriptors of 8 bytes; it must lie in what is left.
        if (lcb > clx.Left()) throw std::out_of_range("piece table past the table stream");
        pieces_.clear();
        if (lcb == 0) continue;
        if (lcb < 4 + 4 + kPcdSize) throw std::out_of_range("piece table too short");
        const std::size_t count = (lcb - 4) / 12;
        std::vector<std::uint32_t> cps(count + 1);
        for (std::uint32_t& cp : cps) cp = clx.ReadU32();
        for (std::size_t i = 0; i < count; ++i) {
            clx.Skip(2);
            const std::uint32_t fc = clx.ReadU32();
            clx.Skip(2);
            Piece piece;
            piece.cp_start = cps[i];
            piece.cp_end = std::max(cps[i], cps[i + 1]);
            piece.width = (fc & kCompressedFlag) != 0 ? 1 : 2;
            piece.byte_start = (fc & kCompressedFlag) != 0 ? (fc & ~kCompressedFlag) / 2 : fc;
            // The piece's text must lie in the document stream: its length bounds the walk.
            const std::size_t characters = piece.cp_end - piece.cp_start;
            if (piece.byte_start > word_->Size() || characters > (word_->Size() - piece.byte_start) / piece.width)
                throw std::out_of_range("piece text past the document stream");
            pieces_.push_back(piece);
        }
        clx.Skip(lcb - 4 * (count + 1) - kPcdSize * count);
    }
    return true;
}

// The style sheet, the paragraph bin table and the section table say nothing the walk needs, but a document whose
// tables lie outside its table stream is damaged and is refused as such.
bool CWordDocImporter::CheckOtherTables() {
    for (std::size_t at : {kFcStshf, kFcPlcfBtePapx, kFcPlcfSed}) {
        const std::uint32_t lcb = CCompoundFile::U32(fib_.data() + at + 4);
        if (lcb != 0) TableRange(CCompoundFile::U32(fib_.data() + at), lcb);
    }
    return true;
}

bool CWordDocImporter::ReadChpxBinTable() {
    const std::uint32_t lcb = CCompoundFile::U32(fib_.data() + kFcPlcfBteChpx + 4);
    if (lcb == 0) return true;
    CWordStream table = TableRange(CCompoundFile::U32(fib_.data() + kFcPlcfBteChpx), lcb);
    if (lcb < 4) throw std::out_of_range("character bin table too short");
    const std::size_t count = (lcb - 4) / 8;
    chpx_fcs_.resize(count + 1);
    for (std::uint32_t& fc : chpx_fcs_) fc = table.ReadU32();
    chpx_pages_.resize(count);
    for (std::uint32_t& page : chpx_pages_) page = table.ReadU32() & 0x3FFFFF;
    return true;
}

const CWordDocImporter::ChpxPage& CWordDocImporter::LoadChpxPage(std::uint32_t number) {
    if (number != 0 && page_.number == number && !page_.bytes.empty()) return page_;
    const std::size_t at = static_cast<std::size_t>(number) * kPageSize;
    if (at > word_->Size() || kPageSize > word_->Size() - at) throw std::out_of_range("character page past the stream");
    ChpxPage page;
    page.number = number;
    page.bytes.assign(word_->Data() + at, word_->Data() + at + kPageSize);
    const std::size_t runs = page.bytes[kPageSize - 1];
    // The offsets of crun runs must fit the page before its count byte.
    if (runs == 0 || runs > kMaxRunsPerPage) throw std::out_of_range("character page with more runs than fit");
    for (std::size_t i = 0; i <= runs; ++i) page.fcs.push_back(CCompoundFile::U32(page.bytes.data() + 4 * i));
    for (std::size_t i = 0; i < runs; ++i) {
        const std::uint16_t offset = static_cast<std::uint16_t>(2 * page.bytes[4 * (runs + 1) + i]);
        std::uint8_t length = 0;
        if (offset != 0) {
            if (offset >= kPageSize - 1) throw std::out_of_range("run properties outside the page");
            length = page.bytes[offset];
            if (offset + 1u + length > kPageSize - 1) throw std::out_of_range("run properties past the page");
        }
        page.modifiers.emplace_back(static_cast<std::uint16_t>(offset + 1), length);
    }
    page_ = std::move(page);
    return page_;
}

CWordDocImporter::CharRun CWordDocImporter::FindRun(std::size_t offset) {
    CharRun run;
    if (chpx_pages_.empty()) {
        // No character properties at all: one plain run to the end of the stream.
        run.start = 0;
        run.end = word_->Size();
        return run;
    }
    std::size_t bin = chpx_pages_.size() - 1;
    for (std::size_t i = 0; i < chpx_pages_.size(); ++i) {
        if (chpx_fcs_[i] <= offset && offset < chpx_fcs_[i + 1]) {
            bin = i;
            break;
        }
    }
    const ChpxPage* page = &LoadChpxPage(chpx_pages_[bin]);
    while (offset >= page->fcs.back() && bin + 1 < chpx_pages_.size()) page = &LoadChpxPage(chpx_pages_[++bin]);
    std::size_t j = page->modifiers.size() - 1;
    for (std::size_t i = 0; i + 1 < page->fcs.size(); ++i) {
        if (page->fcs[i] <= offset && offset < page->fcs[i + 1]) {
            j = i;
            break;
        }
    }
    run.start = page->fcs[j];
    run.end = page->fcs[j + 1];
    if (page->modifiers[j].second != 0) {
        run.sprms = page->bytes.data() + page->modifiers[j].first;
        run.sprm_size = page->modifiers[j].second;
    }
    return run;
}

void CWordDocImporter::ApplySprms(const std::uint8_t* sprms, std::size_t size, RunProperties& properties) {
    std::size_t at = 0;
    auto operand_byte = [&]() -> std::uint8_t { return at < size ? sprms[at] : 0; };
    while (at + 3 <= size) {
        const std::uint16_t opcode = u16(sprms + at);
        at += 2;
        switch (opcode) {
            case 0x0855:
                properties.fSpec = operand_byte();
                ++at;
                continue;
            case 0x0856:
                properties.fObj = operand_byte();
                ++at;
                continue;
            case 0x0806:
                properties.fData = operand_byte();
                ++at;
                continue;
            case 0x080A:
                properties.fOle2 = operand_byte();
                ++at;
                continue;
            case 0x6A03:
            case 0x680E:
                if (at + 4 > size) return;
                properties.location = CCompoundFile::U32(sprms + at);
                if (opcode == 0x6A03) properties.fSpec = 1;
                at += 4;
                continue;
            case 0x4A30:
                if (at + 2 > size) return;
                properties.istd = u16(sprms + at);
                at += 2;
                continue;
            case 0xCA47:
            case 0xCA4C:
                at += 1 + operand_byte();
                continue;
            case 0xCA31: {
                const int n = operand_byte();
                at += 1 + static_cast<std::size_t>(std::max(0, (n - 6) / 2 * 2 + 6));
                continue;
            }
            default:
                break;
        }
        std::size_t skip = 1;
        for (const sprm_size& known : kSprmSizes) {
            if (known.opcode == opcode) skip = known.size;
        }
        at += skip;
    }
}

bool CWordDocImporter::ExtractObjects() {
    for (const Piece& piece : pieces_) {
        word_->Seek(static_cast<std::int64_t>(piece.byte_start), CWordStream::kFromStart);
        RunProperties properties;
        bool have_run = false;
        CharRun run;
        for (std::uint32_t cp = piece.cp_start; cp < piece.cp_end; ++cp) {
            const std::size_t offset = word_->Tell();
            // A new run whenever the text leaves the current one; its properties replace the old ones even when a
            // piece begins inside it.
            if (!have_run || offset >= run.end || offset < run.start) {
                run = FindRun(offset);
                have_run = true;
                properties = RunProperties();
                if (run.sprms != nullptr) ApplySprms(run.sprms, run.sprm_size, properties);
                // A run that does not hold the offset (a damaged page) must not be asked again for every character.
                if (offset >= run.end || offset < run.start) {
                    run.start = offset;
                    run.end = offset + piece.width;
                }
            }
            if (properties.fSpec == 0) {
                word_->Skip(piece.width);
                continue;
            }
            const std::uint16_t character = piece.width == 1 ? word_->ReadByte() : word_->ReadU16();
            if (!ExtractObject(character, properties)) break;
        }
    }
    return true;
}

bool CWordDocImporter::ExtractObject(std::uint16_t character, const RunProperties& properties) {
    if (character == kPictureChar) {
        if (!picture_pending_) return true;
        if (request_.save_pictures && !ExtractPicture(properties.location)) return false;
        ++n_;
        picture_pending_ = false;
        return true;
    }
    if (character == kFieldSeparator && properties.fOle2 != 0) {
        if (picture_pending_) ++n_;
        return ExtractMathType(properties.location);
    }
    return true;
}

bool CWordDocImporter::FindObjectStream(const std::uint8_t* storage, const std::u16string& name,
                                        const std::uint8_t** data, std::size_t* size) const {
    const std::array<std::uint8_t, CCompoundFile::kNameSize> field = CCompoundFile::NameField(name);
    // The children form a tree of sibling links; each entry is visited at most once, so a cycle ends the walk.
    std::vector<std::uint32_t> pending{CCompoundFile::U32(storage + CCompoundFile::kChildAt)};
    std::unordered_set<std::uint32_t> seen;
    std::uint8_t entry[CCompoundFile::kEntrySize];
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index == CCompoundFile::kNoStream || !seen.insert(index).second || !file_->FindEntryByIndex(index, entry))
            continue;
        if (std::memcmp(entry, field.data(), CCompoundFile::kNameSize) == 0 &&
            entry[CCompoundFile::kTypeAt] == CCompoundFile::kStream)
            return file_->FindStreamByIndex(index, data, size);
        pending.push_back(CCompoundFile::U32(entry + CCompoundFile::kLeftAt));
        pending.push_back(CCompoundFile::U32(entry + CCompoundFile::kRightAt));
    }
    return false;
}

bool CWordDocImporter::ExtractMathType(std::uint32_t object) {
    picture_pending_ = false;
    const std::string storage_name = "_" + std::to_string(object);
    const std::array<std::uint8_t, CCompoundFile::kNameSize> field =
        CCompoundFile::NameField(std::u16string(storage_name.begin(), storage_name.end()));
    std::uint8_t storage[CCompoundFile::kEntrySize];
    if (!file_->FindEntry(field.data(), storage) ||
        CCompoundFile::U32(storage + CCompoundFile::kChildAt) == CCompoundFile::kNoStream) {
        status_->LogDetail(kWordLogOleNotSupported);
        return true;
    }
    const object_kind kind = class_kind(storage + CCompoundFile::kClsidAt);
    if (kind == kUnknownKind) return true;
    picture_pending_ = true;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    const bool found = kind == kMathTypeKind ? FindObjectStream(storage, u"Equation Native", &data, &size)
                                             : FindObjectStream(storage, u"Contents", &data, &size) ||
                                                   FindObjectStream(storage, u"Equation Native", &data, &size);
    if (!found) {
        status_->LogDetail(kWordLogOleNotSupported);
        return true;
    }
    if (size < kObjectHeaderSize) {
        status_->LogDetail(kWordLogMathTypeNotSupported);
        return true;
    }
    data += kObjectHeaderSize;
    size -= kObjectHeaderSize;
    std::string text;
    std::vector<std::string> losses;
    if (kind == kOwnKind) {
        text.assign(reinterpret_cast<const char*>(data), size);
    } else {
        cml_import_settings_t settings;
        settings.compact = static_cast<std::int16_t>(request_.format_option);
        settings.platform = static_cast<std::int16_t>(request_.target_platform);
        settings.version = 774;
        settings.math_index = 1;
        // The MathType reader first; the direct import reads what it has no form for, as the document does.
        if (!word_mathtype_to_qvf(data, size, settings,
                                  "in the stream Equation Native of OLE object " + storage_name + ", equation " +
                                      std::to_string(n_) + " of the document",
                                  text, losses, status_))
            return true;
    }
    return WriteEquation(text, std::move(losses));
}

bool CWordDocImporter::WriteEquation(const std::string& text, std::vector<std::string> losses) {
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

bool CWordDocImporter::ExtractPicture(std::uint32_t location) {
    if (!data_) {
        status_->set_code(CWordImportStatus::kBadFormat, "an object's picture is in a stream Data the file lacks");
        return false;
    }
    // The picture header's own sizes must agree with each other and with the Data stream.
    if (location > data_->Size() || kPicfSize > data_->Size() - location) {
        status_->set_code(
            CWordImportStatus::kBadFormat,
            "an object's picture lies at byte " + std::to_string(location) + ", past the end of the stream Data");
        return false;
    }
    const std::uint8_t* picf = data_->Data() + location;
    const std::uint32_t lcb = CCompoundFile::U32(picf);
    const std::uint16_t header = u16(picf + 4);
    const std::size_t available = data_->Size() - location - kPicfSize;
    if (lcb < header || lcb - header > available) {
        status_->set_code(CWordImportStatus::kBadFormat);
        return false;
    }
    CWordPicture picture(picf + kPicfSize, lcb - header, request_.rename_existing_pictures, status_);
    bool recognised = false;
    if (!picture.Read(request_.picture_folder + request_.name + "_" + std::to_string(n_), &recognised)) return false;
    if (!recognised) status_->LogDetail(kWordLogImageNotSupported);
    return true;
}
