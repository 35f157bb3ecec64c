#include "convert/import/word/ml_word_import.h"

#include "convert/import/word/ml_word_doc.h"
#include "convert/import/word/ml_word_docx.h"
#include "convert/ml_convert.h"
#include "convert/readers/mathtype/ml_mathtype.h"
#include "convert/readers/mathtype/mtef_import.h"
#include "convert/tree/ml_error.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>

namespace {

constexpr const char* kErrorTexts[] = {
    "",
    "Memory allocate error",
    "Not compound binary file",
    "failed to create file",
    "failed to open file",
    "File write error",
    "File read error",
    "Failed to create directory",
    "Can not unzip",
    "importing MathType equation failed",
    "XML Parser error",
    "This is not a word file",
    "Invalid output file name format",
    "Can not read this file format",
    "Complex file is not supported yet",
    "Can not find the native data",
    "No equation data in the file",
    "The file already exists",
};

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string CWordImportStatus::GetErrorText() const {
    if (code_ < 0 || code_ >= static_cast<int>(std::size(kErrorTexts))) return "";
    if (detail_.empty() || code_ == kNone) return kErrorTexts[code_];
    return std::string(kErrorTexts[code_]) + ": " + detail_;
}

std::string CWordImportStatus::GetLogText() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text;
}

void CWordImportStatus::Add(std::string line) {
    if (logging_ == 1) lines_.push_back(std::move(line));
}

void CWordImportStatus::KeepLosses(const std::vector<bool>& kept) {
    std::vector<word_equation_losses> left;
    for (word_equation_losses& equation : losses_) {
        if (equation.index >= kept.size() || !kept[equation.index]) continue;
        equation.index = static_cast<std::size_t>(
            std::count(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(equation.index), true));
        left.push_back(std::move(equation));
    }
    losses_ = std::move(left);
}

void CWordImportStatus::LogConvert(const std::string& path) { Add("\n Convert: " + path); }

void CWordImportStatus::LogRename(const std::string& old_path, const std::string& new_path) {
    Add("  Rename: " + old_path);
    const std::size_t slash = new_path.rfind('/');
    Add("      To: " + (slash == std::string::npos ? new_path : new_path.substr(slash + 1)));
}

void CWordImportStatus::LogTarget(const std::string& path) { Add("      To: " + path); }

void CWordImportStatus::LogDetail(const std::string& text) { Add("      " + text); }

std::string word_folder(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Made level by level from the path itself rather than by changing the process's current folder: other threads of
// the program may rely on that folder.
bool word_mathtype_to_qvf(const std::uint8_t* data, std::size_t size, const cml_import_settings_t& settings,
                          const std::string& where, std::string& text, std::vector<std::string>& losses,
                          CWordImportStatus* status) {
    losses.clear();
    if (cml_mtef_to_qvf(data, size, text, settings)) {
        losses = cml_losses();
        return true;
    }
    // The reader's reason, with the object it came from: the direct import below says nothing of its own.
    const bool version = CMlError::GetInstance().GetCode() == CMlMathType::kUnsupportedVersion;
    const std::string reason = cml_failure_reason() + ", " + where;
    if (mtef_import(data, size, false, text)) return true;
    status->LogDetail(version ? std::string(kWordLogMathTypeNotSupported) + ": " + reason
                              : "This MathType equation is not supported: " + reason);
    return false;
}

bool make_folder_path(const std::string& folder) {
    if (folder.empty() || is_folder(folder)) return true;
    std::size_t at = folder[0] == '/' ? 1 : 0;
    while (at <= folder.size()) {
        std::size_t slash = folder.find('/', at);
        if (slash == std::string::npos) slash = folder.size();
        const std::string level = folder.substr(0, slash);
        if (slash > at && !is_folder(level)) {
            if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
            if (!is_folder(level)) return false;
        }
        at = slash + 1;
    }
    return true;
}

bool backup_existing_file(const std::string& path, bool rename_allowed, CWordImportStatus* status) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return true;
    std::fclose(file);
    if (!rename_allowed) return false;
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    const std::string base = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    std::string renamed = base + "_Old" + extension;
    for (int k = 1; file_exists(renamed); ++k) renamed = base + "_Old" + std::to_string(k) + extension;
    status->LogRename(path, renamed);
    return std::rename(path.c_str(), renamed.c_str()) == 0;
}

int word_write_file(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return CWordImportStatus::kCreateFailed;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    return written && closed ? CWordImportStatus::kNone : CWordImportStatus::kWriteFailed;
}

bool word_import(const word_import_request& request, CWordImportStatus* status, std::vector<std::string>* output) {
    status->LogConvert(request.source);
    const std::size_t slash = request.source.rfind('/');
    const std::size_t dot = request.source.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        status->set_code(CWordImportStatus::kNotWord);
        return false;
    }
    std::string extension = request.source.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    try {
        if (extension == ".doc") {
            CWordDocImporter importer(request, status, output);
            return importer.Run();
        }
        if (extension == ".docx") {
            CWordDocxImporter importer(request, status, output);
            return importer.Run();
        }
    } catch (const std::bad_alloc&) {
        status->set_code(CWordImportStatus::kMemory);
        return false;
    }
    status->set_code(CWordImportStatus::kNotWord);
    return false;
}
