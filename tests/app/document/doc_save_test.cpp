/*
 * Drives the document's saving through a scripted save dialog and a headless view. It checks how a
 * path's last extension or a dialog filter picks a save format, which filters and appended
 * extensions each format has, and what Save, Save As and Save a Copy write. It also checks how
 * picture exports take zoom and resolution from one export request built from the profile. The
 * SaveByType fixture installs the prompter, factory import/export options and a cleared last-save
 * format, restores those globals afterwards, and starts each test from the example equation marked
 * modified. SaveFailure checks that a failing writer, a refusing converter, a read-only folder, a
 * file size limit or a killed process each leave the old file and the modified mark untouched.
 */
#include "app/document/doc_save.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/document/active_document.h"
#include "app/document/doc_text_writers.h"
#include "app/document/export_request.h"
#include "app/document/quorvelix_doc.h"
#include "core/tables/ceqn_vocabulary.h"
#include "doc_test_support.h"
#include "export/raster/dib_image.h"

namespace {

using namespace qv::app;
namespace fs = std::filesystem;

// The save dialog, answered by the test.
class scripted_prompter final : public save_prompter {
public:
    // Records what the document offered (whether it replaces its path, and the filter it
    // proposed), then either cancels or answers with the scripted path and filter through the
    // reference parameters.
    bool prompt_save(const CQuorvelixDoc&, bool replace_, std::string& path_, int& filter_) override {
        ++asked;
        replace = replace_;
        offered_filter = filter_;
        if (cancel) return false;
        path_ = path;
        filter_ = filter;
        return true;
    }
    // Answers set by each test. asked counts the dialogs, so a test can check that a later Save
    // opened none.
    std::string path;
    int filter = 1;
    bool cancel = false;
    int asked = 0;
    bool replace = false;
    int offered_filter = -1;
};

class SaveByType : public qv::test::document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        // The options and the last save format are globals. They are saved here and restored in
        // TearDown so no test leaks its choices into the next.
        saved_options_ = impexp_options().m_options;
        impexp_options().m_options = CImportExportOptions::GetFactoryValues();
        saved_last_ = g_nLastSaveFormat;
        g_nLastSaveFormat = 0;
        set_save_prompter(&prompter_);
        doc_ = std::make_unique<CQuorvelixDoc>();
        // The view is attached before loading; without one, saves write nothing, as
        // WithoutAViewNothingIsDrawnOrSaved shows.
        doc_->AttachView(&view_);
        mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
        ASSERT_EQ(doc_->LoadNativeStream(in), 1);
        // Marked modified so each test can see whether a save cleared the mark.
        doc_->SetModifiedFlag(true);
    }
    void TearDown() override {
        // The global hook is cleared first, since prompter_ goes away with the fixture.
        set_save_prompter(nullptr);
        g_nLastSaveFormat = saved_last_;
        impexp_options().m_options = saved_options_;
        doc_.reset();
        document_test::TearDown();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The format of a file by its first bytes.
    static std::string kind_of(const std::string& bytes) {
        // Checks run in order and the first match wins. QVF may begin anywhere in the first eight
        // bytes. "<math>" is tried before "<math" so a wiki text is not called MathML. What is
        // left is plain text, or empty.
        if (bytes.rfind("\\INFORMATION", 0) == 0 || bytes.find("\\INFORMATION") < 8) return "qvf";
        if (bytes.rfind("%!PS-Adobe", 0) == 0) return "eps";
        if (bytes.rfind("\xC5\xD0\xD3\xC6", 0) == 0) return "eps";  // DOS binary, with a preview
        if (bytes.rfind("%PDF-", 0) == 0) return "pdf";
        if (bytes.rfind("$$", 0) == 0) return "plaintex";
        if (bytes.rfind("\x89PNG\r\n", 0) == 0) return "png";
        if (bytes.rfind("BM", 0) == 0) return "bmp";
        if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "jpeg";
        if (bytes.rfind("GIF8", 0) == 0) return "gif";
        if (bytes.rfind("\xD7\xCD\xC6\x9A", 0) == 0) return "wmf";
        if (bytes.find("<svg") != std::string::npos) return "svg";
        if (bytes.find("<math>") != std::string::npos) return "wiki";
        if (bytes.find("<math") != std::string::npos) return "mathml";
        if (bytes.find("\\documentclass") != std::string::npos || bytes.find("LaTeX converter") != std::string::npos)
            return "latex";
        return bytes.empty() ? "empty" : "text";
    }
    // Returns the name of a regular file in dir_, the last one the walk meets, or empty text if
    // there is none. Tests use it where the folder should hold at most one file.
    std::string only_file() const {
        std::string found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.is_regular_file()) found = entry.path().filename().string();
        }
        return found;
    }

    scripted_prompter prompter_;
    headless_view view_;
    std::unique_ptr<CQuorvelixDoc> doc_;

