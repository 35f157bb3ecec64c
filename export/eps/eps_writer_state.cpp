#include "export/eps/eps_writer_state.h"

#include <algorithm>
#include <atomic>

#include "core/model/ceqn_program_values.h"

namespace {

constexpr int k_default_color_mode = 2;
std::atomic<int> color_mode{k_default_color_mode};

}  // namespace

eps_writer_state::eps_writer_state(ceqn& eqn_, std::string& out_, const impexp_options_t& options_)
    : eqn(eqn_), out(out_), options(options_), gray(ceqn_program().color_in_gray != 0) {
    used.mark(eps_block::fonts);
}

void eps_writer_state::note_document_font(const std::string& name) {
    if (std::find(document_fonts.begin(), document_fonts.end(), name) == document_fonts.end())
        document_fonts.push_back(name);
}

void eps_set_color_mode(int mode) { color_mode = mode; }
int eps_color_mode() { return color_mode; }
