// JSON text for the programs nobody here wrote that tests and benchmarks hand their inputs to (the JavaScript
// consumers and peers in tests/js read a JSON array of the inputs).
#pragma once

#include <string>

namespace qv::test {

// The text as a JSON string, quotes included: quotation marks and backslashes escaped, control characters as
// \u escapes, every other byte (UTF-8 included) as it stands.
std::string json_string(const std::string& text);

}  // namespace qv::test
