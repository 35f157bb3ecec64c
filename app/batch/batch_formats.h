// The batch conversion's format adapters over the program's own readers and writers: a source is
// read by the document's reader of its kind, a picture target made by the one export request every
// picture export makes, a notation target by the document's text writers, and a style set applied
// as the StyleSet dialog applies it. Nothing here reads or writes a format of its own.
#pragma once

#include <string>
#include <vector>

#include "export/batch/batch_converter.h"

namespace qv::app {

class document_batch_formats : public batch_formats {
public:
    batch_result read(batch_reader reader, const std::string& path, std::string& qvf) override;
    bool looks_like_latex(const std::string& path) override;
    batch_result write(int kind, const std::string& qvf, std::string& bytes) override;
    batch_result apply_style_set(const std::string& name, bool non_default_too, std::string& qvf) override;
    // The Word import is not part of the program yet: every Word document is refused as a format
    // the batch does not support. This is where the import plugs in.
    bool import_word(const batch_word_request& request, std::vector<std::string>& natives, std::string& log_text,
                     std::string& error) override;
};

// The settings a run takes from the import/export options: the target folder (the default folder
// when the options ask for it, created one level deep when missing, else `shown_folder`), the
// naming, the template, the counter and the log; the MathML extension.
batch_settings batch_settings_from_options(const std::string& shown_folder);

// The log file: "BatchConvert.log" in "Quorvelix User Data v7" beside the program; empty when the
// program's folder cannot be found.
std::string batch_log_path();

}  // namespace qv::app
