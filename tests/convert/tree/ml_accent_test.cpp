// Accents, wide symbols and horizontal braces in the six notations.
#include "convert/tree/accents/ml_accent.h"
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/accents/ml_wide.h"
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

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

std::string Qb(const std::string& letter) { return "\\B{\\C[,,,,,,,4,0,](" + letter + ")}"; }
std::string Mi(const std::string& letter) { return "<mi mathvariant=\"italic\">" + letter + "</mi>"; }
// The mark as the writer holds it before it turns the text into a character reference.
std::string Mark(const std::string& hex) { return "<mo accent=\"true\">&amp;#x" + hex + ";</mo>"; }

// The accent templates: 48 left, 49 upper, 50 right.
std::function<std::unique_ptr<CMlBase>()> Accent(int kind, int code, const char* letter = "x") {
    return [=] {
        auto accent = std::make_unique<CMlAccent>(kind, code, kind == 0 ? 48 : kind == 1 ? 50 : 49);
        accent->box->AddChild(Italic(letter));
        return accent;
    };
}

std::function<std::unique_ptr<CMlBase>()> Wide(int symbol) {
    return [=] {
        auto wide = std::make_unique<CMlWide>(symbol);
        wide->box->AddChild(Italic("x"));
        return wide;
    };
}

std::function<std::unique_ptr<CMlBase>()> Horizontal(int placement, int code) {
    return [=] {
        auto brace = std::make_unique<CMlUpperLowerHorizontal>(placement, code);
        brace->base_box->AddChild(Italic("a"));
        brace->label_box->AddChild(Italic("n"));
        return brace;
    };
}

std::string Warn(std::initializer_list<const char*> messages) {
    std::string text;
    for (const char* message : messages) text += std::string("The Equation was not converted : ") + message + "\n";
    return text;
}

std::string Unsupported(int code) {
    return "The Accent is not supported. Converted to '?' : " + std::to_string(code) + "\n";
}

using AccentCase = MlNodeCase;

class AccentTest : public MlNodeTest {};

std::string Upper(int code) { return "\\T(49){" + Qb("x") + "\\A(2," + std::to_string(code) + ")}"; }
std::string Over(const std::string& hex) { return "<mover>" + Mi("x") + Mark(hex) + "</mover>"; }

