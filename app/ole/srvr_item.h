// The item through which a container shows an embedded equation: its presentation, a picture that
// starts with a comment record telling where the equation's baseline lies, drawn either by the
// equation's own painter (font-based vector output) or pixel by pixel from a bitmap, as the option
// "OLE_Format2" chooses. There is no OLE here: the picture is drawn into whatever recorder the
// caller gives (a metafile writer), and the rest of the server is not part of the program.
#pragma once

#include <array>
#include <cstdint>

#include "platform/draw/bitmap.h"

namespace qv::app {

class CQuorvelixDoc;

// The comment record: "MathType", uint16 0, uint16 depth (little-endian).
inline constexpr std::size_t k_metafile_comment_bytes = 12;
std::array<std::uint8_t, k_metafile_comment_bytes> metafile_comment(std::uint16_t depth);

// The numbers of one presentation, from the equation laid out at the CopyRate.
struct ole_presentation {
    double s = 1;      // CopyRate / 100
    int baseline = 0;  // B = trunc(root baseline + s)
    int height = 0;    // H1 = trunc(root height + 2s)
    int width = 0;     // W1 = trunc(root width + 2s)
    // The same at the rate trunc(s * 100), which the picture's window extent takes.
    int window_height = 0;
    int window_width = 0;
    int origin = 0;  // the window origin on both axes: trunc(-s)
    // The depth below the baseline in sixteenths of a picture unit, truncated to 16 bits.
    std::uint16_t depth = 0;
};

// The numbers from a root box laid out at the rate (height, width and baseline) and, for the
// window extent, at the rate trunc(s * 100).
ole_presentation presentation_numbers(double s, int height, int width, int baseline, int window_height,
                                      int window_width);

// What the presentation is drawn into: a metafile recorder.
class presentation_dc {
public:
    virtual ~presentation_dc() = default;
    // The comment escape; false when the recorder refused it.
    virtual bool comment(const std::uint8_t* data, std::size_t size) = 0;
    virtual void set_mapping(int origin_x, int origin_y, int window_width, int window_height, int viewport_width,
                             int viewport_height) = 0;
    virtual void set_pixel(int x, int y, qv::platform::rgb_color color) = 0;
    // The equation drawn by its painter as vector output, into its root box.
    virtual bool draw_equation(CQuorvelixDoc& doc) = 0;
};

// Content is the only aspect the item draws.
inline constexpr int k_aspect_content = 1;
// The picture format the item renders (a metafile picture), with index -1.
inline constexpr int k_format_metafile_picture = 3;

class CQuorvelixSrvrItem {
public:
    explicit CQuorvelixSrvrItem(CQuorvelixDoc& doc) : m_doc(doc) {}

    // (529, 317) for content; other aspects are the server's (false here).
    bool OnGetExtent(int aspect, int& width, int& height) const;
    // Only the metafile picture with index -1 is rendered.
    static bool OnRenderData(int format, int index) { return format == k_format_metafile_picture && index == -1; }
    // Draws the presentation; false without a view. `copy_rate` is the QVSetting "CopyRate" and
    // `bitmap` the option "OLE_Format2" at 1. The document's scale, marks and layout are as they
    // were afterwards. `extent` receives (W1, H1).
    bool OnDraw(presentation_dc& dc, int copy_rate, bool bitmap, ole_presentation* extent = nullptr);
    // The numbers of a draw at the rate (the document laid out again at its own scale afterwards).
    bool Measure(int copy_rate, ole_presentation& out);
    static bool WriteMetafileComment(presentation_dc& dc, std::uint16_t depth);
    // The equation rendered at the rate on white, every pixel that is not pure white set in the
    // picture (rows from the bottom of the stored image, as a device-independent bitmap keeps them).
    bool DrawBitmap(presentation_dc& dc, int copy_rate, int width, int height);

private:
    CQuorvelixDoc& m_doc;
};

}  // namespace qv::app
