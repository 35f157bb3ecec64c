// Writing an equation as a picture file of any raster or metafile format, with its native data
// inside where the format has a carrier (BMP, JPEG, GIF, PNG, EMF, WMF; TIFF and ICO have none),
// so that opening the picture gives the editable equation back.
//
// The one entry point per use: write_equation_picture (bytes in memory, for the clipboard and for
// callers that place the bytes themselves) and write_equation_picture_file (a file written whole
// or not at all: an old file stays until the new one is complete).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/system/replace_file.h"

class ceqn;

enum class picture_format { bmp, jpeg, gif, png, tiff, ico, emf, wmf };

// The format a file extension names (without its dot, any case): bmp, jpg, jpeg, gif, png, tif,
// tiff, ico, emf, wmf.
std::optional<picture_format> picture_format_named(std::string_view extension);
// The format's usual extension.
const char* picture_format_extension(picture_format format);
// Whether pictures of the format carry the native data.
bool picture_format_carries_native(picture_format format);

struct picture_options {
    int zoom = 100;                     // percent ("ExportRate")
    int png_resolution = 72;            // dots per inch stamped into PNG pictures ("PNGRes")
    bool png_white_background = false;  // keep a PNG's white background ("PNGWhiteBackground")
};

// The picture of a drawn bitmap carrying the wrapped native text `data`, in `out`. False with a
// reason in `error`. BMP and JPEG declare the resolution the picture was drawn at (72 dots per inch
// at 100 %, as many more as the zoom draws), so that they are placed at the equation's size. A PNG
// made transparent keeps `inks` (the colours the equation draws with) as they are at its edges.
bool export_bmp(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                std::string& out, std::string& error);
bool export_jpeg(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                 std::string& out, std::string& error);
bool export_gif(const qv::platform::bitmap& picture, std::string_view data, std::string& out, std::string& error);
bool export_png(const qv::platform::bitmap& picture, std::string_view data, const picture_options& options,
                std::span<const qv::platform::rgb_color> inks, std::string& out, std::string& error);
// The colours an equation draws its ink with, as the screen shows them (black, and its colour
// list's colours).
std::vector<qv::platform::rgb_color> equation_inks(const ceqn& eqn);

// The equation as a picture of that format in `bytes`. False with a reason in `error`: it cannot be
// drawn at the zoom, its QVF text cannot be written or packed, or the format cannot hold it (an
// icon larger than 255 pixels, native data too long for a JPEG comment). The equation's zoom is
// put back afterwards.
bool write_equation_picture(ceqn& eqn, picture_format format, const picture_options& options, std::string& bytes,
                            std::string& error);
// The same, written to `path`.
qv::platform::file_write_result write_equation_picture_file(ceqn& eqn, picture_format format,
                                                            const picture_options& options,
                                                            const std::filesystem::path& path);
// A raster picture of the equation already drawn into `picture`, with the equation's native data
// (a metafile is drawn from the equation itself: write_equation_picture).
bool write_drawn_picture(ceqn& eqn, const qv::platform::bitmap& picture, picture_format format,
                         const picture_options& options, std::string& bytes, std::string& error);
