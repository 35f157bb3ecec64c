// Reads arbitrary bytes as a placed equation's EPS and as the plug-in's two preference files, as
// the plug-in does with files it is given. Checks what can be known without the readers: a found
// native payload holds no line break and is no longer than the file; the baseline mark's place
// lies after its "/SHOWBSLINE" key inside the file; and a preference record read from any bytes
// reads back the same from its own file form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plugin/eps/equation_eps.h"
#include "plugin/prefs/plugin_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv::plugin;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    equation_header header;
    (void)read_equation_header(file, header);
    (void)read_equation_header(file, header, header_lines::last_wins);
    std::string payload;
    if (extract_native_data(file, payload)) {
        if (payload.size() > file.size()) __builtin_trap();
        if (payload.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    } else if (!payload.empty()) {
        __builtin_trap();
    }
    if (const auto offset = show_baseline_flag_offset(file)) {
        if (*offset >= file.size() || *offset < 12) __builtin_trap();
        if (file.substr(*offset - 12, k_eps_show_baseline_key.size()) != k_eps_show_baseline_key) __builtin_trap();
    }
    const plugin_prefs prefs = plugin_prefs_from(file);
    if (!(plugin_prefs_from(plugin_prefs_bytes(prefs)) == prefs)) __builtin_trap();
    const conversion_prefs conversion = conversion_prefs_from(file);
    if (!(conversion_prefs_from(conversion_prefs_bytes(conversion)) == conversion)) __builtin_trap();
    return 0;
}
