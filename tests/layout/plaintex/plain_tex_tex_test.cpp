// What the Plain TeX writer writes, handed to `tex` (plain TeX itself, from TeX Live): every equation of the
// writer's golden files (every template code and every example), written as the standalone document the program
// writes (the macro file it ships, resources/plaintex/quorvelix.tex, the equation, \bye), typesets without error and
// reads back through the Plain TeX reader; and a set of them draws (dvips, then Ghostscript) the same page as the
// same mathematics written by hand in plain TeX.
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

#include "convert/writers/ml_qvf_samples.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_tables.h"
#include "layout/paint/equation_render.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/qvf_test_support.h"
#include "support/external_program.h"
#include "support/golden_file.h"

namespace {

namespace fs = std::filesystem;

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

const std::string& shipped_macros() {
    static const std::string macros = read_file(fs::path(QV_RESOURCE_DIR) / "plaintex" / "quorvelix.tex");
    return macros;
}

// tex on the math: the standalone document the program writes for it, unless it is plain TeX written by hand;
// stops at the first error.
typeset_result typeset(const std::string& tex, const std::string& math, bool by_hand = false,
                       const plain_tex_writing& notes = {}) {
    typeset_result result;
    scratch_folder folder;
    if (folder.path().empty()) {
        result.error = "no temporary folder";
        return result;
    }
    std::ofstream(folder.path() / "equation.tex", std::ios::binary)
        << (by_hand ? "\\nopagenumbers\n" + math + "\n\\bye\n" : plain_tex_document(shipped_macros(), math, notes));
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
    plain_tex_writing notes;
};

// The equation of a writer case: "<<< content" under the writers' sample settings, or "<<< example", a file of
// examples/.
std::string case_equation(const qv::test::golden_file& file) {
    if (file.find(true, "content") != nullptr) return ml_sample_qvf(file.input("content"));
    std::string name = file.input("example");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return read_file(fs::path(QV_TEST_DATA_DIR).parent_path().parent_path() / "examples" / name);
}

// Every writer case the editor reads, written again with what the writer noted (the writer golden test holds
// these texts to the case files).
std::vector<written_case> written_cases() {
    std::vector<written_case> cases;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data_folder() / "writer"))
        if (entry.path().extension() == ".test") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const qv::test::golden_file file = qv::test::golden_file::parse(read_file(path));
        const std::string qvf = case_equation(file);
        ceqn eqn;
        std::uint32_t failure = 0;
        if (!read_equation_text(qvf.data(), qvf.size(), eqn, failure)) continue;
        written_case c{path.stem().string(), {}, {}};
        write_plain_tex(c.text, eqn.root, false, &c.notes);
        cases.push_back(std::move(c));
    }
    return cases;
}

class PlainTexTypesetting : public qvf_test::QvfFixture {};

TEST_F(PlainTexTypesetting, TexTypesetsEveryWrittenEquationAsAStandaloneDocument) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    ASSERT_FALSE(shipped_macros().empty()) << "no macro file under " << QV_RESOURCE_DIR;
    const std::vector<written_case> cases = written_cases();
    ASSERT_GE(cases.size(), 100u);
    // All in one document first (a run of tex costs more than most equations); only when that fails is each
    // typeset alone, to name the ones that fail.
    std::string together;
    plain_tex_writing all_notes;
    for (const written_case& c : cases) {
        together += "% " + c.name + "\n" + c.text + "\n";
        all_notes.letter_words.insert(all_notes.letter_words.end(), c.notes.letter_words.begin(),
                                      c.notes.letter_words.end());
    }
    const bool all_typeset = typeset(tex, together, false, all_notes).typeset;
    int typeset_count = 0;
    for (const written_case& c : cases) {
        // What is written reads back: the reader takes the standalone document from its equation on.
        const plain_tex_read_result back = read_plain_tex(plain_tex_document(shipped_macros(), c.text, c.notes));
        EXPECT_NE(back.root, nullptr) << c.name << " does not read back: " << back.error.place.line << ":"
                                      << back.error.place.column << ": " << back.error.message << "\n"
                                      << c.text;
        EXPECT_TRUE(back.absorbed.empty()) << c.name << " reads back with a syntax error\n" << c.text;
        if (back.root != nullptr) ceq_free_tree(back.root);
        if (all_typeset) {
            ++typeset_count;
            continue;
        }
        const typeset_result result = typeset(tex, c.text, false, c.notes);
        EXPECT_TRUE(result.typeset) << c.name << "\n" << c.text << "\n" << result.error;
        typeset_count += result.typeset ? 1 : 0;
    }
    std::printf("tex typeset %d of %zu written equations as standalone documents\n", typeset_count, cases.size());
    // The check itself refuses what it should: a word neither plain TeX nor our macros define.
    EXPECT_FALSE(typeset(tex, "$$\\nosuchword x$$").typeset);
}

