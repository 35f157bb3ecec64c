// A document reads arbitrary bytes as the embedding storage and as native text, as opening a file
// does: a failed read must leave the equation it had, and a successful one (from either) an equation
// whose QVF text reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/document/quorvelix_doc.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/startup.h"
#include "platform/ui_services/ui_services.h"
#include "support/environment.h"

namespace {

std::string text_of(qv::app::CQuorvelixDoc& doc) {
    mystring text;
    ceqn_export_mgr::write_equation(&doc, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    ceqn_writer_env().current_date = qv::test::fixed_date;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::app::CQuorvelixDoc doc;
    const std::string before = text_of(doc);
    if (!doc.SerializeLoad(bytes)) {
        if (text_of(doc) != before) __builtin_trap();
    } else {
        // What the storage held is written so that it reads back as the same equation.
        const std::string written = text_of(doc);
        qv::app::CQuorvelixDoc again;
        mybufferinputstream back(written.data(), static_cast<std::uint32_t>(written.size()));
        if (again.LoadNativeStream(back) != 1 || text_of(again) != written) __builtin_trap();
    }
    qv::app::CQuorvelixDoc native;
    mybufferinputstream in(size != 0 ? data : reinterpret_cast<const uint8_t*>(""), static_cast<std::uint32_t>(size));
    if (native.LoadNativeStream(in) == 1) {
        const std::string written = text_of(native);
        qv::app::CQuorvelixDoc again;
        mybufferinputstream back(written.data(), static_cast<std::uint32_t>(written.size()));
        if (again.LoadNativeStream(back) != 1 || text_of(again) != written) __builtin_trap();
    } else if (text_of(native) != before) {
        __builtin_trap();
    }
    return 0;
}
