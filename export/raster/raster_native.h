// Native data inside BMP, JPEG, GIF and PNG pictures: where the program's writers place the
// wrapped native block, and how it is found again.
//
// - BMP: the picture unchanged, then "QuorveliQVF " and the data to the end of the file.
// - JPEG: a comment segment FF FE, a big-endian length L = N + 12, "Quorvelix", the N data bytes
//   and a 00, just before the end-of-image marker.
// - GIF: 00, an application extension 21 FF 0B "QuorveliQVF", one size byte FF and the N data
//   bytes, before the file's last two bytes (block terminator and trailer).
// - PNG: a "tEXt" chunk with the keyword "Quorvelix" and the data, before the IEND chunk.
//
// A finder takes the first place in the file where its signature occurs; when the bytes before it
// are not those of the carrier (the signature fell in picture data), the picture carries nothing.
// Data longer than k_native_text_max_bytes is refused. The data is handed back as found: the JPEG
// and GIF data end with the carrier's 00.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "export/native/byte_source.h"

inline constexpr std::string_view k_bmp_native_signature = "QuorveliQVF ";
inline constexpr std::string_view k_gif_native_signature = "QuorveliQVF";
inline constexpr std::string_view k_jpeg_native_signature = "Quorvelix";
inline constexpr std::string_view k_png_native_keyword = "Quorvelix";

bool extract_native_bmp(byte_source& source, std::string& data);
bool extract_native_jpeg(byte_source& source, std::string& data);
bool extract_native_gif(byte_source& source, std::string& data);
bool extract_native_png(byte_source& source, std::string& data);
