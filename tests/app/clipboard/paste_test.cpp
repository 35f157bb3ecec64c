/*
 * Tests how a paste chooses what to insert from the clipboard, and the editor's copy, cut and
 * paste commands over an in-memory clipboard. The Paste fixture fills a memory_clipboard with the
 * given formats and asks find_paste_source for a ceqn_paste_source. Its what field says whether to
 * insert QVF text, type the text as it stands, or refuse. The command tests drive doc_ through
 * cmd_copy, cmd_cut and cmd_paste on the fixture's board_, then check the board's formats, the
 * document text, undo counts, messages and beeps. png_native_block and decode_url_dollars are also
 * called directly, and one test swaps in a stub clipboard service and restores the installed one
 * afterwards.
 */
#include "app/clipboard/paste_source.h"

#include "app/clipboard/copy_to_clipboard.h"
#include "app/document/doc_text_writers.h"
#include "clipboard_test_support.h"
#include "export/native/native_block.h"

namespace {

using namespace qv::app;
using kind = ceqn_paste_source::kind;

// The tests use doc_, board_, ui_, options(), messages() and last_message(), which come from
// clipboard_test.
class Paste : public qv::test::clipboard_test {
protected:
    // An equation of its own, as QVF text, to paste.
    std::string other_qvf() { return qv::test::read_bytes(qv::test::example_path("radicals.qvf")); }
    // Each call builds its own clipboard, so the search sees only the formats given here and never
    // the fixture's board_. The inputs default to a value-initialized ceqn_paste_inputs.
    ceqn_paste_source source(const clipboard_formats& formats, ceqn_paste_inputs inputs = {}) {
        memory_clipboard board;
        board.set(formats);
        return find_paste_source(board, inputs, options());
    }
    // The QVF wrapped as the native block that the PNG and SVG rows and the chunk-length test
    // embed in their data.
    std::string wrapped(const std::string& qvf) { return wrapped_native_text(qvf); }
    // A PNG as far as the paste reads one: its signature, a text chunk with the native block, the end.
    static std::string png_with(const std::string& keyword_and_data, std::uint32_t length) {
        std::string png = "\x89PNG\r\n\x1a\n";
        // The chunk length is written as four big-endian bytes, most significant first. A length
        // of 300, for example, appends 0x00, 0x00, 0x01, 0x2C.
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((length >> shift) & 0xFF);
        // The length is the caller's and is not measured from keyword_and_data, so a test can
        // state a length that disagrees with the data.
        png += "tEXt" + keyword_and_data + "CRC!";
        // The trailing IEND chunk with a zero length. The explicit size of 8 is needed because the
        // literal begins with NUL bytes, which would otherwise end the string.
        png += std::string("\0\0\0\0IEND", 8) + "CRC!";
        return png;
    }
};

// Each step of the search, with the clipboard holding what that step takes.
TEST_F(Paste, EachSourceStepGivesItsEquation) {
    const std::string qvf = other_qvf();
    const std::string expected = qv::test::normalized_qvf(qvf);
    // The PNG and SVG rows carry this block, so an empty one would make those rows meaningless.
    const std::string block = wrapped(qvf);
    ASSERT_FALSE(block.empty());
    std::string mathml;
    // The MathML and LaTeX rows paste these clipboard-targeted texts, so they are written from the
    // same example QVF.
    ASSERT_TRUE(notation_text(qvf, text_notation::mathml, options(), text_target::clipboard, mathml));
    std::string latex;
    ASSERT_TRUE(notation_text(qvf, text_notation::ams_latex, options(), text_target::clipboard, latex));
    // Writing the texts tells what MathML and LaTeX lack of the example (its mirrored root); the paste tells nothing.
    const std::size_t told_before = messages();
    // The keyword, a NUL separator, then the block: the keyword-NUL-text layout of a PNG tEXt
    // chunk.
    const std::string payload = std::string("Quorvelix") + '\0' + block;
    // 52 zero bytes, then the 18-character name as two-byte characters (each letter followed by a
    // zero byte, 36 bytes), then zero padding from 88 up to 120 bytes.
    std::string descriptor(52, '\0');
    for (char c : std::string("Quorvelix Equation")) descriptor += std::string{c, '\0'};
    descriptor.resize(120, '\0');
    struct row {
        const char* name;
        clipboard_formats formats;
    };
    // Each row holds only what its own step reads, so a row passes only if that step alone yields
    // the equation. The native row also carries a plain text, and the expected result shows that
    // text is not used.
    const row rows[] = {
        {"native format", {{std::string(k_mime_qvf), qvf}, {"text/plain", "ignored text"}}},
        {"PNG with native data", {{std::string(k_mime_png), png_with(payload, payload.size())}}},
        {"SVG with native data",
         {{std::string(k_mime_svg), "<svg xmlns=\"http://www.w3.org/2000/svg\"><!--QVFDATA" + block + "--></svg>"}}},
        {"MathML with its annotation", {{"text/plain", mathml}}},
        {"LaTeX with native data", {{"text/plain", latex}}},
        {"QVF as text", {{"text/plain", qvf}}},
        {"an equation object", {{"Object Descriptor", descriptor}, {"Embedded Object", "\x01\x02" + qvf + "}}"}}},
    };
    // Both sides are normalized before comparing, against the normalized source QVF.
    for (const row& r : rows) {
        const ceqn_paste_source found = source(r.formats);
        ASSERT_EQ(found.what, kind::insert) << r.name;
        EXPECT_EQ(qv::test::normalized_qvf(found.text), expected) << r.name;
    }
    // The count is taken after the texts were written, so only a message from one of the pastes
    // fails this check.
    EXPECT_EQ(messages(), told_before);
}

// LaTeX, dollar-delimited TeX, presentation MathML with and without a namespace, and content
// MathML must all be converted to QVF. A \CONTENT section in the result shows the conversion
// happened.
TEST_F(Paste, TextsOfOtherNotationsAreConverted) {
    for (const char* text : {"\\frac{a}{b}", "$x^2+1$", "<math>a^2</math>",
                             "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>",
                             "<math><apply><power/><ci>x</ci><cn>2</cn></apply></math>"}) {
        const ceqn_paste_source found = source({{"text/plain", text}});
        EXPECT_EQ(found.what, kind::insert) << text;
        EXPECT_NE(found.text.find("\\CONTENT"), std::string::npos) << text;
    }
}

// A notation's text comes with the reader's own colour list: pasting such texts again and again adds its colours
// to the document once, not once a paste.
TEST_F(Paste, PastingNotationTextsAgainAddsNoMoreColours) {
    // The colour count after the first round of three pastes. The second round pastes the same
    // texts and must leave it unchanged.
    std::size_t after_first = 0;
    for (int round = 0; round < 2; ++round) {
        for (const char* text : {"\\frac{a}{b}", "<math><mi>x</mi><mo>+</mo><mn>1</mn></math>", "$y^2$"}) {
            board_.set({{"text/plain", text}});
            ASSERT_TRUE(doc_.cmd_paste({})) << text;
        }
        if (round == 0) after_first = doc_.colors.count();
    }
    EXPECT_EQ(doc_.colors.count(), after_first);
    EXPECT_EQ(messages(), 0u) << last_message();
}

// MathType data in its text form that the MathType reader refuses (a version 3 coproduct with limits beside it,
// variation 2, which that reader has no form for) is pasted through the direct import.
TEST_F(Paste, MathTypeDataTheMathTypeReaderRefusesIsReadByTheDirectImport) {
    // The result must contain the template \T(36){ and the pair (145,1), and the paste must report
    // no message.
    const ceqn_paste_source found =
        source({{"text/plain", "%MathType!MTEF!3!1!+\n%deqadaqadiIaaeGadIhaaeGadMgaaeracyieIaaaaaaa!\n"}});
    ASSERT_EQ(found.what, kind::insert);
    EXPECT_NE(found.text.find("\\T(36){"), std::string::npos) << found.text;
    EXPECT_NE(found.text.find("(145,1)"), std::string::npos) << found.text;
    EXPECT_EQ(messages(), 0u);
}

// Texts of one byte, URL-like texts (surrounding spaces included), and lone script marks are
// typed. With as_text set, a LaTeX text is typed too. Each typed text must be the clipboard text
// unchanged.
TEST_F(Paste, SomeTextsAreTypedAsTheyStand) {
    struct row {
        const char* text;
        ceqn_paste_inputs inputs;
    };
    ceqn_paste_inputs as_text;
    as_text.as_text = true;
    const row rows[] = {
        {"x", {}},  // one byte
        {"http://example.org/a?b=c", {}},
        {"  www.example.org ", {}},
        {"ftp://host", {}},
        {" _ ", {}},
        {"^", {}},
        {"\\frac{a}{b}", as_text},
    };
    for (const row& r : rows) {
        const ceqn_paste_source found = source({{"text/plain", r.text}}, r.inputs);
        EXPECT_EQ(found.what, kind::type) << r.text;
        EXPECT_EQ(found.text, r.text);
    }
}

// An empty text, an empty clipboard and a format the search does not read are refused. Any single
// byte, even 0x80, is typed.
TEST_F(Paste, NothingUsableIsRefused) {
    EXPECT_EQ(source({{"text/plain", ""}}).what, kind::refuse);
    // One byte is typed, whatever it is.
    for (const char* text : {" ", "!", "\x80"}) EXPECT_EQ(source({{"text/plain", text}}).what, kind::type);
    EXPECT_EQ(source({}).what, kind::refuse);
    EXPECT_EQ(source({{"image/jpeg", "bytes"}}).what, kind::refuse);
}

// The bound is inclusive: 500 bytes are typed with no message, while 501 are refused with
// k_paste_as_text_too_long.
TEST_F(Paste, PasteAsTextTakesAtMost500Bytes) {
    ceqn_paste_inputs as_text;
    as_text.as_text = true;
    EXPECT_EQ(source({{"text/plain", std::string(500, 'a')}}, as_text).what, kind::type);
    EXPECT_EQ(messages(), 0u);
    EXPECT_EQ(source({{"text/plain", std::string(501, 'a')}}, as_text).what, kind::refuse);
    EXPECT_EQ(last_message(), k_paste_as_text_too_long);
}

// The dropped LaTeX is converted even though the board holds a native QVF, so the result differs
// from that QVF.
TEST_F(Paste, ADroppedTextTakesTheClipboardTextsPlaceAndSkipsItsEquation) {
    const std::string dropped = "\\sqrt{y}";
    ceqn_paste_inputs drop;
    drop.drop_text = &dropped;
    const ceqn_paste_source found = source({{std::string(k_mime_qvf), other_qvf()}, {"text/plain", "q"}}, drop);
    ASSERT_EQ(found.what, kind::insert);
    EXPECT_NE(found.text.find("\\CONTENT"), std::string::npos);
    EXPECT_NE(qv::test::normalized_qvf(found.text), qv::test::normalized_qvf(other_qvf()));
    // With native_text set, that text comes back unchanged in place of the board's plain text "q".
    const std::string native = other_qvf();
    ceqn_paste_inputs object;
    object.native_text = &native;
    EXPECT_EQ(source({{"text/plain", "q"}}, object).text, native);
}

// The chunk length comes from the data: it must lie inside it, and cover the keyword.
TEST_F(Paste, APngsChunkLengthIsCheckedAgainstTheData) {
    const std::string block = wrapped(other_qvf());
    const std::string payload = std::string("Quorvelix") + '\0' + block;
    // With the true length, the block comes back byte for byte.
    EXPECT_EQ(png_native_block(png_with(payload, payload.size())), block);
    EXPECT_FALSE(png_native_block(png_with(payload, 9)).has_value());  // shorter than the keyword
    EXPECT_FALSE(png_native_block(png_with(payload, 0)).has_value());
    // A length near the top of the 32-bit range must be refused rather than read as reaching past
    // the data.
    EXPECT_FALSE(png_native_block(png_with(payload, 0xFFFFFFF0u)).has_value());  // past the end
    EXPECT_FALSE(png_native_block(png_with(payload, payload.size() + 100)).has_value());
    // The marker at the very start has no length before it; one at the very end no data after it.
    EXPECT_FALSE(png_native_block("tEXtQuorvelix").has_value());
    // Three NUL bytes before the marker are one byte short of a length field.
    EXPECT_FALSE(png_native_block(std::string("\0\0\0tEXtQuorvelix", 16)).has_value());
    // The four bytes give a length of 10, but the string ends right after the keyword, so there is
    // no data to read.
    EXPECT_FALSE(png_native_block(std::string("\0\0\0\x0atEXtQuorvelix", 17)).has_value());
    // A block under 100 bytes is not taken for an equation.
    const std::string small = std::string("Quorvelix") + '\0' + "QVF.0123.qvf";
    EXPECT_EQ(source({{std::string(k_mime_png), png_with(small, small.size())}}).what, kind::refuse);
}

TEST_F(Paste, UrlEncodedDollarsAreDecoded) {
    // Only the span from the encoded opening dollar to the encoded closing one is kept and
    // decoded, and the words around it are dropped.
    EXPECT_EQ(decode_url_dollars("see %24x%5E2%24 here"), "$x^2$");
    EXPECT_EQ(decode_url_dollars("%24%24"), "$$");
    // %00 comes out as a space, not as a NUL byte.
    EXPECT_EQ(decode_url_dollars("%24a%00b%24"), "$a b$");
    EXPECT_EQ(decode_url_dollars("no dollars"), "no dollars");
    // A lone encoded dollar has no partner, so the text is returned as it stands.
    EXPECT_EQ(decode_url_dollars("%24 only one"), "%24 only one");
    // A URL that holds an encoded TeX segment is inserted as an equation, unlike the plain URLs,
    // which are typed.
    const ceqn_paste_source found = source({{"text/plain", "https://q?x=%24x%5E2%24"}});
    EXPECT_EQ(found.what, kind::insert);
}

// --- The editor's commands over the in-memory clipboard ---

// The factory options place the native format and the pictures: Copy succeeds without a message.
TEST_F(Paste, CopyWithTheFactoryOptionsPlacesThePictures) {
    select_first(3);
    EXPECT_TRUE(doc_.cmd_copy());
    EXPECT_TRUE(board_.has(k_mime_qvf));
    EXPECT_TRUE(board_.has(k_mime_png));
    EXPECT_TRUE(board_.has(k_mime_svg));
    EXPECT_EQ(messages(), 0u);
}

TEST_F(Paste, CopyingASelectionAndPastingItBackInsertsTheSameNodes) {
    // Only the native format is needed for the round trip, so the WMF and bitmap options are set
    // to 0.
    options().ClipboardWMF = 0;
    options().ClipboardBITMAP = 0;
    select_first(3);
    ASSERT_TRUE(doc_.cmd_copy());
    const std::string copied = *board_.get(k_mime_qvf);
    doc_.cmd_selectall();
    ASSERT_TRUE(doc_.cmd_delete());
    ASSERT_TRUE(doc_.cmd_paste({}));
    // The emptied document, after the paste, must equal the normalized copied QVF. An undo count
    // above zero shows the paste was recorded as a step.
    EXPECT_EQ(doc_text(), qv::test::normalized_qvf(copied));
    ASSERT_TRUE(doc_.action_mgr.undo_count > 0);
}

// With nothing selected, Copy, Cut and Copy As each return false, and the board's text stays
// "kept", so none of them cleared the clipboard.
TEST_F(Paste, CopyWithoutASelectionLeavesTheClipboardAlone) {
    board_.set({{"text/plain", "kept"}});
    EXPECT_FALSE(doc_.cmd_copy());
    EXPECT_FALSE(doc_.cmd_cut());
    EXPECT_FALSE(doc_.cmd_copy_as(kind_copyAsMathML));
    EXPECT_EQ(*board_.get(k_mime_text), "kept");
}

// Each Copy As leaves exactly two formats: the native QVF and the converted text (MathML under its
// own type). The second argument chooses a variant: 1 with LaTeX gives text that mentions the
// converter, and 0 with TeX gives text that starts with $$.
TEST_F(Paste, CopyAsPutsTheNativeFormatBesideItsText) {
    select_all();
    ASSERT_TRUE(doc_.cmd_copy_as(kind_copyAsLaTeX, 1));
    EXPECT_TRUE(board_.has(k_mime_qvf));
    EXPECT_NE(board_.get(k_mime_text)->find("AMS LaTeX converter"), std::string::npos);
    EXPECT_EQ(board_.formats().size(), 2u);
    ASSERT_TRUE(doc_.cmd_copy_as(kind_copyAsMathML));
    EXPECT_TRUE(board_.has(k_mime_mathml));
    ASSERT_TRUE(doc_.cmd_copy_as(kind_copyAsAsciiMath));
    EXPECT_EQ(board_.formats().size(), 2u);
    ASSERT_TRUE(doc_.cmd_copy_as(kind_copyAsTeX, 0));
    EXPECT_EQ(board_.get(k_mime_text)->rfind("$$", 0), 0u) << *board_.get(k_mime_text);
    EXPECT_EQ(board_.formats().size(), 2u);
}

// Undo restores the text from before the cut and leaves a selection active. Redo removes the
// selection again, and the clipboard is compared after redo, so redo must not copy again.
TEST_F(Paste, CutThenUndoRestoresTheSelectionAndRedoRemovesItAgain) {
    options().ClipboardWMF = 0;
    options().ClipboardBITMAP = 0;
    const std::string before = doc_text();
    select_first(2);
    ASSERT_TRUE(doc_.cmd_cut());
    const std::string cut = doc_text();
    EXPECT_NE(cut, before);
    const std::string on_board = *board_.get(k_mime_qvf);
    ASSERT_TRUE(doc_.action_mgr.undo());
    EXPECT_EQ(doc_text(), before);
    EXPECT_NE(doc_.selection_active, 0);
    ASSERT_TRUE(doc_.action_mgr.redo());
    EXPECT_EQ(doc_text(), cut);
    EXPECT_EQ(*board_.get(k_mime_qvf), on_board);
    EXPECT_EQ(messages(), 0u);
}

// A service that copies and then loses the selection, so that Cut's removal cannot run.
class selection_losing_service final : public ceqn_clipboard_service {
public:
    // Keeps the editor so that copy can clear selection_start_box, leaving Cut nothing to remove
    // once the copy has succeeded.
    explicit selection_losing_service(ceqn_editor& e) : editor(e) {}
    std::uint32_t copy_bits() override { return 0xF0; }
    bool copy(const std::string&, std::uint32_t) override {
        editor.selection_start_box = nullptr;
        return true;
    }
    // Returns a default ceqn_paste_source. This test only cuts.
    ceqn_paste_source paste_source(const ceqn_paste_inputs&) override { return {}; }
    ceqn_editor& editor;
};

// The stub is installed only around cmd_cut, and the previous service is restored before any
// check. The failed cut must leave the undo count and the document text as they were.
TEST_F(Paste, ACutWhoseRemovalFailsFailsAndKeepsNoUndoStep) {
    select_first(2);
    const std::string before = doc_text();
    const unsigned steps = doc_.action_mgr.undo_count;
    selection_losing_service service(doc_);
    ceqn_clipboard_service* installed = ceqn_get_clipboard_service();
    ceqn_set_clipboard_service(&service);
    const bool cut = doc_.cmd_cut();
    ceqn_set_clipboard_service(installed);
    EXPECT_FALSE(cut);
    EXPECT_EQ(doc_.action_mgr.undo_count, steps);
    EXPECT_EQ(doc_text(), before);
}

TEST_F(Paste, PastingOverASelectionAndUndoingRestoresIt) {
    const std::string before = doc_text();
    board_.set({{std::string(k_mime_qvf), other_qvf()}});
    select_first(2);
    ASSERT_TRUE(doc_.cmd_paste({}));
    const std::string pasted = doc_text();
    EXPECT_NE(pasted, before);
    ASSERT_TRUE(doc_.action_mgr.undo());
    EXPECT_EQ(doc_text(), before);
    ASSERT_TRUE(doc_.action_mgr.redo());
    EXPECT_EQ(doc_text(), pasted);
}

// The native text is shorter than ceqn_paste_min_qvf_bytes, as the ASSERT confirms. cmd_paste
// refuses it with one beep and no change to the document.
TEST_F(Paste, AShortQvfTextBeepsAndChangesNothing) {
    const std::string before = doc_text();
    const std::string dropped = "\\INFORMATION{}\\CONTENT{\\B{}}";
    ASSERT_LT(dropped.size(), ceqn_paste_min_qvf_bytes);
    ceqn_paste_inputs object;
    object.native_text = &dropped;
    EXPECT_FALSE(doc_.cmd_paste(object));
    EXPECT_EQ(ui_.beeps().size(), 1u);
    EXPECT_EQ(doc_text(), before);
}

// In an emptied document, the URL is typed as characters (the \C(http) run) and adds exactly one
// undo step.
TEST_F(Paste, TypedTextIsOneRunOfTypingAndLongTextIsRefused) {
    doc_.cmd_selectall();
    ASSERT_TRUE(doc_.cmd_delete());
    const unsigned steps = doc_.action_mgr.undo_count;
    board_.set({{"text/plain", "http://a.b"}});
    ASSERT_TRUE(doc_.cmd_paste({}));
    EXPECT_NE(doc_text().find("\\C(http)"), std::string::npos) << doc_text();
    EXPECT_EQ(doc_.action_mgr.undo_count, steps + 1);
    const std::string typed = doc_text();
    // Text that no reader takes is typed, but not beyond the typing bound.
    board_.set({{"text/plain", "\\frac{" + std::string(600, 'a')}});
    // The 606-byte text starting with \frac{ is read by no converter and falls to typing, which
    // refuses it over the typing bound and keeps the document unchanged.
    EXPECT_FALSE(doc_.cmd_paste({}));
    EXPECT_EQ(last_message(), k_paste_type_too_long);
    EXPECT_EQ(doc_text(), typed);
}

}  // namespace
