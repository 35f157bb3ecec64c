// Reads the project's tab-separated data tables in tests: '#' lines and blank lines are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qv::test {

// The rows of the table at path, each split at its tabs; nothing when the file cannot be read.
std::vector<std::vector<std::string>> read_tsv(const std::string& path);

// A table whose first row names its columns; rows are read by those names, so adding a column moves nothing.
class tsv_table {
public:
    explicit tsv_table(const std::string& path);

    std::size_t size() const { return rows_.size(); }

    // The value of a column in row r; throws std::out_of_range for an unknown column or a short row.
    const std::string& at(std::size_t r, const std::string& column) const;

private:
    std::size_t column_index(const std::string& column) const;

    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace qv::test
