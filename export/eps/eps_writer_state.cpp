/*
 * Holds the code behind the per-export writer state. The constructor marks the fonts block as
 * always used and reads the grey display setting. Document fonts stay unique, in first-use order,
 * and shown glyphs are grouped per font behind a cached index. The colour mode is a single atomic
 * shared by every export.
 */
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

eps_shown_glyphs& eps_writer_state::shown_in_current_font() {
    // Shows come in runs in one font: the entry used last is the usual answer.
    if (shown_current_ < shown.size() && shown[shown_current_].font == current_font) return shown[shown_current_];
    const auto it =
        std::find_if(shown.begin(), shown.end(), [&](const eps_shown_glyphs& s) { return s.font == current_font; });
    // A font that is not found gets the index shown.size(), which is where push_back places its
    // new entry, so the cached index stays correct.
    shown_current_ = static_cast<std::size_t>(it - shown.begin());
    if (it == shown.end()) shown.push_back(eps_shown_glyphs{current_font, {}, {}});
    return shown[shown_current_];
}
