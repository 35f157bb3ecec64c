/*
 * Splits a text file into rows of tab-separated fields and serves them by column name. tsv_table
 * reads the whole file once, takes the first kept row as the header and looks each requested name
 * up in it on every call.
 */
#include "support/read_tsv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::test {

std::vector<std::vector<std::string>> read_tsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines starting with '#' are comments. A trailing tab adds no empty field: "a\tb\t"
        // gives two columns, so at() on a third header column throws for that row.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t')) cols.push_back(col);
        rows.push_back(cols);
    }
    return rows;
}

tsv_table::tsv_table(const std::string& path) : rows_(read_tsv(path)) {
    if (!rows_.empty()) {
        header_ = rows_.front();
        rows_.erase(rows_.begin());
    }
}

const std::string& tsv_table::at(std::size_t r, const std::string& column) const {
    const std::size_t c = column_index(column);
    if (c >= header_.size()) throw std::out_of_range("no column " + column);
    return rows_.at(r).at(c);
}

std::size_t tsv_table::column_index(const std::string& column) const {
    std::size_t c = 0;
    while (c < header_.size() && header_[c] != column) ++c;
    return c;
}

}  // namespace qv::test
