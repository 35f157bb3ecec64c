// What the converters say, in the user's words, for the command line, the batch conversion and the editor: the
// converters' own sorting and wording (convert/tree/ml_error.h) under the names the app uses.
#pragma once

#include <string>

#include "convert/tree/ml_error.h"

namespace qv::app {

// Whether a remark names a construct that was left out; the converters' other remarks only suggest a package or a
// setting.
inline bool is_converter_loss(const CMlWarning::Record& record) { return cml_is_loss(record); }
// A converter's message without the function that spoke: its context alone.
inline std::string without_function_name(const std::string& message) { return cml_without_function(message); }
// The remark as the user reads it: subject and message, a template named by its number also by its name.
inline std::string converter_record_text(const CMlWarning::Record& record) { return cml_record_text(record); }
// Why the last conversion failed: the failure's text and what the converter said of it.
inline std::string converter_failure_reason() { return cml_failure_reason(); }

}  // namespace qv::app