private:
    impexp_options_t saved_options_;
    int saved_last_ = 0;
};

TEST_F(SaveByType, TheFilesOwnExtensionChoosesTheFormat) {
    // Each row gives the format number a path maps to in the save table and in the save-a-copy
    // table; 0 means no known extension.
    struct row {
        const char* path;
        int save, copy;
    };
    // Extensions match regardless of case, as A.WMF and EQ.SVG show. Only the last one of the last
    // path part counts: fig.eps.png is PNG, and /v1.png/eq has none.
    const row rows[] = {
        {"a.qvf", 1, 1},
        {"A.WMF", 2, 2},
        {"a.eps", 3, 3},
        {"a.pdf", 4, 4},
        {"a.bmp", 5, 5},
        {"a.jpg", 6, 6},
        {"a.jpeg", 6, 6},
        {"a.gif", 7, 7},
        {"a.png", 8, 8},
        {"a.svg", 9, 9},
        {"a.mml", 10, 10},
        {"a.xml", 10, 10},
        {"a.html", 10, 10},
        {"a.htm", 10, 10},
        {"a.mathml", 10, 10},
        {"a.tex", 11, 11},
        {"a.latex", 11, 11},
        {"a.lat", 11, 11},
        {"a.txt", 15, 15},
        {"a.amath", 15, 15},
        {"a.mathtxt", 16, 16},
        {"plain", 0, 0},
        {"a.doc", 0, 0},
        // The file's own last extension decides; a folder's name or an inner extension never does.
        {"fig.eps.png", 8, 8},
        {"x.pdf/y.bmp", 5, 5},
        {"/d.qvf/pic.png", 8, 8},
        {"/v1.png/eq", 0, 0},
        {"/notes.tex/EQ.SVG", 9, 9},
    };
    for (const row& r : rows) {
        EXPECT_EQ(save_format_for_path(r.path, extension_table::save), r.save) << r.path;
        EXPECT_EQ(save_format_for_path(r.path, extension_table::save_copy), r.copy) << r.path;
    }
}

TEST_F(SaveByType, ANameHasAnExtensionWhenADotStandsNearItsEnd) {
    struct row {
        const char* name;
        bool has;
    };
    // The rows set the bounds: three to seven characters after the file name's last dot count,
    // while one, two or eight do not. A dot in a folder name never counts.
    const row rows[] = {
        {"eq.eps", true},        {"eq.jpeg", true},     {"eq.latex", true},        {"eq.mathml", true},
        {"eq.mathtxt", true},    {"eq", false},         {"eq.c", false},           {"eq.ab", false},
        {"a.b.cdefghij", false}, {"dir.eps/eq", false}, {"x.mathml/eq.tex", true}, {"abcdefgh", false},
    };
    for (const row& r : rows) EXPECT_EQ(name_has_extension(r.name), r.has) << r.name;
}

TEST_F(SaveByType, TheFiltersAndAppendedExtensionsFollowTheFormats) {
    const impexp_options_t o = CImportExportOptions::GetFactoryValues();
    const auto filters = save_filters(o, false);
    // Sixteen filters in format order, so filter index 0 holds format 1, 5 holds JPEG and 9 holds
    // MathML.
    ASSERT_EQ(filters.size(), 16u);
    EXPECT_EQ(filters[0].patterns, "*.qvf");
    // Passing true adds the second native pattern to the first filter.
    EXPECT_EQ(save_filters(o, true)[0].patterns, "*.qvf;*.qvc");
    EXPECT_EQ(filters[5].patterns, "*.jpg;*.jpeg");
    EXPECT_EQ(filters[9].patterns, "*.html;*.htm;*.xml;*.mml;*.mathml");
    EXPECT_EQ(filters[15].description, "Speech Text file (*.mathtxt)");
    const char* appended[] = {".qvf", ".wmf",  ".eps", ".pdf", ".bmp", ".jpg", ".gif", ".png",
                              ".svg", ".html", ".tex", ".tex", ".tex", ".tex", ".txt", ".mathtxt"};
    // Formats 11 to 14 all append .tex. Outside 1..16 the appended extension falls back to .qvf.
    for (int f = 1; f <= 16; ++f) EXPECT_EQ(appended_extension(f, o), appended[f - 1]) << f;
    EXPECT_EQ(appended_extension(0, o), ".qvf");
    EXPECT_EQ(appended_extension(17, o), ".qvf");
    // With the Word math block option set, MathML saves as .xml and its filter lists the xml
    // patterns first.
    impexp_options_t word = o;
    word.MathMLImpUseMathBlockForMSWord = 1;
    EXPECT_EQ(appended_extension(save_mathml, word), ".xml");
    EXPECT_EQ(save_filters(word, false)[9].patterns, "*.xml;*.mml;*.mathml;*.html;*.htm");
}

