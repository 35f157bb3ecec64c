// The settings the converter benchmarks read with: QVF text of version 7.74 with the math index on, as the
// document's readers ask for it. A benchmark of one reader adds that reader's own switches.
#pragma once

#include "convert/tree/ml_settings.h"

inline cml_import_settings_t qv_bench_import_settings() {
    cml_import_settings_t s;
    s.version = 774;
    s.math_index = 1;
    return s;
}
