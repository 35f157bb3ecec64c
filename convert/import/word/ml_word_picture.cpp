#include "convert/import/word/ml_word_picture.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

constexpr std::uint16_t kShapeContainer = 0xF004;
constexpr std::uint16_t kBlipStoreEntry = 0xF007;
constexpr std::uint16_t kFirstBlip = 0xF018;
constexpr std::uint16_t kEmfBlip = 0xF01A;
constexpr std::uint16_t kPictBlip = 0xF01C;
constexpr std::uint16_t kJpegBlip = 0xF01D;
constexpr std::uint16_t kDibBlip = 0xF01F;
constexpr std::size_t kBseHeaderSize = 36;
constexpr std::size_t kUidSize = 16;
constexpr std::size_t kMetafileHeaderSize = 34;
constexpr std::size_t kPictFileHeader = 512;
constexpr std::uint8_t kDeflated = 0;
// Record instances that mean one UID; any other instance adds a second one.
constexpr std::uint16_t kSingleUidMetafile[] = {0x3D4, 0x216, 0x542};
constexpr std::uint16_t kSingleUidBitmap[] = {0x46A, 0x6E0, 0x7A8};
// Deflate never packs more than about 1032 bytes into one, and no metafile of an equation comes near this size.
constexpr std::size_t kMaxDeflateRatio = 1032;
constexpr std::size_t kMaxPictureBytes = 256u * 1024u * 1024u;

struct record_header {
    std::uint16_t instance;
    std::uint16_t type;
    std::uint32_t length;
};

record_header read_header(CWordStream& reader) {
    record_header header{};
    header.instance = static_cast<std::uint16_t>(reader.ReadU16() >> 4);
    header.type = reader.ReadU16();
    header.length = reader.ReadU32();
    return header;
}

}  // namespace

bool inflate_buffer(const std::uint8_t* input, std::size_t input_size, std::size_t expected,
                    std::vector<std::uint8_t>& output) {
    if (input_size > UINT_MAX || expected > UINT_MAX) return false;
    output.assign(expected, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(input_size);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(expected);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return false;
    output.resize(produced);
    return true;
}

CWordPicture::CWordPicture(const std::uint8_t* data, std::size_t size, bool rename, CWordImportStatus* status)
    : reader_(data, size), rename_(rename), status_(status) {}

bool CWordPicture::Read(const std::string& base_path, bool* recognised) {
    base_path_ = base_path;
    *recognised = false;
    if (!ParseRecords()) return true;
    const char* extension = kind_ == kEmf ? ".emf" : kind_ == kWmf ? ".wmf" : kind_ == kPict ? ".pict" : nullptr;
    if (extension == nullptr) return true;
    *recognised = true;
    return Save(extension);
}

bool CWordPicture::ParseRecords() {
    while (reader_.Left() > 0) {
        const record_header header = read_header(reader_);
        if (header.length > reader_.Left()) throw std::out_of_range("picture record past the picture data");
        if (header.type == kShapeContainer) {
            ReadShapeContainer(header.length);
        } else if (header.type == kBlipStoreEntry) {
            ReadBlipStoreEntry(header.length);
            return kind_ != kNone;
        } else {
            return false;
        }
    }
    return kind_ != kNone;
}

// The shape's own records say nothing the saved picture needs; each is passed over by its length.
void CWordPicture::ReadShapeContainer(std::size_t length) {
    const std::size_t end = reader_.Tell() + length;
    while (reader_.Tell() < end) {
        const record_header child = read_header(reader_);
        if (child.length > end - std::min(end, reader_.Tell()))
            throw std::out_of_range("shape record past its container");
        reader_.Skip(child.length);
    }
}

void CWordPicture::ReadBlipStoreEntry(std::size_t length) {
    (void)length;
    std::uint8_t bse[kBseHeaderSize];
    if (reader_.Read(bse, kBseHeaderSize) != kBseHeaderSize) throw std::out_of_range("blip store entry cut short");
    const std::uint8_t name_units = bse[33];
    reader_.Skip(2u * name_units);
    const record_header blip = read_header(reader_);
    if (blip.type >= kEmfBlip && blip.type <= kPictBlip) {
        reader_.Skip(kUidSize);
        if (blip.instance != kSingleUidMetafile[blip.type - kEmfBlip]) reader_.Skip(kUidSize);
        uncompressed_size_ = reader_.ReadU32();
        reader_.Skip(kMetafileHeaderSize - 4 - 2);
        compression_ = reader_.ReadByte();
        reader_.ReadByte();
        blip_.assign(reader_.Data() + reader_.Tell(), reader_.Data() + reader_.Size());
        reader_.Seek(0, CWordStream::kFromEnd);
    } else if (blip.type >= kJpegBlip && blip.type <= kDibBlip) {
        reader_.Skip(kUidSize);
        if (blip.instance != kSingleUidBitmap[blip.type - kJpegBlip]) reader_.Skip(kUidSize);
        reader_.ReadByte();
        reader_.Skip(std::min<std::size_t>(blip.length, reader_.Left()));
    }
    if (blip.type >= kEmfBlip && blip.type <= kDibBlip) kind_ = blip.type - kFirstBlip;
}

bool CWordPicture::Save(const std::string& extension) {
    const std::string path = base_path_ + extension;
    status_->LogTarget(path);
    if (!backup_existing_file(path, rename_, status_)) {
        status_->set_code(CWordImportStatus::kFileExists);
        return false;
    }
    status_->LogTarget(path);
    std::vector<std::uint8_t> bytes;
    if (compression_ == kDeflated) {
        // The metafile header gives the inflated size; a claim past what the data can hold, or data that does not
        // inflate to a whole stream, is skipped with a log line rather than written half or over-read.
        const std::size_t expected = uncompressed_size_;
        if (expected > kMaxPictureBytes || expected > blip_.size() * kMaxDeflateRatio + 64 ||
            !inflate_buffer(blip_.data(), blip_.size(), expected, bytes)) {
            status_->LogDetail(kWordLogImageNotSupported);
            return true;
        }
        if (extension == ".pict") bytes.insert(bytes.begin(), kPictFileHeader, 0);
    } else {
        bytes = blip_;
    }
    const int code = word_write_file(path, bytes.data(), bytes.size());
    if (code != CWordImportStatus::kNone) {
        status_->set_code(code);
        return false;
    }
    return true;
}
