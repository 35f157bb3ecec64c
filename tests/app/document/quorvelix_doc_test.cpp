/*
 * Tests CQuorvelixDoc's loading of native text, its embedding storage with a fixed-size header,
 * its title and path handling, document creation through the template and managers, and the
 * run-mode flags. The document_test fixture supplies the example_ text, the expected_ output it
 * should write, a ui_ that records messages and beeps, and a file helper. Most tests load the
 * example, act on the document, and then compare what qvf_text_of writes or what ui_ recorded.
 */
#include "app/document/quorvelix_doc.h"

#include <gtest/gtest.h>

#include "app/document/doc_template.h"
#include "app/document/run_mode.h"
#include "doc_test_support.h"

namespace {

using namespace qv::app;
using qv::test::qvf_text_of;

// A view that records what the document asks of it.
class recording_view final : public document_view {
public:
    // Keeps the last sizes so a test can compare them with the root's extent; -1 means the
    // document never set them.
    void set_scroll_sizes(int w, int h) override {
        width = w;
        height = h;
    }
    void set_scroll_position(int, int) override {}
    void repaint() override { ++repaints; }
    // Counts calls and returns can_show, so a test can make showing fail and check that
    // OnNewDocument then returns false.
    bool show_on_window() override {
        ++shows;
        return can_show;
    }
    int width = -1, height = -1, repaints = 0, shows = 0;
    bool can_show = true;
};

class Document : public qv::test::document_test {
protected:
    // LoadNativeStream returns 1 on success and 0 on failure, as the later tests show.
    void load_example(CQuorvelixDoc& doc) {
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        ASSERT_EQ(doc.LoadNativeStream(in), 1);
    }
    // Run mode is global state, so it is reset before the base teardown to keep host or embedded
    // mode from reaching the next test.
    void TearDown() override {
        reset_run_mode_for_testing();
        qv::test::document_test::TearDown();
    }
};

// Stored data is a header of k_embedding_header_bytes followed by the QVF text, which must contain
// no NUL.
TEST_F(Document, TheEmbeddingStorageRoundTrips) {
    CQuorvelixDoc doc;
    load_example(doc);
    const std::string stored = doc.SerializeStore();
    ASSERT_GT(stored.size(), k_embedding_header_bytes);
    const std::string text = stored.substr(k_embedding_header_bytes);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const std::string header = stored.substr(0, k_embedding_header_bytes);
    std::string expected_header(k_embedding_header_bytes, '\0');
    expected_header[2] = 1;
    // The text length is written little-endian into header bytes 8 to 11, with byte 2 as the
    // version 1 and every other header byte zero. For example, a 300-byte text gives 0x2C, 0x01,
    // 0, 0.
    for (int i = 0; i < 4; ++i) expected_header[8 + i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    EXPECT_EQ(header, expected_header);

    CQuorvelixDoc again;
    ASSERT_TRUE(again.SerializeLoad(stored));
    EXPECT_EQ(qvf_text_of(again), qvf_text_of(doc));
    EXPECT_EQ(qvf_text_of(again), expected_);
    EXPECT_TRUE(ui_.messages().empty());
}

// Bytes 0, 6 and 12 to 27 are overwritten and bytes are appended after the text, yet the same
// equation must load.
TEST_F(Document, TheReservedFieldsAreIgnoredOnLoad) {
    CQuorvelixDoc doc;
    load_example(doc);
    std::string stored = doc.SerializeStore();
    stored[0] = 7;
    stored[6] = 9;
    for (int i = 12; i < 28; ++i) stored[i] = static_cast<char>(i);
    stored += "bytes after the text";
    CQuorvelixDoc again;
    ASSERT_TRUE(again.SerializeLoad(stored));
    EXPECT_EQ(qvf_text_of(again), expected_);
}

// Whatever is wrong with the data, the equation stays and the user is told.
TEST_F(Document, EmbeddingsThatAreNotOursAreRefused) {
    CQuorvelixDoc source;
    load_example(source);
    const std::string good = source.SerializeStore();
    // Copies the good data and changes one byte, so each case differs from the accepted data in
    // just that place.
    auto changed = [&](std::size_t at, char value) {
        std::string data = good;
        data[at] = value;
        return data;
    };
    std::string unparsable = good;
    // Puts text that does not parse at the start of the equation text.
    unparsable.replace(k_embedding_header_bytes, 12, "\\NOTHING(((");
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"version 2", changed(2, 2)},
        {"reserved word at offset 4", changed(4, 1)},
        {"a length beyond the data", changed(11, 0x40)},
        {"a length one beyond the data", good.substr(0, good.size() - 1)},
        {"a header cut short", good.substr(0, 20)},
        {"text that does not parse", unparsable},
    };
    // Each case gets a freshly loaded document. A refusal must leave its text unchanged and add
    // exactly one unsupported-format message.
    for (const auto& c : cases) {
        CQuorvelixDoc doc;
        load_example(doc);
        const std::string before = qvf_text_of(doc);
        const std::size_t shown = ui_.messages().size();
        EXPECT_FALSE(doc.SerializeLoad(c.data)) << c.name;
        EXPECT_EQ(qvf_text_of(doc), before) << c.name;
        ASSERT_EQ(ui_.messages().size(), shown + 1) << c.name;
        EXPECT_EQ(ui_.messages().back().request.text, k_unsupported_format_message);
    }
}

