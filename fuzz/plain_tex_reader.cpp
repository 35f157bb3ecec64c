// libFuzzer target: outside text through the Plain TeX reader (lexer, parser, every builder step, the
// size pass); what it reads is written back as Plain TeX and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/ceq_tree.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/startup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    plain_tex_read_result read = read_plain_tex(text);
    if (read.root == nullptr) return 0;
    std::string written;
    write_plain_tex(written, read.root);
    ceq_free_tree(read.root);
    plain_tex_read_result again = read_plain_tex(written);
    ceq_free_tree(again.root);
    return 0;
}
