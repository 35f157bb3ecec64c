// Whether the program is built with AddressSanitizer (GCC says so with a macro, clang with a feature test), and
// then the sanitizer's interface: the program's own pools mark the room they keep as unusable through it, so that a
// block read after it went back is still reported.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