// Save a Copy by every filter, to a name without an extension: the filter's extension is
// appended and its writer writes.
TEST_F(SaveByType, SaveACopyByEveryFilter) {
    struct row {
        int filter;
        const char* file;
        const char* kind;
    };
    // Each filter index with the file it should create and the format its bytes must show. Filters
    // 11 to 14 share .tex and are told apart only by content.
    const row rows[] = {
        {1, "c1.qvf", "qvf"},        {2, "c2.wmf", "wmf"},       {3, "c3.eps", "eps"},     {4, "c4.pdf", "pdf"},
        {5, "c5.bmp", "bmp"},        {6, "c6.jpg", "jpeg"},      {7, "c7.gif", "gif"},     {8, "c8.png", "png"},
        {9, "c9.svg", "svg"},        {10, "c10.html", "mathml"}, {11, "c11.tex", "latex"}, {12, "c12.tex", "latex"},
        {13, "c13.tex", "plaintex"}, {14, "c14.tex", "wiki"},    {15, "c15.txt", "text"},  {16, "c16.mathtxt", "text"},
    };
    for (const row& r : rows) {
        // The folder is emptied per row so only_file sees just this row's copy.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The name has no extension, so the filter's extension is appended. A copy leaves the
        // document modified.
        const bool saved = doc_->SaveCopyAs(path("c" + std::to_string(r.filter)), r.filter);
        EXPECT_TRUE(saved) << r.filter;
        EXPECT_EQ(only_file(), r.file) << r.filter;
        EXPECT_EQ(kind_of(qv::test::read_bytes(path(r.file))), r.kind) << r.filter;
        EXPECT_TRUE(doc_->IsModified());
    }
}

// A Plain TeX copy of an equation holding what the dialect has no form for (the mirrored root) is written, and
// the user is told what it lacks, as the other converters tell their remarks; one without any is saved silently.
TEST_F(SaveByType, APlainTexCopySaysWhatItCouldNotWrite) {
    // Saving the example adds no message. The radicals equation then adds exactly one, naming the
    // template Plain TeX cannot write.
    const std::size_t before = ui_.messages().size();
    ASSERT_TRUE(doc_->SaveCopyAs(path("quadratic"), save_plain_tex));
    EXPECT_EQ(ui_.messages().size(), before);
    const std::string radicals = qv::test::read_bytes(qv::test::example_path("radicals.qvf"));
    mybufferinputstream in(radicals.data(), static_cast<std::uint32_t>(radicals.size()));
    ASSERT_EQ(doc_->LoadNativeStream(in), 1);
    ASSERT_TRUE(doc_->SaveCopyAs(path("radicals"), save_plain_tex));
    EXPECT_EQ(kind_of(qv::test::read_bytes(path("radicals.tex"))), "plaintex");
    ASSERT_EQ(ui_.messages().size(), before + 1);
    EXPECT_NE(ui_.messages().back().request.text.find("Plain TeX : the rsqrt template not converted"),
              std::string::npos)
        << ui_.messages().back().request.text;
}

