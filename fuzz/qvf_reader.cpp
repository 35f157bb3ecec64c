// libFuzzer target: QVF text read into an equation's settings and tree, and written again. The
// reader must answer every input with a tree or a failure code, never crash, leak or recurse
// without bound. Whatever is written must read back and, from then on, write the same bytes: the
// automatic styling that ends a read gives every row the styles of its content, whatever items it
// was split into. (The first text written may still differ from the second: reading can change
// content, e.g. a "+" from a "\u" item is a typed character that reads back as the symbol.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/startup.h"
#include "support/environment.h"

namespace {

// Reads text into an equation and writes it again; false when it does not read.
bool rewrite(const char* data, std::size_t size, mystring& out) {
    ceqn_import_mgr reader;
    mybufferinputstream in(data, static_cast<std::uint32_t>(size));
    ceq* root = reader.read(&in, 0);
    if (root == nullptr) return false;
    ceqn eqn;
    reader.apply_settings(eqn, true);
    eqn.set_root(root);
    ceqn_export_mgr::write_equation(&eqn, &out);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    ceqn_writer_env().current_date = qv::test::fixed_date;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    ceqn_missing_fonts().clear();
    mystring first;
    if (!rewrite(reinterpret_cast<const char*>(data), size, first)) return 0;
    mystring second;
    if (!rewrite(first.data(), first.length(), second)) __builtin_trap();
    mystring third;
    if (!rewrite(second.data(), second.length(), third)) __builtin_trap();
    if (!mystring_equal(second, third)) __builtin_trap();
    return 0;
}
