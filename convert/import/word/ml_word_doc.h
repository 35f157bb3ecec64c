// The Word 97-2003 binary (.doc) import: the File Information Block, the piece table and the character property
// pages of the main text, walked for the special characters of embedded objects; each equation object (MathType's
// classes or the program's own) becomes a ".tmp" file of QVF text, and its display picture is saved on request.
// Every count and offset the document gives is checked against the stream it points into.
#pragma once

#include "convert/import/word/ml_compound_file.h"
#include "convert/import/word/ml_word_import.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A read cursor over bytes the compound file owns. The fixed-width reads throw std::out_of_range when fewer bytes
// remain than they need.
class CWordStream {
public:
    CWordStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    enum Origin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
    // Positions outside the stream are refused with an exception.
    void Seek(std::int64_t offset, int origin);
    std::size_t Tell() const { return position_; }
    std::size_t Size() const { return size_; }
    std::size_t Left() const { return size_ - position_; }
    const std::uint8_t* Data() const { return data_; }
    // Up to n bytes; the count read.
    std::size_t Read(void* out, std::size_t n);
    std::uint8_t ReadByte();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void Skip(std::size_t n);

private:
    void Need(std::size_t n) const;

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

class CWordDocImporter {
public:
    CWordDocImporter(const word_import_request& request, CWordImportStatus* status, std::vector<std::string>* output);

    bool Run();

    // The properties of the current run the walk needs.
    struct RunProperties {
        std::uint8_t fSpec = 0;
        std::uint8_t fObj = 0;
        std::uint8_t fData = 0;
        std::uint8_t fOle2 = 0;
        std::uint32_t location = 0;
        std::uint16_t istd = 4095;
    };
    // Applies one run's property modifiers (the part of a CHPX after its length byte).
    static void ApplySprms(const std::uint8_t* sprms, std::size_t size, RunProperties& properties);

private:
    struct Piece {
        std::uint32_t cp_start = 0;
        std::uint32_t cp_end = 0;
        std::size_t byte_start = 0;
        std::size_t width = 2;
    };
    struct ChpxPage {
        std::uint32_t number = 0;
        std::vector<std::uint32_t> fcs;
        // Per run: offset and length of its modifiers in the page (length 0: none).
        std::vector<std::pair<std::uint16_t, std::uint8_t>> modifiers;
        std::vector<std::uint8_t> bytes;
    };
    struct CharRun {
        std::size_t start = 0;
        std::size_t end = 0;
        const std::uint8_t* sprms = nullptr;
        std::size_t sprm_size = 0;
    };

    bool Load();
    bool ReadPieceTable();
    bool CheckOtherTables();
    bool ReadChpxBinTable();
    bool ExtractObjects();
    // False ends the walk of the current piece.
    bool ExtractObject(std::uint16_t character, const RunProperties& properties);
    bool ExtractMathType(std::uint32_t object);
    bool ExtractPicture(std::uint32_t location);
    CharRun FindRun(std::size_t offset);
    const ChpxPage& LoadChpxPage(std::uint32_t number);
    // The table-stream bytes [fc, fc + lcb), refused unless they lie in the stream.
    CWordStream TableRange(std::uint32_t fc, std::uint32_t lcb) const;
    // The equation's text to the caller's list (or its file), with what the reader could not keep of it.
    bool WriteEquation(const std::string& text, std::vector<std::string> losses = {});
    // The equation stream below an object storage: the stream of that name among the storage's children.
    bool FindObjectStream(const std::uint8_t* storage, const std::u16string& name, const std::uint8_t** data,
                          std::size_t* size) const;

    word_import_request request_;
    CWordImportStatus* status_;
    std::vector<std::string>* output_;
    std::uint32_t n_ = 1;
    bool picture_pending_ = false;
    std::unique_ptr<CCompoundFile> file_;
    std::unique_ptr<CWordStream> word_;
    std::unique_ptr<CWordStream> table_;
    std::unique_ptr<CWordStream> data_;
    std::vector<std::uint8_t> fib_;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> chpx_fcs_;
    std::vector<std::uint32_t> chpx_pages_;
    ChpxPage page_;
};
