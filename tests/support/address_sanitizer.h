#pragma once
// Whether this program was built with AddressSanitizer (GCC says so with a macro, clang with a feature
// test). A test built so runs the program of the same tree, built so too.

#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace qv::test {

#ifdef QV_TEST_ADDRESS_SANITIZER
inline constexpr bool k_address_sanitizer = true;
#else
inline constexpr bool k_address_sanitizer = false;
#endif

}  // namespace qv::test
