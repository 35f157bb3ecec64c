/*
 * Checks how the clipboard copy turns import/export options into a flag word (copy_format_bits,
 * desktop_copy_bits) and how copy_to_clipboard turns that word into formats on the in-memory
 * clipboard. It covers the native QVF data, MathML, the LaTeX, plain TeX and Google Docs texts,
 * and PNG or SVG pictures that reopen to the same equation. It also checks that a PNG is drawn at
 * the export rate with matching pHYs resolution. Failed copies must leave the clipboard untouched,
 * and copying a selection must not change the document. The shared fixture supplies an active
 * document loaded with the example equation, the memory clipboard and factory options.
 */
#include "app/clipboard/copy_to_clipboard.h"

#include <memory>
#include <set>

#include "app/document/plain_tex_text.h"
#include "app/values/program_helpers.h"
#include "clipboard_test_support.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/raster/equation_picture.h"
#include "export/raster/png_alpha.h"
#include "layout/paint/equation_render.h"
#include "platform/settings/settings.h"
#include "support/environment.h"

namespace {

using namespace qv::app;
namespace bits = qv::app::clip_bits;

class CopyToClipboard : public qv::test::clipboard_test {
protected:
    // Only the names are kept, as a set, so a comparison ignores both the bytes and the order of
    // placement.
    std::set<std::string> placed() const {
        std::set<std::string> names;
        for (const auto& [name, bytes] : board_.formats()) names.insert(name);
        return names;
    }
};

TEST_F(CopyToClipboard, TheOptionsGiveCopysFlagWord) {
    struct row {
        int ole, wmf, bitmap, text, index;
        std::uint32_t expected;
    };
    // 0xF0 is in every row. The three picture switches add 0xFF | 0xF00 | 0x3000 together in the
    // factory row, and each text index adds one bit, except index 6, which adds none.
    const row rows[] = {
        {1, 1, 1, 0, 2, 0xFF | 0xF00 | 0x3000},  // factory values: no text
        {0, 0, 0, 0, 2, 0xF0},
        {0, 0, 0, 1, 1, 0xF0 | 0x400000},
        {0, 0, 0, 1, 2, 0xF0 | 0x40000},
        {0, 0, 0, 1, 3, 0xF0 | 0x20000},
        {0, 0, 0, 1, 4, 0xF0 | 0x10000},
        {0, 0, 0, 1, 5, 0xF0 | 0x80000},
        {0, 0, 0, 1, 6, 0xF0},  // the options page never stores 6
        {0, 0, 0, 1, 7, 0xF0 | 0x800000},
    };
    for (const row& r : rows) {
        impexp_options_t o;
        o.ClipboardOLE = r.ole;
        o.ClipboardWMF = r.wmf;
        o.ClipboardBITMAP = r.bitmap;
        o.ClipboardText = r.text;
        o.ClipboardTextIdx = static_cast<std::int16_t>(r.index);
        EXPECT_EQ(copy_format_bits(o), r.expected) << r.index;
    }
}

TEST_F(CopyToClipboard, TheFlagWordGivesTheFormatsPlaced) {
    const std::string qvf = doc_text();
    struct row {
        std::uint32_t flags;
        std::set<std::string> formats;
        const char* text_starts;  // what the plain text begins with, when there is one
    };
    const std::string native(k_mime_qvf), text(k_mime_text), mathml(k_mime_mathml);
    // Flag 0x10 alone still places only the native data. MathML brings a text flavour with it, and
    // qvf_text places text alone, beginning with "\INFORMATION".
    const row rows[] = {
        {bits::native, {native}, nullptr},
        {0x10, {native}, nullptr},
        {bits::native | bits::mathml, {native, mathml, text}, nullptr},
        {bits::native | bits::latex, {native, text}, nullptr},
        {bits::native | bits::bare_latex, {native, text}, nullptr},
        {bits::qvf_text, {text}, "\\INFORMATION"},
        {bits::native | bits::asciimath, {native, text}, nullptr},
        {bits::native | bits::speech, {native, text}, nullptr},
        {bits::native | bits::wolfram, {native, text}, nullptr},
    };
    for (const row& r : rows) {
        // Cleared before each row so placed() shows only what this copy put there.
        board_.set({});
        EXPECT_TRUE(copy_to_clipboard(qvf, r.flags)) << std::hex << r.flags << " " << last_message();
        EXPECT_EQ(placed(), r.formats) << std::hex << r.flags;
        if (r.formats.count(native)) {
            EXPECT_EQ(*board_.get(k_mime_qvf), qvf);
        }
        if (r.text_starts != nullptr) {
            EXPECT_NE(board_.get(k_mime_text)->find(r.text_starts), std::string::npos) << r.flags;
        }
        if (r.formats.count(text)) {
            EXPECT_FALSE(board_.get(k_mime_text)->empty());
        }
    }
    // A converter's warnings are shown before its text is placed; no conversion failed.
    for (const auto& shown : ui_.messages()) {
        EXPECT_EQ(shown.request.text.find("Error while Exporting"), std::string::npos) << shown.request.text;
    }
}

TEST_F(CopyToClipboard, TheLastTextPlacedIsTheOneThatStays) {
    const std::string qvf = doc_text();
    // MathML and qvf_text both write plain text. The QVF text, placed last, is what stays, while
    // MathML keeps its own format.
    ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | bits::mathml | bits::qvf_text));
    EXPECT_EQ(*board_.get(k_mime_text), qvf);
    EXPECT_NE(board_.get(k_mime_mathml)->find("<math"), std::string::npos);
}

