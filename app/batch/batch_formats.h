// The batch conversion's format adapters over the program's own readers and writers: a source is
// read by the document's reader of its kind, a picture target made by the one export request every
// picture export makes, a notation target by the document's text writers, and a style set applied
// as the StyleSet dialog applies it. Nothing here reads or writes a format of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "export/batch/batch_converter.h"

namespace qv::app {

class document_batch_formats : public batch_formats {
public:
    batch_result read(batch_reader reader, const std::string& path, std::string& qvf) override;
    bool looks_like_latex(const std::string& path) override;
    batch_result write(int kind, const std::string& qvf, std::string& bytes) override;
    batch_result apply_style_set(const std::string& name, bool non_default_too, std::string& qvf) override;
    // A Word document's equations, each into a native file of its own, through the Word import.
    bool import_word(const batch_word_request& request, std::vector<std::string>& natives, std::string& log_text,
                     std::string& error) override;
    std::string take_failure() override { return std::exchange(m_failure, {}); }
    // What the source's reader left out, then what the target's writer left out.
    std::vector<std::string> take_losses() override;
    bool read_past_the_bound() override { return m_past_the_bound; }

private:
    std::string m_failure;
    bool m_past_the_bound = false;
    std::vector<std::string> m_read_losses;
    std::vector<std::string> m_losses;
};

// The settings a run takes from the import/export options: the target folder (the default folder
// when the options ask for it, created one level deep when missing, else `shown_folder`), the
// naming, the template, the counter and the log; the MathML extension.
batch_settings batch_settings_from_options(const std::string& shown_folder);

// The log file: "BatchConvert.log" in the user's data folder ("Quorvelix User Data v7" under the XDG data
// folder); empty when that folder cannot be made.
std::string batch_log_path();

}  // namespace qv::app
