// The LaTeX reader: golden cases (tests/data/convert/latex/reader/*.test: a LaTeX text, the converter tree it
// reads into, its warnings or its refusal), the tokenizer's cuts, the round trip of every writer case through
// LaTeX, and malformed and hostile input.
#include "convert/readers/latex/ml_latex.h"
#include "convert/readers/ml_latex_reader_support.h"

#include "convert/ml_convert.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/support/ml_writer_cases.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_top_equation.h"
#include "support/golden_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

cml_import_settings_t Settings(int platform = 0, int version = 774) {
    cml_import_settings_t settings;
    settings.compact = 1;
    settings.platform = static_cast<std::int16_t>(platform);
    settings.version = static_cast<std::int16_t>(version);
    settings.math_index = 1;
    return settings;
}

void Reset() {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
}

std::string ErrorText() {
    const CMlError& error = CMlError::GetInstance();
    return std::to_string(error.GetCode()) + " " + error.GetMessage();
}

std::vector<qv::test::golden_output> ReadCase(const qv::test::golden_file& file) {
    std::string latex = file.input("latex");
    while (!latex.empty() && latex.back() == '\n') latex.pop_back();
    int platform = 0;
    int version = 774;
    if (const auto* target = file.find(true, "target")) {
        platform = std::stoi(target->text);
        version = std::stoi(target->text.substr(target->text.find(' ') + 1));
    }
    Reset();
    CMlLatex reader(Settings(platform, version));
    bool plain = false;
    std::string plain_text;
    std::vector<qv::test::golden_output> outputs;
    if (reader.ReadLatex(latex, plain, plain_text))
        outputs.push_back({"tree", ml_dump_tree(*reader.GetFrame().GetRoot())});
    else
        outputs.push_back({"error", ErrorText()});
    const std::string warnings = CMlWarning::GetInstance().GetText();
    if (!warnings.empty()) outputs.push_back({"warnings", warnings});
    Reset();
    return outputs;
}

TEST(LatexReaderGolden, EveryCaseReadsAsItsFileSays) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(QV_TEST_DATA_DIR "/convert/latex/reader", ReadCase, update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    EXPECT_GT(run.cases, 0);
}

// The tokens of a text, each as kind, text, options and arguments.
std::string Cut(const std::string& text) {
    CMlLatex reader(Settings());
    std::string out;
    for (const latex_token& token : reader.Tokenize(text)) {
        out += "[" + std::to_string(token.kind) + " " + std::string(token.text);
        for (const std::string_view option : token.options) out += " o:" + std::string(option);
        for (const std::string_view argument : token.arguments) out += " a:" + std::string(argument);
        out += "]";
    }
    return out;
}

TEST(LatexTokenizer, CutsTextIntoElements) {
    Reset();
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"\\frac{a}{b}", "[2 \\frac a:{a} a:{b}]"},
        {"\\frac ab", "[2 \\frac a:a a:b]"},
        {"\\frac12", "[2 \\frac a:1 a:2]"},
        {"\\sqrt[3]{x}", "[4 \\sqrt o:3 a:{x}]"},
        {"\\left( x \\right]", "[19 \\left o:( o:] a: x ]"},
        // The arrows are no "\left" or "\right": the fence ends at the real "\right".
        {"\\left( x \\rightarrow y \\right)", "[19 \\left o:( o:) a: x \\rightarrow y ]"},
        {"\\begin{array}[t]{cc} a & b \\end{array}", "[20 \\begin{array} o:t a:{cc} a: a & b ]"},
        {"a \\over b", "[54 \\over a:a  a: b]"},
        {"a \\cr b \\cr", "[55  a:a a:b]"},
        {"a \\cr b", "[24 a][23 \\cr][24 b]"},
        {"\\{\\}\\%", "[24 {][24 }][24 %]"},
        {"x+1", "[24 x][24 +][24 1]"},
        {"\\alpha2", "[23 \\alpha][24 2]"},
        {"\\kern-1.5em", "[33 \\kern o:-1.5 o:em]"},
        {"\\kern{2pt}x", "[33 \\kern o:2 o:pt][24 x]"},
        {"\\barx \\bar x", "[23 \\barx][9 \\bar a:x]"},
        {"x_i^2", "[24 x][10 _ a:i][11 ^ a:2]"},
        {"\\foo(x)", "[23 \\foo][24 (][24 x][24 )]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Cut(c.text), c.tokens) << c.text;
    Reset();
}