// An opened equation is laid out, which fills every character's font cell from its style; what it
// writes must still read back as the same text, or each save would change the file.
TEST_F(Document, ALoadedEquationWritesTextThatReadsBackAsItself) {
    // Setting byte 11 to 0x40 in the cases above makes the length at least 0x40000000, and
    // dropping the last byte leaves the stated length one byte larger than the data.
    const char* const contents[] = {
        // A letter and a sign of codes 128-255 take different styles, so the layout gives them
        // different faces, though their "\\u" item writes neither.
        "\\B{\\C(\xD1\xA3)}",
        "\\B{\\C(a\xE9\xB0\x62)}",  // \x62: the letter b, which a hex escape would take in
        "\\B{\\u(209,163,43)}",
    };
    for (const char* content : contents) {
        // Wraps each content in a minimal document. The test checks that a second write matches
        // the first write, not the input.
        const std::string text = std::string("\\INFORMATION{}\\SETTING{\\st(0,,1)}\\CONTENT{") + content + "}";
        CQuorvelixDoc first;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ASSERT_EQ(first.LoadNativeStream(in), 1) << content;
        const std::string written = qvf_text_of(first);
        CQuorvelixDoc again;
        mybufferinputstream back(written.data(), static_cast<std::uint32_t>(written.size()));
        ASSERT_EQ(again.LoadNativeStream(back), 1) << content;
        EXPECT_EQ(qvf_text_of(again), written) << content;
    }
}

// Loading discards the undo history and the modified flag. It puts the caret in the root if the
// root is a box, or else in the root's first child, with caret_after null, and editing still
// records undo steps.
TEST_F(Document, LoadingReplacesTheEquationAndItsHistory) {
    CQuorvelixDoc doc;
    ASSERT_TRUE(doc.cmd_char('x'));
    ASSERT_TRUE(doc.action_mgr.can_undo());
    doc.SetModifiedFlag(true);
    load_example(doc);
    // Nothing of the old tree is left to undo into.
    EXPECT_FALSE(doc.action_mgr.can_undo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.modified, 0);
    EXPECT_EQ(doc.caret_box, doc.root->kind == ceq_kind_box ? doc.root : doc.root->first_child);
    EXPECT_EQ(doc.caret_after, nullptr);
    EXPECT_TRUE(doc.cmd_char('y'));
    EXPECT_TRUE(doc.action_mgr.can_undo());

    const std::string before = qvf_text_of(doc);
    // This truncated 13-byte stream must fail with 0 and leave the loaded equation as it was.
    mybufferinputstream bad("\\INFORMATION{", 13);
    EXPECT_EQ(doc.LoadNativeStream(bad), 0);
    EXPECT_EQ(qvf_text_of(doc), before);
}

// OnNewDocument fails without an attached view. With one, it titles the document "Equation",
// empties an already used document, and clears its modified state. It fails again once the view
// cannot show.
TEST_F(Document, ANewDocumentNeedsAViewItCanDrawOn) {
    CQuorvelixDoc doc;
    EXPECT_FALSE(doc.OnNewDocument());
    recording_view view;
    doc.AttachView(&view);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "Equation");
    EXPECT_FALSE(doc.IsModified());
    // A document used again is emptied.
    ASSERT_TRUE(doc.cmd_char('x'));
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.root->first_child, nullptr);
    EXPECT_EQ(doc.modified, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_GE(view.shows, 1);
    ASSERT_TRUE(doc.cmd_char('x'));
    view.can_show = false;
    EXPECT_FALSE(doc.OnNewDocument());
}

