// Scripts and limits, and sub- and superscript pairs before and after a base, in the six notations.
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// What one italic letter in a box writes.
std::string Qc(const std::string& letter) { return "\\C[,,,,,,,4,0,](" + letter + ")"; }
std::string Qb(const std::string& letter) { return "\\B{" + Qc(letter) + "}"; }
std::string Mi(const std::string& letter) { return "<mi mathvariant=\"italic\">" + letter + "</mi>"; }

std::string Warned(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) text += std::string("The Equation was not converted : ") + name + "\n";
    return text;
}

// Base x, lower box a, upper box b: every box is filled, so that a box the code does not use shows if written.
std::unique_ptr<CMlScript> MakeScript(int code) {
    auto script = std::make_unique<CMlScript>(code);
    script->GetBase()->AddChild(Italic("x"));
    script->GetLower()->AddChild(Italic("a"));
    script->GetUpper()->AddChild(Italic("b"));
    return script;
}

std::function<std::unique_ptr<CMlBase>()> Script(int code) {
    return [=] { return MakeScript(code); };
}

// Base x; the pairs after it hold a and b, then c and d; the pairs before it p and q, then r and s. Both boxes
// of every pair are filled whatever its code.
std::unique_ptr<CMlMultiScript> MakeMulti(const std::vector<int>& pre, const std::vector<int>& post) {
    auto node = std::make_unique<CMlMultiScript>(int(pre.size()), int(post.size()));
    node->GetBase()->AddChild(Italic("x"));
    const char* post_letters[][2] = {{"a", "b"}, {"c", "d"}};
    const char* pre_letters[][2] = {{"p", "q"}, {"r", "s"}};
    for (std::size_t i = 0; i < pre.size(); ++i) {
        node->pre_codes[i] = pre[i];
        node->pre_subscripts[i]->AddChild(Italic(pre_letters[i][0]));
        node->pre_superscripts[i]->AddChild(Italic(pre_letters[i][1]));
    }
    for (std::size_t i = 0; i < post.size(); ++i) {
        node->post_codes[i] = post[i];
        node->post_subscripts[i]->AddChild(Italic(post_letters[i][0]));
        node->post_superscripts[i]->AddChild(Italic(post_letters[i][1]));
    }
    return node;
}

std::function<std::unique_ptr<CMlBase>()> Multi(std::vector<int> pre, std::vector<int> post) {
    return [=] { return MakeMulti(pre, post); };
}

using ScriptCase = MlNodeCase;

class ScriptsTest : public MlNodeTest {};