// What a formula reads as, written back as LaTeX.
bool LatexToLatex(const std::string& latex, std::string& qvf, std::string& again) {
    std::string reason;
    // In display delimiters, as the LaTeX document writer puts it: a bare formula holding "$" (in "\mbox{$f$}")
    // would be taken for a text with math segments.
    if (!ml_latex_to_writer_qvf("\\[" + latex + "\\]", qvf, reason)) {
        again = reason;
        return false;
    }
    const MlWriterResult written = ml_write_case("latex", qvf);
    again = written.text;
    return written.converted;
}

// Writer cases whose LaTeX reads back to another form of the same mathematics, for a reason inherent to LaTeX or
// to what the target version can hold; each still reads, and its second round is stable.
struct Inherent {
    const char* name;
    const char* reason;
};
constexpr Inherent kInherent[] = {
    {"words_with_markup_characters.test",
     "the reader reads the escaped characters and control spaces inside words as mathematics"},
    {"example_accents.test", "a strike-through of one character is a template the LaTeX writer spells with \\rlap"},
    {"example_continued_fraction.test", "braces around a run of characters group nothing in LaTeX"},
    {"example_templates.test", "holds the cases below"},
    {"t00_fence_double_brackets.test", "the kerns that draw a double bracket are nudges, which LaTeX does not write"},
    {"t00_fence_parenthesis_and_double_bracket.test", "as the double brackets"},
    {"t01_left_double_bracket.test", "as the double brackets"},
    {"t02_right_double_bracket.test", "as the double brackets"},
    {"function_name_before_letter.test", "a function name reads as upright characters"},
    {"example_spaces.test", "a blank between two letters is a space the writer puts in and no element"},
    {"example_radicals.test",
     "a digit at a script's size (\\scriptstyle) reads as that size in points, set in a text box"},
    {"t05_mid_triple_bar.test", "braces around a run of characters group nothing in LaTeX"},
    {"example_integrals.test",
     "a directed contour and the triple signs are drawn with TeX primitives, and a sign "
     "alone takes what follows it as its operand"},
    {"t03_upper_overbracket.test", "a bracket LaTeX lacks is left out: its content keeps the label above"},
    {"t03_upper_overparen.test", "as the over bracket"},
    {"t04_lower_underbracket.test", "as the over bracket"},
    {"t04_lower_underparen.test", "as the over bracket"},
    {"t40_long_arrow_harpoons.test", "a pair of harpoons of fixed length with texts is an operator with limits"},
    {"t43_under_arrow_harpoon_down.test", "a harpoon of fixed length under a base is a limit under it"},
    {"t44_over_arrow_harpoon_up.test", "as the harpoon under a base"},
    {"t48_left_accent.test", "a prime before a base is a script of an empty base"},
    {"t56_negate_backslash.test", "a strike LaTeX lacks is left out: its content stays"},
    {"t56_negate_cross.test", "as the backslash strike"},
    {"t56_negate_double_horizontal.test", "as the backslash strike"},
    {"t56_negate_horizontal.test", "as the backslash strike"},
    {"t56_negate_slash.test", "as the backslash strike"},
    {"t56_negate_vertical.test", "as the backslash strike"},
    {"t59_slot_symbol.test", "a letter in \\mbox reads upright"},
    {"t08_diagonal_fraction.test", "a diagonal fraction is drawn with raised boxes, which read as nudged characters"},
    {"t09_script_diagonal_fraction.test", "as the diagonal fraction"},
    {"t10_slash_fraction.test", "\\slash is no command of the reader's tables: it stays as text, with a warning"},
    {"t13_division.test", "long division is drawn with \\hfill and fences, which LaTeX has no template for"},
    {"t14_division_quotient.test", "as the long division"},
    {"t21_script.test", "a function name reads as upright characters"},
    {"t24_script.test", "an operator in \\mbox with \\nolimits is an ordinary base with scripts"},
    {"t25_script.test", "as t24"},
    {"t26_script.test", "as t24"},
    {"t27_script.test", "the operator's letter in \\mbox reads upright"},
    {"t28_script.test", "a function name reads as upright characters"},
    {"t29_script.test", "as t27"},
    {"t40_long_arrow_left.test", "\\underset over \\overset of an arrow is a limit under an arrow with text above"},
    {"t40_long_arrow_left_right.test", "as t40"},
    {"t40_long_arrow_right.test", "as t40"},
    {"t40_long_arrow_right_over_left.test",
     "two stacked arrows are drawn with TeX primitives the reader does not know"},
    {"t49_upper_accent_through.test", "a strike-through of several characters keeps the characters, with a warning"},
    {"t50_right_accent_degree.test", "\\mathop with \\nolimits is an ordinary base with a superscript"},
    {"t50_right_accent_double_prime.test", "braces around a run of characters group nothing in LaTeX"},
    {"t50_right_accent_prime.test", "as the double prime"},
    {"t53_wide_triangle.test", "\\stackrel over a symbol is a limit above the base, with a warning"},
    {"t54_rdivision.test", "as the long division"},
    {"t55_rdivision_quotient.test", "as the long division"},
    {"t60_angle_division.test", "as the long division"},
    {"cases_after_a_left_brace.test", "a letter in parentheses reads as a braced letter"},
    {"function_of_an_argument.test", "a function name before a parenthesis reads as upright characters"},
    {"operator_names.test", "\\operatorname is no command of the reader's tables: it stays as text, with a warning"},
    {"plain_delimiters.test", "\\lvert and \\lVert are no commands of the reader's tables: they stay as text"},
    {"t17_superscript_on_a_fence.test", "braces around parentheses group nothing: the script reads as the last one's"},
};