// Save As by extension with the native filter, and by filter over a name's extension.
// The raster pictures are drawn at the export zoom, and the view keeps its own.
TEST_F(SaveByType, RasterPicturesAreDrawnAtTheExportRateAndTheViewKeepsItsZoom) {
    // A memory profile keeps the ExportRate writes out of the real settings while the test runs.
    qv::platform::scoped_profile profile(qv::platform::make_memory_profile());
    // The view is set to 150 % first so the export zoom can be told apart from the view's.
    ASSERT_TRUE(doc_->cmd_viewrate(150));
    const std::string before = qv::test::qvf_text_of(*doc_);
    int widths[2] = {};
    const int rates[2] = {100, 300};
    for (int i = 0; i < 2; ++i) {
        qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", rates[i]);
        const std::string name = "r" + std::to_string(rates[i]) + ".png";
        ASSERT_TRUE(doc_->SaveCopyAs(path(name), save_png));
        CDibImage saved;
        ASSERT_TRUE(dib_read_png(saved, qv::test::read_bytes(path(name))));
        widths[i] = saved.Width();
        EXPECT_EQ(doc_->scale, 150u);
    }
    // Three times the zoom, about three times the ink (the margin stays).
    const double ink_100 = widths[0] - 2 * k_render_margin;
    const double ink_300 = widths[1] - 2 * k_render_margin;
    EXPECT_NEAR(ink_300, 3 * ink_100, 0.1 * 3 * ink_100);
    // The view's layout is the one its zoom gives.
    EXPECT_EQ(doc_->layout_scale, 150);
    // Setting the same zoom again must lay out to the same root box, proving the exports left the
    // view's layout as it was.
    const myrect box = doc_->root->box;
    ASSERT_TRUE(doc_->cmd_viewrate(150));
    EXPECT_EQ(doc_->root->box.left, box.left);
    EXPECT_EQ(doc_->root->box.top, box.top);
    EXPECT_EQ(doc_->root->box.right, box.right);
    EXPECT_EQ(doc_->root->box.bottom, box.bottom);
    EXPECT_EQ(doc_->scale, 150u);
    EXPECT_EQ(qv::test::qvf_text_of(*doc_), before);
}

TEST_F(SaveByType, WithoutAViewNothingIsDrawnOrSaved) {
    // Without a view, the picture save fails, writes no file and reports a message about having no
    // window.
    doc_->AttachView(nullptr);
    EXPECT_FALSE(doc_->SaveCopyAs(path("v.png"), save_png));
    EXPECT_EQ(only_file(), "");
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_NE(ui_.messages().back().request.text.find("no window"), std::string::npos);
}

// Every picture export takes its format, zoom and resolution from one request the settings make:
// an export rate no picture is made at gives way to the default, as on the command line.
TEST_F(SaveByType, TheSettingsMakeOneExportRequest) {
    qv::platform::scoped_profile profile(qv::platform::make_memory_profile());
    struct row {
        int stored_rate;  // 0: none stored
        int zoom;
    };
    // Rows run in order on one profile: the first runs before any rate is stored, and later rows
    // overwrite it. Rates from 10 to 3200 are kept; 9, 3201 and -300 fall back to 200.
    const row rows[] = {{0, 200}, {400, 400}, {10, 10}, {3200, 3200}, {9, 200}, {3201, 200}, {-300, 200}};
    for (const row& r : rows) {
        if (r.stored_rate != 0)
            qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", r.stored_rate);
        const export_request request = export_request_for(export_format::png, qv::platform::profile());
        EXPECT_EQ(request.picture.zoom, r.zoom) << r.stored_rate;
        EXPECT_EQ(request.format, export_format::png);
    }
    // The PNG resolution is 72 until PNGRes is stored. The EPS preview follows the EPSIncludeTIFF
    // option.
    EXPECT_EQ(export_request_for(export_format::png, qv::platform::profile()).picture.png_resolution, 72);
    qv::platform::profile().write_int(qv::platform::k_section_settings, "PNGRes", 150);
    EXPECT_EQ(export_request_for(export_format::png, qv::platform::profile()).picture.png_resolution, 150);
    EXPECT_TRUE(export_request_for(export_format::eps, qv::platform::profile()).eps_preview);
    impexp_options().m_options.EPSIncludeTIFF = 0;
    EXPECT_FALSE(export_request_for(export_format::eps, qv::platform::profile()).eps_preview);
    // Names resolve to formats, and ps resolves to none.
    EXPECT_EQ(export_format_named("JPEG"), export_format::jpeg);
    EXPECT_EQ(export_format_named("tif"), export_format::tiff);
    EXPECT_EQ(export_format_named("ps"), std::nullopt);
}

// An EPS without its creation date, which moves on at midnight.
std::string undated(std::string bytes) {
    const std::string::size_type at = bytes.find("%%CreationDate: ");
    // Erases from the date comment up to, not including, the next carriage return, so exports made
    // at different times compare equal. Without a carriage return the rest of the text is erased.
    if (at != std::string::npos) bytes.erase(at, bytes.find('\r', at) - at);
    return bytes;
}

