// Large operators: every limit placement and every operator in the six notations, content MathML, and the
// operators a notation has no name for.
#include "convert/tree/operators/ml_sum.h"
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kSum = 450;
constexpr int kNoSuchSymbol = 9999;

// Builds a letter leaf whose attribute is marked present and set to the italic face, which is what
// every expected MathML string relies on when it uses Mi with mathvariant="italic".
std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// Same as Italic but with the plain face; used only for the number 10 in the Mathematica iterator
// case, where an upright numeral must still be read as the iterator's end.
std::unique_ptr<CMlCharacter> Number(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFacePlain;
    return character;
}

// An operator over x from i to n. Every box is filled, so that a box the code does not use shows by its absence.
std::function<std::unique_ptr<CMlBase>()> Sum(int code, int symbol) {
    // Returns a factory instead of a node, so a fresh tree can be built each time it is called;
    // code and symbol are captured by value, so the factory stays valid after Sum returns.
    return [=] {
        // The first argument picks the limit placement (35 to 40 in EveryLimitPlacement), the
        // second the operator's symbol, which shows up as the first number of the trailing
        // \L(...,1) in QVF.
        auto sum = std::make_unique<CMlSum>(code, symbol);
        sum->operand->AddChild(Italic("x"));
        sum->lower->AddChild(Italic("i"));
        sum->upper->AddChild(Italic("n"));
        return sum;
    };
}

// Expected QVF for a box holding one letter made by Italic under the default target;
// QvfHeadByTarget shows the Mac target writing a different mark in the last field of this element.
std::string Qb(const std::string& letter) { return "\\B{\\C[,,,,,,,4,0,](" + letter + ")}"; }
std::string Mi(const std::string& letter) { return "<mi mathvariant=\"italic\">" + letter + "</mi>"; }
// A content identifier keeps the italic presentation element inside it rather than bare text.
std::string Ci(const std::string& letter) { return "<ci>" + Mi(letter) + "</ci>"; }
// The hex digits name a code point, and the ampersand of the character reference is itself
// escaped, so the expected output literally contains &amp;#x followed by the digits.
std::string Mo(const std::string& hex) { return "<mo>&amp;#x" + hex + ";</mo>"; }

// Builds the expected warning text when one message is reported once per notation that failed; a
// count of zero gives the empty string.
std::string Repeat(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}
// Reported once for each notation that has no name for the operator, or that cannot place it at
// all.
const std::string kNameless = "The Equation was not converted : large operator\n";
// The separate message used when a notation cannot write the coproduct; see the coproduct row of
// EveryOperator.
const std::string kCoproduct = "The Equation was not converted : co-product\n";

using SumCase = MlNodeCase;

// Check and preference_ come from MlNodeTest, which this fixture adds nothing to.
class SumTest : public MlNodeTest {};

// Codes 35 to 39 are the five placements in the order below (none, lower as subscript, both as
// scripts, lower under, both under and over); 40 is outside them. Every case fills all three
// boxes, so an unused limit is seen only by its absence, e.g. 36 drops n in every notation.
TEST_F(SumTest, EveryLimitPlacement) {
    // U+2211 is the summation sign that symbol 450 maps to in MathML.
    const std::string sum = Mo("2211");
    const SumCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"no limits",
         Sum(35, kSum),
         {"\\T(35){" + Qb("x") + "\\L(450,1)}", "\\sum{x}", "<mrow>" + sum + Mi("x") + "</mrow>", "sum x ", "Sum[x]",
          "sum x"}},
        // With only a lower limit the query reads the sum as running to infinity.
        {"lower limit as subscript",
         Sum(36, kSum),
         {"\\T(36){" + Qb("x") + Qb("i") + "\\L(450,1)}", "\\sum\\nolimits_{i}{x}",
          "<mrow><msub>" + sum + Mi("i") + "</msub>" + Mi("x") + "</mrow>", "sum_( i ) x ", "Sum[x, i]",
          "sum sub i,x"}},
        {"both limits as sub- and superscript",
         Sum(37, kSum),
         {"\\T(37){" + Qb("x") + Qb("i") + Qb("n") + "\\L(450,1)}", "\\sum\\nolimits_{i}^{n}{x}",
          "<mrow><msubsup>" + sum + Mi("i") + Mi("n") + "</msubsup>" + Mi("x") + "</mrow>", "sum_( i )^( n ) x ",
          "Sum[x, {i, n}]", "sum sub i super n,x"}},
        {"lower limit under",
         Sum(38, kSum),
         {"\\T(38){" + Qb("x") + Qb("i") + "\\L(450,1)}", "\\sum\\limits_{i}{x}",
          "<mrow><munder>" + sum + Mi("i") + "</munder>" + Mi("x") + "</mrow>", "sum_( i ) x ", "Sum[x, i]",
          "sum under i,x"}},
        {"both limits under and over",
         Sum(39, kSum),
         {"\\T(39){" + Qb("x") + Qb("i") + Qb("n") + "\\L(450,1)}", "\\sum\\limits_{i}^{n}{x}",
          "<mrow><munderover>" + sum + Mi("i") + Mi("n") + "</munderover>" + Mi("x") + "</mrow>", "sum_( i )^( n ) x ",
          "Sum[x, {i, n}]", "sum under i over n,x"}},
        // No code of the model: the text is lost, and the caller is told in every notation.
        {"unknown code",
         Sum(40, kSum),
         {"\\T(40){" + Qb("x") + Qb("i") + "\\L(450,1)}", "", "<mrow/>", "", "", ""},
         Repeat(kNameless, 5)},
    };
    // The unknown-code row expects the warning five times, once for each notation other than QVF:
    // LaTeX, MathML, AsciiMath, Mathematica and speech. MathML still writes an empty row.
    Check(cases);
}

