#pragma once
// Whether this program was built with AddressSanitizer, as a value the tests can ask. A test built so runs the
// program of the same tree, built so too.

#include "core/base/address_sanitizer.h"

namespace qv::test {

#ifdef QV_ADDRESS_SANITIZER
inline constexpr bool k_address_sanitizer = true;
#else
inline constexpr bool k_address_sanitizer = false;
#endif

}  // namespace qv::test
