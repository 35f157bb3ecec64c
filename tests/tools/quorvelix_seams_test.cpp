// The seams where one part of the program feeds another, run through the command line as people run them: a file
// of every kind a reader takes is opened ("open"), each equation it gives is converted to every writer ("convert",
// "export"), and the same file goes through "convert-batch" to every target. Whatever the pair, the chain either
// writes its output with status 0 or writes it with status 3 and lists what was lost; it never refuses the QVF text
// one part handed the next ("Illegal Qvf format") and never writes an empty output with status 0.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include "support/word_documents.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using qv::test::read_file;
using qv::test::tool_outcome;
using qv::test::write_file;

fs::path data_file(const std::string& path) { return fs::path(QV_TEST_DATA_DIR) / path; }

// The bytes of the "<<< mtef" section of a MathType reader case (hexadecimal, "#" comments to the line's end).
std::string mtef_case_bytes(const std::string& name) {
    std::istringstream in(read_file(data_file("convert/mtef/reader/" + name + ".test")));
    std::string line;
    std::string bytes;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("<<< mtef", 0) == 0) {
            inside = true;
            continue;
        }
        if (line.rfind(">>>", 0) == 0) break;
        if (!inside) continue;
        line = line.substr(0, line.find('#'));
        std::string digits;
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Equations the Equation Editor wrote (MTEF version 3): a square root around parentheses, and a pile of two lines.
const char* const k_equation_editor_cases[] = {"v3_equation_editor_nudged_scripts", "v3_equation_editor_pile"};

// An Office Math delimiter that opens with an integral sign and closes with none, as Word writes some integrals.
const char k_integral_delimiter[] =
    "<m:d><m:dPr><m:begChr m:val=\"\xE2\x88\xAB\"/><m:endChr m:val=\"\"/></m:dPr><m:e><m:r><m:t>f(x)dx</m:t></m:r>"
    "</m:e></m:d>";

// The MTEF a placeable metafile's "MathTypeUU" escape comment holds: its two length bytes, then the data.
std::string mtef_of_metafile(const std::string& wmf) {
    const std::size_t at = wmf.find("MathTypeUU");
    if (at == std::string::npos || at + 12 > wmf.size()) return {};
    const std::size_t length = static_cast<unsigned char>(wmf[at + 10]) | static_cast<unsigned char>(wmf[at + 11]) << 8;
    return wmf.substr(at + 12, length);
}

// One file a reader takes, as the row of the table: its name (the extension chooses the reader), how to make it,
// and whether the batch reads that kind of file (it reads neither spoken text nor bare MathType data).
struct reader_row {
    const char* reader;
    std::string name;
    std::string bytes;  // empty: copied from `source`
    fs::path source;
    bool batch = true;
};

// The single conversions an equation's QVF text goes on to: "convert --to" for the notations, "export" for pictures.
struct writer_row {
    const char* command;
    const char* to;
    const char* out;
};
constexpr writer_row k_writers[] = {
    {"convert", "qvf", "w.qvf"},
    {"convert", "latex", "w.tex"},
    {"convert", "plaintex", "w-plain.txt"},
    {"convert", "mathml", "w.mml"},
    {"convert", "asciimath", "w-ascii.txt"},
    {"convert", "mathematica", "w.m"},
    {"convert", "speech", "w-speech.txt"},
    {"export", "eps", "w.eps"},
    {"export", "svg", "w.svg"},
    {"export", "png", "w.png"},
};

// The batch's targets.
constexpr const char* k_batch_targets[] = {"qvf",       "latex",     "amslatex", "plaintex", "mathml",
                                           "asciimath", "mediawiki", "eps",      "svg",      "png"};

// At most this many equations of a file go through every single conversion (a Word document holds up to 22);
// the batch converts them all.
constexpr std::size_t k_equations_converted_singly = 3;

// What a status-3 run must have said: its heading and at least one line listing a loss under it.
bool lists_losses(const std::string& err) {
    const std::size_t heading = err.find("lacks what the ");
    if (heading == std::string::npos) return false;
    const std::size_t line = err.find('\n', heading);
    return line != std::string::npos && err.compare(line + 1, 2, "  ") == 0;
}

// An equation whose content is one empty row.
bool is_empty_equation(const std::string& qvf) {
    std::string text;
    for (char c : qvf)
        if (c != '\r' && c != '\n') text.push_back(c);
    return text.find("\\CONTENT{\\B{}}") != std::string::npos;
}

