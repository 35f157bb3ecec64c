// Equations written as raster pictures and metafiles: every example carries its QVF text through
// every carrier, pictures whose native data was cut or altered give nothing, and programs nobody
// here wrote read every picture: Pillow (sizes and pixels against our screen render), pngcheck,
// giftext, tiffinfo, wmf2svg and emf2svg-conv.
#include "export/raster/equation_picture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/qvf/ceqn_export_mgr.h"
#include "export/eps/eps_test_support.h"
#include "export/eps/ghostscript.h"
#include "export/golden_cases.h"
#include "export/metafile/metafile_native.h"
#include "export/native/native_block.h"
#include "export/raster/raster_native.h"
#include "layout/paint/equation_render.h"

namespace {

namespace fs = std::filesystem;
using qv::test::find_program;
using qv::test::run_program;

std::vector<fs::path> examples() {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<ceqn> load(const fs::path& path) { return qv::test::read_qvf(read_bytes(path)); }

std::string qvf_of(ceqn& eqn) {
    mystring text;
    EXPECT_TRUE(ceqn_export_mgr::write_equation(&eqn, &text));
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

// The QVF text a picture carries; nothing when it carries none that unpacks.
std::optional<std::string> carried_text(picture_format format, const std::string& bytes) {
    memory_byte_source source(bytes);
    std::string found;
    switch (format) {
        case picture_format::bmp:
            if (!extract_native_bmp(source, found)) return std::nullopt;
            break;
        case picture_format::jpeg:
            if (!extract_native_jpeg(source, found)) return std::nullopt;
            break;
        case picture_format::gif:
            if (!extract_native_gif(source, found)) return std::nullopt;
            break;
        case picture_format::png:
            if (!extract_native_png(source, found)) return std::nullopt;
            break;
        case picture_format::emf:
        case picture_format::wmf: {
            std::string comment;
            if (!metafile_native_comment(bytes, comment)) return std::nullopt;
            return unpack_native_block(metafile_native_block(comment));
        }
        default:
            return std::nullopt;
    }
    return native_text_from_characters(found);
}

constexpr picture_format k_carrying[] = {picture_format::bmp, picture_format::jpeg, picture_format::gif,
                                         picture_format::png, picture_format::emf,  picture_format::wmf};

class EquationPicture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_equation_picture_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date fixed_date_;
};

TEST_F(EquationPicture, EveryExampleReadsBackFromEveryCarrier) {
    for (const fs::path& example : examples()) {
        SCOPED_TRACE(example.filename().string());
        auto eqn = load(example);
        const std::string qvf = qvf_of(*eqn);
        const std::uint32_t scale = eqn->scale;
        for (picture_format format : k_carrying) {
            SCOPED_TRACE(picture_format_extension(format));
            std::string bytes, error;
            ASSERT_TRUE(write_equation_picture(*eqn, format, picture_options{}, bytes, error)) << error;
            EXPECT_EQ(carried_text(format, bytes), qvf);
            EXPECT_EQ(eqn->scale, scale);
        }
    }
}

// The finders look at what the picture holds; a block cut short or with a character changed does
// not unpack (its CRC and length disagree).
TEST_F(EquationPicture, CutOrAlteredNativeDataGivesNothing) {
    auto eqn = load(examples().front());
    for (picture_format format : {picture_format::png, picture_format::bmp, picture_format::gif}) {
        SCOPED_TRACE(picture_format_extension(format));
        std::string bytes, error;
        ASSERT_TRUE(write_equation_picture(*eqn, format, picture_options{}, bytes, error)) << error;
        const std::size_t at = bytes.find("QVF.");
        ASSERT_NE(at, std::string::npos);
        std::string altered = bytes;
        altered[at + 20] = altered[at + 20] == '5' ? '6' : '5';
        EXPECT_EQ(carried_text(format, altered), std::nullopt);
        std::string cut = bytes;
        cut.erase(at + 20, 3);
        EXPECT_EQ(carried_text(format, cut), std::nullopt);
    }
    std::string emf, error;
    ASSERT_TRUE(write_equation_picture(*eqn, picture_format::emf, picture_options{}, emf, error));
    std::string comment;
    ASSERT_TRUE(metafile_native_comment(emf, comment));
    const std::size_t block = emf.find(comment) + 13;
    emf[block + 12] = static_cast<char>(emf[block + 12] ^ 0x40);
    EXPECT_EQ(carried_text(picture_format::emf, emf), std::nullopt);
}

TEST_F(EquationPicture, FormatsByExtension) {
    EXPECT_EQ(picture_format_named("PNG"), picture_format::png);
    EXPECT_EQ(picture_format_named("jpeg"), picture_format::jpeg);
    EXPECT_EQ(picture_format_named("tif"), picture_format::tiff);
    EXPECT_EQ(picture_format_named("wmf"), picture_format::wmf);
    EXPECT_EQ(picture_format_named("eps"), std::nullopt);
    EXPECT_FALSE(picture_format_carries_native(picture_format::ico));
}

// What an icon cannot hold is refused before the equation is drawn: at 3200 % the largest example
// took seconds to draw (and a quarter of a gigabyte) only to be refused afterwards. The TIFF
// declares the resolution of its zoom, so that it is placed at the equation's size.
TEST_F(EquationPicture, AnIconTooLargeIsRefusedBeforeDrawingAndATiffDeclaresItsZoom) {
    auto eqn = load(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "templates.qvf");
    picture_options largest;
    largest.zoom = 3200;
    std::string bytes, error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(write_equation_picture(*eqn, picture_format::ico, largest, bytes, error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(error.find("an icon holds at most 255 x 255 pixels, and the equation at this zoom is larger"),
              std::string::npos)
        << error;
    picture_options doubled;
    doubled.zoom = 200;
    ASSERT_TRUE(write_equation_picture(*eqn, picture_format::tiff, doubled, bytes, error)) << error;
    const std::string tiffinfo = find_program("tiffinfo");
    if (tiffinfo.empty()) GTEST_SKIP() << "tiffinfo is not installed (Debian package libtiff-tools)";
    const fs::path tiff = dir_ / "doubled.tif";
    std::ofstream(tiff, std::ios::binary) << bytes;
    const auto info = run_program({tiffinfo, tiff.string()});
    EXPECT_NE(info.out.find("Resolution: 144, 144 pixels/inch"), std::string::npos) << info.out;
}

// A file that cannot be written is reported, and no partial file is left under the target's name.
TEST_F(EquationPicture, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    auto eqn = load(examples().front());
    const fs::path target = dir_ / "kept.png";
    std::ofstream(target, std::ios::binary) << "old";
    picture_options huge;
    huge.zoom = 3200;
    const auto icon = write_equation_picture_file(*eqn, picture_format::ico, huge, dir_ / "big.ico");
    EXPECT_FALSE(icon.ok);
    EXPECT_NE(icon.message.find("Can't save this image as icon"), std::string::npos) << icon.message;
    EXPECT_FALSE(fs::exists(dir_ / "big.ico"));
    const auto missing =
        write_equation_picture_file(*eqn, picture_format::png, picture_options{}, dir_ / "no" / "a.png");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("cannot write"), std::string::npos);
    EXPECT_EQ(read_bytes(target), "old");
    ASSERT_TRUE(write_equation_picture_file(*eqn, picture_format::png, picture_options{}, target).ok);
    EXPECT_EQ(read_bytes(target).substr(1, 3), "PNG");
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
    EXPECT_EQ(left, (std::vector<fs::path>{"kept.png"}));
}

// Pillow opens every raster picture with the size of our render and close to its pixels (a PNG as it
// shows on a white page: its transparent edges give back the render's greys).
TEST_F(EquationPicture, PillowReadsEveryRasterPictureAsOurRender) {
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) || run_program({python, "-c", "import PIL"}).status != 0) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
            FAIL() << "Pillow is missing (Debian package python3-pil)";
        GTEST_SKIP() << "Pillow is not installed (Debian package python3-pil)";
    }
    const std::string script = R"(
import sys
from PIL import Image
reference = Image.open(sys.argv[1]).convert('RGB')
for path in sys.argv[2:]:
    image = Image.open(path)
    image.load()
    kind = image.format
    if image.mode == 'RGBA':
        # A transparent picture as it shows placed on a white page.
        image = Image.alpha_composite(Image.new('RGBA', image.size, 'white'), image)
    image = image.convert('RGB')
    if image.size != reference.size:
        print(path, 'size', image.size, reference.size)
        continue
    a, b = image.tobytes(), reference.tobytes()
    diff = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
    print(path, kind, '%.3f' % diff)
)";
    for (const fs::path& example : examples()) {
        SCOPED_TRACE(example.filename().string());
        auto eqn = load(example);
        qv::platform::bitmap render;
        ASSERT_TRUE(render_equation(*eqn, 100, render));
        const fs::path reference = dir_ / (example.stem().string() + "_render.png");
        ASSERT_TRUE(render.write_png(reference));
        std::vector<std::string> argv{python, "-c", script, reference.string()};
        const bool fits_icon = render.width() <= 255 && render.height() <= 255;
        for (picture_format format : {picture_format::png, picture_format::jpeg, picture_format::gif,
                                      picture_format::bmp, picture_format::tiff, picture_format::ico}) {
            if (format == picture_format::ico && !fits_icon) continue;
            const fs::path path = dir_ / (example.stem().string() + "." + picture_format_extension(format));
            ASSERT_TRUE(write_equation_picture_file(*eqn, format, picture_options{}, path).ok);
            argv.push_back(path.string());
        }
        const auto result = run_program(argv);
        ASSERT_EQ(result.status, 0) << result.out;
        std::istringstream lines(result.out);
        std::string path, kind;
        double diff = 0;
        int seen = 0;
        while (lines >> path >> kind) {
            ASSERT_NE(kind, "size") << result.out;
            lines >> diff;
            ++seen;
            // JPEG is lossy and GIF and icons map colours to a palette; the others are exact.
            const double allowed = kind == "JPEG" ? 2.0 : (kind == "GIF" || kind == "ICO") ? 1.0 : 0.01;
            EXPECT_LE(diff, allowed) << path << " " << kind;
        }
        EXPECT_EQ(seen, static_cast<int>(argv.size()) - 4) << result.out;
    }
}