// SetTitle stores the title in the title field, and passing it to qvf_text_of writes it as a
// \TITLE item.
TEST_F(Document, TheTitleIsTheEquationsToo) {
    CQuorvelixDoc doc;
    doc.SetTitle("My equation");
    EXPECT_STREQ(doc.title.c_str(), "My equation");
    EXPECT_NE(qvf_text_of(doc, "My equation").find("\\TITLE(My equation)"), std::string::npos);
}

// Calls with the last argument true leave the path name empty. With false, the title and the path
// name become the path, and the view's scroll sizes match the root's extent.
TEST_F(Document, ShowingALoadedEquationNamesTheDocumentOutsideEmbeddedMode) {
    CQuorvelixDoc doc;
    recording_view view;
    doc.AttachView(&view);
    load_example(doc);
    const std::string path = "/some/folder/quadratic.qvf";
    doc.ShowLoadedEquation(&path, true, true, true, true);
    EXPECT_EQ(doc.GetPathName(), "");
    doc.ShowLoadedEquation(&path, true, true, true, false);
    EXPECT_EQ(doc.GetTitle(), path);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(view.width, doc.root->extent.width());
    EXPECT_EQ(view.height, doc.root->extent.height());
    EXPECT_GE(view.shows, 1);

    // In embedded mode the path name stays empty and single-frame mode is switched on.
    set_embedded_mode();
    CQuorvelixDoc embedded;
    const std::string other = "/other.qvf";
    embedded.ShowLoadedEquation(&other, true, false, false, false);
    EXPECT_EQ(embedded.GetPathName(), "");
    EXPECT_TRUE(is_single_frame_mode());
}

// OnFileNew titles documents "Equation-N" from g_nNewDocumentCount. Opening a file does not use a
// number, so the second new document is first + 1.
TEST_F(Document, NewDocumentsAreNumberedOnlyByTheManager) {
    CQuorvelixDocTemplate doc_template;
    CMyDocManager manager(&doc_template);
    const int first = g_nNewDocumentCount + 1;
    CQuorvelixDoc* a = manager.OnFileNew();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTitle(), "Equation-" + std::to_string(first));
    const std::string path = file("a.qvf", example_);
    CQuorvelixDoc* opened = doc_template.OpenDocumentFile(&path);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetTitle(), path);
    CQuorvelixDoc* b = manager.OnFileNew();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetTitle(), "Equation-" + std::to_string(first + 1));
    EXPECT_EQ(doc_template.Documents().size(), 3u);

    int sessions = 4;
    // CMyDocManagerInDesign numbers from the sessions counter it was given, taking 4 to 5, and
    // leaves the global count unchanged.
    CMyDocManagerInDesign host(&doc_template, sessions);
    EXPECT_EQ(host.OnFileNew()->GetTitle(), "Equation-5");
    EXPECT_EQ(sessions, 5);
    EXPECT_EQ(g_nNewDocumentCount, first + 1);

    // With no template, OnFileNew returns null and shows the no-template message. When the
    // template's view factory returns no view, it beeps and keeps no document.
    CMyDocManager without(nullptr);
    EXPECT_EQ(without.OnFileNew(), nullptr);
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_EQ(ui_.messages().back().request.text, k_no_template_message);
    // A document without a view cannot be new: a beep.
    CQuorvelixDocTemplate viewless([](CQuorvelixDoc&) { return std::unique_ptr<document_view>(); });
    CMyDocManager refused(&viewless);
    EXPECT_EQ(refused.OnFileNew(), nullptr);
    EXPECT_EQ(ui_.beeps().size(), 1u);
    EXPECT_TRUE(viewless.Documents().empty());
}

TEST_F(Document, RunModeFlags) {
    EXPECT_FALSE(is_host_mode());
    set_host_mode();
    set_host_port(10025);
    EXPECT_TRUE(is_host_mode());
    EXPECT_EQ(get_host_port(), 10025);
    EXPECT_FALSE(is_embedded_mode());
    set_vector_output(true);
    EXPECT_TRUE(is_vector_output());
    set_vector_output(false);
    // With vector output off, both glyph resolutions read 72.
    EXPECT_EQ(get_glyph_resolution_x(), 72);
    EXPECT_EQ(get_glyph_resolution_y(), 72);
}

TEST_F(Document, NewDocumentsTakeTheLastSaveFormat) {
    // The constructor copies g_nLastSaveFormat. The global is set back to 0 afterwards so later
    // documents start from it again.
    g_nLastSaveFormat = 6;
    CQuorvelixDoc doc;
    EXPECT_EQ(doc.m_nSaveFormat, 6);
    g_nLastSaveFormat = 0;
}

}  // namespace