TEST_F(AccentTest, UpperAccentsInSixNotations) {
    const AccentCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"bar",
         Accent(2, 2),
         {Upper(2), "\\bar{x}", Over("af"), "bar( x )", " x ", "x over bar"},
         Warn({"special upper accent"})},
        {"arrow",
         Accent(2, 3),
         {Upper(3), "\\vec{x}", Over("2192"), "vec( x )", "Overscript[x,\\[RightArrow]]", "x vector"},
         ""},
        {"tilde",
         Accent(2, 4),
         {Upper(4), "\\tilde{x}", Over("2dc"), " x ", "Overscript[x,\\[Tilde]]", "x over tilde"},
         Warn({"special upper accent"})},
        {"dot",
         Accent(2, 8),
         {Upper(8), "\\dot{x}", Over("2d9"), "dot( x )", "Overscript[x,\\[Bullet]]", "x over dot"},
         ""},
        {"double dot",
         Accent(2, 9),
         {Upper(9), "\\ddot{x}", Over("a8"), "ddot( x )", " x ", "x over double dot"},
         Warn({"special upper accent"})},
        {"triple dot",
         Accent(2, 10),
         {Upper(10), "\\dddot{x}", Over("20db"), "dddot( x )", " x ", "x over triple dot"},
         Warn({"special upper accent"})},
        {"check",
         Accent(2, 11),
         {Upper(11), "\\check{x}", Over("2713"), " x ", " x ", "x"},
         Warn({"check", "special upper accent", "check"})},
        // The character of the embellishment table's entity "Hat".
        {"hat",
         Accent(2, 12),
         {Upper(12), "\\hat{x}", Over("5e"), "hat( x )", "Overscript[x,\\[Wedge]]", "x over hat"},
         ""},
        {"breve",
         Accent(2, 13),
         {Upper(13), "\\breve{x}", Over("2d8"), " x ", " x ", "x"},
         Warn({"brave", "special upper accent", "brave"})},
        {"acute",
         Accent(2, 14),
         {Upper(14), "\\acute{x}", Over("b4"), " x ", "Overscript[x,']", "x"},
         Warn({"acute", "acute"})},
        {"grave",
         Accent(2, 16),
         {Upper(16), "\\grave{x}", Over("2035"), " x ", " x ", "x"},
         Warn({"grave", "special upper accent", "grave"})},
        {"double acute",
         Accent(2, 19),
         {Upper(19), "{x}", Over("2dd"), " x ", "Overscript[x,\"]", "x"},
         Warn({"upper hacute accent", "upper hacute accent", "upper hacute accent"})},
        {"ring",
         Accent(2, 20),
         {Upper(20), "{x}", Over("b0"), " x ", "Overscript[x,degree]", "x over degree"},
         Warn({"upper circle accent", "upper circle accent"})},
        {"frown",
         Accent(2, 25),
         {Upper(25), "{x}", Over("003F"), " x ", " x ", "x"},
         Warn({"frawn"}) + Unsupported(25) + Warn({"frawn", "special upper accent", "frawn"})},
        {"left-right arrow",
         Accent(2, 26),
         {Upper(26), "{x}", Over("003F"), " x ", "Overscript[x,\\[LeftRightArrow]]", "x"},
         Warn({"special upper accent"}) + Unsupported(26) + Warn({"special upper accent", "special upper accent"})},
        {"left arrow",
         Accent(2, 27),
         {Upper(27), "{x}", Over("003F"), " x ", "Overscript[x,\\[LeftArrow]]", "x"},
         Warn({"special upper accent"}) + Unsupported(27) + Warn({"special upper accent", "special upper accent"})},
        {"right harpoon",
         Accent(2, 28),
         {Upper(28), "{x}", Over("003F"), " x ", "Overscript[x,\\[RightVector]]", "x"},
         Warn({"special upper accent"}) + Unsupported(28) + Warn({"special upper accent", "special upper accent"})},
        {"left harpoon",
         Accent(2, 29),
         {Upper(29), "{x}", Over("003F"), " x ", "Overscript[x,\\[LeftVector]]", "x"},
         Warn({"special upper accent"}) + Unsupported(29) + Warn({"special upper accent", "special upper accent"})},
        {"code without a mark",
         Accent(2, 0),
         {Upper(0), "{x}", Over("003F"), " x ", " x ", "x"},
         Warn({"special upper accent"}) + Unsupported(0) +
             Warn({"special upper accent", "special upper accent", "special upper accent"})},
    };
    Check(cases);
}

TEST_F(AccentTest, RightAndLeftAccentsInSixNotations) {
    const auto right = [](int code) { return "\\T(50){" + Qb("f") + "\\A(1," + std::to_string(code) + ")}"; };
    const auto sup = [](const char* hex) { return "<msup>" + Mi("f") + Mark(hex) + "</msup>"; };
    const auto left = [](int code) { return "\\T(48){" + Qb("f") + "\\A(0," + std::to_string(code) + ")}"; };
    const auto pre = [](const char* hex) {
        return "<mmultiscripts>" + Mi("f") + "<mprescripts/><none/>" + Mark(hex) + "</mmultiscripts>";
    };
    const AccentCase cases[] = {
        {"prime", Accent(1, 5, "f"), {right(5), "{f}'", sup("2032"), " f '", " f '", "f prime"}, ""},
        {"double prime", Accent(1, 6, "f"), {right(6), "{f}''", sup("2033"), " f ''", " f ''", "f double prime"}, ""},
        {"triple prime",
         Accent(1, 7, "f"),
         {right(7), "{f}'''", sup("2034"), " f '''", " f '''", "f triple prime"},
         ""},
        {"degree",
         Accent(1, 21, "f"),
         {right(21), "\\mathop {f}\\nolimits^{\\circ}", sup("b0"), " f ", " f Degree", "f degree"},
         Warn({"degree"})},
        // A mark that has no form after a box: the caller hears of the content that is missing.
        {"bar after the box",
         Accent(1, 2, "f"),
         {right(2), "{f}", sup("af"), " f ", " f ", "f"},
         Warn({"script", "script", "script", "script"})},
        {"back prime",
         Accent(0, 16, "f"),
         {left(16), "{f}", pre("2035"), " f ", " f ", "f"},
         Warn({"left bprime accent", "left bprime accent", "script", "left bprime accent"})},
        // A left prime is written as a right one where the notation has primes.
        {"prime before the box",
         Accent(0, 5, "f"),
         {left(5), "{}'{f}", pre("2032"), " f '", " f '", "f"},
         Warn({"script", "left prime accent"})},
    };
    Check(cases);
}

