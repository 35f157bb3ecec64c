// Reads the project's tab-separated data tables in tests: '#' lines and blank lines are skipped.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

inline std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    rows.push_back(cols);
  }
  return rows;
}

// A table whose first row names its columns; rows are read by those names, so adding a column moves nothing.
class tsv_table {
 public:
  explicit tsv_table(const std::string& path) : rows_(read_tsv(path)) {
    if (!rows_.empty()) {
      header_ = rows_.front();
      rows_.erase(rows_.begin());
    }
  }

  std::size_t size() const { return rows_.size(); }

  // The value of a column in row r; throws std::out_of_range for an unknown column or a short row.
  const std::string& at(std::size_t r, const std::string& column) const {
    const std::size_t c = column_index(column);
    if (c >= header_.size()) throw std::out_of_range("no column " + column);
    return rows_.at(r).at(c);
  }

 private:
  std::size_t column_index(const std::string& column) const {
    std::size_t c = 0;
    while (c < header_.size() && header_[c] != column) ++c;
    return c;
  }

  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace qv::test
