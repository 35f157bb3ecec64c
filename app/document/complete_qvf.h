// QVF text the program hands on, complete: what a reader of another notation writes names only the settings that
// differ from the built-in ones, which the editor fills in when it takes the equation in, but the converters'
// writers do not. Every equation that leaves a reader for a user, a file or a writer is taken in here first: read
// with the editor's QVF reader and written again with its writer (header, every settings row, content), as the
// editor would save it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct word_import_request;
class CWordImportStatus;

namespace qv::app {

// Why a reader's text could not be taken in: the QVF reader's failure code, the byte it had come to and what it
// said was wrong (empty when it said no more than its code).
struct qvf_take_in_problem {
    std::uint32_t failure = 0;
    std::size_t offset = 0;
    std::string reason;
};

// The equation of `text` as the editor writes it. False (complete left empty) when the editor's reader refuses the
// text or memory runs out, with why in `problem` when given.
bool complete_qvf(const std::string& text, std::string& complete, qvf_take_in_problem* problem = nullptr);

// The same for QVF text a notation writer gets from a file: the header keeps the text's own date, when it has one
// (a conversion makes no new document), so that a file converts to the same text whenever it is converted.
bool complete_qvf_keeping_date(const std::string& text, std::string& complete, qvf_take_in_problem* problem = nullptr);

// The Word import (convert/import/word) with every equation it wrote taken in: each file in `files` holds complete
// QVF text. An equation the editor cannot read is no equation to hand on: its file is removed and the status logs it
// as an object the import skipped; the losses the status keeps are those of the equations handed on, by their place
// in `files`.
bool import_word_equations(const word_import_request& request, CWordImportStatus* status,
                           std::vector<std::string>* files);

// The same import with the equations kept in memory: `texts` receives each equation's complete QVF text in
// document order, and no equation file or folder is made (pictures are still written when the request asks).
bool import_word_equation_texts(word_import_request request, CWordImportStatus* status,
                                std::vector<std::string>* texts);

}  // namespace qv::app
