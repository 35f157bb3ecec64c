/*
 * Tests the server item that presents the document as a picture: the arithmetic of
 * presentation_numbers, the 12-byte comment record, which aspect and formats are served, and
 * OnDraw against a recording presentation_dc. recording_dc logs each call as a letter in order, so
 * a test can check the call sequence. The OleItem fixture attaches a headless view to a document
 * and loads example_ before each test. The drawing tests also require that OnDraw leave the
 * document's scale, root box and text as they were.
 */
#include "app/ole/srvr_item.h"

#include "app/document/active_document.h"
#include "app/document/doc_test_support.h"

namespace {

using namespace qv::app;

// Records what the presentation draws.
class recording_dc final : public presentation_dc {
public:
    bool comment(const std::uint8_t* data, std::size_t size) override {
        comments.emplace_back(reinterpret_cast<const char*>(data), size);
        order += 'c';
        // The return value lets a test make the context refuse the comment.
        return accept_comment;
    }
    void set_mapping(int ox, int oy, int ww, int wh, int vw, int vh) override {
        mapping = {ox, oy, ww, wh, vw, vh};
        order += 'm';
    }
    void set_pixel(int x, int y, qv::platform::rgb_color c) override {
        pixels.push_back({x, y, c});
        // Consecutive pixels add a single 'p', so a run of pixels shows as one letter in order.
        if (order.back() != 'p') order += 'p';
    }
    bool draw_equation(CQuorvelixDoc& doc) override {
        // Records the document's scale during drawing, so a test can compare it with the rate
        // passed to OnDraw.
        drawn_scale = doc.scale;
        order += 'e';
        return true;
    }
    struct pixel {
        int x, y;
        qv::platform::rgb_color color;
    };
    std::vector<std::string> comments;
    std::array<int, 6> mapping{};
    std::vector<pixel> pixels;
    std::string order;
    bool accept_comment = true;
    std::uint32_t drawn_scale = 0;
};

class OleItem : public qv::test::document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        doc_.AttachView(&view_);
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        // Stops the test if the example text does not load, since every test draws it.
        ASSERT_EQ(doc_.LoadNativeStream(in), 1);
    }
    headless_view view_;
    CQuorvelixDoc doc_;
};

TEST_F(OleItem, TheNumbersOfAPresentation) {
    // A root 40 high with its baseline at 30, at CopyRate 100.
    const ole_presentation p = presentation_numbers(1.0, 40, 100, 30, 40, 100);
    // Height and width are the extents plus 2 (40 to 42, 100 to 102), the baseline is 31 and the
    // origin -1. The depth is 16*(42-31) = 176.
    EXPECT_EQ(p.height, 42);
    EXPECT_EQ(p.baseline, 31);
    EXPECT_EQ(p.depth, 176);
    EXPECT_EQ(p.width, 102);
    EXPECT_EQ(p.origin, -1);
    // CopyRate 150: s = 1.5, the origin and the extents truncated.
    const ole_presentation q = presentation_numbers(1.5, 61, 151, 45, 61, 151);
    EXPECT_EQ(q.origin, -1);
    EXPECT_EQ(q.height, 64);
    EXPECT_EQ(q.width, 154);
    EXPECT_EQ(q.baseline, 46);
    EXPECT_EQ(q.depth, 16 * (64 - 46));
    // The depth is kept to 16 bits.
    EXPECT_EQ(presentation_numbers(1.0, 5000, 1, 0, 1, 1).depth, static_cast<std::uint16_t>(16 * (5002 - 1)));
}

TEST_F(OleItem, TheCommentRecordIsTwelveBytes) {
    const auto record = metafile_comment(0x1234);
    const std::string bytes(record.begin(), record.end());
    // An eight-character tag, two zero bytes, then the value low byte first (0x34, 0x12).
    EXPECT_EQ(bytes, std::string("MathType\0\0\x34\x12", 12));
}