TEST_F(CopyToClipboard, ACopyAsLaTeXTextCarriesTheNativeDataAndTheBareFlavourNone) {
    const std::string qvf = doc_text();
    // The AMS flavour carries the "QVF." native data and the converter's name in its text; the
    // bare flavour has neither.
    ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | bits::ams_latex));
    const std::string ams = *board_.get(k_mime_text);
    EXPECT_NE(ams.find("QVF."), std::string::npos);
    EXPECT_NE(ams.find("AMS LaTeX converter"), std::string::npos);
    ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | bits::bare_latex));
    const std::string bare = *board_.get(k_mime_text);
    EXPECT_EQ(bare.find("QVF."), std::string::npos);
    EXPECT_EQ(bare.find("converter"), std::string::npos);
}

TEST_F(CopyToClipboard, OnTheDesktopCopyAlwaysGivesTheFormulaAsText) {
    impexp_options_t o = CImportExportOptions::GetFactoryValues();
    // Factory values: the pictures and the native data, and the bare formula as the plain text.
    EXPECT_EQ(desktop_copy_bits(o), copy_format_bits(o) | bits::bare_latex);
    o.ClipboardText = 1;
    o.ClipboardTextIdx = 1;
    EXPECT_EQ(desktop_copy_bits(o), copy_format_bits(o));
    // The options' choice of no text at all is kept.
    o.ClipboardTextIdx = 6;
    EXPECT_EQ(desktop_copy_bits(o), copy_format_bits(o));

    o = CImportExportOptions::GetFactoryValues();
    // With the pictures off, the copy places the native data and the bare formula as text.
    o.ClipboardOLE = 0;
    o.ClipboardWMF = 0;
    o.ClipboardBITMAP = 0;
    ASSERT_TRUE(copy_to_clipboard(doc_text(), desktop_copy_bits(o)));
    const std::string text = *board_.get(k_mime_text);
    // The formula alone, as it goes between a document's own delimiters.
    EXPECT_NE(text.find("\\frac"), std::string::npos) << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(text.find("\\documentclass"), std::string::npos) << text;
}

TEST_F(CopyToClipboard, CopyAsGivesTheFormulaNotADocumentOrAPage) {
    const std::string qvf = doc_text();
    impexp_options_t& options = impexp_options().m_options;
    // Document class and HTML header are turned on to show the copy ignores them. LaTeX keeps its
    // $ delimiters, and MathML gives just the <math> element.
    options.LaTeXExpDocumentClass = 1;
    options.MathMLExpHTMLHeader = 1;
    for (const std::uint32_t flags : {bits::latex, bits::ams_latex}) {
        ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | flags));
        const std::string text = *board_.get(k_mime_text);
        EXPECT_EQ(text.find("\\documentclass"), std::string::npos) << text;
        EXPECT_EQ(text.find("\\begin{document}"), std::string::npos) << text;
        EXPECT_NE(text.find('$'), std::string::npos) << text;
    }
    ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | bits::mathml));
    const std::string mathml = *board_.get(k_mime_mathml);
    EXPECT_EQ(mathml.find("<html"), std::string::npos) << mathml;
    EXPECT_EQ(mathml.find("<body"), std::string::npos) << mathml;
    EXPECT_NE(mathml.find("<math"), std::string::npos) << mathml;
}