// Save a Copy writes, format by format, the very bytes of the export the settings ask for (the
// command line's export writes through the same request), and the view keeps its zoom.
TEST_F(SaveByType, SaveACopyWritesWhatTheExportRequestWrites) {
    qv::platform::scoped_profile profile(qv::platform::make_memory_profile());
    qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", 300);
    qv::platform::profile().write_int(qv::platform::k_section_settings, "PNGRes", 150);
    // The rate 300 and resolution 150 are stored while the view shows 150 %, so each copy must
    // follow the request, not the view.
    ASSERT_TRUE(doc_->cmd_viewrate(150));
    struct row {
        int save;
        export_format format;
        const char* name;
    };
    const row rows[] = {
        {save_png, export_format::png, "a.png"},      {save_bmp, export_format::bmp, "a.bmp"},
        {save_gif, export_format::gif, "a.gif"},      {save_jpeg, export_format::jpeg, "a.jpg"},
        {save_metafile, export_format::wmf, "a.wmf"}, {save_eps, export_format::eps, "a.eps"},
        {save_svg, export_format::svg, "a.svg"},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(doc_->SaveCopyAs(path(r.name), r.save)) << r.name;
        EXPECT_EQ(doc_->scale, 150u) << r.name;
        std::string bytes;
        // The same request built from the profile yields the reference bytes. EPS creation dates
        // are stripped from both sides.
        ASSERT_TRUE(export_equation(*doc_, export_request_for(r.format, qv::platform::profile()), bytes).ok());
        EXPECT_EQ(undated(qv::test::read_bytes(path(r.name))), undated(bytes)) << r.name;
    }
    // The PNG is drawn at the settings' rate: three times the width of one at 100 %, near enough.
    std::string at_100;
    export_request request = export_request_for(export_format::png, qv::platform::profile());
    // A reference at zoom 100: the copy's width without margins should be about three times this
    // one's.
    request.picture.zoom = 100;
    ASSERT_TRUE(export_equation(*doc_, request, at_100).ok());
    CDibImage saved, small;
    ASSERT_TRUE(dib_read_png(saved, qv::test::read_bytes(path("a.png"))));
    ASSERT_TRUE(dib_read_png(small, at_100));
    EXPECT_NEAR(saved.Width() - 2 * k_render_margin, 3 * (small.Width() - 2 * k_render_margin),
                0.1 * 3 * small.Width());
}

// A hand-edited export rate outside the zoom range used to fail every raster save; now the
// picture is the one the default rate gives, as the command line has always made it.
TEST_F(SaveByType, AnExportRateOutsideTheRangeSavesAtTheDefault) {
    qv::platform::scoped_profile profile(qv::platform::make_memory_profile());
    // Rate 5 is below the accepted range, so the PNG must match, byte for byte, one saved at the
    // default 200.
    qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", 5);
    ASSERT_TRUE(doc_->SaveCopyAs(path("odd.png"), save_png));
    qv::platform::profile().write_int(qv::platform::k_section_settings, "ExportRate", 200);
    ASSERT_TRUE(doc_->SaveCopyAs(path("default.png"), save_png));
    EXPECT_EQ(qv::test::read_bytes(path("odd.png")), qv::test::read_bytes(path("default.png")));
}

TEST_F(SaveByType, SaveAsTakesTheFilterOverTheExtensionFromIndexTwo) {
    struct row {
        int filter;
        const char* name;
        const char* written;
        const char* kind;
    };
    // With Save As, a dialog filter from index 2 up overrides the name. Filter 3 writes EPS into
    // b.png and filter 12 writes LaTeX into h.txt. With filter 1, the name's extension decides, as
    // a.eps and f.pdf show. A bare name gets the filter's extension.
    const row rows[] = {
        {1, "a.eps", "a.eps", "eps"}, {3, "b.png", "b.png", "eps"},
        {3, "c", "c.eps", "eps"},     {10, "d.mathml", "d.mathml", "mathml"},
        {1, "e", "e.qvf", "qvf"},     {1, "f.pdf", "f.pdf", "pdf"},
        {15, "g", "g.txt", "text"},   {12, "h.txt", "h.txt", "latex"},
    };
    for (const row& r : rows) {
        doc_->SetModifiedFlag(true);
        prompter_.path = path(r.name);
        prompter_.filter = r.filter;
        ASSERT_TRUE(doc_->DoSave("", true)) << r.name;
        EXPECT_TRUE(fs::exists(path(r.written))) << r.written;
        EXPECT_EQ(kind_of(qv::test::read_bytes(path(r.written))), r.kind) << r.name;
        // Each Save As adopts the written path, clears the modified mark and records its format as
        // the last one.
        EXPECT_EQ(doc_->GetPathName(), path(r.written));
        EXPECT_FALSE(doc_->IsModified());
        EXPECT_EQ(g_nLastSaveFormat, doc_->m_nSaveFormat);
    }
}

