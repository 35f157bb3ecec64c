// libFuzzer target: QVF text read into an equation's settings and tree, and written again. The
// reader must answer every input with a tree or a failure code, never crash, leak or recurse
// without bound; whatever it reads must be writable.
#include <cstddef>
#include <cstdint>

#include "core/ceq_tree.h"
#include "core/ceqn.h"
#include "core/ceqn_export_mgr.h"
#include "core/ceqn_import_mgr.h"
#include "core/myinputstream.h"
#include "layout/element_registry.h"

namespace {

bool no_font_lookup(const char*) { return true; }
std::string fixed_date() { return "1, 1, 2026, 00:00:00"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_layout_register_elements();
    ceqn_set_font_check(no_font_lookup);
    ceqn_writer_env().current_date = fixed_date;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    ceqn_missing_fonts().clear();
    ceqn_import_mgr reader;
    mybufferinputstream in(data, static_cast<std::uint32_t>(size));
    ceq* root = reader.read(&in, 0);
    if (root == nullptr) return 0;
    ceqn eqn;
    reader.apply_settings(eqn, true);
    eqn.set_root(root);
    mystring out;
    ceqn_export_mgr::write_equation(&eqn, &out);
    // What was written reads back, and writes the same text again.
    ceqn_import_mgr again;
    mybufferinputstream in2(out.data(), out.length());
    ceq* second = again.read(&in2, 0);
    if (second == nullptr) __builtin_trap();
    ceqn copy;
    again.apply_settings(copy, true);
    copy.set_root(second);
    mystring out2;
    ceqn_export_mgr::write_equation(&copy, &out2);
    if (!mystring_equal(out, out2)) __builtin_trap();
    return 0;
}