TEST_F(ScriptsTest, EveryScriptCodeInSixNotations) {
    // The operator forms write their base 1.4 times the inherited 12 pt in LaTeX (16.8 pt, "\Large" in a 12 pt
    // document); in MathML it is the display-style wrapper that enlarges it.
    const std::string large = "{\\mbox{\\Large $x$}}";
    const auto op = [](const char* size) {
        return std::string("<mstyle displaystyle=\"true\" mathsize=\"") + size + "\">" + Mi("x") + "</mstyle>";
    };
    const ScriptCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"under and over",
         Script(21),
         {"\\T(21){" + Qb("x") + Qb("a") + Qb("b") + "}", "\\mathop{x}\\limits_{a}^{b}",
          "<munderover>" + Mi("x") + Mi("a") + Mi("b") + "</munderover>", "underset( a )(overset( b )( x ))",
          "Underoverscript[x,a,b]", "underoverscript x under a over b,"},
         ""},
        {"under",
         Script(22),
         {"\\T(22){" + Qb("x") + Qb("a") + "}", "\\mathop{x}\\limits_{a}", "<munder>" + Mi("x") + Mi("a") + "</munder>",
          "underset( a )( x )", "Underscript[x,a]", "underscript x under a,"},
         ""},
        {"over",
         Script(23),
         {"\\T(23){" + Qb("x") + Qb("b") + "}", "\\mathop{x}\\limits^{b}", "<mover>" + Mi("x") + Mi("b") + "</mover>",
          "overset( b )( x )", "Overscript[x,b]", "overscript x over b,"},
         ""},
        {"operator with sub- and superscript limits",
         Script(24),
         {"\\T(24){" + Qb("x") + Qb("a") + Qb("b") + "}", "\\mathop" + large + "\\nolimits_{a}^{b}",
          "<msubsup>" + op("140%") + Mi("a") + Mi("b") + "</msubsup>", " x _( a )^( b )", " x _( a )^( b )",
          "subsuperscript x sub a super b,"},
         ""},
        {"operator with subscript limit",
         Script(25),
         {"\\T(25){" + Qb("x") + Qb("a") + "}", "\\mathop" + large + "\\nolimits_{a}",
          "<msub>" + op("140%") + Mi("a") + "</msub>", " x _( a )", " x _( a )", "subscript x sub a,"},
         ""},
        {"operator with superscript limit",
         Script(26),
         {"\\T(26){" + Qb("x") + Qb("b") + "}", "\\mathop" + large + "\\nolimits^{b}",
          "<msup>" + op("145%") + Mi("b") + "</msup>", " x ^( b )", " x ^( b )", "superscript x super b,"},
         ""},
        {"operator with under and over limits",
         Script(27),
         {"\\T(27){" + Qb("x") + Qb("a") + Qb("b") + "}", "\\mathop" + large + "\\limits_{a}^{b}",
          "<munderover>" + op("140%") + Mi("a") + Mi("b") + "</munderover>", "underset( a )(overset( b )( x ))",
          "Underoverscript[x,a,b]", "underoverscript x under a over b,"},
         ""},
        {"operator with under limit",
         Script(28),
         {"\\T(28){" + Qb("x") + Qb("a") + "}", "\\mathop" + large + "\\limits_{a}",
          "<munder>" + op("140%") + Mi("a") + "</munder>", "underset( a )( x )", "Underscript[x,a]",
          "underscript x under a,"},
         ""},
        {"operator with over limit",
         Script(29),
         {"\\T(29){" + Qb("x") + Qb("b") + "}", "\\mathop" + large + "\\limits^{b}",
          "<mover>" + op("140%") + Mi("b") + "</mover>", "overset( b )( x )", "Overscript[x,b]",
          "overscript x over b,"},
         ""},
        // Nothing but the QVF knows what to do with it; every other notation says so.
        {"unknown code",
         Script(99),
         {"\\T(99){" + Qb("x") + "}", "", "", "", "", ""},
         Warned({"script", "script", "script", "script", "script"})},
    };
    Check(cases);
}

TEST_F(ScriptsTest, ScriptsInOtherLatexDialects) {
    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    CMlConversionScope scope(preference_, -1);
    struct Case {
        int code;
        std::string latex;
    };
    // Outside full LaTeX the size change is a script style only for small sizes: the enlarged base has none.
    const Case cases[] = {
        {21, "\\underset{a}{\\overset{b}{x}}"}, {22, "\\underset{a}{x}"},          {23, "\\overset{b}{x}"},
        {24, "\\mathop{x}\\nolimits_{a}^{b}"},  {25, "\\mathop{x}\\nolimits_{a}"}, {26, "\\mathop{x}\\nolimits^{b}"},
        {27, "\\underset{a}{\\overset{b}{x}}"}, {28, "\\underset{a}{x}"},          {29, "\\overset{b}{x}"},
    };
    for (const Case& c : cases) EXPECT_EQ(ml_notations_in_row(Script(c.code)(), wiki).latex, c.latex) << c.code;
    wiki.latex.flavour = 1;
    EXPECT_EQ(ml_notations_in_row(Script(22)(), wiki).latex, "\\mathop{x}\\limits_{a}");
}