TEST_F(SaveByType, SaveAfterSaveAsWritesTheSameFormatToTheSameFile) {
    // Save As with the EPS filter onto a .png name fixes the document's format as EPS.
    prompter_.path = path("pic.png");
    prompter_.filter = save_eps;
    ASSERT_TRUE(doc_->DoSave("", true));
    doc_->SetModifiedFlag(true);
    // Junk is written first, so the check shows a fresh EPS was written, with no second dialog.
    qv::test::write_bytes(path("pic.png"), "old");
    ASSERT_TRUE(doc_->DoSave(doc_->GetPathName(), true));
    EXPECT_EQ(kind_of(qv::test::read_bytes(path("pic.png"))), "eps");
    EXPECT_EQ(prompter_.asked, 1);
}

// With the "EPSIncludeTIFF" option (on by default) an EPS is saved with its TIFF preview in front;
// without it, as plain EPS text.
TEST_F(SaveByType, AnEpsHasATiffPreviewWhileTheOptionIsOn) {
    ASSERT_TRUE(doc_->DoSave(path("with.eps"), true));
    const std::string dos = qv::test::read_bytes(path("with.eps"));
    // With the option on, the file begins with the binary header and the preview's header sits at
    // byte 32. The PostScript text follows.
    ASSERT_EQ(dos.substr(0, 4), "\xC5\xD0\xD3\xC6");
    EXPECT_EQ(dos.substr(32, 4), std::string("II*\0", 4));
    EXPECT_NE(dos.find("%!PS-Adobe-3.0 EPSF-3.0\r"), std::string::npos);
    impexp_options().m_options.EPSIncludeTIFF = 0;
    doc_->SetModifiedFlag(true);
    ASSERT_TRUE(doc_->DoSave(path("plain.eps"), true));
    // Without the option, the PostScript header is at the very first byte.
    EXPECT_EQ(qv::test::read_bytes(path("plain.eps")).rfind("%!PS-Adobe-3.0 EPSF-3.0\r", 0), 0u);
}

// Another document's last choice does not turn a native file into a picture.
TEST_F(SaveByType, ANativeFileOpenedAfterAnEpsSaveStaysNative) {
    // The EPS save sets the global last format, which a new document starts with. Opening a native
    // file must switch it back to native.
    prompter_.path = path("other.eps");
    prompter_.filter = save_eps;
    ASSERT_TRUE(doc_->DoSave("", true));
    ASSERT_EQ(g_nLastSaveFormat, save_eps);
    const std::string native = file("mine.qvf", example_);
    CQuorvelixDoc second;
    second.AttachView(&view_);
    EXPECT_EQ(second.m_nSaveFormat, save_eps);
    ASSERT_EQ(second.OnOpenDocument(native), open_result::loaded);
    second.SetModifiedFlag(true);
    ASSERT_TRUE(second.DoSave(native, true));
    EXPECT_EQ(kind_of(qv::test::read_bytes(native)), "qvf");
}

TEST_F(SaveByType, CancellingOrNoViewWritesNothing) {
    // Cancelling the dialog stops both Save As and Save a Copy and keeps the mark. A document
    // without any view refuses even a save with a given path, and no file appears.
    prompter_.cancel = true;
    EXPECT_FALSE(doc_->DoSave("", true));
    EXPECT_FALSE(doc_->OnFileSaveCopy());
    EXPECT_TRUE(doc_->IsModified());
    CQuorvelixDoc unseen;
    EXPECT_FALSE(unseen.DoSave(path("x.qvf"), true));
    EXPECT_EQ(only_file(), "");
}

TEST_F(SaveByType, SaveACopyLeavesTheTitleAndModifiedMark) {
    doc_->SetTitle("Mine");
    prompter_.path = path("copy");
    prompter_.filter = save_native;
    // Save a Copy is offered as no replace and appends .qvf for the native filter. It leaves the
    // title, the modified mark and the empty path as they were.
    ASSERT_TRUE(doc_->OnFileSaveCopy());
    EXPECT_FALSE(prompter_.replace);
    EXPECT_EQ(only_file(), "copy.qvf");
    EXPECT_EQ(doc_->GetTitle(), "Mine");
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->GetPathName(), "");
}