class QuorvelixSeams : public qv::test::ToolTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The rows of one reader. Pictures are made by the program itself from an example; spoken text is what its
    // own writer says of one.
    std::vector<reader_row> rows(const std::string& reader) {
        const fs::path example = qv::test::example_file("quadratic.qvf");
        if (reader == "latex")
            return {{"latex", "fraction.tex", "$\\frac{a+b}{c} = \\sqrt{x^2 + 1}$", {}},
                    {"latex", "unknown.tex", "$a \\lorr b + \\sum_{i=1}^{n} i$", {}}};
        if (reader == "plaintex") return {{"plaintex", "display.tex", "$${a \\over b} + \\sqrt{c}$$", {}}};
        if (reader == "mathml")
            return {{"mathml",
                     "fraction.mml",
                     "<math><mfrac><mi>a</mi><mrow><mi>b</mi><mo>+</mo><mn>1</mn></mrow></mfrac></math>",
                     {}}};
        if (reader == "content")
            return {{"content",
                     "sum.mml",
                     "<math><apply><plus/><ci>x</ci><apply><power/><ci>y</ci><cn>2</cn></apply>"
                     "</apply></math>",
                     {}},
                    {"content", "unknown.mml", "<math><apply><sign/><ci>x</ci></apply></math>", {}}};
        if (reader == "asciimath") return {{"asciimath", "sum.amath", "sum_(i=1)^n i^2 = (n(n+1)(2n+1))/6", {}}};
        if (reader == "speech") {
            const tool_outcome said = run({"convert", example.string(), "--to", "speech"});
            EXPECT_EQ(said.status, 0) << said.err;
            return {{"speech", "quadratic.mathtxt", said.out, {}, false}};
        }
        if (reader == "mtef") {
            const std::string wmf = mtef_case_bytes("carrier_wmf_placeable");
            std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n";
            std::istringstream text_form(read_file(data_file("convert/mtef/reader/carrier_text_form.test")));
            for (std::string line; std::getline(text_form, line);)
                if (line.rfind('%', 0) == 0) eps += line + "\n";
            eps += "%%EOF\n";
            return {{"mtef", "equation.mtef", mtef_of_metafile(wmf), {}, false},
                    {"mtef", "warnings.mtef", mtef_case_bytes("v5_character_warnings"), {}, false},
                    {"mtef", "equation.wmf", wmf, {}},
                    {"mtef", "equation.eps", eps, {}},
                    {"mtef", "equation-editor.mtef", mtef_case_bytes(k_equation_editor_cases[0]), {}, false},
                    {"mtef", "equation-editor-pile.mtef", mtef_case_bytes(k_equation_editor_cases[1]), {}, false}};
        }
        if (reader == "word") {
            std::vector<reader_row> word;
            for (const char* name : {"latex2.docx", "latex2.lo.docx", "latex2.lo.doc"})
                word.push_back({"word", name, {}, data_file(std::string("word/") + name)});
            // Objects the Equation Editor wrote, in both kinds of document. The .doc made here has no pictures of
            // its objects, which the batch reads apart from `open`: it goes through `open` and the single writers.
            std::vector<std::vector<std::uint8_t>> objects;
            for (const char* name : k_equation_editor_cases) objects.push_back(bytes_of(mtef_case_bytes(name)));
            const std::vector<std::uint8_t> doc = qv::test::word_document_with_objects(2, objects[1]);
            word.push_back({"word", "equation-editor.doc", std::string(doc.begin(), doc.end()), {}, false});
            const fs::path docx = dir_ / "equation-editor.docx";
            EXPECT_TRUE(qv::test::write_word_package_with_objects(docx.string(), objects));
            word.push_back({"word", "equation-editor.docx", {}, docx});
            // Office Math whose delimiter opens with an integral sign.
            const fs::path integral = dir_ / "integral-delimiter.docx";
            EXPECT_TRUE(qv::test::write_word_package_with_office_math(integral.string(), {k_integral_delimiter}));
            word.push_back({"word", "integral-delimiter.docx", {}, integral});
            return word;
        }
        if (reader == "pictures") {
            std::vector<reader_row> pictures;
            for (const char* format : {"eps", "pdf", "svg", "png", "jpg", "gif", "bmp", "emf", "wmf"}) {
                const std::string name = std::string("picture.") + format;
                const tool_outcome made = run({"export", example.string(), (dir_ / name).string()});
                EXPECT_EQ(made.status, 0) << name << ": " << made.err;
                // The batch's sources are the metafiles of the old format only (.wmf), as its list of types says.
                pictures.push_back({"pictures", name, read_file(dir_ / name), {}, std::string(format) != "emf"});
            }
            return pictures;
        }
        ADD_FAILURE() << "no rows for " << reader;
        return {};
    }

    // Opens the file into numbered QVF files and checks what open said; the files' paths.
    std::vector<fs::path> open(const reader_row& row, const fs::path& file) {
        const fs::path folder = dir_ / ("opened-" + row.name);
        fs::create_directories(folder);
        const tool_outcome o = run({"open", file.string(), "-o", (folder / "eq.qvf").string()});
        EXPECT_TRUE(o.status == 0 || o.status == 3) << row.name << ": status " << o.status << "\n" << o.err;
        if (o.status == 3) {
            EXPECT_TRUE(lists_losses(o.err) || o.err.find("skipped") != std::string::npos) << o.err;
        }
        if (o.status == 0) {
            EXPECT_EQ(o.err, "") << row.name;
        }
        std::vector<fs::path> equations;
        for (int n = 1;; ++n) {
            const fs::path eq = folder / (n == 1 ? std::string("eq.qvf") : "eq-" + std::to_string(n) + ".qvf");
            if (!fs::exists(eq)) break;
            equations.push_back(eq);
        }
        EXPECT_FALSE(equations.empty()) << row.name << ": open wrote no equation\n" << o.err;
        return equations;
    }

    void check_single_writers(const reader_row& row, const fs::path& equation) {
        const std::string qvf = read_file(equation);
        // Complete QVF text, as the editor saves it: the version and every size row the converters' parser needs.
        EXPECT_NE(qvf.find("\\VERSION("), std::string::npos) << row.name << ": " << equation.filename();
        // An empty equation has nothing to write: the first formula of the latex2 documents is empty ("{}"), which
        // LibreOffice's .doc holds as a MathType object of one empty line.
        if (is_empty_equation(qvf)) return;
        for (const writer_row& w : k_writers) {
            SCOPED_TRACE(row.name + " " + equation.filename().string() + " -> " + w.to);
            const fs::path out = dir_ / w.out;
            fs::remove(out);
            const tool_outcome o = w.command == std::string("convert")
                                       ? run({"convert", equation.string(), "--to", w.to, "-o", out.string()})
                                       : run({"export", equation.string(), out.string()});
            EXPECT_TRUE(o.status == 0 || o.status == 3) << "status " << o.status << "\n" << o.err;
            EXPECT_EQ(o.err.find("Illegal Qvf format"), std::string::npos) << o.err;
            const std::string written = fs::exists(out) ? read_file(out) : std::string();
            EXPECT_NE(written.find_first_not_of(" \r\n"), std::string::npos)
                << "an empty output with status " << o.status;
            if (o.status == 3) {
                EXPECT_TRUE(lists_losses(o.err)) << o.err;
            }
        }
    }

    // Every equation of the file converts: status 0, or 3 with what was lost listed under the file (in the log and on
    // standard error). Only the AsciiMath of an empty equation is empty, as `convert` writes it.
    void check_batch(const reader_row& row, const fs::path& file, std::size_t equations, std::size_t empty_equations) {
        for (const char* to : k_batch_targets) {
            SCOPED_TRACE(row.name + " -> batch " + to);
            const fs::path out = dir_ / "batch" / row.name / to;
            fs::create_directories(out);
            const fs::path log = dir_ / "batch.log";
            fs::remove(log);
            const tool_outcome o =
                run({"convert-batch", file.string(), "--to", to, "-o", out.string(), "--log", log.string()});
            const std::string logged = read_file(log);
            EXPECT_TRUE(o.status == 0 || o.status == 3) << o.out << o.err << logged;
            const bool lost = logged.find("    Lost:") != std::string::npos;
            EXPECT_EQ(o.status == 3, lost) << o.err << logged;
            if (o.status == 3) {
                EXPECT_TRUE(lists_losses(o.err)) << o.err;
            }
            EXPECT_EQ(o.out, "1 of 1 files converted\n") << logged;
            EXPECT_EQ(logged.find("Illegal Qvf format"), std::string::npos) << logged;
            std::size_t written = 0;
            std::size_t empty = 0;
            for (const auto& entry : fs::directory_iterator(out)) {
                // A Word document's pictures go to a folder of their own beside its equations.
                if (entry.is_directory()) continue;
                if (entry.file_size() == 0) ++empty;
                ++written;
            }
            EXPECT_EQ(written, equations) << logged;
            EXPECT_EQ(empty, std::string(to) == "asciimath" ? empty_equations : 0u) << logged;
        }
    }
};

