// Opening files by type: one fixture per extension of the table, each opening to the example's QVF
// text, and what the files no reader accepts leave behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/document/doc_open.h"
#include "app/document/doc_template.h"
#include "app/document/plain_tex_text.h"
#include "doc_test_support.h"
#include "export/native/native_block.h"
#include "support/permissions.h"
#include "support/picture_fixtures.h"

namespace {

using namespace qv::app;
using namespace qv::test;

class OpenByType : public document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        block_ = *pack_native_text(example_);
        bare_ = pack_6bit(block_.data(), block_.size());
        wrapped_ = encode_native_block(block_.data(), block_.size());
    }

    // Opens a file in a new document of the template and answers it.
    CQuorvelixDoc* open(const std::string& path) {
        CQuorvelixDoc* doc = template_.OpenDocumentFile(&path);
        EXPECT_NE(doc, nullptr) << path;
        return doc;
    }

    std::string block_, bare_, wrapped_;
    CQuorvelixDocTemplate template_;
};

TEST_F(OpenByType, EveryPictureAndNativeExtensionOpensToTheEquation) {
    const std::string emf = emf_with_comments({metafile_native_comment_data(block_)});
    const struct {
        const char* name;
        std::string bytes;
    } fixtures[] = {
        {"a.qvf", example_},
        {"a.qvc", "CLIP" + example_},
        {"a.shs", example_},
        {"a.pict", example_},
        // The program writes an enhanced metafile under ".wmf"; a real Windows metafile opens too.
        {"a.wmf", emf},
        {"b.wmf", wmf_with_comments({metafile_native_comment_data(block_)})},
        {"c.wmf", wmf_carrying_emf(emf, 200)},
        {"a.pict.emf", emf},
        {"a.eps", eps_with_block(bare_)},
        {"crlf.eps", eps_with_block(bare_, "\r\n")},
        {"dos.eps", dos_eps(eps_with_block(bare_), 5000)},
        {"a.pdf", pdf_with_appended(comment_lines(bare_))},
        {"a.bmp", bmp_with_trailer("QuorveliQVF " + wrapped_)},
        {"a.jpg", jpeg_with_comment("Quorvelix" + wrapped_ + std::string(1, '\0'))},
        {"a.jpeg", jpeg_with_comment("Quorvelix" + wrapped_ + std::string(1, '\0'))},
        {"a.gif", gif_with_application_data("QuorveliQVF", wrapped_)},
        {"a.png", png_with_text("Quorvelix", wrapped_)},
        {"a.svg", svg_with_comment(wrapped_)},
        {"UPPER.PNG", png_with_text("Quorvelix", wrapped_)},
    };
    for (const auto& f : fixtures) {
        const std::string path = file(f.name, f.bytes);
        CQuorvelixDoc* doc = open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->LastOpenResult(), open_result::loaded) << f.name;
        EXPECT_EQ(qvf_text_of(*doc), expected_) << f.name;
        EXPECT_EQ(doc->GetTitle(), path) << f.name;
        EXPECT_EQ(doc->GetPathName(), path) << f.name;
        EXPECT_FALSE(doc->IsModified()) << f.name;
    }
    EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front().request.text;
}

TEST_F(OpenByType, AFileWithoutAKnownExtensionIsReadAsTheEmbeddingStorage) {
    CQuorvelixDoc source;
    mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
    ASSERT_EQ(source.LoadNativeStream(in), 1);
    const std::string path = file("stored.bin", source.SerializeStore());
    CQuorvelixDoc* doc = open(path);
    EXPECT_EQ(doc->LastOpenResult(), open_result::loaded);
    EXPECT_EQ(qvf_text_of(*doc), expected_);
}

TEST_F(OpenByType, TheFilesOwnExtensionChoosesItsReader) {
    EXPECT_EQ(branch_for_path("/x/pictures.pdf/a.png"), open_branch::png);
    EXPECT_EQ(branch_for_path("/x/a.qvf.png"), open_branch::png);
    EXPECT_EQ(branch_for_path("/x/Math.Texts/f.amath"), open_branch::asciimath);
    EXPECT_EQ(branch_for_path("/x/v1.png/notes"), open_branch::embedding);
    EXPECT_EQ(branch_for_path("/x/.qvf"), open_branch::embedding);
    EXPECT_EQ(branch_for_path("A.JPEG"), open_branch::jpeg);
    EXPECT_EQ(branch_for_path("a.htm"), open_branch::mathml);
    EXPECT_EQ(branch_for_path("a.html"), open_branch::mathml);
    EXPECT_EQ(branch_for_path("a.lat"), open_branch::latex);
    EXPECT_EQ(branch_for_path("a.latex"), open_branch::latex);
    EXPECT_EQ(branch_for_path("a.mathtxt"), open_branch::speech);
    EXPECT_EQ(branch_for_path("a.amath"), open_branch::asciimath);
    EXPECT_EQ(branch_for_path("a.doc"), open_branch::embedding);
}

