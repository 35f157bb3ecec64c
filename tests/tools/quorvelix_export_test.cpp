// The "export" job: a .qvf file written as a picture (the format from the output's extension or --to),
// which the "open" job reads back to the same equation; what it cannot do is reported and leaves
// the output alone.
#include <gtest/gtest.h>

#include "support/external_program.h"
#include "tool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using outcome = qv::test::tool_outcome;
using qv::test::read_file;
using qv::test::without_title_and_date;

class QuorvelixExport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_tool_export_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        example_ = dir_ / "quadratic.qvf";
        fs::copy_file(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "quadratic.qvf", example_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    outcome run(std::vector<std::string> args) { return qv::test::run_tool(dir_, dir_ / "home", std::move(args)); }

    fs::path dir_;
    fs::path example_;
};

std::uint32_t field(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The PostScript section of a DOS binary EPS (the "EPSIncludeTIFF" option is on by default), after
// checking that a TIFF preview stands in front of it.
std::string postscript_section(const std::string& dos) {
    EXPECT_EQ(dos.substr(0, 4), "\xC5\xD0\xD3\xC6");
    if (dos.size() < 32) return {};
    const std::uint32_t ps = field(dos, 4), ps_length = field(dos, 8), tiff = field(dos, 20),
                        tiff_length = field(dos, 24);
    EXPECT_GT(tiff_length, 100u);
    EXPECT_EQ(dos.substr(tiff, 4), std::string("II*\0", 4));
    EXPECT_EQ(std::size_t{ps} + ps_length, dos.size());
    return dos.substr(ps);
}

TEST_F(QuorvelixExport, AnEquationWrittenAsEpsOpensToTheSameEquation) {
    const fs::path eps = dir_ / "out.eps";
    const outcome written = run({"export", example_.string(), eps.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.err.empty()) << written.err;
    const std::string text = postscript_section(read_file(eps));
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: ", 0), 0u);
    EXPECT_NE(text.find("%%QVFDataBegin\r"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 18), "end QVDEF restore\r");
    // No temporary file is left beside the output.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

    const outcome native = run({"open", example_.string()});
    const outcome picture = run({"open", eps.string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(without_title_and_date(picture.out), without_title_and_date(native.out));
}

TEST_F(QuorvelixExport, EveryExampleWrittenAsEpsAndPdfOpensToTheSameEquation) {
    std::vector<fs::path> examples;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf") examples.push_back(e.path());
    ASSERT_FALSE(examples.empty());
    for (const fs::path& example : examples) {
        SCOPED_TRACE(example.filename().string());
        const outcome native = run({"open", example.string()});
        ASSERT_EQ(native.status, 0) << native.err;
        for (const char* type : {"eps", "pdf", "svg"}) {
            const fs::path picture = dir_ / (example.stem().string() + "." + type);
            const outcome written = run({"export", example.string(), picture.string()});
            ASSERT_EQ(written.status, 0) << type << ": " << written.err;
            if (std::string(type) == "pdf") {
                const std::string bytes = read_file(picture);
                EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
                // The native block stands at the end, before the PDF's final "startxref".
                EXPECT_LT(bytes.find("%%QVFDataEnd"), bytes.rfind("startxref"));
                EXPECT_GT(bytes.find("%%QVFDataBegin"), bytes.rfind("endobj"));
            }
            const outcome read = run({"open", picture.string()});
            ASSERT_EQ(read.status, 0) << type << ": " << read.err;
            EXPECT_EQ(without_title_and_date(read.out), without_title_and_date(native.out)) << type;
        }
    }
}

// Raster pictures and metafiles carry the packed block in their own carriers; TIFF and icons carry
// nothing and are only checked to be what their extension says.
TEST_F(QuorvelixExport, EveryExampleWrittenAsARasterPictureOrMetafileOpensToTheSameEquation) {
    std::vector<fs::path> examples;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf") examples.push_back(e.path());
    ASSERT_FALSE(examples.empty());
    for (const fs::path& example : examples) {
        SCOPED_TRACE(example.filename().string());
        const outcome native = run({"open", example.string()});
        ASSERT_EQ(native.status, 0) << native.err;
        for (const char* type : {"png", "jpg", "gif", "bmp", "wmf"}) {
            const fs::path picture = dir_ / (example.stem().string() + "." + type);
            const outcome written = run({"export", example.string(), picture.string(), "--zoom", "100"});
            ASSERT_EQ(written.status, 0) << type << ": " << written.err;
            const outcome read = run({"open", picture.string()});
            ASSERT_EQ(read.status, 0) << type << ": " << read.err;
            EXPECT_EQ(without_title_and_date(read.out), without_title_and_date(native.out)) << type;
        }
    }
}

TEST_F(QuorvelixExport, PicturesWithoutACarrierAreStillTheirFormat) {
    const fs::path tiff = dir_ / "out.tif";
    ASSERT_EQ(run({"export", example_.string(), tiff.string()}).status, 0);
    EXPECT_EQ(read_file(tiff).substr(0, 4), std::string("II*\0", 4));
    const fs::path icon = dir_ / "out.ico";
    ASSERT_EQ(run({"export", example_.string(), icon.string(), "--zoom", "50"}).status, 0);
    EXPECT_EQ(read_file(icon).substr(0, 4), std::string("\0\0\1\0", 4));
    // An equation drawn larger than an icon holds is refused, and no file is left.
    const fs::path large = dir_ / "large.ico";
    const outcome refused = run({"export", example_.string(), large.string(), "--zoom", "800"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Can't save this image as icon: an icon holds at most 255 x 255 pixels"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(large));
    const outcome bad_zoom = run({"export", example_.string(), (dir_ / "z.png").string(), "--zoom", "5"});
    EXPECT_EQ(bad_zoom.status, 2);
    EXPECT_NE(bad_zoom.err.find("--zoom takes a percentage"), std::string::npos) << bad_zoom.err;
}

TEST_F(QuorvelixExport, TheFormatFollowsTheExtensionOrTo) {
    const fs::path upper = dir_ / "OUT.EPS";
    EXPECT_EQ(run({"export", example_.string(), upper.string()}).status, 0);
    EXPECT_TRUE(fs::exists(upper));
    const fs::path named = dir_ / "picture.ps";
    EXPECT_EQ(run({"export", example_.string(), named.string(), "--to", "eps"}).status, 0);
    EXPECT_EQ(postscript_section(read_file(named)).rfind("%!PS-Adobe-3.0 EPSF-3.0\r", 0), 0u);

    const fs::path unknown = dir_ / "picture.xyz";
    const outcome refused = run({"export", example_.string(), unknown.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("cannot export to xyz"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(unknown));
    EXPECT_EQ(run({"export", example_.string(), (dir_ / "a.eps").string(), "--to"}).status, 2);
    const fs::path pdf_named = dir_ / "picture.out";
    EXPECT_EQ(run({"export", example_.string(), pdf_named.string(), "--to", "pdf"}).status, 0);
    EXPECT_EQ(read_file(pdf_named).rfind("%PDF-", 0), 0u);
    // A file named as one picture format is not written in another, in either order of the options.
    for (const auto& [file, to] : std::vector<std::pair<std::string, std::string>>{
             {"out.png", "pdf"}, {"out.eps", "svg"}, {"out.JPG", "png"}, {"out.tif", "eps"}}) {
        const outcome mismatch = run({"export", example_.string(), "--to", to, (dir_ / file).string()});
        EXPECT_EQ(mismatch.status, 2) << file << " " << to;
        EXPECT_NE(mismatch.err.find("give the file the extension ." + to), std::string::npos) << mismatch.err;
        EXPECT_FALSE(fs::exists(dir_ / file)) << file;
    }
    // Two spellings of one format agree.
    EXPECT_EQ(run({"export", example_.string(), (dir_ / "same.jpeg").string(), "--to", "jpg"}).status, 0);
    EXPECT_EQ(read_file(dir_ / "same.jpeg").substr(0, 2), "\xFF\xD8");
    // The help names every format the job writes.
    const outcome help = run({"export", "--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("OUT.{eps,pdf,svg,png,"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("eps, pdf, svg, png,"), std::string::npos) << help.out;
    const fs::path svg_named = dir_ / "picture.xml";
    EXPECT_EQ(run({"export", example_.string(), svg_named.string(), "--to", "svg"}).status, 0);
    EXPECT_EQ(read_file(svg_named).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
}

// A PNG's width, height and pixels per metre (0 without a pHYs chunk), read from its chunks.
struct png_geometry {
    std::uint32_t width = 0, height = 0, ppm = 0;
    bool operator==(const png_geometry&) const = default;
};
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}
png_geometry geometry_of(const std::string& png) {
    png_geometry g;
    if (const std::size_t ihdr = png.find("IHDR"); ihdr != std::string::npos) {
        g.width = big_endian(png, ihdr + 4);
        g.height = big_endian(png, ihdr + 8);
    }
    if (const std::size_t phys = png.find("pHYs"); phys != std::string::npos) g.ppm = big_endian(png, phys + 4);
    return g;
}

// The export takes its zoom and resolution from the settings through the request the editor's Save
// by type makes: the "ExportRate" and "PNGRes" settings hold unless --zoom is given, and a rate no
// picture is made at gives way to the default 200 %.
TEST_F(QuorvelixExport, TheSettingsZoomAndResolutionHoldUnlessZoomIsGiven) {
    // The program reads the user's settings file, not the in-memory settings of a test run.
    const char* testing = std::getenv("QV_TESTING");
    const std::string was_testing = testing != nullptr ? testing : "";
    ::unsetenv("QV_TESTING");
    struct restore {
        std::string value;
        bool set;
        ~restore() {
            if (set) ::setenv("QV_TESTING", value.c_str(), 1);
        }
    } restored{was_testing, testing != nullptr};
    const fs::path settings = dir_ / "home" / "config" / "Quorvelix" / "Quorvelix Equation Editor+v7.ini";
    fs::create_directories(settings.parent_path());
    const auto export_png = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> args{"export", example_.string(), (dir_ / name).string()};
        args.insert(args.end(), more.begin(), more.end());
        const outcome o = run(args);
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
        return geometry_of(read_file(dir_ / name));
    };
    std::ofstream(settings, std::ios::binary) << "[QVSetting]\nExportRate=300\nPNGRes=150\n";
    const png_geometry by_settings = export_png("settings.png", {});
    const png_geometry at_300 = export_png("at300.png", {"--zoom", "300"});
    const png_geometry at_100 = export_png("at100.png", {"--zoom", "100"});
    EXPECT_EQ(by_settings, at_300);
    EXPECT_GT(by_settings.width, 2 * at_100.width);
    // 150 dots per inch at 300 %: the picture keeps the equation's size when placed.
    EXPECT_NEAR(by_settings.ppm, 150 * 3 / 0.0254, 2);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << "[QVSetting]\nExportRate=5\n";
    EXPECT_EQ(export_png("odd.png", {}), export_png("at200.png", {"--zoom", "200"}));
    // A zoom given on the command line is held to the same range as every other.
    for (const char* zoom : {"9", "3201", "200%", "-200"}) {
        const outcome refused =
            run({"export", example_.string(), (dir_ / "z.png").string(), "--zoom=" + std::string(zoom)});
        EXPECT_EQ(refused.status, 2) << zoom;
        EXPECT_NE(
            refused.err.find("export: --zoom takes a percentage from 10 to 3200, not \"" + std::string(zoom) + "\""),
            std::string::npos)
            << refused.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "z.png"));
}

// A picture past the largest one made is refused from the layout, before anything is drawn: the
// message gives the size it would have had and the limit, nothing is written, an old picture stays,
// and the refusal takes the time of a layout, not of a drawing (the largest example at twice its size
// and 3200 % is 15362 x 14680 pixels, over three times the limit: drawing it would take nearly a gigabyte).
TEST_F(QuorvelixExport, APictureLargerThanTheLargestMadeIsRefusedBeforeDrawing) {
    std::string text = read_file(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "templates.qvf");
    const std::string full_size = "\\sz(0,2,12)";
    const std::size_t at = text.find(full_size);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, full_size.size(), "\\sz(0,2,24)");
    const fs::path doubled = dir_ / "doubled.qvf";
    std::ofstream(doubled, std::ios::binary) << text;
    for (const char* name : {"new.png", "new.bmp", "new.tif"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir_ / name;
        const auto start = std::chrono::steady_clock::now();
        const outcome refused = run({"export", doubled.string(), out.string(), "--zoom", "3200"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("the picture would be 15362 x 14680 pixels, more than the largest picture made "
                                   "(67108864 pixels, at most 32767 on a side)"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(out));
    }
    const fs::path kept = dir_ / "kept.png";
    std::ofstream(kept, std::ios::binary) << "old picture";
    EXPECT_EQ(run({"export", doubled.string(), kept.string(), "--zoom", "3200"}).status, 1);
    EXPECT_EQ(read_file(kept), "old picture");
    // The same equation at a zoom that keeps it within the limit is drawn.
    const fs::path smaller = dir_ / "smaller.png";
    ASSERT_EQ(run({"export", doubled.string(), smaller.string(), "--zoom", "400"}).status, 0);
    EXPECT_EQ(read_file(smaller).substr(1, 3), "PNG");
}

TEST_F(QuorvelixExport, WhatCannotBeReadLeavesTheOldPicture) {
    const fs::path eps = dir_ / "kept.eps";
    std::ofstream(eps, std::ios::binary) << "old picture";
    const outcome missing = run({"export", (dir_ / "missing.qvf").string(), eps.string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    const fs::path bad = dir_ / "bad.qvf";
    std::ofstream(bad, std::ios::binary) << "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\SP(99)}}";
    EXPECT_EQ(run({"export", bad.string(), eps.string()}).status, 1);
    EXPECT_EQ(read_file(eps), "old picture");
    // A folder that cannot take the file is reported.
    const outcome no_folder = run({"export", example_.string(), (dir_ / "no" / "such" / "a.eps").string()});
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_NE(no_folder.err.find("cannot write"), std::string::npos) << no_folder.err;
}

}  // namespace

namespace {

// A LaTeX equation of n characters that do not pack (ideographs drawn at random, two bytes each in the equation's
// data), so that the data a picture carries grows as fast as the equation does.
std::string unpackable_latex(std::size_t n) {
    std::mt19937 draw(7);
    std::uniform_int_distribution<std::uint32_t> ideograph(0x4E00, 0x9FFF);
    std::string text = "$\\text{";
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = ideograph(draw);
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text + "}$";
}

// What export writes, open reads back: an equation whose data an EPS picture would carry past the part of its
// PostScript that open searches is not exported, with that bound named and no picture left (it was written with
// status 0, and open then called it "incorrect Quorvelix Format"); the same equation as SVG, within what the SVG
// reader takes, and a smaller equation as EPS are written and open to the same equation.
TEST_F(QuorvelixExport, APictureOpenWouldNotReadBackIsRefusedNamingTheBound) {
    const struct {
        const char* name;
        std::size_t characters;
        bool eps_written;
    } cases[] = {{"within", 30000, true}, {"beyond", 90000, false}};
    for (const auto& c : cases) {
        const fs::path tex = dir_ / (std::string(c.name) + ".tex");
        std::ofstream(tex, std::ios::binary) << unpackable_latex(c.characters);
        const fs::path qvf = dir_ / (std::string(c.name) + ".qvf");
        ASSERT_EQ(run({"open", tex.string(), "-o", qvf.string()}).status, 0) << c.name;
        const std::string native = without_title_and_date(run({"open", qvf.string()}).out);
        for (const char* format : {"eps", "svg"}) {
            const fs::path picture = dir_ / (std::string(c.name) + "." + format);
            const outcome written = run({"export", qvf.string(), picture.string()});
            const bool expected = c.eps_written || std::string(format) == "svg";
            if (!expected) {
                EXPECT_EQ(written.status, 1) << c.name << " " << format;
                EXPECT_NE(written.err.find("past the first 204800 bytes of the EPS picture's PostScript"),
                          std::string::npos)
                    << written.err;
                EXPECT_NE(written.err.find("would not open again"), std::string::npos) << written.err;
                EXPECT_FALSE(fs::exists(picture)) << c.name;
                continue;
            }
            ASSERT_EQ(written.status, 0) << c.name << " " << format << ": " << written.err;
            const outcome opened = run({"open", picture.string()});
            ASSERT_EQ(opened.status, 0) << c.name << " " << format << ": " << opened.err;
            EXPECT_EQ(without_title_and_date(opened.out), native) << c.name << " " << format;
        }
    }
}

}  // namespace

namespace {

// A row of n fractions, each of two letters.
std::string row_of_fractions(std::size_t n) {
    std::string row;
    for (std::size_t i = 0; i < n; ++i) row += "\\T(5,0){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}";
    return "\\INFORMATION{}\r\\SETTING{}\r\\CONTENT\r{\r\\B{" + row + "}\r}\r";
}

// An SVG picture within the size the SVG reader takes but of more XML nodes than it takes is not exported: it was
// written with status 0 (54,000 fractions made 32 MB and 2.1 million nodes), and open then called it "incorrect
// Quorvelix Format". A row just under the bound is written and opens to the same equation.
TEST_F(QuorvelixExport, AnSvgOfMoreXmlNodesThanOpenReadsIsRefusedNamingTheBound) {
    const struct {
        const char* name;
        std::size_t fractions;
        bool written;
    } cases[] = {{"within", 50000, true}, {"beyond", 54000, false}};
    for (const auto& c : cases) {
        const fs::path qvf = dir_ / (std::string(c.name) + ".qvf");
        std::ofstream(qvf, std::ios::binary) << row_of_fractions(c.fractions);
        const fs::path svg = dir_ / (std::string(c.name) + ".svg");
        const outcome written = run({"export", qvf.string(), svg.string()});
        if (!c.written) {
            EXPECT_EQ(written.status, 1) << c.name;
            EXPECT_NE(written.err.find("the SVG picture would hold more than 2000000 XML nodes"), std::string::npos)
                << written.err;
            EXPECT_NE(written.err.find("read back from SVG pictures of at most 2000000 nodes"), std::string::npos)
                << written.err;
            EXPECT_FALSE(fs::exists(svg)) << c.name;
            continue;
        }
        ASSERT_EQ(written.status, 0) << c.name << ": " << written.err;
        const outcome opened = run({"open", svg.string()});
        ASSERT_EQ(opened.status, 0) << c.name << ": " << opened.err;
        EXPECT_EQ(without_title_and_date(opened.out), without_title_and_date(run({"open", qvf.string()}).out))
            << c.name;
    }
}

}  // namespace

namespace {

// A PDF page is at most 14,400 pt on a side: a row wider than that is refused saying so, with the page it would
// have made. It said "libharu error 0x1054 ... while loading the font file ...", which names neither. A row within
// the bound is written.
TEST_F(QuorvelixExport, APdfWiderThanAPdfPageIsRefusedNamingTheWidthAndTheBound) {
    const struct {
        const char* name;
        std::size_t letters;  // about 6 pt each
        bool written;
    } cases[] = {{"within", 2000, true}, {"beyond", 3000, false}};
    for (const auto& c : cases) {
        const fs::path qvf = dir_ / (std::string(c.name) + ".qvf");
        std::ofstream(qvf, std::ios::binary)
            << "\\INFORMATION{}\r\\SETTING{}\r\\CONTENT\r{\r\\B{\\C(" + std::string(c.letters, 'a') + ")}\r}\r";
        const fs::path pdf = dir_ / (std::string(c.name) + ".pdf");
        const outcome written = run({"export", qvf.string(), pdf.string()});
        if (c.written) {
            EXPECT_EQ(written.status, 0) << c.name << ": " << written.err;
            EXPECT_TRUE(fs::exists(pdf)) << c.name;
            continue;
        }
        EXPECT_EQ(written.status, 1) << c.name;
        EXPECT_NE(written.err.find("libharu error 0x1054 (an invalid page size, detail 0) while making a page of 18"),
                  std::string::npos)
            << written.err;
        EXPECT_NE(written.err.find(" pt, where a PDF page is at most 14400 pt wide and high"), std::string::npos)
            << written.err;
        EXPECT_EQ(written.err.find("font"), std::string::npos) << written.err;
        EXPECT_FALSE(fs::exists(pdf)) << c.name;
    }
}

}  // namespace

namespace {

// What a program nobody here wrote copies out of a picture, blanks and line ends left out: the SVG's text elements
// in document order as xmllint gives them, the PDF's text as pdftotext gives it (as it lays the page out, and in
// the order the page's content has it).
std::string without_blanks(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\f') out.push_back(c);
    return out;
}

// The text layers of SVG and PDF read as the equation is read, with the characters drawn: a sum's sign, then its
// limits (the lower first), then what it sums; a matrix row by row; a double integral as its one sign. They read
// the sum's sign and limits after the summand, the matrix column by column, ∬ as "∫", ∯ as "∫∫", a drawn ≡ as
// nothing and the triple bars ⦀ as "|".
TEST_F(QuorvelixExport, PicturesCopyAsTheEquationIsReadWithTheCharactersDrawn) {
    const std::string xmllint = qv::test::find_program("xmllint");
    const std::string pdftotext = qv::test::find_program("pdftotext");
    if (xmllint.empty() || pdftotext.empty())
        GTEST_SKIP() << "xmllint or pdftotext is not installed (Debian packages libxml2-utils, poppler-utils)";
    const struct {
        const char* name;
        const char* latex;  // the equation as LaTeX, or
        const char* qvf;    // its content as QVF text
        const char* text;   // UTF-8
    } cases[] = {
        {"a sum with its limits", "$(x+y)^n = \\sum_{k=0}^n \\binom{n}{k} x^{n-k} y^k$", nullptr,
         "(x+y)n=\u2211k=0n(nk)xn\u2212kyk"},
        {"an integral with both limits", "$\\int_0^1 f(x)\\,dx$", nullptr, "\u222B01f(x)dx"},
        {"a 2 x 2 matrix", "$A = \\begin{bmatrix} a & b \\\\ c & d \\end{bmatrix}$", nullptr, "A=[abcd]"},
        {"a double integral", "$\\iint_D f$", nullptr, "\u222CDf"},
        {"a double contour integral", "$\\oiint_S f$", nullptr, "\u222FSf"},
        {"a stretchy double integral", nullptr, "\\T(31,0){\\B{\\C(f)}\\B{\\C(S)}\\V(1,2)}", "\u222CSf"},
        {"a stretchy double contour integral", nullptr, "\\T(31,0){\\B{\\C(f)}\\B{\\C(S)}\\V(2,2)}", "\u222FSf"},
        {"a drawn identity", nullptr, "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(58)}", "a\u2261b"},
        {"triple bars", nullptr, "\\T(0,2){\\B{\\C(a)}\\V(57)\\V(57)}", "\u2980a\u2980"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "case" + std::to_string(++n);
        const fs::path qvf = dir_ / (stem + ".qvf");
        if (c.latex != nullptr) {
            const fs::path tex = dir_ / (stem + ".tex");
            std::ofstream(tex, std::ios::binary) << c.latex;
            ASSERT_EQ(run({"open", tex.string(), "-o", qvf.string()}).status, 0);
        } else {
            std::ofstream(qvf, std::ios::binary)
                << "\\INFORMATION{}\r\\SETTING{}\r\\CONTENT\r{\r\\B{" << c.qvf << "}\r}\r";
        }
        const fs::path svg = dir_ / (stem + ".svg"), pdf = dir_ / (stem + ".pdf");
        ASSERT_EQ(run({"export", qvf.string(), svg.string()}).status, 0);
        ASSERT_EQ(run({"export", qvf.string(), pdf.string()}).status, 0);
        const qv::test::program_result svg_text =
            qv::test::run_program({xmllint, "--xpath", "//*[local-name()='text']/text()", svg.string()});
        ASSERT_EQ(svg_text.status, 0) << svg_text.out;
        EXPECT_EQ(without_blanks(svg_text.out), c.text);
        for (const char* order : {"-layout", "-raw"}) {
            const qv::test::program_result pdf_text =
                qv::test::run_program({pdftotext, "-q", "-enc", "UTF-8", order, pdf.string(), "-"});
            ASSERT_EQ(pdf_text.status, 0) << pdf_text.out;
            EXPECT_EQ(without_blanks(pdf_text.out), c.text) << order;
        }
        const qv::test::program_result plain =
            qv::test::run_program({pdftotext, "-q", "-enc", "UTF-8", pdf.string(), "-"});
        EXPECT_EQ(without_blanks(plain.out), c.text);
    }
}

}  // namespace