// Pillow, or a skip where it is missing (a failure on CI).
bool have_pillow(const std::string& python) {
    if (fs::exists(python) && run_program({python, "-c", "import PIL"}).status == 0) return true;
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << "Pillow is missing (Debian package python3-pil)";
    return false;
}

// The PNG of every golden case, read by Pillow: over its transparent ground each pixel is ink with
// its coverage as alpha. No opaque pixel is a grey the equation has no ink of (an anti-aliased edge
// of black ink was written as opaque grey, a light rim on a dark page); a partly covered pixel of a
// black equation is black.
TEST_F(EquationPicture, PngEdgesAreInkWithTheirCoverageInAlphaForEveryGoldenCase) {
    const std::string python = "/usr/bin/python3";
    if (!have_pillow(python)) GTEST_SKIP() << "Pillow is not installed (Debian package python3-pil)";
    const std::string script = R"(
import sys
from collections import Counter
from PIL import Image
cases = edges = 0
for argument in sys.argv[1:]:
    path, inks = argument.split('|')
    inks = {tuple(int(ink[i:i + 2], 16) for i in (0, 2, 4)) for ink in inks.split(',')}
    image = Image.open(path)
    if image.mode != 'RGBA':
        print(path, 'mode', image.mode)
        continue
    cases += 1
    for (r, g, b, a), n in Counter(image.getdata()).items():
        if a == 255 and r == g == b and 0 < r < 255 and (r, g, b) not in inks:
            print(path, 'opaque-grey', r, n)
        if 0 < a < 255:
            edges += n
            if inks == {(0, 0, 0)} and (r, g, b) != (0, 0, 0):
                print(path, 'edge-not-black', r, g, b, n)
print('cases', cases, 'edges', edges)
)";
    std::vector<std::string> argv{python, "-c", script};
    int n = 0;
    for (const qv::test::golden_case& c : qv::test::golden_cases()) {
        auto eqn = std::make_unique<ceqn>();
        std::uint32_t failure = 0;
        if (!read_equation_text(c.qvf.data(), c.qvf.size(), *eqn, failure) || eqn->root == nullptr) continue;
        if (static_cast<std::uint32_t>(eqn->background_color) > 1) continue;  // drawn on its own ground
        const fs::path path = dir_ / ("case" + std::to_string(n++) + ".png");
        ASSERT_TRUE(write_equation_picture_file(*eqn, picture_format::png, picture_options{}, path).ok) << c.name;
        std::string inks;
        for (const qv::platform::rgb_color ink : equation_inks(*eqn)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", ink.red, ink.green, ink.blue);
            inks += (inks.empty() ? "" : ",") + std::string(hex);
        }
        argv.push_back(path.string() + "|" + inks);
    }
    ASSERT_GE(n, 170);
    const auto result = run_program(argv);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.rfind("cases " + std::to_string(n) + " edges ", 0), 0u) << result.out;
    // The pictures do have edges: the check above is not of pictures without anti-aliasing.
    EXPECT_EQ(result.out.find("edges 0\n"), std::string::npos) << result.out;
}

