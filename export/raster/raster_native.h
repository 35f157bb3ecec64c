// Native data inside BMP, JPEG, GIF and PNG pictures: where the program's writers place the
// wrapped native block, and how it is found again.
//
// - BMP: the picture unchanged, then "QuorveliQVF " and the data to the end of the file.
// - JPEG: a comment segment FF FE, a big-endian length L = N + 12, "Quorvelix", the N data bytes
//   and a 00, just before the end-of-image marker.
// - GIF: 00, an application extension 21 FF 0B "QuorveliQVF" and the N data bytes in sub-blocks of
//   255 bytes (the last one shorter), before the file's last two bytes: the block terminator, which
//   ends the extension, and the trailer. Files whose extension holds one size byte FF and all the
//   data unsplit up to the file's last byte are read as well.
// - PNG: a "tEXt" chunk with the keyword "Quorvelix" and the data, before the IEND chunk.
//
// A finder takes the first place in the file where its signature occurs; when the bytes before it
// are not those of the carrier (the signature fell in picture data), the picture carries nothing.
// Data longer than k_native_text_max_bytes is refused. The data is handed back as found: the JPEG
// data ends with the carrier's 00, as does the GIF data of an unsplit extension.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "export/native/byte_source.h"
#include "export/native/native_problem.h"

inline constexpr std::string_view k_bmp_native_signature = "QuorveliQVF ";
inline constexpr std::string_view k_gif_native_signature = "QuorveliQVF";
inline constexpr std::string_view k_jpeg_native_signature = "Quorvelix";
inline constexpr std::string_view k_png_native_keyword = "Quorvelix";

bool extract_native_bmp(byte_source& source, std::string& data);
bool extract_native_jpeg(byte_source& source, std::string& data);
bool extract_native_gif(byte_source& source, std::string& data);
bool extract_native_png(byte_source& source, std::string& data);
// The same, each telling `search` where the data lies in the file, or what the carrier lacks.
bool extract_native_bmp(byte_source& source, std::string& data, native_search* search);
bool extract_native_jpeg(byte_source& source, std::string& data, native_search* search);
bool extract_native_gif(byte_source& source, std::string& data, native_search* search);
bool extract_native_png(byte_source& source, std::string& data, native_search* search);

// The longest data a JPEG comment segment holds (its length field counts 12 bytes besides).
inline constexpr std::size_t k_jpeg_native_max_data = 65535 - 12;
// GIF data sub-blocks hold this many bytes, the last one fewer.
inline constexpr std::size_t k_gif_sub_block = 255;

// The picture `source` with the data placed in its carrier, into `out`. False (out empty) when the
// source cannot take it: a JPEG shorter than its end marker or data too long for one comment
// segment, a GIF that does not end with a block terminator and the trailer, a PNG shorter than its
// IEND chunk.
bool embed_native_bmp(std::string_view source, std::string_view data, std::string& out);
bool embed_native_jpeg(std::string_view source, std::string_view data, std::string& out);
bool embed_native_gif(std::string_view source, std::string_view data, std::string& out);
bool embed_native_png(std::string_view source, std::string_view data, std::string& out);
