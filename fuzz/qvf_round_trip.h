// The writer round trip the fuzz targets share: QVF text read as the editor takes it in, written, read
// again and written again. Whatever reads must be written so that it reads back: the text written
// the second time is the text written the first time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/paint/equation_render.h"
#include "layout/startup.h"
#include "support/environment.h"

namespace qv::fuzz {

// For the target's start: the element objects, a fixed date (so that two writes a second apart
// write the same text) and a font check that asks no font service.
inline void prepare_round_trip() {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    ceqn_writer_env().current_date = qv::test::fixed_date;
}

// Reads text into an equation and writes it; false when it does not read.
inline bool read_and_write(const char* data, std::size_t size, std::string& written) {
    ceqn eqn;
    std::uint32_t failure = 0;
    if (!read_equation_text(data, size, eqn, failure)) return false;
    mystring out;
    ceqn_export_mgr::write_equation(&eqn, &out);
    written.assign(out.data() != nullptr ? out.data() : "", out.length());
    return true;
}

// Traps when text that reads is written as text that does not read back, or that reads back as another
// equation than the one written.
inline void check_round_trip(const std::string& qvf) {
    std::string first;
    if (!read_and_write(qvf.data(), qvf.size(), first)) return;
    std::string second;
    if (!read_and_write(first.data(), first.size(), second)) __builtin_trap();
    std::string third;
    if (!read_and_write(second.data(), second.size(), third) || third != second) __builtin_trap();
}

}  // namespace qv::fuzz