// Every reader's file opens in a folder named like another kind of file as it opens in a plain folder: the folder's
// name neither chooses the reader (a text read as LaTeX or refused as a picture) nor changes what it reads (a clip
// file's four bytes of its own taken from a QVF file).
TEST_F(OpenByType, AFoldersNameDoesNotChooseTheReader) {
    CQuorvelixDoc stored;
    mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
    ASSERT_EQ(stored.LoadNativeStream(in), 1);
    const std::string emf = emf_with_comments({metafile_native_comment_data(block_)});
    const struct {
        const char* name;
        std::string bytes;
    } fixtures[] = {
        {"a.qvf", example_},
        {"a.qvc", "CLIP" + example_},
        {"a.wmf", emf},
        {"a.emf", emf},
        {"a.eps", eps_with_block(bare_)},
        {"a.pdf", pdf_with_appended(comment_lines(bare_))},
        {"a.bmp", bmp_with_trailer("QuorveliQVF " + wrapped_)},
        {"a.jpg", jpeg_with_comment("Quorvelix" + wrapped_ + std::string(1, '\0'))},
        {"a.gif", gif_with_application_data("QuorveliQVF", wrapped_)},
        {"a.png", png_with_text("Quorvelix", wrapped_)},
        {"a.svg", svg_with_comment(wrapped_)},
        {"a.mml", "<math><mfrac><mi>x</mi><mi>y</mi></mfrac></math>"},
        {"a.tex", "$x^2$"},
        {"latex.txt", "\\alpha + \\beta"},
        {"ascii.txt", "x/y"},
        {"f.amath", "x/y"},
        {"g.mathtxt", "x equals y"},
        {"stored", stored.SerializeStore()},
    };
    // Each name holds an extension the table has, in the place a file's own would be.
    const char* const folders[] = {"Math.Texts", "v1.png", "my.pictures", "a.pdfs", "clips.qvc", "page.html"};
    std::filesystem::create_directories(dir_ / "plain");
    for (const char* folder : folders) std::filesystem::create_directories(dir_ / folder);
    for (const auto& f : fixtures) {
        CQuorvelixDoc* plain = open(file(std::string("plain/") + f.name, f.bytes));
        ASSERT_EQ(plain->LastOpenResult(), open_result::loaded) << f.name;
        const std::string expected = qvf_text_of(*plain);
        for (const char* folder : folders) {
            const std::size_t shown = ui_.messages().size();
            const std::string path = file(std::string(folder) + "/" + f.name, f.bytes);
            CQuorvelixDoc* doc = open(path);
            EXPECT_EQ(doc->LastOpenResult(), open_result::loaded) << path;
            EXPECT_EQ(ui_.messages().size(), shown) << path << ": " << ui_.messages().back().request.text;
            EXPECT_EQ(qvf_text_of(*doc), expected) << path;
        }
    }
}

// MathML (presentation and content markup) and LaTeX open as an equation by every name they go by.
TEST_F(OpenByType, MathMLAndLaTeXFilesOpen) {
    const struct {
        const char* name;
        const char* text;
    } fixtures[] = {
        {"a.mml", "<math><mi>x</mi></math>"},
        {"content.mml", "<math><apply><plus/><ci>a</ci><cn>1</cn></apply></math>"},
        {"a.mathml", "<math><mi>x</mi></math>"},
        {"a.xml", "<math><mi>x</mi></math>"},
        {"a.html", "<html><body><math><mi>x</mi></math></body></html>"},
        {"a.htm", "<html><body><math><mi>x</mi></math></body></html>"},
        {"a.tex", "$$\\frac{a}{b}$$"},
        {"a.latex", "\\[x^2\\]"},
        {"a.lat", "$x$"},
    };
    for (const auto& f : fixtures) {
        const std::size_t shown = ui_.messages().size();
        CQuorvelixDoc* doc = open(file(f.name, f.text));
        EXPECT_EQ(doc->LastOpenResult(), open_result::loaded) << f.name;
        EXPECT_EQ(ui_.messages().size(), shown) << f.name;
    }
}

