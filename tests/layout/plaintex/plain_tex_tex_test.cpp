// What the Plain TeX writer writes, handed to `tex` (plain TeX itself, from TeX Live): every written equation of
// the writer's golden files typesets without error, with our macro file tests/data/plaintex/tex/quorvelix.tex
// defining the dialect's own words, and a set of them draws (dvips, then Ghostscript) the same page as the same
// mathematics written by hand in plain TeX.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/external_program.h"
#include "support/golden_file.h"

namespace {

namespace fs = std::filesystem;

// The program, or why the test cannot run: a failure in CI (scripts/setup installs it), a skip elsewhere.
#define QV_REQUIRE_TEX_PROGRAM(variable, name, package)                                          \
    const std::string variable = qv::test::find_program(name);                                   \
    if (variable.empty()) {                                                                      \
        const char* ci = std::getenv("CI");                                                      \
        if (ci != nullptr && std::string(ci) == "true")                                          \
            FAIL() << name " is missing (Debian package " package ", see scripts/packages.txt)"; \
        GTEST_SKIP() << name " is not installed (Debian package " package ")";                   \
    }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& data_folder() {
    static const fs::path folder = fs::path(QV_TEST_DATA_DIR) / "plaintex";
    return folder;
}

// A temporary folder that goes away with the object.
class scratch_folder {
public:
    scratch_folder() {
        char name[] = "/tmp/qv_plaintex_XXXXXX";
        if (mkdtemp(name) != nullptr) path_ = name;
    }
    ~scratch_folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct typeset_result {
    bool typeset = false;
    std::string error;  // TeX's first error message and its context, when it stopped
    std::string dvi;
};

// tex on the math, after our macro file unless it is plain TeX written by hand; stops at the first error.
typeset_result typeset(const std::string& tex, const std::string& math, bool by_hand = false) {
    typeset_result result;
    scratch_folder folder;
    if (folder.path().empty()) {
        result.error = "no temporary folder";
        return result;
    }
    fs::copy_file(data_folder() / "tex" / "quorvelix.tex", folder.path() / "quorvelix.tex");
    std::ofstream(folder.path() / "equation.tex", std::ios::binary)
        << (by_hand ? "" : "\\input quorvelix\n") << "\\nopagenumbers\n"
        << math << "\n\\bye\n";
    const qv::test::program_result run = qv::test::run_program(
        {tex, "-interaction=nonstopmode", "-halt-on-error", "equation.tex"}, {"/dev/null", folder.path().string()});
    const std::string log = read_file(folder.path() / "equation.log");
    const std::size_t error = log.find("\n! ");
    if (error != std::string::npos) result.error = log.substr(error + 1, 400);
    result.dvi = read_file(folder.path() / "equation.dvi");
    result.typeset = run.ran && run.status == 0 && error == std::string::npos && !result.dvi.empty();
    if (!result.typeset && result.error.empty()) result.error = run.out;
    return result;
}

struct grey_picture {
    int width = 0;
    int height = 0;
    std::string pixels;  // one byte a pixel, 0 black
};

// The page's ink, cropped to its bounding box (dvips -E) and drawn by Ghostscript at 300 dpi in grey levels.
grey_picture drawn(const std::string& dvips, const std::string& gs, const std::string& dvi, std::string& log) {
    grey_picture picture;
    scratch_folder folder;
    std::ofstream(folder.path() / "equation.dvi", std::ios::binary) << dvi;
    qv::test::program_result run = qv::test::run_program({dvips, "-q", "-E", "-o", "equation.eps", "equation.dvi"},
                                                         {"/dev/null", folder.path().string()});
    if (!run.ran || run.status != 0) {
        log = "dvips: " + run.out;
        return picture;
    }
    run = qv::test::run_program({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pgmraw", "-r300",
                                 "-sOutputFile=equation.pgm", "equation.eps"},
                                {"/dev/null", folder.path().string()});
    if (!run.ran || run.status != 0) {
        log = "gs: " + run.out;
        return picture;
    }
    const std::string pgm = read_file(folder.path() / "equation.pgm");
    // "P5", width, height, the largest value, one blank, then the pixels; a "#" begins a comment to the end of its
    // line (Ghostscript names itself in one).
    std::size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (at < pgm.size() && (std::isspace(static_cast<unsigned char>(pgm[at])) || pgm[at] == '#')) {
            if (pgm[at] == '#') at = std::min(pgm.find('\n', at), pgm.size());
            ++at;
        }
        while (at < pgm.size() && std::isdigit(static_cast<unsigned char>(pgm[at])))
            field = field * 10 + (pgm[at++] - '0');
    }
    ++at;
    if (pgm.compare(0, 2, "P5") != 0 || fields[2] != 255 ||
        pgm.size() - at != static_cast<std::size_t>(fields[0]) * static_cast<std::size_t>(fields[1])) {
        log = "not a grey picture";
        return picture;
    }
    picture.width = fields[0];
    picture.height = fields[1];
    picture.pixels = pgm.substr(at);
    return picture;
}

// How many pixels of the two pictures differ clearly (by more than a quarter of the grey scale), out of those inked
// in either; every one when their sizes differ.
std::pair<std::size_t, std::size_t> differing_ink(const grey_picture& a, const grey_picture& b) {
    std::size_t inked = 0;
    std::size_t differing = 0;
    if (a.width != b.width || a.height != b.height) {
        for (const char p : a.pixels) inked += static_cast<unsigned char>(p) < 128 ? 1 : 0;
        return {inked + 1, inked + 1};
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int pa = static_cast<unsigned char>(a.pixels[i]);
        const int pb = static_cast<unsigned char>(b.pixels[i]);
        if (pa < 128 || pb < 128) ++inked;
        if (std::abs(pa - pb) > 64) ++differing;
    }
    return {differing, inked};
}

// Within a hundredth of the ink: the same glyphs at the same places, whatever a grey edge pixel does.
bool same_page(const grey_picture& a, const grey_picture& b) {
    const auto [differing, inked] = differing_ink(a, b);
    return inked > 0 && differing * 100 <= inked;
}

struct written_case {
    std::string name;
    std::string text;
};

// The Plain TeX of every writer case that writes one (the writer golden test holds these texts to the writer).
std::vector<written_case> written_cases() {
    std::vector<written_case> cases;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data_folder() / "writer"))
        if (entry.path().extension() == ".test") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const qv::test::golden_file file = qv::test::golden_file::parse(read_file(path));
        const qv::test::golden_section* section = file.find(false, "plaintex");
        if (section == nullptr) continue;
        std::string text = section->text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        cases.push_back({path.stem().string(), text});
    }
    return cases;
}

