// JSON text for the programs nobody here wrote that tests and benchmarks hand their inputs to (the JavaScript
// consumers and peers in tests/js read a JSON array of the inputs), and the strings of the corpora other projects
// wrote, which come as JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

// The text as a JSON string, quotes included: quotation marks and backslashes escaped, control characters as
// \u escapes, every other byte (UTF-8 included) as it stands.
std::string json_string(const std::string& text);

// The JSON string whose opening quote stands at pos, as UTF-8 (\uXXXX escapes, surrogate pairs among them,
// decoded); pos moves past its closing quote.
std::string read_json_string(const std::string& json, std::size_t& pos);

// The string values of every member named `key` (a corpus's array of objects), in the order they stand, as
// read_json_string reads them. A member whose value is not a string is passed over.
std::vector<std::string> json_strings_named(const std::string& json, std::string_view key);

}  // namespace qv::test
