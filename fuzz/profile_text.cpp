// Settings files are outside input: whatever a file holds, parsing must not crash, and what the
// parser understood must be written back so that it reads again unchanged and undamaged.
#include "platform/settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qv::platform::profile_document;
    qv::platform::profile_parse_report report;
    const profile_document doc =
        profile_document::parse(std::string_view(reinterpret_cast<const char*>(data), size), report);
    const std::string text = doc.to_text();
    qv::platform::profile_parse_report again_report;
    const profile_document again = profile_document::parse(text, again_report);
    if (again_report.damaged() || !(again == doc) || again.to_text() != text) std::abort();
    return 0;
}