TEST_F(AccentTest, AccentKindsNoNotationKnowsAreWarnings) {
    const AccentCase cases[] = {
        {"accent below",
         [] {
             auto accent = std::make_unique<CMlAccent>(3, 2, CMlAccent::kBareElement);
             accent->box->AddChild(Italic("x"));
             return accent;
         },
         {"\\A(3,2){\\C[,,,,,,,4,0,](x)}", "{x}", "", "", "", ""},
         Warn({"accent", "accent", "accent", "accent", "accent"})},
    };
    Check(cases);
}

TEST_F(AccentTest, BareAccentWritesTheBoxContent) {
    CMlAccent bare(2, 2, CMlAccent::kBareElement);
    bare.box->AddChild(Italic("x"));
    bare.box->AddChild(Italic("y"));
    EXPECT_EQ(bare.GenerateQvf({}), "\\A(2,2){\\C[,,,,,,,4,0,](x)\\C[,,,,,,,4,0,](y)}");
    CMlAccent empty(1, 5, 0);
    EXPECT_EQ(empty.GenerateQvf({}), "\\A(1,5){}");
    // An accent with formatting of its own on a Mac target.
    CMlAccent red(2, 3, CMlAccent::kBareElement);
    red.attribute = ml_root_attribute();
    red.attribute.face = CMlAttribute::kFaceBold;
    red.attribute.color_index = 128;
    red.box->AddChild(Italic("v"));
    cml_import_settings_t mac;
    mac.platform = 1;
    mac.version = 600;
    EXPECT_EQ(red.GenerateQvf(mac), "\\A[,,,,,,12,2,128,1](2,3){\\C[,,,,,,,4,0,1](v)}");
}

// A node that says it is a box but writes its content without the box keyword, as a box holding only it does.
class UnwrappedBox : public CMlBase {
public:
    UnwrappedBox() : CMlBase(CML_KIND_BOX) {}
    void AppendQvf(std::string& out, const cml_import_settings_t&) override { out += "\\C(x)"; }
};

TEST_F(AccentTest, BareAccentStripsOnlyARealBoxWrapper) {
    CMlAccent accent(2, 2, CMlAccent::kBareElement);
    accent.box->AddChild(std::make_unique<UnwrappedBox>());
    ASSERT_EQ(accent.box->GenerateQvf({}), "\\C(x)");
    EXPECT_EQ(accent.GenerateQvf({}), "\\A(2,2){\\C(x)}");

    struct Case {
        const char* text;
        const char* content;
    };
    const Case cases[] = {
        {"\\B{\\C(x)}", "\\C(x)"},
        {"\\B{}", ""},
        {"\\B{\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}}", "\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}"},
        {"\\B{\\C(\\})}", "\\C(\\})"},                         // an escaped brace is text
        {"\\B{\\C(x)}\\B{\\C(y)}", "\\B{\\C(x)}\\B{\\C(y)}"},  // two boxes are not one
        {"\\C(x)", "\\C(x)"},
        {"\\B{x", "\\B{x"},
        {"", ""},
        {"}", "}"},
    };
    for (const Case& c : cases) EXPECT_EQ(cml_qvf_box_content(c.text), c.content) << c.text;
}

