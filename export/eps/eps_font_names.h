// PostScript names of installed fonts. An equation knows its fonts by family name and bold and
// italic bits, while EPS selects fonts by PostScript name: the platform's font service says which
// face a family in a face is drawn with (the product's own, an installed one, or the stand-in the
// platform shows a common Windows face with), and that face's own names give the PostScript name,
// so that an interpreter draws the glyphs the screen shows.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Face bits of a style name: 2 when it holds "italic", 1 when it holds "bold" (ASCII case ignored;
// a byte of 128 or more is skipped with the byte after it).
int epsf_face_bits(std::string_view style);

// The font service and the answers kept below are shared by every export: lookups are serialised
// by this lock (eps_installed_postscript_name takes it itself).
std::mutex& eps_font_names_lock();

// The PostScript name under which an interpreter finds the family in the face (1 bold, 2 italic):
// that of the face the platform draws it with, when the face has the asked face bits of its own (a
// face the platform would simulate has no PostScript font). Nullopt when there is none.
std::optional<std::string> eps_installed_postscript_name(std::string_view family, int face);

// The file that holds the font of a PostScript name, and where in it the font's tables start (0
// but for a collection's later faces). Called with eps_font_names_lock held.
struct eps_font_file {
    std::string path;
    std::uint32_t offset = 0;
};
std::optional<eps_font_file> eps_font_file_of(std::string_view postscript_name);

// Unicode character -> glyph name of the font of a PostScript name (empty when unknown). Called
// with eps_font_names_lock held; the map stays valid while it is held.
const std::unordered_map<std::uint32_t, std::string>& eps_glyph_names(std::string_view postscript_name);