const Inherent* FindInherent(const std::string& name) {
    for (const Inherent& i : kInherent)
        if (name == i.name) return &i;
    return nullptr;
}

// Every writer case, QVF to LaTeX to QVF to LaTeX, gives the same LaTeX: the equation read back is the one
// written. The cases above read back to another form of the same mathematics, which is then stable.
// The QVF text the reader gives goes to a writer as it stands: its settings carry the styles and sizes the writers
// take (without them every writer refused it for want of a font size).
TEST(LatexRoundTrip, TheReadersQvfGoesToAWriterDirectly) {
    Reset();
    bool plain = false;
    std::string plain_text;
    std::string qvf;
    ASSERT_TRUE(cml_latex_to_qvf("$\\frac{a}{b}+x^2$", qvf, ml_latex_settings(), plain, plain_text));
    EXPECT_NE(qvf.find("\\SIZE(0,"), std::string::npos) << qvf;
    EXPECT_NE(qvf.find("\\STYLE(2,"), std::string::npos) << qvf;
    latex_export_options_t options;
    options.flavour = 8;
    options.packages = CML_PKG_AMS;
    std::string latex;
    ASSERT_TRUE(cml_qvf_to_latex(qvf, latex, options, "", "", ""))
        << CMlError::GetInstance().GetCode() << " " << CMlError::GetInstance().GetMessage();
    EXPECT_EQ(latex, "\\frac{a}{b}+{x}^{2}\n");
    Reset();
}

