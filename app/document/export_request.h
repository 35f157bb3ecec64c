// One export of an equation as a picture: the format, the zoom and the resolution, as the settings
// give them, and the one writer that makes every picture format from such a request. The
// command-line export and the editor's Save by type come through here, and so will every other
// caller that makes a picture file of an equation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/raster/equation_picture.h"
#include "platform/settings/settings.h"

class ceqn;

namespace qv::app {

enum class export_format { eps, pdf, svg, bmp, jpeg, gif, png, tiff, ico, emf, wmf };

// The format an extension or --to name gives (without its dot, any case): eps, pdf, svg and the
// raster and metafile names of picture_format_named.
std::optional<export_format> export_format_named(std::string_view name);
// The raster or metafile format of a picture export; none for EPS, PDF and SVG.
std::optional<picture_format> export_picture_format(export_format format);

struct export_request {
    export_format format = export_format::eps;
    // The zoom of raster pictures, metafiles and the EPS preview ("ExportRate"), the PNG resolution
    // ("PNGRes") and the PNG's white background.
    picture_options picture;
    // "EPSIncludeTIFF": an EPS is a DOS binary EPS with a TIFF preview.
    bool eps_preview = true;
    // Whether the EPS may carry MathML (only the editor's own documents do).
    bool eps_mathml = false;
};

// The request the settings make for a format: the export rate and PNG resolution of
// get_picture_options, the import/export options' EPS preview, and MathML in an EPS for an
// editor's document.
export_request export_request_for(export_format format, qv::platform::profile_store& settings);

// Why an export made no picture.
enum class export_failure {
    none,
    eps_not_written,        // the EPS (also the one a PDF is made from) could not be made
    eps_preview_too_large,  // too large for an EPS with a preview
    pdf_not_converted,      // the EPS could not be made into a PDF (pdf_error, detail)
    svg_not_written,
    picture_not_written,  // a raster picture or metafile (detail: the picture writer's reason)
    beyond_reading,       // the picture would be made, but open would not read its equation back (detail: which bound)
};

struct export_result {
    export_failure failure = export_failure::none;
    std::string detail;
    int pdf_error = 0;
    bool ok() const { return failure == export_failure::none; }
};

// The equation as the request asks, in `bytes`. The equation's scale comes back afterwards. What the program
// writes it opens: an EPS, PDF or SVG whose equation the program's readers would not find (too large for the
// part of the file they read) is not made, and the detail says which bound it passes. `qvf`: the QVF text the
// equation was just read from, when the caller holds it (as the editor saves it, with its creator line): an EPS,
// PDF or SVG carries it as it stands instead of writing the equation again (null: written now).
export_result export_equation(ceqn& eqn, const export_request& request, std::string& bytes,
                              const std::string* qvf = nullptr);

}  // namespace qv::app
