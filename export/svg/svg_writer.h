// The SVG writer: one laid-out equation as an SVG document that also carries the equation itself.
// The drawing is in points (layout units of the scale 3200 layout times 0.03125), y downward; the
// root's width and height are the drawing's size times the export rate. Every glyph is a "text"
// element naming the editor's font; with "SVGExportEmbedQVFonts" on, a glyph of the product's own
// fonts is drawn from its outline, defined once in "defs" and placed with "use", and its text stays
// transparent for searching and copying. The packed native block is the comment "QVFDATA..."
// directly under the root, from which the picture opens again as an editable equation.
//
// The text is ASCII: characters outside it are written as decimal character references.
#pragma once

#include <string>

class ceqn;

// What only the caller knows: when it has made it already (a save that writes several pictures of
// one equation), the wrapped native block of the equation. The picture declares the equation's own
// size, whatever zoom raster pictures are drawn at: placed in a page it is as large as the equation.
// When it holds it already (the clipboard, which reads the equation from the text it was given), the
// equation's QVF text: the native block packs it as it stands instead of writing the equation again.
struct svg_write_context {
    const std::string* native_block = nullptr;
    const std::string* qvf = nullptr;
};

// Writes the whole SVG document of the equation into `out` (cleared first). The equation is laid out
// at the export scale while it is written and at its own scale again afterwards. False for a null
// equation (out untouched) or when the drawing records cannot be made (out empty).
bool svg_write(ceqn* eqn, std::string& out, const svg_write_context& context = {});

// Writes the SVG document to a file, replacing it only once the new one is complete. False with the
// reason in `error` when the document cannot be made or the file cannot be written.
bool svg_write_file(ceqn* eqn, const std::string& path, const svg_write_context& context = {},
                    std::string* error = nullptr);
