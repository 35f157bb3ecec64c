#pragma once
// Failure codes of the core. They are thrown as unsigned 32-bit integers and caught by the
// readers' entry points, which turn them into a failed read.

#include <cstdint>

inline constexpr std::uint32_t fail_out_of_memory = 1;
inline constexpr std::uint32_t fail_malformed_qvf = 2;
inline constexpr std::uint32_t fail_no_stream_buffer = 3;
inline constexpr std::uint32_t fail_end_of_data = 4;
inline constexpr std::uint32_t fail_unexpected_token = 5;
