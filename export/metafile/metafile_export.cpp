/*
 * Builds a metafile of an equation with its native data attached. write_native_metafile first
 * renders the equation to a bitmap only to learn the picture's size and frame, drops the pixels,
 * then repeats the drawing into a recording context shifted by the frame. The recorded figures and
 * one comment from metafile_native_comment_for then go to the enhanced or the Windows metafile
 * writer.
 */
#include "export/metafile/metafile_export.h"

#include "core/model/ceqn.h"
#include "core/model/ceqn_scale.h"
#include "export/metafile/metafile_native.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/paint/equation_render.h"
#include "platform/draw/bitmap.h"
#include "platform/metafile/metafile_recorder.h"
#include "platform/metafile/metafile_writer.h"

std::string metafile_native_comment_for(std::string_view packed_block) {
    std::string comment(k_metafile_native_signature);
    const auto length = static_cast<std::uint32_t>(packed_block.size());
    // The length is appended lowest byte first: a 300-byte block (0x12C) gives the bytes 0x2C,
    // 0x01, 0x00, 0x00.
    for (int i = 0; i < 4; ++i) comment.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    comment.append(packed_block);
    return comment;
}

bool write_native_metafile(ceqn& eqn, int zoom, metafile_kind kind, std::string_view packed_block, std::string& bytes,
                           std::string& error) {
    bytes.clear();
    // Puts the equation's scale back on every return path, including the failures below.
    const ceqn_scoped_scale keep(eqn);
    // The raster render decides the frame, so that every picture of an equation has the same size.
    qv::platform::bitmap scratch;
    render_refusal why = render_refusal::none;
    myrect frame;
    const bool drawn = render_equation(eqn, zoom, scratch, &why, &frame);
    qv::platform::metafile_picture picture;
    if (drawn) {
        picture.width = scratch.width();
        picture.height = scratch.height();
        // Only the width and height are still needed, so the pixels are released before recording.
        scratch = qv::platform::bitmap();
        qv::platform::metafile_recorder dc;
        ceqn_draw painter;
        painter.eqn = &eqn;
        myrect target;
        // Draws at the negated frame origin so that the frame's corner lands at 0,0. For example,
        // frame left 4, top 2 and a 100 by 40 picture give the target (-4, -2, 96, 38).
        target.set(-frame.left, -frame.top, -frame.left + picture.width, -frame.top + picture.height);
        painter.draw_equation_plain(&dc, target);
        picture.figures = dc.take_figures();
    }
    if (!drawn) {
        error = render_refusal_text(why);
        return false;
    }
    picture.comments.push_back(metafile_native_comment_for(packed_block));
    if (kind == metafile_kind::enhanced) {
        bytes = qv::platform::write_emf(picture);
        return true;
    }
    auto wmf = qv::platform::write_wmf(picture);
    // An empty result from write_wmf is reported as the native data not fitting a Windows
    // metafile.
    if (!wmf) {
        error = "the equation is too large for the native data of a Windows metafile";
        return false;
    }
    bytes = std::move(*wmf);
    return true;
}