TEST_F(SaveByType, TheNativeFormatsReadBackAsTheSameEquation) {
    // Each listed format must open again to the same QVF text as the example, expected_.
    for (const char* name :
         {"r.qvf", "r.eps", "r.pdf", "r.html", "r.tex", "r.wmf", "r.bmp", "r.jpg", "r.gif", "r.png", "r.svg"}) {
        ASSERT_TRUE(doc_->DoSave(path(name), false)) << name;
        CQuorvelixDoc back;
        back.AttachView(&view_);
        ASSERT_EQ(back.OnOpenDocument(path(name)), open_result::loaded) << name;
        EXPECT_EQ(qv::test::qvf_text_of(back), expected_) << name;
    }
}

// Saved into a folder whose name looks like another format, a file is written in the format of its own
// extension and opens again as the same equation.
TEST_F(SaveByType, AFoldersNameDoesNotChooseTheFormat) {
    struct row {
        const char* folder;
        const char* name;
        const char* kind;
    };
    // Folders named like other formats must not change the format. DoSave and SaveCopyAs with
    // filter 0 both go by the file's own extension.
    const row rows[] = {
        {"d.qvf", "pic.png", "png"}, {"x.pdf", "y.bmp", "bmp"},           {"notes.txt", "eq.svg", "svg"},
        {"v1.png", "eq.qvf", "qvf"}, {"my.eps.files", "eq.tex", "latex"},
    };
    for (const row& r : rows) {
        fs::create_directories(dir_ / r.folder);
        const std::string target = (dir_ / r.folder / r.name).string();
        ASSERT_TRUE(doc_->DoSave(target, false)) << target;
        EXPECT_EQ(kind_of(qv::test::read_bytes(target)), r.kind) << target;
        ASSERT_TRUE(doc_->SaveCopyAs(target, 0)) << target;
        EXPECT_EQ(kind_of(qv::test::read_bytes(target)), r.kind) << target;
        CQuorvelixDoc back;
        back.AttachView(&view_);
        ASSERT_EQ(back.OnOpenDocument(target), open_result::loaded) << target;
        EXPECT_EQ(qv::test::qvf_text_of(back), expected_) << target;
    }
}

TEST_F(SaveByType, AWidthOverTheMaximumAsksBeforeSaving) {
    // A maximum width of 1 pt is exceeded, so saving asks first. The answer no writes nothing and
    // yes saves. A maximum of 0 raises no question, so the count stays at two.
    doc_->spacings[spacing_max_equation_width] = cunit(cunit::unit_point, 1.0f);
    ui_.push_answer(qv::platform::message_answer::no);
    EXPECT_FALSE(doc_->DoSave(path("w.qvf"), true));
    EXPECT_EQ(only_file(), "");
    ui_.push_answer(qv::platform::message_answer::yes);
    EXPECT_TRUE(doc_->DoSave(path("w.qvf"), true));
    EXPECT_EQ(ui_.messages().size(), 2u);
    doc_->spacings[spacing_max_equation_width] = cunit(cunit::unit_point, 0.0f);
    EXPECT_TRUE(doc_->DoSave(path("w.qvf"), true));
    EXPECT_EQ(ui_.messages().size(), 2u);
}

// --- Saving never loses the old file ---

constexpr std::string_view k_old = "the old file, which must survive";

// Writes part of the file, then fails.
bool failing_midway(CQuorvelixDoc&, const fs::path& temporary, std::string& reason) {
    // Leaves a partial temporary file and fails, so the save must discard it rather than move it
    // over the old file.
    qv::test::write_bytes(temporary, "half of a fi");
    reason = "the disk is full";
    return false;
}
// Reports success without writing the temporary file; the save must still fail.
bool leaving_nothing(CQuorvelixDoc&, const fs::path&, std::string&) { return true; }
// The Plain TeX writer given QVF text that does not read, as a converter meets an equation it refuses.
bool refusing_converter(CQuorvelixDoc&, const fs::path&, std::string&) {
    // The converter refuses the text, so this writer fails through the real notation path and its
    // message.
    std::string text;
    return notation_text("\\INFORMATION not an equation", text_notation::plain_tex, impexp_options_t{},
                         text_target::file, text);
}

class SaveFailure : public SaveByType {
protected:
    // The target keeps its old text and the document stays modified without taking the target as
    // its path. The folder holds just that one regular file.
    void expect_nothing_lost(const std::string& target) {
        EXPECT_EQ(qv::test::read_bytes(target), k_old);
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_NE(doc_->GetPathName(), target);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1u) << "a temporary file was left behind";
    }
};

