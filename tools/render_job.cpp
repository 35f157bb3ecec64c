/*
 * Implements render: it loads an equation, paints it at the chosen zoom with render_equation,
 * encodes the bitmap as PNG and writes it. The output comes from the second operand or from
 * --output, never both and never neither; both mistakes give status 2, while load, render or
 * encoding failures give status 1.
 */
#include "render_job.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/ceqn.h"
#include "layout/paint/equation_render.h"
#include "tool_io.h"

namespace {

constexpr tool_option k_options[] = {
    k_output_option,
    {"--zoom", 0, "PERCENT", "draw at PERCENT % (10 to 3200; default 100, the size on screen)"},
};
constexpr tool_format k_formats[] = {{"png", "PNG picture"}};
constexpr int k_default_zoom = 100;

int run(const tool_args& args) {
    const std::string* output = args.value("--output");
    // An output named twice is ambiguous, so it is refused instead of letting one of them silently
    // win.
    if (output != nullptr && args.operands.size() > 1) {
        tool_error("render: two outputs given (%s and -o %s)", args.operands[1].c_str(), output->c_str());
        return k_status_usage;
    }
    if (output == nullptr && args.operands.size() < 2) {
        tool_error("render: say where the picture goes: OUT.png, or -o OUT.png (-o - for standard output)");
        return k_status_usage;
    }
    const std::string out = output != nullptr ? *output : args.operands[1];
    if (!check_output_extension("render", out, k_formats, false)) return k_status_usage;
    int zoom = k_default_zoom;
    // zoom keeps k_default_zoom unless --zoom was given; a value read_zoom_option rejects ends the
    // job with status 2.
    if (!read_zoom_option("render", args, zoom)) return k_status_usage;

    const std::string& name = args.operands[0];
    ceqn eqn;
    if (!load_equation(name, eqn)) return k_status_failed;
    qv::platform::bitmap picture;
    render_refusal why = render_refusal::none;
    render_size refused;
    // The largest bitmap side is passed as the limit; on refusal, why and refused hold the cause,
    // which render_refusal_text turns into the message.
    if (!render_equation(eqn, zoom, picture, &why, nullptr, qv::platform::max_bitmap_side, &refused)) {
        tool_error("%s cannot be rendered at %d %%: %s", input_label(name).c_str(), zoom,
                   render_refusal_text(why, refused).c_str());
        return k_status_failed;
    }
    std::string png;
    if (!picture.encode_png(png)) {
        tool_error("%s: the picture cannot be encoded as PNG", input_label(name).c_str());
        return k_status_failed;
    }
    // Where the picture goes to standard output, a note there would spoil it.
    const bool quiet = output_is_stdout(out);
    // quiet was taken before writing; the size note goes to standard output only when the picture
    // did not, as in "out.png: 400 x 120 pixels at 200 %".
    if (!write_output(out, png)) return k_status_failed;
    if (!quiet) std::printf("%s: %d x %d pixels at %d %%\n", out.c_str(), picture.width(), picture.height(), zoom);
    return k_status_done;
}

}  // namespace

const tool_command k_render_command = {
    "render",
    "FILE.qvf [OUT.png]",
    1,
    2,
    k_options,
    "paint an equation into a PNG picture (at 100 %; --zoom for larger)",
    "The picture is drawn at 100 % unless --zoom says otherwise: --zoom=400 gives a picture four times\n"
    "as wide and high, for a closer look or for print.\n",
    run,
};
