// A finished EPS file rewritten as a DOS binary EPS, with a TIFF (or metafile) preview in front of
// the PostScript, and the equation's box in whole points, which sizes that preview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/myrect.h"

class ceqn;

// Rewrites the EPS file at eps_path as a DOS binary EPS: the 32-byte header, the metafile preview,
// the TIFF preview and the PostScript. Either preview path may be null; a metafile given replaces
// the TIFF preview; a preview that cannot be read is left out (length 0). The new file is written
// beside the old one and renamed over it, so the EPS is never left half written. False when the
// EPS cannot be read or the new file cannot be written; the EPS is then as it was.
bool eps_write_dos_binary(const char* eps_path, const char* metafile_path, const char* tiff_path);

// A DOS binary EPS in memory: the header, the metafile, the TIFF and the PostScript. Nothing when
// the sections are too long for the header's fields.
std::optional<std::string> eps_dos_binary(std::string_view postscript, std::string_view metafile,
                                          std::string_view tiff);

// The TIFF preview of an equation's EPS: the equation drawn as on screen at the export rate (percent;
// at least 200 %) into a picture of its bounding box (eps_bounding_box) at that scale. False with
// the reason in `error` when it cannot be drawn at that size.
bool eps_tiff_preview(ceqn& eqn, int export_rate, std::string& tiff, std::string& error);

// The EPS text of the equation as a DOS binary EPS with its TIFF preview; a preview that cannot be
// drawn is left out, as the format allows. Nothing when the sections are too long for the header.
std::optional<std::string> eps_with_tiff_preview(ceqn& eqn, std::string_view postscript, int export_rate);

// The 32-byte header of a DOS binary EPS with these section lengths.
std::string eps_dos_header(std::uint32_t postscript_length, std::uint32_t metafile_length, std::uint32_t tiff_length);

// The root's box with the picture margins, in whole points (left and top rounded down, right and
// bottom up), laid out at the export scale.
void eps_bounding_box(ceqn& eqn, myrect& out);
