// The DOS binary EPS: its header, the previews in front of the PostScript, the file never left half
// written, what happens when a preview or the file cannot be read; the bounding box in whole points.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/base/myvm.h"
#include "eps_test_support.h"
#include "export/eps/eps_dos.h"
#include "export/eps/eps_native.h"
#include "export/eps/ghostscript.h"
#include "export/native/byte_source.h"
#include "export/raster/dib_image.h"
#include "layout/paint/equation_render.h"
#include "support/formula_fonts.h"
#include "support/permissions.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t field(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

class DosEps : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        dir_ = fs::temp_directory_path() / ("qv_dos_eps_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
        eps_test::TearDown();
    }
    fs::path write(const char* name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(DosEps, TheHeaderPlacesEachSection) {
    const std::string h = eps_dos_header(1000, 0, 300);
    // Golden bytes: PostScript of 1000 bytes after a TIFF of 300; no metafile, so its offset is 0.
    const unsigned char expected[] = {0xC5, 0xD0, 0xD3, 0xC6, 0x4C, 0x01, 0,    0,    0xE8, 0x03, 0,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0x20, 0,
                                      0,    0,    0x2C, 0x01, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(h, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    const std::string m = eps_dos_header(10, 20, 30);
    EXPECT_EQ(field(m, 4), 32u + 20 + 30);
    EXPECT_EQ(field(m, 12), 32u);
    EXPECT_EQ(field(m, 16), 20u);
    EXPECT_EQ(field(m, 20), 52u);
    // Without any preview neither section has an offset.
    const std::string none = eps_dos_header(10, 0, 0);
    EXPECT_EQ(field(none, 4), 32u);
    EXPECT_EQ(field(none, 12), 0u);
    EXPECT_EQ(field(none, 20), 0u);
}

TEST_F(DosEps, AnEpsFileGetsItsTiffPreviewInFrontAndReadsBack) {
    const std::string eps = write_eps(qvf_of_content("\\C(x)"));
    const fs::path path = write("a.eps", eps);
    ::chmod(path.c_str(), 0644);
    const std::string tiff = "II*\0fake preview bytes";
    const fs::path preview = write("preview.tif", tiff);
    ASSERT_TRUE(eps_write_dos_binary(path.c_str(), nullptr, preview.c_str()));
    const std::string dos = read_all(path);
    ASSERT_EQ(dos.size(), 32 + tiff.size() + eps.size());
    EXPECT_EQ(dos.substr(0, 32),
              eps_dos_header(static_cast<std::uint32_t>(eps.size()), 0, static_cast<std::uint32_t>(tiff.size())));
    EXPECT_EQ(dos.substr(32, tiff.size()), tiff);
    EXPECT_EQ(dos.substr(32 + tiff.size()), eps);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The picture reader finds the PostScript section again.
    file_byte_source source(path.string());
    std::string text;
    ASSERT_TRUE(eps_postscript_text(source, text));
    EXPECT_EQ(text, eps);
    // Nothing but the file itself is left in the folder besides the preview.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(DosEps, PreviewsThatCannotBeReadAreLeftOut) {
    const fs::path path = write("b.eps", "%!PS-Adobe-3.0 EPSF-3.0\r");
    ASSERT_TRUE(eps_write_dos_binary(path.c_str(), nullptr, (dir_ / "missing.tif").c_str()));
    EXPECT_EQ(read_all(path).substr(0, 32), eps_dos_header(24, 0, 0));
    // A metafile named but missing leaves out the TIFF preview too.
    const fs::path again = write("c.eps", "%!PS\r");
    const fs::path tiff = write("t.tif", "tiff");
    ASSERT_TRUE(eps_write_dos_binary(again.c_str(), (dir_ / "missing.emf").c_str(), tiff.c_str()));
    EXPECT_EQ(read_all(again).substr(0, 32), eps_dos_header(5, 0, 0));
    const fs::path emf = write("m.emf", "metafile");
    const fs::path third = write("d.eps", "%!PS\r");
    ASSERT_TRUE(eps_write_dos_binary(third.c_str(), emf.c_str(), tiff.c_str()));
    EXPECT_EQ(read_all(third).substr(0, 32), eps_dos_header(5, 8, 0));
}

TEST_F(DosEps, FailuresAreReportedAndLeaveTheFileAsItWas) {
    EXPECT_FALSE(eps_write_dos_binary((dir_ / "missing.eps").c_str(), nullptr, nullptr));
    EXPECT_FALSE(fs::exists(dir_ / "missing.eps"));
    const fs::path path = write("e.eps", "%!PS-Adobe-3.0 EPSF-3.0\r");
    const fs::path tiff = write("t.tif", "tiff");
    if (!qv::test::permissions_bind()) GTEST_SKIP() << "permissions do not bind this process";
    // No temporary file can be made beside it.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(eps_write_dos_binary(path.c_str(), nullptr, tiff.c_str()));
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(read_all(path), "%!PS-Adobe-3.0 EPSF-3.0\r");
}

TEST_F(DosEps, TheBoundingBoxIsTheBoxWithItsMarginsInWholePoints) {
    install_formula_fonts();
    auto eqn = read_qvf(qvf_of_content("\\C(xy)", "\\sp(57,2,1.5)\\sp(58,2,2)\\sp(59,2,0.25)\\sp(60,2,1)"));
    myrect box;
    eps_bounding_box(*eqn, box);
    eqn->scale = 3200;
    eqn->invalidate_node_forced(eqn->root);
    const myrect r = eqn->root->box;
    EXPECT_EQ(box.left, static_cast<int>(std::floor(r.left / 32.0f - 1.5f)));
    EXPECT_EQ(box.top, static_cast<int>(std::floor(r.top / 32.0f - 0.25f)));
    EXPECT_EQ(box.right, static_cast<int>(std::ceil(r.right / 32.0f + 2.0f)));
    EXPECT_EQ(box.bottom, static_cast<int>(std::ceil(r.bottom / 32.0f + 1.0f)));
    EXPECT_EQ(box.left, -2);
    EXPECT_EQ(box.top, -1);
    the_vm.set_display_dc(nullptr);
}

std::vector<fs::path> example_files() {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The preview's size follows the bounding box at the export rate, but never below 200 %.
TEST_F(DosEps, ThePreviewIsTheBoundingBoxAtTheExportRateAndAtLeastTwice) {
    install_formula_fonts();
    auto eqn = read_qvf(qvf_of_content("\\C(x)\\C(+)\\C(y)"));
    myrect box;
    eps_bounding_box(*eqn, box);
    const std::uint32_t scale = eqn->scale;
    for (const auto& [rate, times] : {std::pair{100, 2.0}, {150, 2.0}, {300, 3.0}, {250, 2.5}}) {
        SCOPED_TRACE(rate);
        std::string tiff, error;
        ASSERT_TRUE(eps_tiff_preview(*eqn, rate, tiff, error)) << error;
        CDibImage image;
        ASSERT_TRUE(image.Load(tiff, dib_tiff)) << image.GetError();
        EXPECT_EQ(image.Width(), std::lround((box.right - box.left) * times));
        EXPECT_EQ(image.Height(), std::lround((box.bottom - box.top) * times));
        EXPECT_EQ(eqn->scale, scale);
    }
    the_vm.set_display_dc(nullptr);
}

// Programs nobody here wrote read both sections of every example's DOS binary EPS: tiffinfo and
// Pillow the preview (our screen render of the equation over its bounding box), Ghostscript the
// PostScript (the same ink as the plain EPS).
TEST_F(DosEps, ConsumersReadThePreviewAndThePostScriptOfEveryExample) {
    QV_REQUIRE_GHOSTSCRIPT(gs);
    const std::string tiffinfo = find_program("tiffinfo");
    const std::string python = "/usr/bin/python3";
    const bool pillow = fs::exists(python) && run_program({python, "-c", "import PIL"}).status == 0;
    if (tiffinfo.empty() || !pillow) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
            FAIL() << "tiffinfo or Pillow is missing (see scripts/packages.txt)";
        GTEST_SKIP() << "tiffinfo (libtiff-tools) or Pillow (python3-pil) is not installed";
    }
    install_formula_fonts();
    const std::string compare = R"(
import sys
from PIL import Image
preview = Image.open(sys.argv[1])
preview.load()
render = Image.open(sys.argv[2]).convert('RGB')
dx, dy = int(sys.argv[3]), int(sys.argv[4])
placed = Image.new('RGB', preview.size, 'white')
placed.paste(render, (dx, dy))
a, b = preview.convert('RGB').tobytes(), placed.tobytes()
print(preview.format, preview.size[0], preview.size[1], sum(x != y for x, y in zip(a, b)))
)";
    for (const fs::path& example : example_files()) {
        SCOPED_TRACE(example.filename().string());
        auto eqn = read_qvf(read_all(example));
        const std::string eps = write_eps(*eqn);
        const std::optional<std::string> dos = eps_with_tiff_preview(*eqn, eps, 200);
        ASSERT_TRUE(dos.has_value());
        const std::uint32_t tiff_at = field(*dos, 20), tiff_length = field(*dos, 24);
        ASSERT_EQ(field(*dos, 4), 32u + tiff_length);
        ASSERT_EQ(dos->substr(field(*dos, 4)), eps);
        const fs::path dos_path = write("dos.eps", *dos);
        const fs::path tiff_path = write("preview.tif", dos->substr(tiff_at, tiff_length));

        const program_result info = run_program({tiffinfo, tiff_path.string()});
        EXPECT_EQ(info.status, 0) << info.out;
        EXPECT_EQ(info.out.find("rror"), std::string::npos) << info.out;

        // Our render at 200 %, where the bounding box's corner falls in it.
        myrect box, frame;
        eps_bounding_box(*eqn, box);
        qv::platform::bitmap render;
        ASSERT_TRUE(render_equation(*eqn, 200, render, nullptr, &frame));
        eqn->scale = 3200;
        eqn->invalidate_node_forced(eqn->root);
        const fs::path render_path = dir_ / "render.png";
        ASSERT_TRUE(render.write_png(render_path));
        const program_result seen =
            run_program({python, "-c", compare, tiff_path.string(), render_path.string(),
                         std::to_string(frame.left - box.left * 2), std::to_string(frame.top - box.top * 2)});
        ASSERT_EQ(seen.status, 0) << seen.out;
        EXPECT_EQ(seen.out, "TIFF " + std::to_string((box.right - box.left) * 2) + " " +
                                std::to_string((box.bottom - box.top) * 2) + " 0\n");

        std::string log;
        const fs::path plain_path = write("plain.eps", eps);
        const auto dos_ink = ghostscript_ink_box(gs, dos_path.string(), log);
        ASSERT_TRUE(dos_ink.has_value()) << log;
        const auto plain_ink = ghostscript_ink_box(gs, plain_path.string(), log);
        ASSERT_TRUE(plain_ink.has_value()) << log;
        EXPECT_DOUBLE_EQ(dos_ink->llx, plain_ink->llx);
        EXPECT_DOUBLE_EQ(dos_ink->lly, plain_ink->lly);
        EXPECT_DOUBLE_EQ(dos_ink->urx, plain_ink->urx);
        EXPECT_DOUBLE_EQ(dos_ink->ury, plain_ink->ury);
        EXPECT_GT(dos_ink->urx, dos_ink->llx);
    }
    the_vm.set_display_dc(nullptr);
}

}  // namespace