// Every symbol of the table between two letters, written as the standalone document of the command line: a symbol
// is written by its name, which plain tex typesets (plain TeX's name, the AMS fonts' or the macro file's), or the
// writer notes that it could not write it (a name the reader takes for another word, or one plain TeX keeps for
// itself). The names the macro file has no sign for are its own list, and each written symbol reads back.
TEST_F(PlainTexTypesetting, EverySymbolTypesetsOrIsNoted) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    std::string together;
    plain_tex_writing all_notes;
    int noted = 0;
    int written = 0;
    std::vector<std::pair<int, std::string>> texts;
    for (int index = 0; index < ceqn_symbol_count; ++index) {
        const std::string qvf = ml_sample_qvf("\\B{\\C(a)\\S(" + std::to_string(index) + ")\\C(b)}");
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(qvf.data(), qvf.size(), eqn, failure)) << index;
        std::string text;
        plain_tex_writing notes;
        write_plain_tex(text, eqn.root, false, &notes);
        if (!notes.lost.empty()) {
            ++noted;
            EXPECT_EQ(notes.lost.size(), 1u) << index;
            EXPECT_EQ(text.find('\\'), std::string::npos) << index << " " << text;
            continue;
        }
        ++written;
        // The signs "=", "-" and "+" are written as the characters.
        ASSERT_LE(notes.symbol_words.size(), 1u) << index << " " << text;
        all_notes.symbol_words.insert(all_notes.symbol_words.end(), notes.symbol_words.begin(),
                                      notes.symbol_words.end());
        together += text + "\n";
        texts.emplace_back(index, text);
    }
    const typeset_result result = typeset(tex, together, false, all_notes);
    EXPECT_TRUE(result.typeset) << result.error;
    // Each reads back; a name the reader knows as a symbol gives that symbol.
    int same = 0;
    for (const auto& [index, text] : texts) {
        const plain_tex_read_result back = read_plain_tex(text);
        ASSERT_NE(back.root, nullptr) << text << ": " << back.error.message;
        EXPECT_TRUE(back.absorbed.empty()) << text;
        const ceq* middle = back.root->first_child != nullptr ? back.root->first_child->next : nullptr;
        if (middle != nullptr && middle->kind == ceq_kind_char && middle->subkind == 2 && middle->code == index) ++same;
        ceq_free_tree(back.root);
    }
    const std::vector<std::string> signless = plain_tex_signless_symbols(shipped_macros(), all_notes);
    for (const std::string& name : signless)
        EXPECT_NE(shipped_macros().find("\\qv@nosign" + name), std::string::npos) << name;
    std::printf(
        "%d of %d symbols written (%zu shown by their names under plain tex, %d read back as the same symbol), "
        "%d noted as not written\n",
        written, ceqn_symbol_count, signless.size(), same, noted);
    EXPECT_EQ(written + noted, ceqn_symbol_count);
    EXPECT_GT(same, written * 9 / 10);
}

