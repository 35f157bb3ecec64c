// An equation as a metafile carrying its native data: drawn through a recording context at a zoom
// (the same picture, frame and margin as the raster pictures), then written as an enhanced
// metafile or a placeable Windows metafile with the native comment after the drawing:
// "Quorvelix", the packed block's length (uint32, little-endian) and the packed block.
#pragma once

#include <string>
#include <string_view>

class ceqn;

enum class metafile_kind { enhanced, windows };

// The native comment for a packed block.
std::string metafile_native_comment_for(std::string_view packed_block);

// Writes the equation into `bytes`. False with a reason in `error` when it cannot be drawn at the
// zoom or its native data does not fit the metafile. The equation's zoom is put back afterwards.
bool write_native_metafile(ceqn& eqn, int zoom, metafile_kind kind, std::string_view packed_block, std::string& bytes,
                           std::string& error);