// JPEG and BMP pictures declare the resolution they were drawn at (72 dots per inch at 100 %), as
// PNG and TIFF do, so that a page places them at the equation's size: Pillow reads it back.
TEST_F(EquationPicture, JpegAndBmpDeclareTheResolutionTheyWereDrawnAt) {
    const std::string python = "/usr/bin/python3";
    if (!have_pillow(python)) GTEST_SKIP() << "Pillow is not installed (Debian package python3-pil)";
    const std::string script = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    image = Image.open(path)
    dpi = image.info.get('dpi', (0, 0))
    print(path, image.format, '%.1f' % float(dpi[0]), '%.1f' % float(dpi[1]))
)";
    auto eqn = load(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "quadratic.qvf");
    std::vector<std::string> argv{python, "-c", script};
    std::vector<double> expected;
    for (const int zoom : {100, 200, 300}) {
        for (const picture_format format : {picture_format::jpeg, picture_format::bmp, picture_format::png}) {
            const fs::path path =
                dir_ / ("at" + std::to_string(zoom) + "." + std::string(picture_format_extension(format)));
            picture_options options;
            options.zoom = zoom;
            ASSERT_TRUE(write_equation_picture_file(*eqn, format, options, path).ok);
            argv.push_back(path.string());
            expected.push_back(72.0 * zoom / 100.0);
        }
    }
    const auto result = run_program(argv);
    ASSERT_EQ(result.status, 0) << result.out;
    std::istringstream lines(result.out);
    std::string path, kind;
    double x = 0, y = 0;
    std::size_t i = 0;
    while (lines >> path >> kind >> x >> y) {
        ASSERT_LT(i, expected.size());
        EXPECT_NEAR(x, expected[i], 0.1) << path << " " << kind;
        EXPECT_NEAR(y, expected[i], 0.1) << path << " " << kind;
        ++i;
    }
    EXPECT_EQ(i, expected.size()) << result.out;
}

