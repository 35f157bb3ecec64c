// The Word import: every equation of a Word document (.doc or .docx) as a file of QVF text. Each equation goes to
// output folder + name + "_" + n + ".tmp" and its path to the caller's list, in document order; display pictures go
// to a picture folder on request. The import reports through a CWordImportStatus: one error code (the last failure
// wins) and, when logging, the lines the batch conversion appends to its log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/tree/ml_settings.h"

// What a reader could not keep of an equation the import gave (a MathType template or character it has no form for),
// each loss as the reader lists it: the equation's index in the caller's list and its number in the document (the n
// of its file's name).
struct word_equation_losses {
    std::size_t index = 0;
    std::uint32_t number = 0;
    std::vector<std::string> losses;
};

class CWordImportStatus {
public:
    // The codes the import sets; their texts are the table in GetErrorText.
    enum Code {
        kNone = 0,
        kMemory = 1,
        kNotCompound = 2,
        kCreateFailed = 3,
        kOpenFailed = 4,
        kWriteFailed = 5,
        kReadFailed = 6,
        kFolderFailed = 7,
        kUnzipFailed = 8,
        kMathTypeFailed = 9,
        kXmlParse = 10,
        kNotWord = 11,
        kBadOutputName = 12,
        kBadFormat = 13,
        kComplex = 14,
        kNoNativeData = 15,
        kNoEquation = 16,
        kFileExists = 17,
    };

    explicit CWordImportStatus(int logging = 0) : logging_(logging) {}

    int code() const { return code_; }
    void set_code(int code) {
        code_ = code;
        detail_.clear();
    }
    // The code with what it does not say itself: the part, the stream or the place, and why.
    void set_code(int code, std::string detail) {
        code_ = code;
        detail_ = std::move(detail);
    }
    const std::string& detail() const { return detail_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // The losses of the equations the import gave, in document order, logging or not.
    const std::vector<word_equation_losses>& losses() const { return losses_; }
    void AddLosses(word_equation_losses losses) { losses_.push_back(std::move(losses)); }
    // The caller kept only some of the equations (kept[i] for the equation of index i): the losses of the others go
    // with them, and the rest take the indexes their equations have now.
    void KeepLosses(const std::vector<bool>& kept);

    // The code's text, followed by ": " and the detail when there is one.
    std::string GetErrorText() const;
    // Every line followed by a line end.
    std::string GetLogText() const;
    void LogConvert(const std::string& path);
    void LogRename(const std::string& old_path, const std::string& new_path);
    void LogTarget(const std::string& path);
    void LogDetail(const std::string& text);

private:
    void Add(std::string line);

    int code_ = kNone;
    std::string detail_;
    int logging_ = 0;
    std::vector<std::string> lines_;
    std::vector<word_equation_losses> losses_;
};

// The texts the import logs for an object it skips.
inline constexpr char kWordLogOleNotSupported[] = "This OLE format is not supported";
inline constexpr char kWordLogMathTypeNotSupported[] = "This MathType version is not supported";
inline constexpr char kWordLogImageNotSupported[] = "This Image file format is not supported";
inline constexpr char kWordLogOfficeMathNotSupported[] = "This MS Word Equation is not supported";
// An equation the import read whose QVF text the editor then could not take in.
inline constexpr char kWordLogEquationNotRead[] = "This equation is not supported: the editor cannot read its QVF text";

// What one import is given besides the source; folders may or may not end with '/'.
struct word_import_request {
    std::string source;
    std::string output_folder;
    std::string picture_folder;
    std::string name;
    bool save_pictures = false;
    bool rename_existing_pictures = false;
    std::uint16_t format_option = 0;
    // 0 Windows, 1 Macintosh: the column of the Office Math fix-ups' tables too.
    std::uint16_t target_platform = 0;
    // Passed to the MathML reader for Office Math (at most 255 characters are kept).
    std::string mathml_dtd_path;
    // The equations stay in memory: the caller's list receives each equation's QVF text where it would receive a
    // file's path, and no equation file (nor the output folder) is made. Pictures are still written on request.
    bool equations_in_memory = false;
};

// The one entry point: imports the document the source names by its extension (.doc or .docx, any case) and
// returns whether it was imported. Equation files written before a failure stay on disk and in the list (or, kept
// in memory, their texts in the list).
bool word_import(const word_import_request& request, CWordImportStatus* status, std::vector<std::string>* output);

// An OLE object's MathType data into `text`: the MathType reader first, then the direct import for what it has no
// form for, as the document reads an equation. What the reader could not keep goes to `losses`, as it goes with an
// equation the document opens from the same data. False when neither reads it; the reader's reason, followed by
// `where` (the object it came from), is then in the log.
bool word_mathtype_to_qvf(const std::uint8_t* data, std::size_t size, const cml_import_settings_t& settings,
                          const std::string& where, std::string& text, std::vector<std::string>& losses,
                          CWordImportStatus* status);

// Makes every missing level of a folder path; false when one cannot be made.
bool make_folder_path(const std::string& folder);

// True when the path is free for writing afterwards: no file there, or (rename allowed) the file there renamed to
// base + "_Old" + extension, or "_Old1", "_Old2" ... when that name is taken too.
bool backup_existing_file(const std::string& path, bool rename_allowed, CWordImportStatus* status);

// A folder path that ends with exactly one '/' (an empty one stays empty: the current folder).
std::string word_folder(const std::string& folder);

// Writes a whole file; the code on failure (3 cannot create, 5 short write), 0 on success.
int word_write_file(const std::string& path, const void* data, std::size_t size);