TEST_P(QuorvelixSeams, EveryReaderFeedsEveryWriter) {
    for (const reader_row& row : rows(GetParam())) {
        SCOPED_TRACE(row.name);
        fs::path file = row.source;
        if (row.bytes.empty() && row.source.empty()) {
            ADD_FAILURE() << row.name << " has no bytes";
            continue;
        }
        if (!row.bytes.empty()) {
            file = dir_ / "in" / row.name;
            fs::create_directories(file.parent_path());
            write_file(file, row.bytes);
        }
        const std::vector<fs::path> equations = open(row, file);
        for (std::size_t i = 0; i < std::min(equations.size(), k_equations_converted_singly); ++i)
            check_single_writers(row, equations[i]);
        const auto empty_equations = static_cast<std::size_t>(std::count_if(
            equations.begin(), equations.end(), [](const fs::path& eq) { return is_empty_equation(read_file(eq)); }));
        if (row.batch) check_batch(row, file, equations.size(), empty_equations);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, QuorvelixSeams,
                         ::testing::Values("latex", "plaintex", "mathml", "content", "asciimath", "speech", "mtef",
                                           "word", "pictures"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What a reader could not keep is listed the same way whichever command reads the file: "open" and "convert" name
// the same losses, with the status of a loss, for LaTeX, presentation and content MathML and MathType data alike.
TEST_F(QuorvelixSeams, OpenAndConvertListAReadersLossesAlike) {
    struct loss_case {
        const char* name;
        std::string bytes;
        const char* loss;
    };
    const loss_case cases[] = {
        {"unknown.tex", "$a \\lorr b$", "\\lorr: The Command was ignored"},
        {"unknown.mml", "<math><apply><sign/><ci>x</ci></apply></math>", "sign: The Tag is not supported. Ignored."},
        {"face.mml", "<math><mi>x</mi><mi>\U0001F600</mi></math>", "A character was replaced by '?': U+1F600"},
        {"warnings.mtef", mtef_case_bytes("v5_character_warnings"), "The Equation was not converted: Character"},
    };
    for (const loss_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir_ / c.name, c.bytes);
        const tool_outcome opened = run({"open", c.name});
        EXPECT_EQ(opened.status, 3) << opened.err;
        EXPECT_TRUE(lists_losses(opened.err)) << opened.err;
        EXPECT_NE(opened.err.find("  " + std::string(c.loss)), std::string::npos) << opened.err;
        // Data a reader read with losses is no file format the program does not support.
        EXPECT_EQ(opened.err.find("Does not Support"), std::string::npos) << opened.err;
        // convert reads the notations' files itself (MathType data only through open).
        if (std::string(c.name).ends_with(".mtef")) continue;
        const tool_outcome converted = run({"convert", c.name, "--to", "latex"});
        EXPECT_EQ(converted.status, 3) << converted.err;
        EXPECT_NE(converted.err.find("  " + std::string(c.loss)), std::string::npos) << converted.err;
    }
}

// QVF text that names no creator (written by hand, or by a reader of another notation before it was taken in) is
// read by the editor, which takes the built-in settings for what it leaves out; convert does the same, where the
// writers refused it ("Illegal Qvf format").
TEST_F(QuorvelixSeams, QvfTextWithoutItsSettingsConvertsAsTheEditorReadsIt) {
    write_file(dir_ / "bare.qvf",
               "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(y)\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}}}");
    for (const char* to : {"latex", "mathml", "asciimath", "mathematica", "speech", "plaintex"}) {
        const tool_outcome o = run({"convert", "bare.qvf", "--to", to});
        EXPECT_EQ(o.status, 0) << to << ": " << o.err;
        EXPECT_FALSE(o.out.empty()) << to;
        EXPECT_EQ(o.err.find("Illegal Qvf format"), std::string::npos) << to << ": " << o.err;
    }
    const tool_outcome latex = run({"convert", "bare.qvf", "--to", "latex"});
    EXPECT_NE(latex.out.find("y\\frac{1}{2}"), std::string::npos) << latex.out;
}

// QVF text that names its creator but leaves settings rows out (the size rows, the style rows, or everything in the
// settings block) converts with `convert` and `convert-batch` to every notation as the same text without the
// creator does: the editor reads both alike, taking the built-in settings for what is left out. The converters
// refused the first ("Illegal Qvf format"): only text without a creator was taken in before they got it.
TEST_F(QuorvelixSeams, QvfTextThatNamesItsCreatorConvertsWhateverSettingsItLeavesOut) {
    const std::string example = read_file(qv::test::example_file("quadratic.qvf"));
    ASSERT_NE(example.find("\\CREATOR("), std::string::npos);
    const std::size_t date_at = example.find("\\DATE(");
    ASSERT_NE(date_at, std::string::npos);
    const std::string date = example.substr(date_at, example.find(')', date_at) + 1 - date_at);
    const auto without = [](std::string text, const std::string& keyword) {
        for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at))
            text.erase(at, text.find(')', at) + 1 - at);
        return text;
    };
    const auto empty_settings = [](std::string text) {
        const std::size_t open = text.find('{', text.find("\\SETTING"));
        text.erase(open + 1, text.find('}', open) - open - 1);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } variants[] = {
        {"no-sizes", without(example, "\\sz(")},
        {"no-styles", without(example, "\\st(")},
        {"empty-settings", empty_settings(example)},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        ASSERT_LT(v.text.size(), example.size());
        const std::string named = std::string(v.name) + ".qvf";
        const std::string bare = std::string(v.name) + "-bare.qvf";
        write_file(dir_ / named, v.text);
        write_file(dir_ / bare, without(v.text, "\\CREATOR("));
        // The editor reads it.
        EXPECT_EQ(run({"qvf-check", (dir_ / named).string()}).status, 0);
        // What the writers get keeps the file's own date: the same file converts to the same text at any time.
        const tool_outcome as_qvf = run({"convert", (dir_ / named).string(), "--to", "qvf"});
        EXPECT_NE(as_qvf.out.find(date), std::string::npos) << as_qvf.out;
        for (const char* to : {"latex", "mathml", "asciimath", "mathematica", "speech", "plaintex"}) {
            SCOPED_TRACE(to);
            const tool_outcome with_creator = run({"convert", (dir_ / named).string(), "--to", to});
            const tool_outcome without_creator = run({"convert", (dir_ / bare).string(), "--to", to});
            EXPECT_EQ(with_creator.status, 0) << with_creator.err;
            EXPECT_EQ(without_creator.status, 0) << without_creator.err;
            EXPECT_EQ(with_creator.out, without_creator.out);
        }
        for (const char* to : {"latex", "amslatex", "mathml", "asciimath", "mediawiki", "plaintex"}) {
            SCOPED_TRACE(std::string("batch ") + to);
            std::string targets[2];
            for (int i = 0; i < 2; ++i) {
                const fs::path out = dir_ / "batch" / v.name / to / std::to_string(i);
                fs::create_directories(out);
                const tool_outcome o = run({"convert-batch", (dir_ / (i == 0 ? named : bare)).string(), "--to", to,
                                            "-o", out.string(), "--no-log"});
                EXPECT_EQ(o.status, 0) << o.err;
                for (const auto& entry : fs::directory_iterator(out)) targets[i] = read_file(entry.path());
            }
            EXPECT_FALSE(targets[1].empty());
            EXPECT_EQ(targets[0], targets[1]);
        }
    }
}