// A file the program saved as Plain TeX opens as the equation the Plain TeX reader reads from it: read
// as LaTeX, the dialect's own words ("\\matrix", "\\tover", "\\root") would be kept as text. Display math
// LaTeX reads whole stays LaTeX's ("\\mathbf" is no Plain TeX word).
TEST_F(OpenByType, PlainTeXTheProgramWroteOpensAsThatEquation) {
    const auto content = [](const std::string& qvf) { return qvf.substr(std::min(qvf.size(), qvf.find("\\CONTENT"))); };
    for (const char* example : {"matrix.qvf", "templates.qvf", "radicals.qvf", "integrals.qvf", "accents.qvf"}) {
        std::string plain;
        ASSERT_TRUE(qvf_to_plain_tex(read_bytes(example_path(example)), false, plain)) << example;
        const plain_tex_import read = plain_tex_to_qvf(plain);
        ASSERT_FALSE(read.qvf.empty()) << example;
        const std::size_t shown = ui_.messages().size();
        CQuorvelixDoc* doc = open(file("saved.tex", plain));
        ASSERT_EQ(doc->LastOpenResult(), open_result::loaded) << example;
        EXPECT_EQ(ui_.messages().size(), shown) << example;
        EXPECT_TRUE(doc->ImportLosses().empty()) << example << ": " << doc->ImportLosses().front();
        EXPECT_EQ(content(qvf_text_of(*doc)), content(normalized_qvf(read.qvf))) << example << "\n" << plain;
    }
    CQuorvelixDoc* doc = open(file("bold.tex", "$$\\mathbf{x}+1$$"));
    ASSERT_EQ(doc->LastOpenResult(), open_result::loaded);
    EXPECT_TRUE(doc->ImportLosses().empty());
    EXPECT_EQ(qvf_text_of(*doc).find("mathbf"), std::string::npos) << qvf_text_of(*doc);
}

// The text notations open through their readers; text the reader refuses fails with the reader's reason.
TEST_F(OpenByType, TextNotationsOpenThroughTheirReaders) {
    const struct {
        const char* name;
        const char* text;
    } fixtures[] = {
        {"a.txt", "x^2 + y^2"},
        {"a.amath", "sum_(i=1)^n i"},
        {"a.mathtxt", "x squared"},
    };
    for (const auto& f : fixtures) {
        const std::size_t shown = ui_.messages().size();
        const std::string path = file(f.name, f.text);
        CQuorvelixDoc* doc = open(path);
        EXPECT_EQ(doc->LastOpenResult(), open_result::loaded) << f.name;
        EXPECT_EQ(ui_.messages().size(), shown) << f.name;
        EXPECT_EQ(read_bytes(path), f.text) << f.name;
    }
    {
        const std::size_t shown = ui_.messages().size();
        const std::string path = file("fence.mathtxt", "open a close");
        CQuorvelixDoc* doc = open(path);
        EXPECT_EQ(doc->LastOpenResult(), open_result::failed);
        ASSERT_EQ(ui_.messages().size(), shown + 1);
        const std::string& message = ui_.messages().back().request.text;
        EXPECT_EQ(message.rfind("Error while Importing ", 0), 0u) << message;
        EXPECT_NE(message.find("Not a math speech data"), std::string::npos) << message;
        EXPECT_EQ(doc->GetTitle(), "Equation");
        EXPECT_EQ(read_bytes(path), "open a close");
    }
    // A ".txt" file that looks like LaTeX is read as LaTeX, not handed to the AsciiMath reader.
    const std::size_t shown = ui_.messages().size();
    const std::string path = file("latex.txt", "\\alpha + \\beta");
    CQuorvelixDoc* doc = open(path);
    EXPECT_EQ(doc->LastOpenResult(), open_result::loaded);
    EXPECT_EQ(ui_.messages().size(), shown);
    EXPECT_EQ(read_bytes(path), "\\alpha + \\beta");
}

