// What the converters say, in the user's words: whether a remark names something the output lacks, the remark
// without the name of the function that made it ("CMlQvfLtx::ReadTemplate - Template 6 not converted" becomes
// "Template 6 (vertical fraction) not converted"), and why a conversion failed. The command line and the batch
// conversion list them; the editor's message boxes show the converter's own text.
#pragma once

#include <string>

#include "convert/tree/ml_error.h"

namespace qv::app {

// Whether a remark names a construct that was left out ("... not converted", "... not supported. Ignored.",
// "... Converted to '?'"); the converters' other remarks only suggest a package or a setting.
bool is_converter_loss(const CMlWarning::Record& record);
// A converter's message without the function that spoke: its context alone.
std::string without_function_name(const std::string& message);
// The remark as the user reads it: subject and message, a template named by its number also by its name.
std::string converter_record_text(const CMlWarning::Record& record);
// Why the last conversion failed: the failure's text and what the converter said of it.
std::string converter_failure_reason();

}  // namespace qv::app