TEST(LatexRoundTrip, EveryWriterCaseReadsBackToTheSameEquation) {
    int same = 0;
    int inherent = 0;
    std::vector<std::string> failures;
    for (const MlWriterCase& c : ml_writer_cases("latex")) {
        const MlWriterResult first = ml_write_case("latex", c.qvf);
        // A template LaTeX has no form for (an unknown template) is written as nothing, with the writer's warning.
        if (!first.converted || first.text.find_first_not_of('\n') == std::string::npos) continue;
        std::string qvf;
        std::string second;
        if (!LatexToLatex(first.text, qvf, second)) {
            failures.push_back(c.name + ": " + second + "\n  " + first.text);
            continue;
        }
        const Inherent* known = FindInherent(c.name);
        if (second == first.text) {
            ++same;
            if (known != nullptr) failures.push_back(c.name + ": now reads back the same; drop it from the list");
            continue;
        }
        if (known == nullptr) {
            failures.push_back(c.name + ": changed\n  " + first.text + "\n  " + second);
            continue;
        }
        ++inherent;
        std::string third;
        std::string qvf2;
        // Text kept from an unknown command is spelled anew by the writer each round; the rest is stable.
        if (!LatexToLatex(second, qvf2, third))
            failures.push_back(c.name + ": its second round is refused: " + third + "\n  " + second);
    }
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_GE(same, 90);
    std::printf("round trip: %d the same, %d another form of the same mathematics\n", same, inherent);
    Reset();
}

// The warnings reading a formula gives, each "subject: message"; "refused" when it is not read.
std::string ReadWarnings(const std::string& formula) {
    std::string qvf;
    std::string reason;
    if (!ml_latex_to_writer_qvf(formula, qvf, reason)) return "refused: " + reason;
    std::string out;
    for (const CMlWarning::Record& record : CMlWarning::GetInstance().GetRecords())
        out += record.subject + ": " + record.message + "\n";
    return out;
}

// The QVF text of a formula with its delimiters, or why it was refused.
std::string ReadQvf(const std::string& formula) {
    std::string qvf;
    std::string reason;
    return ml_latex_to_writer_qvf(formula, qvf, reason) ? qvf : "refused: " + reason;
}

// Other names of symbols, binomials, operator names and spaces in lengths read without a warning, as the same
// equation as the form each stands for; what they read as is written as LaTeX that reads back the same.
TEST(LatexReaderCommands, EachReadsAsTheFormItStandsFor) {
    struct Case {
        const char* latex;
        const char* same_as;
        bool moves = false;  // a length that moves the next element, which the writer rounds to tenths of an em
    };
    const Case cases[] = {
        {"p \\lor q", "p \\vee q"},
        {"p \\land q", "p \\wedge q"},
        {"\\lnot p", "\\neg p"},
        {"A \\owns x", "A \\ni x"},
        {"p \\iff q", "p \\Longleftrightarrow q"},
        {"p \\implies q", "p \\Longrightarrow q"},
        {"p \\impliedby q", "p \\Longleftarrow q"},
        {"\\lvert x \\rvert", "\\vert x \\vert"},
        {"\\lVert x \\rVert", "\\Vert x \\Vert"},
        {"1, \\dots, n", "1, \\ldots, n"},
        {"\\intop_0^1 f", "\\int_0^1 f"},
        {"\\binom{n}{k}", "\\left({n \\atop k}\\right)"},
        {"\\dbinom{n+1}{k}", "\\left({n+1 \\atop k}\\right)"},
        {"\\tbinom nk", "\\left({n \\atop k}\\right)"},
        {"\\operatorname{sn} x", "\\mathrm{sn} x"},
        {"\\operatorname{arg\\,max} x", "\\mathrm{arg\\,max} x"},
        {"\\operatorname*{max}_{x} f", "\\mathop{\\rm max}_{x} f"},
        {"\\operatornamewithlimits{ess}_{y} g", "\\mathop{\\rm ess}_{y} g"},
        {"a\\mspace{2mu}b", "a\\hspace{0.125em}b"},
        {"a\\hspace{2mu}b", "a\\hspace{0.125em}b"},
        {"a\\mspace{18mu}b", "a\\hspace{1em}b"},
        {"a\\hspace{3pt}b", "a\\hspace{1em}b"},
        {"a\\mkern2mu b", "a\\kern0.1111em b", true},
        {"a\\kern2mu b", "a\\kern0.1111em b", true},
        {"a\\hspace{-2mu}b", "a\\kern-2mu b", true},
        {"a\\mspace{-9mu}b", "a\\mkern-9mu b", true},
    };
    // Display math, as LatexToLatex reads: the starred names take their limits below.
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWarnings("\\[" + std::string(c.latex) + "\\]"), "") << c.latex;
        std::string qvf;
        std::string written;
        ASSERT_TRUE(LatexToLatex(c.latex, qvf, written)) << c.latex << ": " << written;
        std::string expected;
        std::string expected_written;
        ASSERT_TRUE(LatexToLatex(c.same_as, expected, expected_written)) << c.same_as << ": " << expected_written;
        EXPECT_EQ(qvf, expected) << c.latex << " against " << c.same_as;
        std::string again;
        std::string written_again;
        ASSERT_TRUE(LatexToLatex(written, again, written_again)) << c.latex << " written as " << written;
        if (c.moves)
            EXPECT_EQ(written_again, written) << c.latex;
        else
            EXPECT_EQ(again, qvf) << c.latex << " written as " << written;
    }
    // In in-line math a starred name has its script beside it, as "\\mathop" has.
    EXPECT_EQ(ReadQvf("$\\operatorname*{max}_{x} f$"), ReadQvf("$\\mathop{\\rm max}_{x} f$"));
    EXPECT_NE(ReadQvf("$\\operatorname*{max}_{x} f$"), ReadQvf("\\[\\operatorname*{max}_{x} f\\]"));
    // The names stand for the commands the writers write: the characters are those of the symbol table.
    std::string qvf;
    std::string written;
    ASSERT_TRUE(LatexToLatex("p \\lor q \\land \\lnot r", qvf, written));
    EXPECT_NE(written.find("\\vee"), std::string::npos) << written;
    EXPECT_NE(written.find("\\wedge"), std::string::npos) << written;
    EXPECT_NE(written.find("\\neg"), std::string::npos) << written;
    Reset();
}

