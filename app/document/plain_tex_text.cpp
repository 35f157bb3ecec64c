#include "app/document/plain_tex_text.h"

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"

namespace qv::app {

bool qvf_to_plain_tex(const std::string& qvf, bool root_index, std::string& out) {
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure) || equation.root == nullptr) return false;
    std::string text;
    write_plain_tex(text, equation.root, root_index);
    out = std::move(text);
    return true;
}

plain_tex_import plain_tex_to_qvf(std::string_view text) {
    plain_tex_read_result read = read_plain_tex(text);
    plain_tex_import result;
    result.error = std::move(read.error);
    result.absorbed = std::move(read.absorbed);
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

}  // namespace qv::app