// The writer writes none of the words plain tex knows for letters in function style, by the list of them that
// make_tex_words.py made by asking tex (resources/plaintex/tex_words.txt): the list holds every word of letters the
// macro file names that tex knows once it is read, so a word the macro file comes to define is not left out.
TEST_F(PlainTexTypesetting, TheWordsTexKnowsHoldEveryWordOfTheMacroFile) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    std::set<std::string> listed;
    {
        std::ifstream in(fs::path(QV_RESOURCE_DIR) / "plaintex" / "tex_words.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '%') listed.insert(line);
    }
    ASSERT_GT(listed.size(), 1000u);
    std::set<std::string> named;
    const std::string& macros = shipped_macros();
    for (std::size_t at = macros.find('\\'); at != std::string::npos; at = macros.find('\\', at + 1)) {
        std::size_t end = at + 1;
        while (end < macros.size() && std::isalpha(static_cast<unsigned char>(macros[end]))) ++end;
        if (end > at + 1) named.insert(macros.substr(at + 1, end - at - 1));
    }
    // tex writes each named word it knows, one a line (a name with "@" in it, which nothing defines, is the
    // unknown word to tell them from).
    std::string ask = macros + "\\catcode`\\@=11\n\\immediate\\openout15=known.txt\n";
    for (const std::string& word : named)
        ask += "\\ifx\\" + word + "\\qv@nothing\\else\\immediate\\write15{" + word + "}\\fi\n";
    ask += "\\immediate\\closeout15\n\\end\n";
    scratch_folder folder;
    ASSERT_FALSE(folder.path().empty());
    std::ofstream(folder.path() / "ask.tex", std::ios::binary) << ask;
    const qv::test::program_result run = qv::test::run_program(
        {tex, "-interaction=nonstopmode", "-halt-on-error", "ask.tex"}, {"/dev/null", folder.path().string()});
    ASSERT_TRUE(run.ran && run.status == 0) << run.out;
    std::ifstream known(folder.path() / "known.txt");
    int count = 0;
    for (std::string word; std::getline(known, word);) {
        ++count;
        EXPECT_EQ(listed.count(word), 1u)
            << "tex knows \\" << word << ", which tex_words.txt does not list: run make_tex_words.py again";
    }
    EXPECT_GT(count, 100);
}

TEST_F(PlainTexTypesetting, DrawsAsTheSameMathematicsWrittenByHand) {
    QV_REQUIRE_PROGRAM(tex, "tex", "texlive-binaries");
    QV_REQUIRE_PROGRAM(dvips, "dvips", "texlive-binaries");
    QV_REQUIRE_PROGRAM(gs, "gs", "ghostscript");
    std::map<std::string, written_case> written;
    for (written_case& c : written_cases()) written[c.name] = std::move(c);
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
        // The box drawn on top is the text TeX sets over the relation, at the relation's size as the screen draws
        // it (plain TeX's \\buildrel sets it as a script).
        {"t52_buildrel", "$$\\mathrel{\\mathop{\\kern0pt =}\\limits^{\\displaystyle def}}$$"},
        {"t52_binomial", "$$\\left(\\mathrel{\\mathop{\\kern0pt k}\\limits^{\\displaystyle n}}\\right)$$"},
    };
    for (const hand_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(written.count(c.name), 1u) << "no written case " << c.name;
        const written_case& ours = written[c.name];
        const typeset_result ours_typeset = typeset(tex, ours.text, false, ours.notes);
        ASSERT_TRUE(ours_typeset.typeset) << ours.text << "\n" << ours_typeset.error;
        const typeset_result theirs_typeset = typeset(tex, c.by_hand, true);
        ASSERT_TRUE(theirs_typeset.typeset) << c.by_hand << "\n" << theirs_typeset.error;
        std::string log;
        const grey_picture ours_drawn = drawn(dvips, gs, ours_typeset.dvi, log);
        ASSERT_GT(ours_drawn.width, 0) << log;
        const grey_picture theirs_drawn = drawn(dvips, gs, theirs_typeset.dvi, log);
        ASSERT_GT(theirs_drawn.width, 0) << log;
        const auto [differing, inked] = differing_ink(ours_drawn, theirs_drawn);
        EXPECT_TRUE(same_page(ours_drawn, theirs_drawn))
            << "written: " << ours.text << "\nby hand: " << c.by_hand << "\n"
            << differing << " of " << inked << " inked pixels differ (" << ours_drawn.width << "x" << ours_drawn.height
            << " and " << theirs_drawn.width << "x" << theirs_drawn.height << ")";
    }
    // The comparison tells a superscript from a subscript, what stands over a relation from the relation, and a
    // matrix's rows from its columns.
    const auto page = [&](const std::string& math, bool by_hand) {
        std::string log;
        grey_picture picture = drawn(dvips, gs, typeset(tex, math, by_hand).dvi, log);
        EXPECT_GT(picture.width, 0) << math << "\n" << log;
        return picture;
    };
    EXPECT_FALSE(same_page(page("$$x^{2}+y$$", false), page("$$x_{2}+y$$", true)));
    EXPECT_FALSE(same_page(page("$$\\buildrel{n}\\over{k}$$", false), page("$$\\buildrel k\\over n$$", true)));
    EXPECT_FALSE(same_page(page("$$\\matrix{a&b\\cr c&d\\cr}$$", false), page("$$\\matrix{a&c\\cr b&d\\cr}$$", true)));
}

}  // namespace
