#include "convert/tables/ml_space_table.h"

#include <charconv>
#include <cmath>

#include "convert/tables/ml_table_rows.h"
#include "convert/tables/ml_table_version.h"

namespace {

// "~" and "\ " stand for the same medium space as "\;".
constexpr const char* kTieSpace = "~";
constexpr const char* kControlSpace = "\\ ";
constexpr const char* kMediumSpace = "\\;";

const CMlSpaceRow* space_row(int32_t code) {
    for (const CMlSpaceRow& row : cml_space_table())
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace

int32_t cml_space_code_by_char(int32_t unicode, int platform, int version) {
    for (const CMlSpaceCharRow& row : cml_space_char_table())
        if (row.unicode == unicode && cml_row_usable(row.min_version, platform, version)) return row.code;
    return -1;
}

int32_t cml_space_code_by_latex(const std::string& latex, int platform, int version) {
    const std::string key = (latex == kTieSpace || latex == kControlSpace) ? kMediumSpace : latex;
    for (const CMlSpaceRow& row : cml_space_table())
        if (cml_row_usable(row.min_version, platform, version) && key == row.latex) return row.code;
    return -1;
}

std::string cml_space_width(int32_t code) {
    const CMlSpaceRow* row = space_row(code);
    return row ? row->width : "";
}

std::string cml_space_latex(int32_t code) {
    const CMlSpaceRow* row = space_row(code);
    return row ? row->latex : "";
}

std::string cml_space_latex_short(int32_t code) {
    const CMlSpaceRow* row = space_row(code);
    return row ? row->latex_short : "";
}

int32_t cml_space_blank_count(int32_t code) {
    const CMlSpaceRow* row = space_row(code);
    return row ? row->blanks : 0;
}

int32_t cml_space_code_by_width(const std::string& width, int platform, int version) {
    for (const CMlSpaceRow& row : cml_space_table())
        if (cml_row_usable(row.min_version, platform, version) && width == row.width) return row.code;
    return -1;
}

int32_t cml_space_code_by_size(const std::string& number, const std::string& unit, int platform, int version) {
    CMlSpaceUnit wanted;
    if (unit == "em")
        wanted = CMlSpaceUnit::em;
    else if (unit == "pt")
        wanted = CMlSpaceUnit::pt;
    else
        return -1;
    double size = 0;
    const char* first = number.data();
    const char* last = first + number.size();
    auto [end, error] = std::from_chars(first, last, size);
    if (error != std::errc() || end != last || !std::isfinite(size)) return -1;
    for (const CMlSpaceSizeRow& row : cml_space_size_table())
        if (row.unit == wanted && cml_row_usable(row.min_version, platform, version) && row.largest >= size)
            return row.code;
    return -1;
}