TEST_F(AccentTest, MathMLOptions) {
    // The frown's notice goes before the accent when comments are asked for.
    mathml_export_options_t comments;
    comments.warning_comments = 1;
    auto frown = Accent(2, 25)();
    EXPECT_EQ(ml_mathml_of(*frown, comments),
              "<!--The Accent is not supported. Converted to '?' : 25--><mover>" + Mi("x") + Mark("003F") + "</mover>");
    // Names instead of numbers.
    mathml_export_options_t names;
    names.entity_form = 2;
    EXPECT_EQ(ml_mathml_of(*Accent(2, 2)(), names),
              "<mover>" + Mi("x") + "<mo accent=\"true\">&amp;macr;</mo></mover>");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), Unsupported(25));
}

TEST_F(AccentTest, SpokenWordsWithDashes) {
    speech_options_t dashes;
    dashes.dash_between = 1;
    EXPECT_EQ(Accent(2, 9)()->GenerateMathSpeech(dashes), "x over double-dot");
    EXPECT_EQ(Accent(1, 6, "f")()->GenerateMathSpeech(dashes), "f double-prime");
}

TEST_F(AccentTest, WideSymbolsInSixNotations) {
    const auto over = [](const char* hex) {
        return "<mover>" + Mi("x") +
               "<mstyle thickmathspace=\"100%\"><mo accent=\"true\" lspace=\"thickmathspace\" "
               "rspace=\"thickmathspace\">&amp;#x" +
               hex + ";</mo></mstyle></mover>";
    };
    const AccentCase cases[] = {
        {"wide hat",
         Wide(523),
         {"\\T(53){" + Qb("x") + "\\VS(523)}", "\\widehat{x}", over("2c6"), " x ", " x ", "x"},
         Warn({"wide hat", "wide hat", "wide hat"})},
        {"wide triangle",
         Wide(525),
         {"\\T(53){" + Qb("x") + "\\VS(525)}", "\\stackrel\\bigtriangleup{x}", over("25b3"), " x ", " x ", "x"},
         Warn({"wide triangle", "wide triangle", "wide triangle"})},
        // Any other wide symbol is not lost silently either.
        {"other wide symbol",
         Wide(524),
         {"\\T(53){" + Qb("x") + "\\VS(524)}", "", over("2dc"), " x ", " x ", "x"},
         Warn({"wide symbol", "wide symbol", "wide symbol", "wide symbol"})},
    };
    Check(cases);
    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    CMlConversionScope scope(preference_, -1);
    EXPECT_EQ(ml_notations_in_row(Wide(523)(), wiki).latex, "\\widehat{x}");
    EXPECT_EQ(ml_notations_in_row(Wide(525)(), wiki).latex, "\\stackrel\\bigtriangleup{x}");
}