// MathType version 3 data the Equation Editor wrote opens, bare and as the objects of a .doc and a .docx, as the
// equation it shows: a square root around parentheses holding l^2 + e^2, each 2 a subscript-sized character nudged
// up by 3 points; a pile of a + c + sqrt(b^2 + f^2) over + sqrt((a - c - f)^2 + b^2). Both MathType readers refused
// it ("Illegal MTEF format: variation 0: TMPL record at byte 12"; in a Word document "This MathType version is not
// supported"): they read its nudges in a form MathType does not write and lost their way in the records after.
TEST_F(QuorvelixSeams, EquationEditorDataOpensAsTheEquationItShows) {
    // The equations' content as `open` writes it; a 2 is nudged up 96/32 of a point at 6 points, the subscript size.
    const std::string two = "\\C[,-96,,6,,,006,,,](2)";
    const std::string scripts =
        "\\CONTENT{\\B{\\T(11,0){\\B{\\T(0,3){\\B{\\C(l)" + two + "\\S(378)\\C(e)" + two + "}\\V(3)\\V(4)}}\\V(0)}}}";
    const std::string pile = "\\CONTENT{\\M(0,0){\\B{\\C(a)\\S(378)\\C(c)\\S(378)\\T(11,0){\\B{\\C(b)" + two +
                             "\\S(378)\\C(f)" + two +
                             "}\\V(0)}}\\B{\\S(378)\\T(11,0){\\B{\\C[,,,1,,,,,,](\\()\\C(a)\\S(291)" +
                             "\\C(c)\\S(291)\\C(f)\\C[,,,1,,,,,,](\\))" + two + "\\S(378)\\C(b)" + two + "}\\V(0)}}}}";
    std::vector<std::vector<std::uint8_t>> objects;
    for (const char* name : k_equation_editor_cases) objects.push_back(bytes_of(mtef_case_bytes(name)));
    ASSERT_EQ(objects[0].size(), 61u);
    ASSERT_EQ(objects[1].size(), 146u);
    write_file(dir_ / "scripts.mtef", mtef_case_bytes(k_equation_editor_cases[0]));
    write_file(dir_ / "pile.mtef", mtef_case_bytes(k_equation_editor_cases[1]));
    const std::vector<std::uint8_t> doc = qv::test::word_document_with_objects(1, objects[0]);
    write_file(dir_ / "scripts.doc", std::string(doc.begin(), doc.end()));
    ASSERT_TRUE(qv::test::write_word_package_with_objects((dir_ / "both.docx").string(), objects));
    const struct {
        const char* name;
        std::vector<std::string> equations;
    } cases[] = {
        {"scripts.mtef", {scripts}},
        {"pile.mtef", {pile}},
        {"scripts.doc", {scripts}},
        {"both.docx", {scripts, pile}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tool_outcome o = run({"open", (dir_ / c.name).string()});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        std::string content;
        for (char ch : o.out)
            if (ch != '\r' && ch != '\n') content.push_back(ch);
        std::size_t at = 0;
        for (const std::string& equation : c.equations) {
            at = content.find(equation, at);
            ASSERT_NE(at, std::string::npos) << equation << "\nis not in\n" << content;
            ++at;
        }
    }
}

// MathType version 3 data the Equation Editor wrote opens, bare and as the objects of a .doc and a .docx, as the
// equation it shows. The pi of (alpha pi (r + b)) / 180 + e + f is a character of the Symbol font by its 16-bit code
// U+03C0: it opened as its low byte, a capital A with a grave accent. In A = lim sum_{k=1}^{n} f(x~_k) Delta x_k
// (the limit under a pile of n -> infinity and Delta x_k -> 0) the tilde's own empty list ended the sum's operand
// after "f(x~": the sum took x's subscript k as its lower limit and ")" as its upper, and the rest stood after it.
TEST_F(QuorvelixSeams, EquationEditorSymbolFontAndEmbellishedCharactersOpenAsTheyShow) {
    const struct {
        const char* golden;
        std::vector<std::string> latex;  // parts of what `convert --to latex` writes, in order, without blanks
    } equations[] = {
        {"v3_equation_editor_symbol_font_pi", {"\\[\\frac{\\alpha\\pi({r}+{b})}{\\mathrm{180}}+{e}+{f}\\]"}},
        {"v3_equation_editor_limit_of_sums",
         {"\\[{A}=\\lim\\limits_{\\begin{array}{c}{{n}\\rightarrow\\infty}",
          "\\\\{\\Delta{x}_{k}\\rightarrow0}\\end{array}}\\sum\\limits_{{k}=",
          "}^{n}{{f}\\mathrm{(}{\\tilde{x}}_{k}\\mathrm{)}\\Delta{x}_{k}}\\]"}},
    };
    std::vector<std::vector<std::uint8_t>> objects;
    for (const auto& e : equations) objects.push_back(bytes_of(mtef_case_bytes(e.golden)));
    ASSERT_EQ(objects[0].size(), 111u);
    ASSERT_EQ(objects[1].size(), 176u);
    write_file(dir_ / "pi.mtef", mtef_case_bytes(equations[0].golden));
    write_file(dir_ / "limit.mtef", mtef_case_bytes(equations[1].golden));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::vector<std::uint8_t> doc = qv::test::word_document_with_objects(1, objects[i]);
        write_file(dir_ / ("object" + std::to_string(i + 1) + ".doc"), std::string(doc.begin(), doc.end()));
    }
    ASSERT_TRUE(qv::test::write_word_package_with_objects((dir_ / "both.docx").string(), objects));
    const struct {
        const char* name;
        std::vector<std::size_t> equations;
    } files[] = {
        {"pi.mtef", {0}}, {"limit.mtef", {1}}, {"object1.doc", {0}}, {"object2.doc", {1}}, {"both.docx", {0, 1}},
    };
    const auto without_blanks = [](const std::string& text) {
        std::string kept;
        for (char c : text)
            if (c != ' ' && c != '\r' && c != '\n') kept.push_back(c);
        return kept;
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const fs::path folder = dir_ / ("opened-" + std::string(f.name));
        fs::create_directories(folder);
        const tool_outcome o = run({"open", (dir_ / f.name).string(), "-o", (folder / "eq.qvf").string()});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        for (std::size_t n = 0; n < f.equations.size(); ++n) {
            const fs::path eq = folder / (n == 0 ? std::string("eq.qvf") : "eq-" + std::to_string(n + 1) + ".qvf");
            const tool_outcome latex = run({"convert", eq.string(), "--to", "latex"});
            EXPECT_EQ(latex.status, 0) << latex.err;
            const std::string body = without_blanks(latex.out);
            std::size_t at = 0;
            for (const std::string& part : equations[f.equations[n]].latex) {
                at = body.find(part, at);
                if (at == std::string::npos) {
                    ADD_FAILURE() << part << "\nis not in\n" << body;
                    break;
                }
            }
        }
    }
}