TEST_F(ScriptsTest, OperatorBaseSizeInLatex) {
    CMlConversionScope scope(preference_, -1);
    std::unique_ptr<CMlBase> tree;
    ml_notations_in_row(Script(24)(), {}, &tree);
    // The base box carries the inherited formatting, marked present, at 1.4 times the size.
    EXPECT_EQ(ml_dump_tree(*tree),
              "CMlTopEquation {size=12 face=1}\n"
              "  CMlBox\n"
              "    CMlScript code=24\n"
              "      CMlBox {size=16.8 face=1}\n"
              "        CMlCharacter \"x\" {face=4}\n"
              "      CMlBox\n"
              "        CMlCharacter \"a\" {face=4}\n"
              "      CMlBox\n"
              "        CMlCharacter \"b\" {face=4}\n");

    // Asking twice gives the same size: the copy comes from the ancestors each time.
    CMlTopEquation root;
    root.attribute = ml_root_attribute();
    auto* script = root.AddChild(std::make_unique<CMlBox>())->AddChild(MakeScript(27));
    const std::string once = script->GenerateLatex({});
    EXPECT_EQ(script->GenerateLatex({}), once);
    EXPECT_EQ(script->GetBase()->attribute.size, 12 * 1.4);

    // Without a size above it the base keeps inheriting: no size of its own, no size command.
    CMlTopEquation bare;
    auto* unsized = bare.AddChild(std::make_unique<CMlBox>())->AddChild(MakeScript(25));
    EXPECT_EQ(unsized->GenerateLatex({}), "\\mathop{x}\\nolimits_{a}");
    EXPECT_EQ(unsized->GetBase()->attribute.size, CMlAttribute::kUnsetSize);
}

TEST_F(ScriptsTest, ScriptsSpeakTheirEndClauses) {
    speech_options_t ends;
    ends.all_end_clause = 1;
    struct Case {
        int code;
        const char* speech;
    };
    const Case cases[] = {
        {21, "underoverscript x under a over b end underoverscript"},
        {22, "underscript x under a end underscript"},
        {23, "overscript x over b end overscript"},
        {24, "subsuperscript x sub a super b end subsuperscript"},
        {25, "subscript x sub a end subscript"},
        {26, "superscript x super b end superscript"},
        {27, "underoverscript x under a over b end underoverscript"},
        {28, "underscript x under a end underscript"},
        {29, "overscript x over b end overscript"},
    };
    for (const Case& c : cases) EXPECT_EQ(Script(c.code)()->GenerateMathSpeech(ends), c.speech) << c.code;
    ends.dash_between = 1;
    EXPECT_EQ(Script(21)()->GenerateMathSpeech(ends), "underoverscript x under a over b end-underoverscript");
}

TEST_F(ScriptsTest, LimitsAndTheirVariable) {
    const auto limit = [](int code, const char* base) {
        CMlScript script(code);
        script.GetBase()->AddChild(std::make_unique<CMlCharacter>(base, 0, 0));
        script.GetLower()->AddChild(Italic("n"));
        std::string variable = "untouched";
        const bool is_limit = script.IsLimit({}, variable);
        return std::make_pair(is_limit, variable);
    };
    CMlConversionScope scope(preference_, -1);
    CMlCharacter lim("lim", 0, 0);
    ASSERT_EQ(lim.GenerateMathematica({}), " lim ");
    EXPECT_EQ(limit(22, "lim"), std::make_pair(true, std::string(" n ")));
    EXPECT_EQ(limit(28, "lim"), std::make_pair(true, std::string(" n ")));
    for (int code : {21, 23, 24, 25, 27, 29})
        EXPECT_EQ(limit(code, "lim"), std::make_pair(false, std::string("untouched"))) << code;
    EXPECT_EQ(limit(22, "max"), std::make_pair(false, std::string("untouched")));
}

TEST_F(ScriptsTest, ScriptsTakeTheNextSizeMode) {
    for (bool multi : {false, true}) {
        std::unique_ptr<CMlTemplate> node;
        CMlBox* base = nullptr;
        std::vector<CMlBox*> scripts;
        if (multi) {
            auto m = std::make_unique<CMlMultiScript>(1, 1);
            base = m->GetBase();
            scripts = {m->pre_subscripts[0], m->pre_superscripts[0], m->post_subscripts[0], m->post_superscripts[0]};
            node = std::move(m);
        } else {
            auto s = std::make_unique<CMlScript>(27);
            base = s->GetBase();
            scripts = {s->GetLower(), s->GetUpper()};
            node = std::move(s);
        }
        CMlCharacter* x = base->AddChild(Italic("x"));
        std::vector<CMlCharacter*> letters;
        for (CMlBox* box : scripts) letters.push_back(box->AddChild(Italic("a")));
        int mode = 2;
        double size = 12;
        std::string unit = "pt";
        double script_size = 7;
        std::string script_unit = "pt";
        node->ApplyFontSize(mode, size, unit, script_size, script_unit);
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(x->attribute.size, 12) << multi;
        for (CMlCharacter* letter : letters) EXPECT_EQ(letter->attribute.size, 7) << multi;
    }
}

