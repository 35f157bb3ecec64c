// libFuzzer target: QVF text read, laid out and painted, as the render command does. Whatever the
// reader accepts (any accent, space or strut code, nudges, sizes) must lay out and paint without
// crashing or running away; a picture too large to make is refused, not attempted.
#include <cstddef>
#include <cstdint>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/equation_render.h"
#include "layout/startup.h"
#include "support/environment.h"

namespace {

// Small inputs only: a picture's cost grows with the equation, and large ones say nothing new.
constexpr std::size_t k_max_input = 4096;
constexpr int k_zoom = 100;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > k_max_input) return 0;
    ceqn_missing_fonts().clear();
    ceqn eqn;
    std::uint32_t failure = 0;
    if (!read_equation_text(reinterpret_cast<const char*>(data), size, eqn, failure)) return 0;
    qv::platform::bitmap picture;
    render_equation(eqn, k_zoom, picture);
    return 0;
}