TEST_F(OleItem, OnlyTheContentAspectAndTheMetafilePictureAreServed) {
    CQuorvelixSrvrItem item(doc_);
    int w = 0, h = 0;
    EXPECT_TRUE(item.OnGetExtent(k_aspect_content, w, h));
    // The example document's extent in the content aspect. Any other aspect is refused.
    EXPECT_EQ(w, 529);
    EXPECT_EQ(h, 317);
    EXPECT_FALSE(item.OnGetExtent(2, w, h));
    // Only the metafile picture format with -1 as its second argument is rendered.
    EXPECT_TRUE(CQuorvelixSrvrItem::OnRenderData(k_format_metafile_picture, -1));
    EXPECT_FALSE(CQuorvelixSrvrItem::OnRenderData(k_format_metafile_picture, 0));
    EXPECT_FALSE(CQuorvelixSrvrItem::OnRenderData(14, -1));  // an enhanced metafile
    EXPECT_FALSE(CQuorvelixSrvrItem::OnRenderData(1, -1));
}

TEST_F(OleItem, TheVectorPresentationStartsWithTheCommentAndLeavesTheDocumentAsItWas) {
    const std::string before = qv::test::qvf_text_of(doc_);
    const std::uint32_t scale = doc_.scale;
    const myrect box = doc_.root->box;
    CQuorvelixSrvrItem item(doc_);
    recording_dc dc;
    ole_presentation p;
    ASSERT_TRUE(item.OnDraw(dc, 100, false, &p));
    // The comment comes first, then a mapping from origin (-1,-1) with the window size onto the
    // picture size, then the equation drawn at the requested rate.
    EXPECT_EQ(dc.order, "cme");
    ASSERT_EQ(dc.comments.size(), 1u);
    EXPECT_EQ(dc.comments[0], std::string(reinterpret_cast<const char*>(metafile_comment(p.depth).data()), 12));
    EXPECT_EQ(dc.mapping, (std::array<int, 6>{-1, -1, p.window_width, p.window_height, p.width, p.height}));
    EXPECT_EQ(dc.drawn_scale, 100u);
    EXPECT_GT(p.height, p.baseline);
    // Drawing at rate 100 must restore the scale, the root box and the text afterwards.
    EXPECT_EQ(doc_.scale, scale);
    EXPECT_EQ(doc_.root->box.width(), box.width());
    EXPECT_EQ(doc_.root->box.height(), box.height());
    EXPECT_EQ(qv::test::qvf_text_of(doc_), before);
    EXPECT_EQ(doc_.show_empty_slots, 1);
}

TEST_F(OleItem, TheBitmapPresentationSetsEveryPixelThatIsNotWhite) {
    CQuorvelixSrvrItem item(doc_);
    recording_dc dc;
    dc.accept_comment = false;  // a refused comment leaves the picture without it
    ASSERT_TRUE(item.OnDraw(dc, 100, true));
    // The comment is still offered when refused. A bitmap then sets pixels instead of drawing the
    // equation.
    EXPECT_EQ(dc.order, "cmp");
    ASSERT_FALSE(dc.pixels.empty());
    for (const auto& px : dc.pixels) {
        // White pixels are skipped, and every coordinate is non-negative.
        EXPECT_FALSE(px.color.red == 255 && px.color.green == 255 && px.color.blue == 255);
        EXPECT_GE(px.x, 0);
        EXPECT_GE(px.y, 0);
    }
    // Rows go from the bottom of the picture up.
    EXPECT_GE(dc.pixels.front().y, dc.pixels.back().y);
}

TEST_F(OleItem, ADocumentWithoutAViewDrawsNothing) {
    CQuorvelixDoc unseen;
    CQuorvelixSrvrItem item(unseen);
    recording_dc dc;
    // Without a view nothing is drawn and no call reaches the context.
    EXPECT_FALSE(item.OnDraw(dc, 100, false));
    EXPECT_TRUE(dc.order.empty());
}

}  // namespace
