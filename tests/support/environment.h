#pragma once
// Fixed answers for what would otherwise depend on the machine or the moment: tests, benchmarks
// and fuzz targets install them where the core asks.

#include <string>

namespace qv::test {

// A font check that finds every face installed (the reader then lists no missing fonts).
bool every_font_installed(const char* name);
// The date the QVF writer stamps into "\DATE(".
std::string fixed_date();

}  // namespace qv::test
