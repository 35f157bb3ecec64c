// The display picture of an equation object in a Word binary document: the OfficeArt records behind the picture
// header, whose blip store entry holds the metafile. EMF, WMF and PICT blips are saved as files of their own
// (inflated when stored compressed); bitmap blips are recognised but not saved.
#pragma once

#include "convert/import/word/ml_word_doc.h"
#include "convert/import/word/ml_word_import.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWordPicture {
public:
    // The blip kinds: the blip record type minus 0xF018.
    enum BlipKind { kNone = 0, kEmf = 2, kWmf = 3, kPict = 4, kJpeg = 5, kPng = 6, kDib = 7 };

    CWordPicture(const std::uint8_t* data, std::size_t size, bool rename, CWordImportStatus* status);

    // Parses the records and saves a metafile blip to base_path + its extension. recognised tells whether the
    // picture was of a kind that is saved; false only for a failure that stops the import (a code is set).
    // Records cut short throw std::out_of_range.
    bool Read(const std::string& base_path, bool* recognised);

    int Kind() const { return kind_; }

private:
    bool ParseRecords();
    void ReadShapeContainer(std::size_t length);
    void ReadBlipStoreEntry(std::size_t length);
    bool Save(const std::string& extension);

    CWordStream reader_;
    bool rename_;
    CWordImportStatus* status_;
    std::string base_path_;
    int kind_ = kNone;
    std::uint32_t uncompressed_size_ = 0;
    std::uint8_t compression_ = 0xFE;
    std::vector<std::uint8_t> blip_;
};

// Inflates a zlib stream into exactly expected bytes at most; the bytes produced, or false when the data is not a
// complete zlib stream or would give more than expected.
bool inflate_buffer(const std::uint8_t* input, std::size_t input_size, std::size_t expected,
                    std::vector<std::uint8_t>& output);