// What the MathType reader could not keep of an object is listed, and ends the job with status 3, whichever carrier
// holds it: the bare data, an object of a .docx or of a .doc (and a .docx in the batch). Inside a Word document the
// losses were dropped and `open` ended with status 0. An object read whole ends with 0 in every carrier.
TEST_F(QuorvelixSeams, AMathTypeObjectsLossesEndTheJobWithStatusThreeInEveryCarrier) {
    const struct {
        const char* golden;
        const char* loss;  // empty: none
    } objects[] = {
        {"v5_character_warnings", "The Equation was not converted: Character"},
        {"v3_arc_embellishment", "The Equation was not converted: Over equation"},
        {"v3_equation_editor_symbol_font_pi", ""},
    };
    for (const auto& object : objects) {
        SCOPED_TRACE(object.golden);
        const std::string mtef = mtef_case_bytes(object.golden);
        const std::string stem = object.golden;
        write_file(dir_ / (stem + ".mtef"), mtef);
        const std::vector<std::uint8_t> doc = qv::test::word_document_with_objects(1, bytes_of(mtef));
        write_file(dir_ / (stem + ".doc"), std::string(doc.begin(), doc.end()));
        ASSERT_TRUE(qv::test::write_word_package_with_objects((dir_ / (stem + ".docx")).string(), {bytes_of(mtef)}));
        const bool lossy = *object.loss != '\0';
        for (const char* extension : {".mtef", ".docx", ".doc"}) {
            SCOPED_TRACE(extension);
            const tool_outcome o = run({"open", (dir_ / (stem + extension)).string()});
            EXPECT_EQ(o.status, lossy ? 3 : 0) << o.err;
            EXPECT_NE(o.out.find("\\CONTENT"), std::string::npos);
            if (lossy) {
                EXPECT_NE(o.err.find("equation 1 lacks what the reader could not keep:\n  " + std::string(object.loss) +
                                     "\n"),
                          std::string::npos)
                    << o.err;
            } else {
                EXPECT_EQ(o.err, "");
            }
        }
        // The batch lists the loss with the equation, as it lists what a target lacks.
        const fs::path out = dir_ / "batch" / stem;
        fs::create_directories(out);
        const tool_outcome batch =
            run({"convert-batch", (dir_ / (stem + ".docx")).string(), "--to", "latex", "-o", out.string(), "--no-log"});
        EXPECT_EQ(batch.status, lossy ? 3 : 0) << batch.err;
        if (lossy) {
            EXPECT_NE(batch.err.find("Lost:equation 1: " + std::string(object.loss) + "\n"), std::string::npos)
                << batch.err;
        }
    }
}

