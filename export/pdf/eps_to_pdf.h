// PDF pictures made from the program's own EPS: the converter reads the EPS text the writer made
// (its header comments, then its body line by line), replays each procedure call of the writer's
// procedure set on one page of a PDF document with libharu, embeds the TrueType files of the fonts
// the header names, and carries the EPS's native-data block at the end of the PDF (as comment lines
// just before its final "startxref"), from where the equation is read back. Only the PostScript the EPS writer produces
// is understood; every other line is skipped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Why a conversion failed (0: it did not).
enum eps2pdf_error_code : int {
    eps2pdf_ok = 0,
    eps2pdf_library = 1,         // a libharu error not listed below
    eps2pdf_eps_format = 2,      // a line the converter cannot read, or no native-data block
    eps2pdf_font_not_found = 3,  // a font of "%%DocumentFonts:" has no loadable file
    eps2pdf_system = 4,          // the PDF file cannot be written or appended to
    eps2pdf_font_folder = 5,     // the font folders cannot be found
    eps2pdf_invalid_font = 6,    // the library refused a font file
    eps2pdf_no_embedding = 7,    // the font's licence forbids embedding it
};

// The text of a code; any code not listed above (0 included) gives the library's unknown error.
std::string eps2pdf_error_text(int code);

// One token of a line of the EPS body: a number, a name ("/Name"), a string (its bytes, escapes
// read), an array of names, or an operator.
struct eps_token {
    enum class kind { number, name, string, names, op } type = kind::op;
    std::string text;                // the operator, the name (without '/'), the string's bytes
    std::vector<std::string> names;  // the names of an array
    double value = 0;
};
// Splits a line into tokens as PostScript reads it: strings with their escapes ("\(" and "\)",
// "\\", octal escapes of one to three digits, "\n" and the like) and nested parentheses, arrays of
// names, names and numbers. False when a string or an array is not closed.
bool eps_tokenize(std::string_view line, std::vector<eps_token>& out);

class ceps2pdf {
public:
    // The whole EPS (header first) and its body alone, as the EPS writer returned them.
    ceps2pdf(std::string eps, std::string body);
    ~ceps2pdf();
    ceps2pdf(const ceps2pdf&) = delete;
    ceps2pdf& operator=(const ceps2pdf&) = delete;

    // The PDF with the native-data block, in memory. False with error() set (and `pdf` empty)
    // otherwise.
    bool convert(std::string& pdf);
    // Writes the PDF to `path` with the native-data block. False with error() set otherwise;
    // when the error arises before saving, no file is written.
    bool run(const std::string& path);
    int error() const { return error_; }
    // For a library error: its number and detail, and what the conversion was doing then (the font
    // file it was loading, the font it was selecting, the page or the saving of the document), e.g.
    // "libharu error 0x1015 (detail 0) while loading the font file /usr/share/...": empty otherwise.
    std::string error_detail() const;

    // Called by the library's error handler.
    void library_error(unsigned long error_no, unsigned long detail_no = 0);
    // What the conversion does now, for error_detail().
    void set_step(std::string step) { step_ = std::move(step); }

    struct impl;

private:
    std::string eps_;
    std::string body_;
    int error_ = eps2pdf_ok;
    unsigned long library_error_no_ = 0;
    unsigned long library_detail_no_ = 0;
    std::string step_;
    std::string failed_step_;
};
