#pragma once
// Fixed answers for what would otherwise depend on the machine or the moment: tests, benchmarks
// and fuzz targets install them where the core asks.

#include <string>

namespace qv::test {

// A font check that finds every face installed (the reader then lists no missing fonts).
bool every_font_installed(const char* name);
// The date the QVF writer stamps into "\DATE(".
std::string fixed_date();

// While it lives, the QVF writer stamps the fixed date, so that equation texts written in different
// seconds compare equal; it puts back the clock it found.
class scoped_fixed_date {
public:
    scoped_fixed_date();
    ~scoped_fixed_date();
    scoped_fixed_date(const scoped_fixed_date&) = delete;
    scoped_fixed_date& operator=(const scoped_fixed_date&) = delete;

private:
    std::string (*saved_)();
};

}  // namespace qv::test