// A MathML file the MathML reader refuses is not taken as LaTeX text made of its own characters: the open fails
// with the MathML reader's message. Only a file that holds LaTeX math is read as LaTeX, and the user is told.
TEST_F(OpenByType, RefusedMathMLIsReadAsLaTeXOnlyWhenItHoldsLaTeX) {
    const std::string truncated = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mrow><mi>x</mi><mo>+</m";
    std::size_t shown = ui_.messages().size();
    CQuorvelixDoc* doc = open(file("cut.mml", truncated));
    EXPECT_EQ(doc->LastOpenResult(), open_result::failed);
    ASSERT_GT(ui_.messages().size(), shown);
    EXPECT_EQ(ui_.messages()[shown].request.text.rfind("Error while Importing MathML!!", 0), 0u)
        << ui_.messages()[shown].request.text;
    EXPECT_EQ(doc->root->first_child, nullptr);

    shown = ui_.messages().size();
    doc = open(file("tex.mml", "$\\frac{a}{b}$"));
    EXPECT_EQ(doc->LastOpenResult(), open_result::loaded);
    ASSERT_GT(ui_.messages().size(), shown);
    EXPECT_NE(ui_.messages().back().request.text.find("read as LaTeX"), std::string::npos);
}

// A file no reader accepts is left as it is, and the document does not take its name, so that
// saving cannot overwrite it. The user is told which file, and of a picture what of its equation data is missing
// or damaged.
TEST_F(OpenByType, WrongContentUnderAKnownExtension) {
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;  // after the file's name; empty: nothing more is known
    } fixtures[] = {
        {"a.png", plain_png(), "it holds no equation data: no \"tEXt\" chunk with the keyword \"Quorvelix\""},
        {"b.png", "not a picture", "it holds no equation data: no \"tEXt\" chunk with the keyword \"Quorvelix\""},
        {"a.qvf", "\\INFORMATION{ broken", ""},
        {"a.eps", eps_with_block("damaged characters"),
         "its equation data at byte 126 does not unpack: it does not begin as a packed block does (wrong at bytes 126 "
         "to 127)"},
        {"a.gif", plain_gif(), "it holds no equation data: no application extension \"QuorveliQVF\""},
        {"a.svg", svg_with_comment(wrapped_, true),
         "it holds no equation data: no comment \"QVFDATA\" under its root element"},
        {"a.wmf", "a text file", ""},
        {"a.pdf", pdf_with_appended(""), "it holds no equation data: no \"%%QVFDataBegin\" line after its PDF data"},
    };
    for (const auto& f : fixtures) {
        const std::size_t shown = ui_.messages().size();
        const std::string path = file(f.name, f.bytes);
        CQuorvelixDoc* doc = open(path);
        EXPECT_EQ(doc->LastOpenResult(), open_result::failed) << f.name;
        ASSERT_EQ(ui_.messages().size(), shown + 1) << f.name;
        EXPECT_EQ(ui_.messages().back().request.text,
                  std::string(k_incorrect_format_message) + "\n" + path +
                      (*f.problem != '\0' ? ": " + std::string(f.problem) + "." : ""))
            << f.name;
        EXPECT_EQ(doc->GetTitle(), "Equation") << f.name;
        EXPECT_EQ(doc->GetPathName(), "") << f.name;
        EXPECT_EQ(read_bytes(path), f.bytes) << f.name;
        EXPECT_EQ(doc->root->first_child, nullptr) << f.name;
    }
}