// pngcheck, giftext and tiffinfo find nothing wrong; the metafile converters draw the metafiles.
TEST_F(EquationPicture, ConsumersAcceptEveryPicture) {
    struct consumer {
        const char* program;
        picture_format format;
        std::vector<std::string> args;  // before the file
    };
    const consumer consumers[] = {
        {"pngcheck", picture_format::png, {}},         {"giftext", picture_format::gif, {}},
        {"tiffinfo", picture_format::tiff, {}},        {"wmf2svg", picture_format::wmf, {}},
        {"emf2svg-conv", picture_format::emf, {"-i"}},
    };
    auto eqn = load(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples" / "quadratic.qvf");
    for (const consumer& c : consumers) {
        SCOPED_TRACE(c.program);
        const std::string program = find_program(c.program);
        if (program.empty()) {
            if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
                FAIL() << c.program << " is missing (see scripts/packages.txt)";
            continue;
        }
        const fs::path path = dir_ / (std::string("quadratic.") + picture_format_extension(c.format));
        ASSERT_TRUE(write_equation_picture_file(*eqn, c.format, picture_options{}, path).ok);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(path.string());
        const fs::path svg = dir_ / "converted.svg";
        if (c.format == picture_format::wmf || c.format == picture_format::emf) {
            argv.push_back("-o");
            argv.push_back(svg.string());
        }
        const auto result = run_program(argv);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("rror"), std::string::npos) << result.out;
        if (c.format == picture_format::wmf || c.format == picture_format::emf) {
            const std::string drawing = read_bytes(svg);
            EXPECT_NE(drawing.find("<svg"), std::string::npos) << drawing.substr(0, 400);
            // Glyphs are outlines filled: one polygon set per glyph at least.
            EXPECT_GT(std::count(drawing.begin(), drawing.end(), '<'), 20) << drawing.substr(0, 400);
        }
        if (c.format == picture_format::gif) {
            EXPECT_NE(result.out.find("QuorveliQVF"), std::string::npos) << result.out.substr(0, 2000);
        }
    }
}

}  // namespace