// A command no table knows is still kept as its text with a warning naming it, also where it begins like a
// command that is read ("\lorr", "\binomial", "\operatornames").
TEST(LatexReaderCommands, UnknownCommandsAreStillKeptAsTextWithAWarning) {
    for (const char* name : {"\\foo", "\\lorr", "\\binomial", "\\operatornames", "\\mspacex"}) {
        EXPECT_EQ(ReadWarnings(std::string("$a ") + name + " b$"), std::string(name) + ": The Command was ignored\n");
    }
    // A length in a unit no table has is no space the equation knows.
    EXPECT_EQ(ReadWarnings("$a\\mspace{2xy}b$"), "\\mspace: The Command was ignored\n");
    Reset();
}

// Bytes that are no well-formed UTF-8 read as U+FFFD, one for each byte that starts no sequence: an overlong
// slash is no fraction bar, an overlong NUL no character, a surrogate or a value beyond Unicode no character of
// the equation; a sequence cut short keeps what follows it.
TEST(LatexReaderMalformedText, BytesThatAreNoCharacterReadAsReplacementCharacters) {
    const auto tree = [](const std::string& latex) {
        Reset();
        CMlLatex reader(Settings());
        bool plain = false;
        std::string plain_text;
        if (!reader.ReadLatex(latex, plain, plain_text)) return "refused: " + ErrorText();
        return ml_dump_tree(*reader.GetFrame().GetRoot());
    };
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string latex;
        std::string same_as;
    };
    const Case cases[] = {
        {"a\xC0\xAFy", "a" + fffd + fffd + "y"},
        {"a\xC0\x80y", "a" + fffd + fffd + "y"},
        {"a\xE0\x80\xAFy", "a" + fffd + fffd + fffd + "y"},
        {"a\xED\xA0\x80y", "a" + fffd + fffd + fffd + "y"},
        {"a\xF4\x90\x80\x80y", "a" + fffd + fffd + fffd + fffd + "y"},
        {"a\xE2\x88y", "a" + fffd + fffd + "y"},
    };
    for (const Case& c : cases) EXPECT_EQ(tree(c.latex), tree(c.same_as)) << ::testing::PrintToString(c.latex);
    EXPECT_NE(tree("a\xC0\xAFy"), tree("a/y"));
    Reset();
}