// All rows here use placement 39, so only the operator's name and symbol change from row to row.
TEST_F(SumTest, EveryOperator) {
    // Both limits under and over: the operator's name in every notation.
    const auto latex = [](const std::string& name) {
        // A name counts as one command when it has no backslash after its first character and no
        // brace. For example "\\sum" passes and is written bare, whereas the empty name of the
        // unknown symbol fails and becomes "\\mathop{}\\limits_{i}^{n}{x}".
        const bool word =
            !name.empty() && name.find('\\', 1) == std::string::npos && name.find('{') == std::string::npos;
        return (word ? name : "\\mathop{" + name + "}") + "\\limits_{i}^{n}{x}";
    };
    const auto mathml = [](const std::string& hex) {
        return "<mrow><munderover>" + Mo(hex) + Mi("i") + Mi("n") + "</munderover>" + Mi("x") + "</mrow>";
    };
    const auto qvf = [](int symbol) {
        return "\\T(39){" + Qb("x") + Qb("i") + Qb("n") + "\\L(" + std::to_string(symbol) + ",1)}";
    };
    // An empty name leaves just the scripts and operand, "_( i )^( n ) x ".
    const auto ascii = [](const std::string& name) { return name + "_( i )^( n ) x "; };
    // Sum and product as Mathematica's functions with their iterator, the others in the operator's words.
    const auto mathematica = [](const std::string& name) {
        if (name == "sum") return std::string("Sum[x, {i, n}]");
        if (name == "prod") return std::string("Product[x, {i, n}]");
        // Any other name, including the empty one, gives name + "  x  from i to n" with two spaces
        // on each side of x. That is why the unknown-symbol row spells the empty case out as "  x
        // from i to n".
        return name + "  x  from i to n";
    };
    const auto speech = [](const std::string& name) { return name + " under i over n,x"; };
    // Named operators expect no warning at all.
    const auto named = [&](const char* title, int symbol, const char* tex, const char* hex, const char* ascii_name,
                           const char* mathematica_name, const char* spoken) {
        return SumCase{
            title,
            Sum(39, symbol),
            {qvf(symbol), latex(tex), mathml(hex), ascii(ascii_name), mathematica(mathematica_name), speech(spoken)}};
    };
    // AsciiMath, Mathematica and spoken text lack these: the sign is reported, operand and limits are written.
    const auto nameless = [&](const char* title, int symbol, const char* tex, const char* hex) {
        // Three warnings: one each from AsciiMath, Mathematica and speech. LaTeX and MathML still
        // name the sign.
        return SumCase{title,
                       Sum(39, symbol),
                       {qvf(symbol), latex(tex), mathml(hex), ascii(""), mathematica(""), speech("")},
                       Repeat(kNameless, 3)};
    };
    // The coproduct is the one row where AsciiMath and Mathematica write nothing at all and warn
    // with the co-product message, two warnings in all, while speech still names it. The unknown
    // symbol warns four times: every notation but MathML, which fails outright.
    const SumCase cases[] = {
        named("sum", 450, "\\sum", "2211", "sum", "sum", "sum"),
        named("product", 389, "\\prod", "220f", "prod", "prod", "product"),
        {"coproduct",
         Sum(39, 145),
         {qvf(145), latex("\\coprod"), mathml("2210"), "", "", speech("coproduct")},
         Repeat(kCoproduct, 2)},
        named("big intersection", 84, "\\bigcap", "22c2", "bigcap", "intersect", "intersection"),
        named("big union", 86, "\\bigcup", "22c3", "bigcup", "union", "union"),
        nameless("big square union", 90, "\\bigsqcup", "2a06"),
        nameless("big wedge", 96, "\\bigwedge", "22c0"),
        nameless("big vee", 95, "\\bigvee", "22c1"),
        nameless("big multiset union", 94, "\\biguplus", "2a04"),
        nameless("big circled dot", 87, "\\bigodot", "2a00"),
        nameless("big circled plus", 88, "\\bigoplus", "2a01"),
        nameless("big circled times", 89, "\\bigotimes", "2a02"),
        // No name anywhere: LaTeX keeps its form around the missing name and says so too; MathML fails.
        {"unknown symbol",
         Sum(39, kNoSuchSymbol),
         {qvf(kNoSuchSymbol), latex(""), "FAILED", ascii(""), "  x  from i to n", speech("")},
         Repeat(kNameless, 4),
         3},
    };
    Check(cases);
}

