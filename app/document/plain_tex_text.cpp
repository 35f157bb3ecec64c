#include "app/document/plain_tex_text.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "convert/ml_convert.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"

namespace qv::app {

bool qvf_to_plain_tex(const std::string& qvf, bool root_index, std::string& out, plain_tex_writing* notes) {
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure) || equation.root == nullptr) return false;
    std::string text;
    write_plain_tex(text, equation.root, root_index, notes);
    out = std::move(text);
    return true;
}

std::filesystem::path plain_tex_macro_file() {
    static constexpr const char* k_name = "quorvelix.tex";
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / k_name;
        if (std::filesystem::is_regular_file(beside, ec)) return beside;
    }
    const std::filesystem::path built(QV_PLAIN_TEX_MACROS_DEFAULT);
    if (!built.empty() && std::filesystem::is_regular_file(built, ec)) return built;
    return {};
}

bool read_plain_tex_macros(std::string& macros, std::string& why) {
    const std::filesystem::path file = plain_tex_macro_file();
    if (file.empty()) {
        why = "the macro file quorvelix.tex is not beside the program";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        why = "the macro file " + file.string() + " cannot be read";
        return false;
    }
    macros = std::move(text);
    return true;
}

plain_tex_import plain_tex_to_qvf(std::string_view text) {
    plain_tex_read_result read = read_plain_tex(text);
    plain_tex_import result;
    result.error = std::move(read.error);
    result.absorbed = std::move(read.absorbed);
    result.unknown_words = std::move(read.unknown_words);
    if (read.root == nullptr) return result;
    ceqn equation;
    equation.set_root(read.root);
    mystring written;
    if (ceqn_export_mgr::write_equation(&equation, &written) && written.data() != nullptr) {
        result.qvf.assign(written.data(), written.length());
    } else {
        result.error = {{}, "the equation read cannot be written as QVF text"};
    }
    return result;
}

plain_tex_import plain_tex_display_to_qvf(std::string_view text, int math_index, std::string_view segment) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::string whole(text);
    if (math_index < 1 || !cml_latex_segment_spans(whole, spans) || spans.size() < static_cast<std::size_t>(math_index))
        return plain_tex_to_qvf(segment);
    const auto [begin, end] = spans[static_cast<std::size_t>(math_index) - 1];
    const std::string_view display = text.substr(begin, end - begin);
    if (!display.starts_with("$$") || !display.ends_with("$$")) return plain_tex_to_qvf(segment);
    // What stands before the display is kept as blanks and line ends: the reader skips it, and counts its lines.
    std::string in_place(begin, ' ');
    for (std::size_t i = 0; i < begin; ++i)
        if (text[i] == '\n' || text[i] == '\r') in_place[i] = text[i];
    in_place.append(display);
    return plain_tex_to_qvf(in_place);
}

std::string plain_tex_lost_text(const plain_tex_problem& problem) {
    return "line " + std::to_string(problem.place.line) + ", column " + std::to_string(problem.place.column) + ": " +
           problem.message + " (that group is left empty)";
}

}  // namespace qv::app