TEST_F(AccentTest, HorizontalBracesInSixNotations) {
    const auto qvf = [](int placement, int code) {
        return "\\T(" + std::to_string(placement) + "){" + Qb("a") + Qb("n") + "\\V(" + std::to_string(code) + ")}";
    };
    const auto stacked = [](const char* element, const char* hex) {
        const std::string e = element;
        return "<" + e + "><" + e + ">" + Mi("a") + "<mo>&amp;#x" + hex + ";</mo></" + e + ">" + Mi("n") + "</" + e +
               ">";
    };
    const AccentCase cases[] = {
        {"over brace",
         Horizontal(3, 15),
         {qvf(3, 15), "\\overbrace{a}^{n}", stacked("mover", "23de"), " a ", " a ", "a"},
         Warn({"horizontal over brace", "horizontal over brace", "horizontal over brace"})},
        {"under brace",
         Horizontal(4, 16),
         {qvf(4, 16), "\\underbrace{a}_{n}", stacked("munder", "23df"), " a ", " a ", "a"},
         Warn({"horizontal upder brace", "horizontal upder brace", "horizontal upder brace"})},
        {"over bracket",
         Horizontal(3, 17),
         {qvf(3, 17), "\\mathop{a}\\limits^{n}", stacked("mover", "23b4"), " a ", " a ", "a"},
         Warn({"horizontal over bracket", "horizontal over bracket", "horizontal over bracket",
               "horizontal over bracket"})},
        {"under bracket",
         Horizontal(4, 18),
         {qvf(4, 18), "\\mathop{a}\\limits_{n}", stacked("munder", "23b5"), " a ", " a ", "a"},
         Warn({"horizontal under bracket", "horizontal under bracket", "horizontal under bracket",
               "horizontal under bracket"})},
        {"over parenthesis",
         Horizontal(3, 19),
         {qvf(3, 19), "\\mathop{a}\\limits^{n}", stacked("mover", "23dc"), " a ", " a ", "a"},
         Warn({"horizontal over parentheses", "horizontal over parentheses", "horizontal over parentheses",
               "horizontal over parentheses"})},
        {"under parenthesis",
         Horizontal(4, 20),
         {qvf(4, 20), "\\mathop{a}\\limits_{n}", stacked("munder", "23dd"), " a ", " a ", "a"},
         Warn({"horizontal under parentheses", "horizontal under parentheses", "horizontal under parentheses",
               "horizontal under parentheses"})},
        // An under brace placed over is neither: its character is written, every other notation warns.
        {"under brace placed over",
         Horizontal(3, 16),
         {qvf(3, 16), "\\mathop{a}\\limits^{n}", stacked("mover", "23df"), " a ", " a ", "a"},
         Warn({"under-over variable", "under-over variable", "under-over variable", "under-over variable"})},
        // A placement other than 3 is lower.
        {"placement 0",
         Horizontal(0, 16),
         {qvf(0, 16), "\\underbrace{a}_{n}", stacked("munder", "23df"), " a ", " a ", "a"},
         Warn({"horizontal upder brace", "horizontal upder brace", "horizontal upder brace"})},
        // The converter's decorations have no character: MathML fails with error 3.
        {"over decoration",
         Horizontal(3, 70),
         {qvf(3, 70), "\\mathop{a}\\limits^{n}", "FAILED", " a ", " a ", "a"},
         Warn({"over variable", "over variable", "over variable", "over variable"}),
         3},
        {"under decoration",
         Horizontal(4, 89),
         {qvf(4, 89), "\\mathop{a}\\limits_{n}", "FAILED", " a ", " a ", "a"},
         Warn({"under variable", "under variable", "under variable", "under variable"}),
         3},
        {"other code",
         Horizontal(4, 79),
         {qvf(4, 79), "\\mathop{a}\\limits_{n}", "FAILED", " a ", " a ", "a"},
         Warn({"under-over variable", "under-over variable", "under-over variable", "under-over variable"}),
         3},
    };
    Check(cases);
}

TEST_F(AccentTest, HorizontalBraceOptionsAndFailure) {
    CMlConversionScope scope(preference_, -1);
    latex_export_options_t wiki;
    wiki.flavour = 2;
    EXPECT_EQ(Horizontal(3, 15)()->GenerateLatex(wiki), "\\overset{n}{\\overbrace{a}}");
    EXPECT_EQ(Horizontal(4, 16)()->GenerateLatex(wiki), "\\underset{n}{\\underbrace{a}}");
    wiki.warning_comments = 1;
    // The bracket is left out; the content keeps its label.
    EXPECT_EQ(Horizontal(3, 17)()->GenerateLatex(wiki),
              "%The Equation was not converted:horizontal over bracket\n\\overset{n}{a}");

    // The failure names the node for the caller.
    EXPECT_EQ(ml_mathml_of(*Horizontal(3, 72)()), "FAILED");
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlUpperLowerHorizontal::GenerateMathML");
}

}  // namespace
