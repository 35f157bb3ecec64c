#include "support/environment.h"

namespace qv::test {

bool every_font_installed(const char*) { return true; }

std::string fixed_date() { return "12, 12, 2026, 17:30:05"; }

}  // namespace qv::test