TEST_F(ScriptsTest, EveryPairCodeInSixNotations) {
    const std::string x = Qc("x");
    const auto t = [](int code, const std::string& boxes) {
        return "\\T(" + std::to_string(code) + "){" + boxes + "}";
    };
    const std::string none = "<none/>";
    const std::string pre = "<mprescripts/>";
    const ScriptCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"subscript and superscript",
         Multi({}, {15}),
         {x + t(15, Qb("a") + Qb("b")), "{x}_{a}^{b}", "<msubsup>" + Mi("x") + Mi("a") + Mi("b") + "</msubsup>",
          " x _( a )^( b )", " x _( a )^( b )", "x sub a super b,"},
         ""},
        {"subscript",
         Multi({}, {16}),
         {x + t(16, Qb("a")), "{x}_{a}", "<msub>" + Mi("x") + Mi("a") + "</msub>", " x _( a )", " x _( a )",
          "x sub a,"},
         ""},
        {"superscript",
         Multi({}, {17}),
         {x + t(17, Qb("b")), "{x}^{b}", "<msup>" + Mi("x") + Mi("b") + "</msup>", " x ^( b )", " x ^( b )",
          "x to the power of b,"},
         ""},
        {"left subscript and superscript",
         Multi({18}, {}),
         {t(18, Qb("p") + Qb("q")) + x, "{}_{p}^{q}{x}",
          "<mmultiscripts>" + Mi("x") + pre + Mi("p") + Mi("q") + "</mmultiscripts>", "{::}_( p )^( q ) x ", " x ",
          "x"},
         Warned({"mid", "script"})},
        {"left subscript",
         Multi({19}, {}),
         {t(19, Qb("p")) + x, "{}_{p}{x}", "<mmultiscripts>" + Mi("x") + pre + Mi("p") + none + "</mmultiscripts>",
          "{::}_( p ) x ", " x ", "x"},
         Warned({"mid", "script"})},
        {"left superscript",
         Multi({20}, {}),
         {t(20, Qb("q")) + x, "{}^{q}{x}", "<mmultiscripts>" + Mi("x") + pre + none + Mi("q") + "</mmultiscripts>",
          "{::}^( q ) x ", " x ", "x"},
         Warned({"mid", "script"})},
        {"two pairs after the base",
         Multi({}, {16, 17}),
         {x + t(16, Qb("a")) + t(17, Qb("d")), "{x}_{a}{}^{d}",
          "<mmultiscripts>" + Mi("x") + Mi("a") + none + none + Mi("d") + "</mmultiscripts>", " x _( a ){}^( d )",
          " x _( a )", "x sub a,"},
         Warned({"mid", "script"})},
        // The order in LaTeX: the pairs before the base on empty bases, the base with its first pair, then the
        // later pairs on empty bases.
        {"pairs on both sides",
         Multi({19, 18}, {15, 16}),
         {t(19, Qb("p")) + t(18, Qb("r") + Qb("s")) + x + t(15, Qb("a") + Qb("b")) + t(16, Qb("c")),
          "{}_{p}{}_{r}^{s}{x}_{a}^{b}{}_{c}",
          "<mmultiscripts>" + Mi("x") + Mi("a") + Mi("b") + Mi("c") + none + pre + Mi("p") + none + Mi("r") + Mi("s") +
              "</mmultiscripts>",
          "{::}_( p ){::}_( r )^( s ) x _( a )^( b ){}_( c )", " x _( a )^( b )", "x sub a super b,"},
         Warned({"mid", "script"})},
        {"no pairs",
         Multi({}, {}),
         {x, "{x}", "<mmultiscripts>" + Mi("x") + "</mmultiscripts>", " x ", " x ", "x"},
         Warned({"mid", "script"})},
    };
    Check(cases);
}

