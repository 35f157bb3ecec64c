#include "app/document/complete_qvf.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "app/document/doc_open.h"
#include "app/document/quorvelix_doc.h"
#include "convert/import/word/ml_word_import.h"
#include "core/base/failure_codes.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"

namespace qv::app {

bool complete_qvf(const std::string& text, std::string& complete, qvf_take_in_problem* problem) {
    complete.clear();
    qvf_take_in_problem found;
    try {
        ceqn eqn;
        if (read_equation_text(text.data(), text.size(), eqn, found.failure, &found.offset, &found.reason)) {
            mystring written;
            if (ceqn_export_mgr::write_equation(&eqn, &written) && written.data() != nullptr) {
                complete.assign(written.data(), written.length());
                return true;
            }
            found.failure = fail_out_of_memory;
        }
    } catch (const std::bad_alloc&) {
        found.failure = fail_out_of_memory;
    }
    complete.clear();
    if (problem != nullptr) *problem = std::move(found);
    return false;
}

namespace {

// The "\DATE(...)" group of a text's header (before its settings and content), or nothing.
std::string_view header_date(std::string_view text) {
    constexpr std::string_view keyword = "\\DATE(";
    const std::size_t header_end = std::min(text.find("\\SETTING"), text.find("\\CONTENT"));
    const std::size_t at = text.find(keyword);
    if (at == std::string_view::npos || at > header_end) return {};
    const std::size_t end = text.find(')', at);
    return end == std::string_view::npos ? std::string_view() : text.substr(at, end + 1 - at);
}

}  // namespace

bool complete_qvf_keeping_date(const std::string& text, std::string& complete, qvf_take_in_problem* problem) {
    if (!complete_qvf(text, complete, problem)) return false;
    const std::string_view own = header_date(text);
    const std::string_view written = header_date(complete);
    if (!own.empty() && !written.empty()) {
        const std::size_t at = static_cast<std::size_t>(written.data() - complete.data());
        complete.replace(at, written.size(), own);
    }
    return true;
}

bool import_word_equations(const word_import_request& request, CWordImportStatus* status,
                           std::vector<std::string>* files) {
    std::vector<std::string> written;
    const bool imported = word_import(request, status, &written);
    std::vector<bool> kept;
    kept.reserve(written.size());
    for (const std::string& file : written) {
        std::string text;
        std::string complete;
        kept.push_back(read_document_file(file, k_document_max_file_bytes, text) && complete_qvf(text, complete) &&
                       word_write_file(file, complete.data(), complete.size()) == CWordImportStatus::kNone);
        if (kept.back()) {
            files->push_back(file);
            continue;
        }
        status->LogDetail(kWordLogEquationNotRead);
        ::unlink(file.c_str());
    }
    status->KeepLosses(kept);
    return imported;
}

bool import_word_equation_texts(word_import_request request, CWordImportStatus* status,
                                std::vector<std::string>* texts) {
    request.equations_in_memory = true;
    std::vector<std::string> imported_texts;
    const bool imported = word_import(request, status, &imported_texts);
    std::vector<bool> kept;
    kept.reserve(imported_texts.size());
    for (const std::string& text : imported_texts) {
        std::string complete;
        kept.push_back(complete_qvf(text, complete));
        if (kept.back()) {
            texts->push_back(std::move(complete));
            continue;
        }
        status->LogDetail(kWordLogEquationNotRead);
    }
    status->KeepLosses(kept);
    return imported;
}

}  // namespace qv::app