TEST_F(SaveFailure, AWriterThatFailsOrLeavesNothingKeepsTheOldFile) {
    // Each writer replaces the native one only around the save and is put back before any
    // expectation could stop the test.
    for (save_writer writer : {&failing_midway, &leaving_nothing}) {
        const std::string target = file("keep.qvf", k_old);
        const save_writer old = replace_save_writer(save_native, writer);
        const std::size_t before = ui_.messages().size();
        const bool saved = doc_->DoSave(target, true);
        replace_save_writer(save_native, old);
        EXPECT_FALSE(saved);
        ASSERT_EQ(ui_.messages().size(), before + 1);
        EXPECT_NE(ui_.messages().back().request.text.find(target), std::string::npos);
        expect_nothing_lost(target);
    }
}

TEST_F(SaveFailure, AConverterFailureKeepsTheOldFile) {
    // A writer whose converter refuses the equation: it says why, once, and nothing is written.
    const std::string target = file("keep.tex", k_old);
    prompter_.path = target;
    prompter_.filter = save_plain_tex;
    // Filter save_plain_tex sends the Save As to the refusing writer. Exactly one message, the
    // export error, must follow.
    const save_writer old = replace_save_writer(save_plain_tex, &refusing_converter);
    const std::size_t before = ui_.messages().size();
    EXPECT_FALSE(doc_->DoSave("", true));
    replace_save_writer(save_plain_tex, old);
    ASSERT_EQ(ui_.messages().size(), before + 1);
    EXPECT_NE(ui_.messages().back().request.text.find("Error while Exporting"), std::string::npos);
    expect_nothing_lost(target);
}

TEST_F(SaveFailure, AReadOnlyFolderKeepsTheOldFile) {
    const std::string target = file("keep.qvf", k_old);
    // The folder is read and search only for everyone, so no temporary file can be created there.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    bool saved = true;
    // A non-root process saves directly. Root can write despite these bits, so it saves from a
    // forked child running as another user.
    if (::geteuid() != 0) {
        saved = doc_->DoSave(target, true);
        EXPECT_NE(ui_.messages().back().request.text.find("Permission denied"), std::string::npos);
        EXPECT_TRUE(doc_->IsModified());
    } else {
        // Root writes into any folder: the save runs as another user, in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit codes carry the outcome to the parent: 4 if the user cannot be switched, 1 if
            // the save succeeded, 2 if the mark was cleared, 3 if no permission message came, and
            // 0 if all is as expected.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(4);
            const bool ok = doc_->DoSave(target, true);
            const bool told = !ui_.messages().empty() &&
                              ui_.messages().back().request.text.find("Permission denied") != std::string::npos;
            ::_exit(ok ? 1 : !doc_->IsModified() ? 2 : !told ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 saved, 2 not modified, 3 not told, 4 no other user";
        // Only code 1 counts as saved, so the shared checks below see the child's result.
        saved = WEXITSTATUS(status) == 1;
    }
    // Rights return before the checks so the folder can be cleaned up.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_FALSE(saved);
    expect_nothing_lost(target);
}

// A disk that fills up while the file is written: the process may write only a few bytes.
TEST_F(SaveFailure, AFullDiskKeepsTheOldFile) {
    const std::string target = file("keep.qvf", k_old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ignores SIGXFSZ so that writing past the limit returns an error instead of killing
    // it. It then caps every file it writes at 64 bytes. Exit 1 means saved, 2 mark cleared, 0
    // expected.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = doc_->DoSave(target, true);
        ::_exit(saved ? 1 : doc_->IsModified() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save succeeded, or cleared the modified mark";
    EXPECT_EQ(qv::test::read_bytes(target), k_old);
}

// The pipe's write end in the child. stalling signals through it once the partial temporary file
// exists.
int g_ready_fd = -1;
// Writes half the file, says so, and waits to be killed.
bool stalling(CQuorvelixDoc&, const fs::path& temporary, std::string&) {
    qv::test::write_bytes(temporary, "half of a fi");
    const char ready = 1;
    // One byte tells the parent the partial file is written; pause then blocks until the kill.
    if (::write(g_ready_fd, &ready, 1) != 1) return false;
    ::pause();
    return true;
}

TEST_F(SaveFailure, AProcessKilledMidWriteLeavesTheOldFile) {
    const std::string target = file("keep.qvf", k_old);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        g_ready_fd = fds[1];
        replace_save_writer(save_native, &stalling);
        doc_->DoSave(target, true);
        ::_exit(3);
    }
    ::close(fds[1]);
    char ready = 0;
    // Waiting for the ready byte ensures the kill lands after the partial write. The child's
    // _exit(3) is reached only if the save returns.
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died by the signal rather than finishing the save.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(qv::test::read_bytes(target), k_old);
}

}  // namespace