TEST_F(SumTest, NamelessOperatorKeepsOperandAndLimitsInEveryPlacement) {
    // With placement 35 the nameless operator leaves only the operand in the three unnamed
    // notations. With placement 36 the missing upper limit turns into \[Infinity] in Mathematica,
    // as the lone lower limit reads the sum as running to infinity.
    const SumCase cases[] = {
        {"no limits",
         Sum(35, 96),
         {"\\T(35){" + Qb("x") + "\\L(96,1)}", "\\bigwedge{x}", "<mrow>" + Mo("22c0") + Mi("x") + "</mrow>", " x ",
          " x ", " x"},
         Repeat(kNameless, 3)},
        {"lower limit as subscript",
         Sum(36, 88),
         {"\\T(36){" + Qb("x") + Qb("i") + "\\L(88,1)}", "\\bigoplus\\nolimits_{i}{x}",
          "<mrow><msub>" + Mo("2a01") + Mi("i") + "</msub>" + Mi("x") + "</mrow>", "_( i ) x ",
          "  x  from i to \\[Infinity]", " sub i,x"},
         Repeat(kNameless, 3)},
    };
    Check(cases);
}

TEST_F(SumTest, ContentMarkupOnlyForSumAndProduct) {
    // A value of 1 turns on content markup; only symbols 450 and 389 then become apply elements,
    // and every other symbol keeps the presentation form.
    MlNotationSettings settings;
    settings.mathml.content_markup = 1;
    // Under placement 39 both limits become content identifiers in lowlimit and uplimit, ahead of
    // the operand.
    const std::string limits = "<lowlimit>" + Ci("i") + "</lowlimit><uplimit>" + Ci("n") + "</uplimit>";
    const auto presentation = [](const std::string& hex) {
        return "<mrow><munderover>" + Mo(hex) + Mi("i") + Mi("n") + "</munderover>" + Mi("x") + "</mrow>";
    };
    struct Case {
        int symbol;
        std::string mathml;
    };
    const Case cases[] = {
        {450, "<apply><sum/>" + limits + Ci("x") + "</apply>"},
        {389, "<apply><product/>" + limits + Ci("x") + "</apply>"},
        // Content MathML has no element for the others: a "product" would change the meaning.
        {145, presentation("2210")},
        {84, presentation("22c2")},
        {86, presentation("22c3")},
        {90, presentation("2a06")},
        {96, presentation("22c0")},
        {95, presentation("22c1")},
        {94, presentation("2a04")},
        {87, presentation("2a00")},
        {88, presentation("2a01")},
        {89, presentation("2a02")},
    };
    // Installs preference_ for the whole loop; ConversionScopesNestAndRestore shows the second
    // argument becomes the context's highest_symbol_id, here -1.
    CMlConversionScope scope(preference_, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // The factory is called at once to build a fresh tree; SCOPED_TRACE tags any failure with
        // the symbol that caused it.
        EXPECT_EQ(ml_notations_in_row(Sum(39, c.symbol)(), settings).mathml, c.mathml);
    }
    // The content limits by placement: a lower limit alone, and none.
    EXPECT_EQ(ml_notations_in_row(Sum(36, 450)(), settings).mathml,
              "<apply><sum/><lowlimit>" + Ci("i") + "</lowlimit>" + Ci("x") + "</apply>");
    EXPECT_EQ(ml_notations_in_row(Sum(35, 389)(), settings).mathml, "<apply><product/>" + Ci("x") + "</apply>");
}