// Forms plain TeX cannot typeset: the dialect writes \limits after a group, a relation or nothing (the scripts
// above and below any base, a long arrow's text, an integral without its sign), where plain TeX takes limits only
// after an operator.
const std::set<std::string> kLimitsAfterANonOperator = {"example_integrals",
                                                        "example_templates",
                                                        "t21_script",
                                                        "t22_script",
                                                        "t23_script",
                                                        "t33_integral_stretchy_contour",
                                                        "t34_integral_clockwise",
                                                        "t40_long_arrow_harpoons",
                                                        "t40_long_arrow_left",
                                                        "t40_long_arrow_left_right",
                                                        "t40_long_arrow_right",
                                                        "t40_long_arrow_right_over_left",
                                                        "t41_long_arrow_under",
                                                        "t42_long_arrow_over"};

TEST(PlainTexTypesetting, TexTypesetsEveryWrittenEquation) {
    QV_REQUIRE_TEX_PROGRAM(tex, "tex", "texlive-binaries");
    const std::vector<written_case> cases = written_cases();
    ASSERT_GE(cases.size(), 100u);
    // All in one document first (a run of tex costs more than most equations); only when that fails is each
    // typeset alone, to name the ones that fail.
    std::string document;
    std::size_t together = 0;
    for (const written_case& c : cases) {
        if (kLimitsAfterANonOperator.count(c.name) != 0) continue;
        document += "% " + c.name + "\n" + c.text + "\n";
        ++together;
    }
    const bool all_typeset = typeset(tex, document).typeset;
    int typeset_count = 0;
    for (const written_case& c : cases) {
        const bool listed = kLimitsAfterANonOperator.count(c.name) != 0;
        if (all_typeset && !listed) {
            ++typeset_count;
            continue;
        }
        const typeset_result result = typeset(tex, c.text);
        if (listed) {
            EXPECT_FALSE(result.typeset) << c.name << " typesets now: take it off the list\n" << c.text;
            EXPECT_EQ(result.error.rfind("! Limit controls must follow a math operator.", 0), 0u) << c.name << "\n"
                                                                                                  << c.text << "\n"
                                                                                                  << result.error;
            continue;
        }
        EXPECT_TRUE(result.typeset) << c.name << "\n" << c.text << "\n" << result.error;
        typeset_count += result.typeset ? 1 : 0;
    }
    std::printf("tex typeset %d of %zu written equations (%zu in one document)\n", typeset_count, cases.size(),
                together);
    // The check itself refuses what it should: a word neither plain TeX nor our macros define.
    EXPECT_FALSE(typeset(tex, "$$\\nosuchword x$$").typeset);
}