TEST_F(OpenByType, AnUnknownExtensionWithOtherContentIsRefusedOnce) {
    const std::string path = file("notes.doc", "some word processor's bytes, longer than a header");
    CQuorvelixDoc* doc = open(path);
    EXPECT_EQ(doc->LastOpenResult(), open_result::failed);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages().back().request.text, k_unsupported_format_message);
    EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(OpenByType, AMissingFileIsCreatedEmpty) {
    const std::string path = (dir_ / "new.qvf").string();
    CQuorvelixDoc* doc = open(path);
    EXPECT_EQ(doc->LastOpenResult(), open_result::created);
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());
    // Opened again, the empty file gives an empty equation under its name, without a message.
    CQuorvelixDoc* again = open(path);
    EXPECT_EQ(again->LastOpenResult(), open_result::empty_file);
    EXPECT_EQ(again->GetPathName(), path);
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(OpenByType, AFolderIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(dir_ / "folder.qvf");
    CQuorvelixDoc* doc = open((dir_ / "folder.qvf").string());
    EXPECT_EQ(doc->LastOpenResult(), open_result::failed);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_NE(ui_.messages().back().request.text.find("Is a directory"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.qvf"));
    EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(OpenByType, AnUnreadableFileIsNeitherReadNorReplaced) {
    if (!qv::test::permissions_bind()) GTEST_SKIP() << "permissions do not bind this process";
    const std::string path = file("locked.qvf", example_);
    ::chmod(path.c_str(), 0);
    CQuorvelixDoc* locked = open(path);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(locked->LastOpenResult(), open_result::failed);
    EXPECT_EQ(read_bytes(path), example_);
    EXPECT_NE(ui_.messages().back().request.text.find("Permission denied"), std::string::npos);
}

TEST_F(OpenByType, ClipFilesLoseTheirFirstFourBytes) {
    CQuorvelixDoc* clip = open(file("a.qvc", "CLIP" + example_));
    EXPECT_EQ(clip->LastOpenResult(), open_result::loaded);
    // Without its four bytes of its own, a clip file loses the start of its text.
    CQuorvelixDoc* cut = open(file("b.qvc", example_));
    EXPECT_EQ(cut->LastOpenResult(), open_result::failed);
    CQuorvelixDoc* native = open(file("c.qvf", example_));
    EXPECT_EQ(native->LastOpenResult(), open_result::loaded);
}

TEST_F(OpenByType, MissingFontsAreReportedOnceEach) {
    CQuorvelixDoc* doc = open(file("a.qvf", example_));
    ASSERT_EQ(doc->LastOpenResult(), open_result::loaded);
    ceqn_set_font_check([](const char* name) { return std::string(name).find("Missing") == std::string::npos; });
    const std::size_t shown = ui_.messages().size();
    for (int slot = 3; slot < 10; ++slot) doc->font_names[slot].assign(slot < 6 ? "Missing A" : "Missing B");
    doc->CheckMissingFonts();
    ASSERT_EQ(ui_.messages().size(), shown + 2);
    const std::string& list = ui_.messages()[shown].request.text;
    EXPECT_NE(list.find("Missing A, Missing B"), std::string::npos) << list;
    EXPECT_EQ(list.find("Missing A, Missing A"), std::string::npos) << list;
    EXPECT_EQ(ui_.messages()[shown + 1].request.text, k_missing_fonts_advice);
}

TEST_F(OpenByType, AProductFontStandsInForItsPartner) {
    CQuorvelixDoc doc;
    ceqn_set_font_check([](const char* name) { return std::string(name) != "QVVariable"; });
    doc.font_names[5].assign("QVVariable");
    doc.CheckMissingFonts();
    EXPECT_STREQ(doc.font_names[5].c_str(), "QVVariable2");
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(OpenByType, TheMissingFontReportStopsAfterAbout120Characters) {
    CQuorvelixDoc doc;
    ceqn_set_font_check([](const char*) { return false; });
    for (int slot = 3; slot < 48; ++slot) doc.font_names[slot].assign(("Font number " + std::to_string(slot)).c_str());
    doc.CheckMissingFonts();
    ASSERT_EQ(ui_.messages().size(), 2u);
    const std::string& text = ui_.messages()[0].request.text;
    EXPECT_NE(text.find(", ..."), std::string::npos);
    EXPECT_LT(text.size(), 300u);
}

TEST(ExtractMathTypeMathml, CommentCharactersAreRemovedAndJoinedWordsParted) {
    const std::string eps =
        "%MathType@Translator@5@5@MathML2\r%<math\r%display='block'><mstyle\r%displaystyle='true'><mi>x</mi>"
        "</mstyle></math>\r";
    std::string mathml;
    ASSERT_TRUE(extract_mathtype_mathml(eps, mathml));
    EXPECT_EQ(mathml, "<math display='block' ><mstyle displaystyle='true'><mi>x</mi></mstyle></math>");
    EXPECT_FALSE(extract_mathtype_mathml("<math></math>", mathml));
    EXPECT_FALSE(extract_mathtype_mathml("MathType@Translator@5@5@MathML2 <math>", mathml));
}

}  // namespace

namespace {

// A LaTeX file of many equations is read once, whatever their number (it was read again, and searched from its
// start, for each), and each equation is the one its segment gives alone: every kind of delimiter, display math
// in the program's Plain TeX, text between them and a segment whose braces hold its closing delimiter.
TEST_F(OpenByType, AFileOfManyEquationsIsReadOnceAndEachIsItsSegment) {
    const std::vector<std::string> segments = {
        "$a+b$",
        "\\(x^{2}\\)",
        "$${a\\over b}$$",
        "\\begin{equation}\\sqrt{c}\\end{equation}",
        "\\[\\frac{1}{2}\\]",
        "\\begin{math}y_1\\end{math}",
        "$\\text{a $ b}+z$",
        "$\\alpha\\beta$",
    };
    std::string all = "Some text first.\n";
    for (int round = 0; round < 3; ++round) {
        for (const std::string& segment : segments) all += segment + " and text between\n";
    }
    CQuorvelixDocTemplate single;
    std::vector<std::string> alone;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string path = file("alone" + std::to_string(i) + ".tex", segments[i]);
        CQuorvelixDoc* doc = single.OpenDocumentFile(&path);
        ASSERT_NE(doc, nullptr) << segments[i];
        ASSERT_EQ(doc->LastOpenResult(), open_result::loaded) << segments[i];
        alone.push_back(qvf_text_of(*doc));
    }
    const std::string path = file("many.tex", all);
    const std::size_t reads = document_file_reads();
    CQuorvelixDoc* first = open(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LastOpenResult(), open_result::loaded);
    EXPECT_EQ(document_file_reads() - reads, 1u);
    const std::vector<CQuorvelixDoc*> docs = template_.Documents();
    ASSERT_EQ(docs.size(), 3 * segments.size());
    for (std::size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(qvf_text_of(*docs[i]), alone[i % segments.size()]) << "equation " << i + 1;
        EXPECT_EQ(docs[i]->GetTitle(), i == 0 ? path : dir_.string() + "/many-" + std::to_string(i + 1) + ".tex");
    }
}

}  // namespace

namespace {

// A MathML file of many math elements (a web page) is read and parsed once, whatever their number (it was read and
// parsed again for each), and each equation is the one the whole file read for that element alone gives: prefixed
// elements, a comment before one, a table, a TeX annotation, a math element inside another (no equation of its
// own).
TEST_F(OpenByType, AWebPageOfManyEquationsIsParsedOnceAndEachIsItsElement) {
    const std::vector<std::string> elements = {
        "<math><mi>a</mi><mo>+</mo><mi>b</mi></math>",
        "<!-- before --><math display=\"block\"><mfrac><mn>1</mn><mn>2</mn></mfrac></math>",
        "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:msqrt><m:mi>x</m:mi></m:msqrt></m:math>",
        "<math><mtable><mtr><mtd><mi>p</mi></mtd><mtd><mi>q</mi></mtd></mtr></mtable></math>",
        "<math><semantics><msup><mi>e</mi><mi>x</mi></msup><annotation encoding=\"TeX\">e^x</annotation>"
        "</semantics></math>",
        "<math><mrow><mo>(</mo><mi>y</mi><mo>)</mo></mrow><math><mi>z</mi></math></math>",
    };
    std::string page = "<html><body><p>Some text first.</p>\n";
    for (int round = 0; round < 3; ++round) {
        for (const std::string& element : elements) page += "<p>" + element + " and text between</p>\n";
    }
    page += "</body></html>\n";
    const std::string path = file("many.html", page);
    // Each equation as the whole file read for that element gives it.
    std::vector<std::string> one_by_one;
    for (std::size_t n = 1; n <= 3 * elements.size(); ++n) {
        CQuorvelixDoc alone;
        ASSERT_NE(alone.ImportMathMLFile(path, static_cast<int>(n)), 0) << "equation " << n;
        one_by_one.push_back(qvf_text_of(alone));
    }
    const std::size_t reads = document_file_reads();
    CQuorvelixDoc* first = open(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LastOpenResult(), open_result::loaded);
    EXPECT_EQ(document_file_reads() - reads, 1u);
    const std::vector<CQuorvelixDoc*> docs = template_.Documents();
    ASSERT_EQ(docs.size(), one_by_one.size());
    for (std::size_t i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(qvf_text_of(*docs[i]), one_by_one[i]) << "equation " << i + 1;
        EXPECT_EQ(docs[i]->GetTitle(), i == 0 ? path : dir_.string() + "/many-" + std::to_string(i + 1) + ".html");
    }
    // The equations differ from one element to the next: each document holds its own element, not the first.
    EXPECT_NE(one_by_one[0], one_by_one[1]);
}

}  // namespace