// Plain TeX and its Google Docs form: each reads back as the copied equation, and only the Google
// Docs form writes a root's index in brackets, the form that editor reads.
TEST_F(CopyToClipboard, PlainTeXAndItsGoogleDocsFormReadBack) {
    // The date is held fixed so the QVF texts made by the two plain_tex_to_qvf calls below compare
    // equal.
    const qv::test::scoped_fixed_date fixed_date;
    const std::string qvf = plain_tex_to_qvf("$$\\root 3\\of{x+1}$$").qvf;
    ASSERT_FALSE(qvf.empty());
    struct row {
        std::uint32_t flags;
        const char* root;
    };
    for (const row& r : {row{bits::native | bits::plain_tex, "\\root{"},
                         row{bits::native | bits::plain_tex | bits::google_docs, "\\sqrt["}}) {
        board_.set({});
        const std::size_t before = messages();
        ASSERT_TRUE(copy_to_clipboard(qvf, r.flags)) << last_message();
        EXPECT_EQ(messages(), before);
        const std::string text = board_.get(k_mime_text).value_or("");
        // rfind at position 0 tests that the text starts with "$$".
        EXPECT_EQ(text.rfind("$$", 0), 0u) << text;
        EXPECT_NE(text.find(r.root), std::string::npos) << text;
        // Parsing the copied text back must give exactly the QVF it was copied from.
        EXPECT_EQ(plain_tex_to_qvf(text).qvf, qvf) << text;
        EXPECT_EQ(board_.get(k_mime_qvf), qvf);
    }
}

// A Google Docs equation of 200 characters or more may not show there: the user is told, unless
// the setting is off, and the text is placed either way.
TEST_F(CopyToClipboard, ALongGoogleDocsEquationIsToldOnlyFromTwoHundredCharacters) {
    // Copies an equation of the given number of letters 'a' as Google Docs plain TeX and returns
    // the placed text, or "" if none was placed.
    const auto google_text_of = [&](std::size_t letters) {
        board_.set({});
        const std::string qvf = plain_tex_to_qvf("$$" + std::string(letters, 'a') + "$$").qvf;
        EXPECT_TRUE(copy_to_clipboard(qvf, bits::plain_tex | bits::google_docs));
        return board_.get(k_mime_text).value_or("");
    };
    // The letters that make a text of 199 characters; one more makes 200.
    std::size_t letters = 150;
    while (google_text_of(letters).size() < 199 && letters < 400) ++letters;
    ASSERT_EQ(google_text_of(letters).size(), 199u);
    ASSERT_EQ(google_text_of(letters + 1).size(), 200u);
    struct row {
        std::size_t letters;
        int setting;
        std::size_t told;
    };
    // 199 characters is not told; 200 and 204 are each told once; 200 with the setting at 0 is not
    // told.
    for (const row& r : {row{letters, 1, 0}, row{letters + 1, 1, 1}, row{letters + 5, 1, 1}, row{letters + 1, 0, 0}}) {
        ceqn_program().google_eq_too_long = r.setting;
        const std::size_t before = messages();
        const std::string text = google_text_of(r.letters);
        EXPECT_EQ(messages() - before, r.told) << r.letters << " letters, setting " << r.setting;
        if (r.told != 0) {
            EXPECT_NE(last_message().find("longer than 200 bytes"), std::string::npos);
        }
        // The length follows the letters in every row, for example 199 + 1 = 200, so the text is
        // placed even when the user is told.
        EXPECT_EQ(text.size(), 199 + r.letters - letters);
    }
    // google_eq_too_long is program-wide state, so it is put back to 1 after the rows change it.
    ceqn_program().google_eq_too_long = 1;
}

// The pictures: PNG for the bitmap and PNG bits, SVG for the metafile bit, each carrying the
// equation, which opens again to the same QVF text.
TEST_F(CopyToClipboard, PicturesCarryTheEquation) {
    const std::string qvf = doc_text();
    struct row {
        std::uint32_t flags;
        std::string_view mime;
        std::string_view magic;
        const char* extension;
    };
    // A picture is recognised by its opening bytes: the PNG signature, or '<' for SVG. The bitmap
    // bit gives a PNG as well.
    const row rows[] = {
        {bits::native | bits::png, k_mime_png, "\x89PNG", ".png"},
        {bits::native | bits::bitmap, k_mime_png, "\x89PNG", ".png"},
        {bits::native | bits::metafile, k_mime_svg, "<", ".svg"},
    };
    for (const row& r : rows) {
        board_.set({});
        const std::size_t before = messages();
        ASSERT_TRUE(copy_to_clipboard(qvf, r.flags)) << std::hex << r.flags << " " << last_message();
        EXPECT_EQ(messages(), before);
        ASSERT_TRUE(board_.has(r.mime));
        const std::string picture = *board_.get(r.mime);
        EXPECT_EQ(picture.rfind(r.magic, 0), 0u) << r.mime;
        // The picture is opened as a file with the matching extension and must load to the same
        // QVF text, showing that the equation travels inside it.
        qv::app::CQuorvelixDoc back;
        back.AttachView(&view_);
        ASSERT_EQ(back.OnOpenDocument(file(std::string("copied") + r.extension, picture)), qv::app::open_result::loaded)
            << r.mime;
        EXPECT_EQ(qv::test::qvf_text_of(back), qvf) << r.mime;
    }
}