TEST_F(ScriptsTest, PowersSpokenAsSquaredAndCubed) {
    const auto power = [](const char* exponent) {
        auto node = std::make_unique<CMlMultiScript>(0, 1);
        node->post_codes[0] = 17;
        node->GetBase()->AddChild(Italic("x"));
        node->post_superscripts[0]->AddChild(std::make_unique<CMlCharacter>(exponent, 0, 0));
        return node;
    };
    struct Case {
        const char* exponent;
        const char* spoken;  // what the superscript alone says
        const char* speech;
    };
    const Case cases[] = {
        {"2", "2", "x squared"},
        {"3", "3", "x cubed"},
        {"4", "4", "x to the power of 4,"},
        // Only the exact words: a number that begins with 2 is a power like any other.
        {"23", "2 3", "x to the power of 2 3,"},
        {"n", "n", "x to the power of n,"},
    };
    CMlConversionScope scope(preference_, -1);
    for (const Case& c : cases) {
        auto node = power(c.exponent);
        ASSERT_EQ(node->post_superscripts[0]->GenerateMathSpeech({}), c.spoken);
        EXPECT_EQ(ml_notations_in_row(std::move(node)).speech, c.speech) << c.exponent;
    }
    // The end clause does not change a power.
    speech_options_t ends;
    ends.all_end_clause = 1;
    EXPECT_EQ(power("2")->GenerateMathSpeech(ends), "x squared");
    EXPECT_EQ(Multi({}, {16})()->GenerateMathSpeech(ends), "x sub a end sub");
    EXPECT_EQ(Multi({}, {15})()->GenerateMathSpeech(ends), "x sub a super b end subsuper");
}

TEST_F(ScriptsTest, LogarithmWithABaseInMathematica) {
    const auto log = [](std::initializer_list<const char*> base, const char* subscript) {
        auto node = std::make_unique<CMlMultiScript>(0, 1);
        node->post_codes[0] = 16;
        for (const char* text : base) node->GetBase()->AddChild(std::make_unique<CMlCharacter>(text, 0, 0));
        node->post_subscripts[0]->AddChild(std::make_unique<CMlCharacter>(subscript, 0, 0));
        return node;
    };
    CMlConversionScope scope(preference_, -1);
    ASSERT_EQ(CMlCharacter("log", 0, 0).GenerateMathematica({}), " log ");
    EXPECT_EQ(log({"log"}, "2")->GenerateMathematica({}), " log2");
    EXPECT_EQ(log({"log"}, "10")->GenerateMathematica({}), " log(10)");
    EXPECT_TRUE(log({"log"}, "2")->IsLogWithBase({}));
    // Two characters in the base are parenthesised, which also keeps the logarithm test from matching.
    EXPECT_EQ(log({"lo", "g"}, "2")->GenerateMathematica({}), "( lo  g )_2");
    EXPECT_FALSE(log({"lo", "g"}, "2")->IsLogWithBase({}));
    // Only exactly one subscript after the base.
    auto both = log({"log"}, "2");
    both->post_codes[0] = 15;
    EXPECT_FALSE(both->IsLogWithBase({}));
    EXPECT_FALSE(MakeMulti({19}, {16})->IsLogWithBase({}));
}

