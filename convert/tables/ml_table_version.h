// Version gating shared by the notation tables: a row is usable when the target version reaches the row's
// minimum for the target platform (0 Windows, 1 Mac).
#pragma once

#include <cstdint>

constexpr int kMlPlatformWindows = 0;
constexpr int kMlPlatformMac = 1;

inline bool cml_row_usable(const int32_t (&min_version)[2], int platform, int version) {
    return version >= min_version[platform == kMlPlatformMac ? 1 : 0];
}

// Targets whose QVF text holds code-page bytes and private-use letters.
inline bool cml_has_codepage_text(int platform, int version) {
    constexpr int kWindowsCodepageVersion = 372;
    constexpr int kMacCodepageVersion = 585;
    return platform == kMlPlatformMac ? version >= kMacCodepageVersion : version >= kWindowsCodepageVersion;
}
