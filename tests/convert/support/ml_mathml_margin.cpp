/*
 * Takes the indentation of the text's last line off every following line that starts with at least
 * that many spaces and then a '<'; the first line is left as it is.
 */
#include "convert/support/ml_mathml_margin.h"

std::string ml_without_outer_margin(const std::string& math) {
    const std::size_t last_line = math.rfind('\n');
    if (last_line == std::string::npos) return math;
    const std::size_t margin = math.find_first_not_of(' ', last_line + 1) - (last_line + 1);
    if (margin == 0) return math;
    std::string result;
    std::size_t from = 0;
    for (std::size_t end = math.find('\n'); end != std::string::npos; end = math.find('\n', from)) {
        result.append(math, from, end + 1 - from);
        from = end + 1;
        const std::size_t first = math.find_first_not_of(' ', from);
        // Example: in "<math>\n    <mi>x</mi>\n  </math>" the margin is 2, so the second line
        // keeps 2 spaces and the last keeps none; a line with fewer spaces or text instead of a
        // tag is copied unchanged.
        if (first != std::string::npos && first - from >= margin && math[first] == '<') from += margin;
    }
    result.append(math, from, std::string::npos);
    return result;
}