TEST(PlainTexTypesetting, DrawsAsTheSameMathematicsWrittenByHand) {
    QV_REQUIRE_TEX_PROGRAM(tex, "tex", "texlive-binaries");
    QV_REQUIRE_TEX_PROGRAM(dvips, "dvips", "texlive-binaries");
    QV_REQUIRE_TEX_PROGRAM(gs, "gs", "ghostscript");
    std::map<std::string, std::string> written;
    for (const written_case& c : written_cases()) written[c.name] = c.text;
    struct hand_case {
        const char* name;  // the writer case
        const char* by_hand;
    };
    const hand_case cases[] = {
        {"example_quadratic", "$$x={-b\\pm\\sqrt{b^2-4ac}\\over2a}$$"},
        // Rows in groups, as plain TeX's own \matrix lays them out.
        {"example_matrix", "$$A=\\left[\\matrix{a&b\\cr c&d\\cr}\\right]$$"},
        {"t47_matrix_rules", "$$\\matrix{1&2&3\\cr4&5&6\\cr}$$"},
        // A size word sizes only its group; what has no form keeps its content.
        {"example_radicals", "$$x=\\sqrt{b{\\scriptstyle2}-4ac}\\pm\\root3\\of y\\pm w$$"},
        {"example_accents", "$$\\bar x+\\dot y=f'(\\vec a)\\ \\not=\\ 0$$"},
        {"t32_integral_stretchy", "$$\\int_0^1f$$"},
        {"t46_over_double_line", "$$\\overline{\\overline{ab}}$$"},
        {"t45_under_double_line", "$$\\underline{\\underline{ab}}$$"},
        {"t08_diagonal_fraction", "$$1/2$$"},
        {"t56_negate_slash", "$$x$$"},
        {"t13_division", "$$\\mathclose)\\overline{12}$$"},
    };
    for (const hand_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(written.count(c.name), 1u) << "no written case " << c.name;
        const std::string& ours = written[c.name];
        const typeset_result ours_typeset = typeset(tex, ours);
        ASSERT_TRUE(ours_typeset.typeset) << ours << "\n" << ours_typeset.error;
        const typeset_result theirs_typeset = typeset(tex, c.by_hand, true);
        ASSERT_TRUE(theirs_typeset.typeset) << c.by_hand << "\n" << theirs_typeset.error;
        std::string log;
        const grey_picture ours_drawn = drawn(dvips, gs, ours_typeset.dvi, log);
        ASSERT_GT(ours_drawn.width, 0) << log;
        const grey_picture theirs_drawn = drawn(dvips, gs, theirs_typeset.dvi, log);
        ASSERT_GT(theirs_drawn.width, 0) << log;
        const auto [differing, inked] = differing_ink(ours_drawn, theirs_drawn);
        EXPECT_TRUE(same_page(ours_drawn, theirs_drawn))
            << "written: " << ours << "\nby hand: " << c.by_hand << "\n"
            << differing << " of " << inked << " inked pixels differ (" << ours_drawn.width << "x" << ours_drawn.height
            << " and " << theirs_drawn.width << "x" << theirs_drawn.height << ")";
    }
    // The comparison tells a superscript from a subscript, and a matrix's rows from its columns.
    const auto page = [&](const std::string& math, bool by_hand) {
        std::string log;
        grey_picture picture = drawn(dvips, gs, typeset(tex, math, by_hand).dvi, log);
        EXPECT_GT(picture.width, 0) << math << "\n" << log;
        return picture;
    };
    EXPECT_FALSE(same_page(page("$$x^{2}+y$$", false), page("$$x_{2}+y$$", true)));
    EXPECT_FALSE(
        same_page(page("$$\\matrix{{a&b}\\cr{c&d}\\cr}$$", false), page("$$\\matrix{a&c\\cr b&d\\cr}$$", true)));
}

}  // namespace
