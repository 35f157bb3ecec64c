#include "app/shell/native_save.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/base/mystring.h"
#include "core/qvf/ceqn_export_mgr.h"

namespace qv::app {

bool is_native_path(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext.size() != 4) return false;
    std::string lower;
    for (char c : ext) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == ".qvf";
}

bool save_native_file(CQuorvelixDoc& doc, const std::string& path, std::string& error) {
    mystring text;
    if (!ceqn_export_mgr::write_equation(&doc, &text)) {
        error = "the equation cannot be written";
        return false;
    }
    const std::string temporary = path + ".saving";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::size_t length = text.length();
    const bool written = (length == 0 || std::fwrite(text.data(), 1, length, out) == length) && std::fflush(out) == 0 &&
                         ::fsync(fileno(out)) == 0;
    const int write_errno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written && closed ? errno : write_errno);
        std::remove(temporary.c_str());
        return false;
    }
    doc.SetPathName(path);
    doc.SetTitle(std::filesystem::path(path).filename().string());
    doc.MarkNotModified();
    return true;
}

}  // namespace qv::app