// A MathType object of a .docx that neither MathType reader reads is named with the reader's reason and the part it
// came from, as in a .doc: it was "This MathType version is not supported", whatever the reason.
TEST_F(QuorvelixSeams, AWordPackagesMathTypeObjectNoReaderReadsIsNamedWithTheReason) {
    const fs::path docx = dir_ / "refused.docx";
    ASSERT_TRUE(qv::test::write_word_package_with_objects(docx.string(),
                                                          {bytes_of(mtef_case_bytes("v3_variation_out_of_range")),
                                                           bytes_of(mtef_case_bytes(k_equation_editor_cases[0]))}));
    const tool_outcome o = run({"open", docx.string()});
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.err.find("This MathType equation is not supported: Illegal MTEF format: selector 14 variation 11: TMPL "
                         "record at byte 6 of the MTEF, in bare MathType data of 25 bytes, in the part "
                         "word/embeddings/oleObject1.bin of the document"),
              std::string::npos)
        << o.err;
    // The object after it is read.
    EXPECT_NE(o.out.find("\\T(11,0)"), std::string::npos) << o.out;
}

// Office Math that Word writes opens as the equation it shows, or is named with why it does not: a delimiter that
// opens with an integral sign is the integral of what it holds; a table larger than an equation's matrix says the
// limit, as the MathML reader says it of a MathML file. The first was skipped ("the editor cannot read its QVF
// text": the sign became a fence no fence template holds), the second with a bare "This MS Word Equation is not
// supported".
TEST_F(QuorvelixSeams, OfficeMathOpensAsItShowsOrSaysWhyNot) {
    const auto matrix = [](int rows, int columns) {
        std::string zone = "<m:m>";
        for (int r = 0; r < rows; ++r) {
            zone += "<m:mr>";
            for (int c = 0; c < columns; ++c) zone += "<m:e><m:r><m:t>" + std::to_string(c) + "</m:t></m:r></m:e>";
            zone += "</m:mr>";
        }
        return zone + "</m:m>";
    };
    const std::string limit = "an equation's matrix holds at most 31 rows and 31 columns";
    const struct {
        const char* name;
        std::string zone;
        int status;
        std::string said;  // in the equation's content (status 0) or on standard error
    } cases[] = {
        {"integral.docx", k_integral_delimiter, 0,
         "\\T(30,0){\\B{\\C(f)\\T(0,3){\\B{\\C(x)}\\V(3)\\V(4)}\\C(dx)}\\I(0,1)}"},
        {"wide.docx", matrix(2, 32), 3,
         "This MS Word Equation is not supported: Illegal MathML format: the table has 32 columns; " + limit},
        {"tall.docx", matrix(40, 2), 3,
         "This MS Word Equation is not supported: Illegal MathML format: the table has 40 rows; " + limit},
        {"largest.docx", matrix(31, 31), 0, "\\T(47,31,31,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qv::test::write_word_package_with_office_math((dir_ / c.name).string(), {c.zone}));
        const tool_outcome o = run({"open", (dir_ / c.name).string()});
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.status == 0) {
            EXPECT_EQ(o.err, "");
            std::string content;
            for (char ch : o.out)
                if (ch != '\r' && ch != '\n') content.push_back(ch);
            EXPECT_NE(content.find(c.said), std::string::npos) << content;
        } else {
            EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        }
    }
}

// Bare MathType data that reads is opened with status 0 and nothing on standard error: it said "Does not Support
// this file format!" first, trying the data as an embedding of ours.
TEST_F(QuorvelixSeams, BareMathTypeDataOpensWithoutAWordAboutFormats) {
    write_file(dir_ / "equation.bin", mtef_of_metafile(mtef_case_bytes("carrier_wmf_placeable")));
    const tool_outcome o = run({"open", "equation.bin"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("\\CONTENT"), std::string::npos) << o.out;
    // Data that is neither ours nor MathType's still says so.
    write_file(dir_ / "noise.bin", std::string(64, '\x07'));
    const tool_outcome noise = run({"open", "noise.bin"});
    EXPECT_EQ(noise.status, 1);
    EXPECT_NE(noise.err.find("Does not Support this file format!"), std::string::npos) << noise.err;
}

}  // namespace