TEST(LatexReaderLimits, DeepBracesEndInACleanError) {
    Reset();
    const std::string deep = std::string(100000, '{') + "x" + std::string(100000, '}');
    CMlLatex reader(Settings());
    bool plain = false;
    std::string plain_text;
    EXPECT_FALSE(reader.ReadLatex(deep, plain, plain_text));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 8);
    EXPECT_NE(CMlError::GetInstance().GetMessage().find("nested deeper"), std::string::npos)
        << CMlError::GetInstance().GetMessage();
    Reset();
    std::string deep_commands;
    for (int i = 0; i < 50000; ++i) deep_commands += "\\sqrt ";
    deep_commands += "x";
    CMlLatex again(Settings());
    EXPECT_FALSE(again.ReadLatex(deep_commands, plain, plain_text));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 8);
    Reset();
}

// Each fraction in a numerator is two depths of reading (the argument and its group): half the limit less one fit,
// the next is refused at the innermost text, whose place the message names.
TEST(LatexReaderLimits, NestedArgumentsCountTowardsTheDepthLimit) {
    const auto nested = [](int count) {
        std::string tex;
        for (int i = 0; i < count; ++i) tex += "\\frac{";
        tex += "x";
        for (int i = 0; i < count; ++i) tex += "}{y}";
        return tex;
    };
    bool plain = false;
    std::string plain_text;
    Reset();
    CMlLatex within(Settings());
    constexpr int kFractions = CMlLatex::kMaxDepth / 2;
    EXPECT_TRUE(within.ReadLatex(nested(kFractions - 1), plain, plain_text)) << ErrorText();
    Reset();
    CMlLatex beyond(Settings());
    EXPECT_FALSE(beyond.ReadLatex(nested(kFractions), plain, plain_text));
    EXPECT_EQ(ErrorText(), "8 CMlLatex::ReadElements: nested deeper than 256 at character " +
                               std::to_string(6 * kFractions + 1) + " of the formula (line 1, column " +
                               std::to_string(6 * kFractions + 1) + ")");
    Reset();
}

}  // namespace

// Formulas nested past the editor's limit are refused before any level is read, at the place they pass it; a
// formula of more elements than one equation holds, or whose text nested deep would be read over and over, is
// refused as well. Escaped braces nest nothing.
TEST(LatexReaderLimits, HostileFormulasAreRefusedWithTheirPlace) {
    const auto repeated = [](const std::string& piece, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += piece;
        return out;
    };
    struct Case {
        std::string name;
        std::string tex;
        std::string error;  // empty: read
    };
    const Case cases[] = {
        {"environments 100,000 deep", repeated("\\begin{matrix}", 100000) + "x" + repeated("\\end{matrix}", 100000),
         "8 CMlLatex::ReadLatex: nested deeper than 256 at character 3577 of the formula"},
        {"fences 100,000 deep", repeated("\\left(", 100000) + "x" + repeated("\\right)", 100000),
         "8 CMlLatex::ReadLatex: nested deeper than 256 at character 1537 of the formula"},
        {"braces 100,000 deep", repeated("{", 100000) + "x" + repeated("}", 100000),
         "8 CMlLatex::ReadLatex: nested deeper than 256 at character 257 of the formula"},
        {"escaped braces", repeated("\\{", 300) + "x" + repeated("\\}", 300), ""},
        {"arrows are no fences", repeated("\\leftarrow", 300) + repeated("\\rightarrow", 300), ""},
        {"more letters than one equation holds", std::string(CMlLatex::kMaxElements + 1, 'x'),
         "8 CMlLatex::Tokenize: more than 1048576 elements, the most one equation holds at character 1048577 of "
         "the formula"},
        {"a large text nested deep", repeated("{", 250) + std::string(100000, 'x') + repeated("}", 250),
         "8 CMlLatex::ReadElements: too much text nested too deeply"},
    };
    for (const Case& c : cases) {
        Reset();
        CMlLatex reader(Settings());
        bool plain = false;
        std::string plain_text;
        const bool read = reader.ReadLatex(c.tex, plain, plain_text);
        EXPECT_EQ(read, c.error.empty()) << c.name << ": " << ErrorText();
        if (!c.error.empty()) {
            EXPECT_EQ(ErrorText().substr(0, c.error.size()), c.error) << c.name;
        }
    }
    Reset();
}