// The width, height and pixels per metre (0 without a pHYs chunk) of a PNG's bytes.
struct png_size {
    std::uint32_t width = 0, height = 0, ppm = 0;
    bool operator==(const png_size&) const = default;
};
// Finds each chunk by searching for its four-letter type and reads big-endian 32-bit values after
// it: width then height after IHDR, and the first pixels-per-unit value after pHYs. Bytes 00 00 01
// 2C read as 300; a read past the end stops early.
png_size png_size_of(const std::string& png) {
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4 && at + i < png.size(); ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    png_size s;
    if (const std::size_t at = png.find("IHDR"); at != std::string::npos) {
        s.width = u32(at + 4);
        s.height = u32(at + 8);
    }
    if (const std::size_t at = png.find("pHYs"); at != std::string::npos) s.ppm = u32(at + 4);
    return s;
}

// The clipboard's PNG is the exported PNG: drawn at the export rate (not the copy rate, which
// gave a coarse picture at 100 %), declaring the resolution that gives the equation's size.
TEST_F(CopyToClipboard, ThePngIsDrawnAtTheExportRateWithItsResolution) {
    // Settings are written to an in-memory profile for this test. CopyRate is set to 100 to show
    // that the PNG does not use it.
    qv::platform::scoped_profile profile(qv::platform::make_memory_profile());
    qv::platform::profile().write_int(qv::platform::k_section_settings, "CopyRate", 100);
    const std::string qvf = doc_text();
    png_size sizes[2];
    const int rates[2] = {200, 300};
    for (int i = 0; i < 2; ++i) {
        qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", rates[i]);
        board_.set({});
        ASSERT_TRUE(copy_to_clipboard(qvf, bits::native | bits::png)) << last_message();
        ASSERT_TRUE(board_.has(k_mime_png));
        sizes[i] = png_size_of(*board_.get(k_mime_png));
        // The declared resolution is png_pixels_per_metre(72, rate) for the export rate in use.
        EXPECT_EQ(sizes[i].ppm, static_cast<std::uint32_t>(png_pixels_per_metre(72, rates[i]))) << rates[i];

        // The same equation, exported through the picture writer with the profile's picture
        // options, must give the same width, height and resolution as the clipboard PNG.
        auto eqn = std::make_unique<ceqn>();
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(qvf.data(), qvf.size(), *eqn, failure));
        std::string exported, error;
        ASSERT_TRUE(write_equation_picture(*eqn, picture_format::png,
                                           get_picture_options(qv::platform::profile(), false), exported, error))
            << error;
        EXPECT_EQ(sizes[i], png_size_of(exported)) << rates[i];
    }
    // The same equation at 3/2 of the rate: about 3/2 of the pixels (the margins aside).
    EXPECT_GT(sizes[1].width, sizes[0].width * 5 / 4);
}

TEST_F(CopyToClipboard, NothingIsPlacedForTextThatDoesNotParseOrWithoutADocument) {
    // The clipboard is seeded so the final check can show that the failing copies left it exactly
    // as it was.
    board_.set({{"text/plain", "before"}});
    EXPECT_FALSE(copy_to_clipboard("not an equation", bits::native));
    EXPECT_FALSE(copy_to_clipboard("", bits::native));
    {
        // No active document for this scope, so even a valid QVF text is refused.
        scoped_active_document none(nullptr);
        EXPECT_FALSE(copy_to_clipboard(doc_text(), bits::native));
    }
    EXPECT_EQ(board_.formats(), (clipboard_formats{{"text/plain", "before"}}));
}

TEST_F(CopyToClipboard, TheActiveDocumentIsLeftAsItWas) {
    const std::string before = doc_text();
    // Only the first two nodes are selected, so the native data copied differs from the whole
    // document, while the document's own text stays the same.
    select_first(2);
    ASSERT_TRUE(doc_.cmd_copy_bits(bits::native | bits::mathml));
    EXPECT_EQ(doc_text(), before);
    EXPECT_NE(*board_.get(k_mime_qvf), before);
}

}  // namespace