TEST_F(SumTest, QvfHeadByTarget) {
    CMlConversionScope scope(preference_, -1);
    MlNotationSettings mac;
    // Platform 1 is the Mac target; from version 570 on, the head gains ",0" and the letter's last
    // field gains a 1.
    mac.qvf.platform = 1;
    mac.qvf.version = 570;
    // The letter carries the Mac target's platform mark; the operator element always ends with ",1)}".
    EXPECT_EQ(ml_notations_in_row(Sum(35, kSum)(), mac).qvf, "\\T(35,0){\\B{\\C[,,,,,,,4,0,1](x)}\\L(450,1)}");
    // One version lower gives the older form: no ",0" anywhere, while the last eight characters
    // are still the operator element "(450,1)}".
    mac.qvf.version = 569;
    const std::string older = ml_notations_in_row(Sum(35, kSum)(), mac).qvf;
    EXPECT_NE(older.find("(35){"), std::string::npos) << older;
    EXPECT_EQ(older.find(",0)"), std::string::npos) << older;
    EXPECT_EQ(older.substr(older.size() - 8), "(450,1)}") << older;
}

TEST_F(SumTest, OtherLatexDialectsStackTheLimits) {
    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(Sum(36, kSum)(), wiki).latex, "\\sum\\nolimits_{i}{x}");
    EXPECT_EQ(ml_notations_in_row(Sum(37, kSum)(), wiki).latex, "\\sum\\nolimits_{i}^{n}{x}");
    EXPECT_EQ(ml_notations_in_row(Sum(38, kSum)(), wiki).latex, "\\underset{i}{\\sum}{x}");
    EXPECT_EQ(ml_notations_in_row(Sum(39, kSum)(), wiki).latex, "\\underset{i}{\\overset{n}{\\sum}}{x}");
}

TEST_F(SumTest, SpokenEndWordsAndNumbers) {
    MlNotationSettings settings;
    // With every end clause on, each script form is closed by its own end word ("end sub", "end
    // subsuper", "end under", "end underover"), and the comma before the operand becomes a space.
    settings.speech.all_end_clause = 1;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(Sum(36, kSum)(), settings).speech, "sum sub i end sub x");
    EXPECT_EQ(ml_notations_in_row(Sum(37, kSum)(), settings).speech, "sum sub i super n end subsuper x");
    EXPECT_EQ(ml_notations_in_row(Sum(38, kSum)(), settings).speech, "sum under i end under x");
    EXPECT_EQ(ml_notations_in_row(Sum(39, kSum)(), settings).speech, "sum under i over n end underover x");
    // A lower limit without "=" is the iterator's variable, the upper limit its end: Mathematica's {i, 10}.
    auto sum = std::make_unique<CMlSum>(37, kSum);
    sum->operand->AddChild(Italic("x"));
    sum->lower->AddChild(Italic("i"));
    sum->upper->AddChild(Number("10"));
    EXPECT_EQ(ml_notations_in_row(std::move(sum)).mathematica, "Sum[x, {i, 10}]");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), "");
}

TEST_F(SumTest, LimitsAreAScriptLevelSmaller) {
    // Mode 2 gives the base size, the next mode the script size.
    CMlSum sum(39, kSum);
    CMlCharacter* x = sum.operand->AddChild(Italic("x"));
    CMlCharacter* i = sum.lower->AddChild(Italic("i"));
    CMlCharacter* n = sum.upper->AddChild(Italic("n"));
    // Mode 2 together with a base size and a script size, each with its own unit, all passed in as
    // variables.
    int mode = 2;
    double size = 12;
    std::string unit = "pt";
    double script_size = 7;
    std::string script_unit = "pt";
    // The operand takes the base size of 12 and both limits take the script size of 7; mode is
    // checked afterwards to still be 2.
    sum.ApplyFontSize(mode, size, unit, script_size, script_unit);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(x->attribute.size, 12);
    EXPECT_EQ(i->attribute.size, 7);
    EXPECT_EQ(n->attribute.size, 7);
}

}  // namespace
