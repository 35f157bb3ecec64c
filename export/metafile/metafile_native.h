// The native data of a metafile: a GDI comment holding "Quorvelix", the packed block's length
// (uint32, little-endian) and the packed block, the whole of it at the start of the comment data
// as the program writes it, anywhere in a comment as it is found.
#pragma once

#include <string>
#include <string_view>

#include "export/native/native_problem.h"

inline constexpr std::string_view k_metafile_native_signature = "Quorvelix";
// The signature and the length before the block.
inline constexpr std::size_t k_metafile_native_head = k_metafile_native_signature.size() + 4;

// Finds the native comment in the bytes of an enhanced or Windows metafile and gives its signature,
// length and block (13 + length bytes). Comments are looked at in order and the last one that
// holds the signature with a block that fits wins; a comment whose stated length runs past its end
// stops the search. False when no comment gave a block, or the bytes are no metafile.
bool metafile_native_comment(std::string_view file, std::string& comment);
// The same, telling `search` where the packed block lies in the file (when the comment stands in it, not in
// an enhanced metafile carried in pieces), or why a metafile holds none (nothing for bytes that are no
// metafile).
bool metafile_native_comment(std::string_view file, std::string& comment, native_search* search);
// The packed block inside such a comment; empty when the comment is not one.
std::string_view metafile_native_block(std::string_view comment);