TEST_F(ScriptsTest, APairOfAnUnknownCodeKeepsTheBase) {
    // A pair whose code does not belong to its side is left out with a warning; the base and the other pairs
    // stay.
    const std::string x = Qc("x");
    const ScriptCase cases[] = {
        {"single pair of no code",
         Multi({}, {0}),
         {x + "\\T(0){" + Qb("b") + "}", "{x}", Mi("x"), " x ", " x ", "x"},
         Warned({"script", "script", "script", "script", "script"})},
        {"left code after the base",
         Multi({}, {18, 17}),
         {x + "\\T(18){" + Qb("b") + "}\\T(17){" + Qb("d") + "}", "{x}{}^{d}",
          "<mmultiscripts>" + Mi("x") + "<none/>" + Mi("d") + "</mmultiscripts>", " x {}^( d )", " x ", "x"},
         "The Equation was not converted : script\n"
         "The Equation was not converted : script\n"
         "The Equation was not converted : script\n"
         "The Equation was not converted : mid\n"
         "The Equation was not converted : script\n"
         "The Equation was not converted : script\n"
         "The Equation was not converted : script\n"},
        {"right code before the base",
         Multi({15}, {16}),
         {"\\T(15){" + Qb("q") + "}" + x + "\\T(16){" + Qb("a") + "}", "{x}_{a}",
          "<mmultiscripts>" + Mi("x") + Mi("a") + "<none/><mprescripts/></mmultiscripts>", " x _( a )", " x _( a )",
          "x sub a,"},
         Warned({"script", "script", "script", "mid", "script"})},
    };
    Check(cases);
}

TEST_F(ScriptsTest, TheBaseContentStandsBetweenTheTemplates) {
    // A base of two characters: its content without the box around it.
    auto node = std::make_unique<CMlMultiScript>(0, 1);
    node->post_codes[0] = 16;
    node->GetBase()->AddChild(Italic("x"));
    node->GetBase()->AddChild(Italic("y"));
    node->post_subscripts[0]->AddChild(Italic("a"));
    EXPECT_EQ(node->GenerateQvf({}), Qc("x") + Qc("y") + "\\T(16){" + Qb("a") + "}");
}

TEST_F(ScriptsTest, AFailingBoxFailsTheMathML) {
    class FailingLeaf : public CMlBase {
    public:
        bool GenerateMathML(CMlMathMLDocument&, CMlMathMLElement, bool, bool, const mathml_export_options_t&) override {
            return false;
        }
    };
    for (int code = 21; code <= 29; ++code) {
        CMlScript script(code);
        script.GetLower()->AddChild(std::make_unique<FailingLeaf>());
        script.GetUpper()->AddChild(std::make_unique<FailingLeaf>());
        EXPECT_EQ(ml_mathml_of(script), "FAILED") << code;
    }
    for (std::vector<int> post : {std::vector<int>{15}, std::vector<int>{16, 17}}) {
        CMlMultiScript multi(0, int(post.size()));
        for (std::size_t i = 0; i < post.size(); ++i) multi.post_codes[i] = post[i];
        multi.post_subscripts[0]->AddChild(std::make_unique<FailingLeaf>());
        EXPECT_EQ(ml_mathml_of(multi), "FAILED") << post.size();
    }
    CMlMultiScript left(1, 0);
    left.pre_codes[0] = 20;
    left.pre_superscripts[0]->AddChild(std::make_unique<FailingLeaf>());
    EXPECT_EQ(ml_mathml_of(left), "FAILED");
}

}  // namespace

namespace {

TEST(ScriptBoxes, ChildrenInTheirOrder) {
    // The child list owns the boxes: the base, then each pair before the base (subscript, superscript), then
    // each pair after it.
    EXPECT_EQ(ml_dump_tree(*MakeMulti({19, 20}, {15})),
              "CMlMultiScript pre=19,20 post=15\n"
              "  CMlBox\n"
              "    CMlCharacter \"x\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"p\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"q\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"r\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"s\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"a\" {face=4}\n"
              "  CMlBox\n"
              "    CMlCharacter \"b\" {face=4}\n");
    CMlScript script(21);
    ASSERT_EQ(script.GetChildCount(), 3u);
    EXPECT_EQ(script.GetChild(0), script.GetBase());
    EXPECT_EQ(script.GetChild(1), script.GetLower());
    EXPECT_EQ(script.GetChild(2), script.GetUpper());
    EXPECT_EQ(script.kind, CML_KIND_SCRIPT);
    EXPECT_EQ(CMlMultiScript(0, 0).kind, CML_KIND_MULTI_SCRIPT);
}

}  // namespace
