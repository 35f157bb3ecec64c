// The composite nodes that hold rows: box, slot, phantom, frame and strike.
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_enclosure.h"
#include "convert/tree/boxes/ml_phantom.h"
#include "convert/tree/boxes/ml_slot.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Builds a character whose attribute is marked present with the italic face, so each case's
// expected output shows how an italic letter maps into every notation.
std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

// Like Italic, but with the attribute present and face 0, so a word such as "sin" or "log" reaches
// the row as a non-italic character; the row test relies on this for function names.
std::unique_ptr<CMlCharacter> Upright(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = 0;
    return character;
}

// Gives the node's box the letters as italic characters.
template <class Node>
std::unique_ptr<Node> Holding(std::unique_ptr<Node> node, std::initializer_list<const char*> letters) {
    // Each letter is appended to node->box in the order given, so Node must expose a box member;
    // the node is returned so a case can build it inline in its factory lambda.
    for (const char* letter : letters) node->box->AddChild(Italic(letter));
    return node;
}

using BoxCase = MlNodeCase;

// The fixture adds nothing to MlNodeTest; Check and preference_ come from there.
class BoxTest : public MlNodeTest {};

// This is the exact text the warning singleton holds after one frame-box LaTeX conversion in the
// non-default flavour below, compared whole against GetText.
constexpr char kFrameWarning[] = "The Equation was not converted : Frame box\n";

// Each case gives a name, a factory, six expected strings in the order MlNodeCase fixes (QVF text,
// LaTeX and MathML first) and the expected warning text. Check runs every case.
TEST_F(BoxTest, BoxesSlotsAndPhantoms) {
    const BoxCase cases[] = {
        {"empty box", [] { return std::make_unique<CMlBox>(); }, {"\\B{}", "", "<mspace/>", "", "", ""}, ""},
        // A box is a box in QVF text even around one character: the reader takes nothing else as a slot.
        {"box of one character",
         [] {
             // QVF keeps the \B wrapper around a lone character, while LaTeX and MathML unwrap it
             // to the single letter.
             auto box = std::make_unique<CMlBox>();
             box->AddChild(Italic("x"));
             return box;
         },
         {"\\B{\\C[,,,,,,,4,0,](x)}", "x", "<mi mathvariant=\"italic\">x</mi>", " x ", " x ", "x"},
         ""},
        {"bold box of two characters",
         [] {
             auto box = std::make_unique<CMlBox>();
             // The bold face on the box wraps the LaTeX in \mathbf, while the MathML keeps each
             // child's own italic mathvariant inside a plain mrow.
             box->attribute.present = true;
             box->attribute.face = CMlAttribute::kFaceBold;
             box->AddChild(Italic("a"));
             box->AddChild(Italic("b"));
             return box;
         },
         {"\\B{\\C[,,,,,,,4,0,](a)\\C[,,,,,,,4,0,](b)}", "\\mathbf{ab}",
          "<mrow><mi mathvariant=\"italic\">a</mi><mi mathvariant=\"italic\">b</mi></mrow>", " a  b ", " a  b ", "a b"},
         ""},
        {"box around a box",
         [] {
             auto box = std::make_unique<CMlBox>();
             // AddChild returns the added child, so the chain puts y inside the inner box; the
             // expected QVF shows one \B only, so the nested box collapses into its parent.
             box->AddChild(std::make_unique<CMlBox>())->AddChild(Italic("y"));
             return box;
         },
         {"\\B{\\C[,,,,,,,4,0,](y)}", "y", "<mi mathvariant=\"italic\">y</mi>", " y ", " y ", "y"},
         ""},
        {"large slot",
         [] { return Holding(std::make_unique<CMlSlot>(CMlSlot::kLargeSlotCode), {"x"}); },
         {"\\B{\\C[,,,,,,,4,0,](x)}", "\\mbox{\\Large $x$}",
          "<mstyle mathsize=\"145%\"><mi mathvariant=\"italic\">x</mi></mstyle>", " x ", " x ", "x"},
         ""},
        {"other slot",
         [] {
             // A slot code other than the large one gives a plain row in LaTeX and a bare mstyle
             // in MathML.
             return Holding(std::make_unique<CMlSlot>(12), {"x", "y"});
         },
         {"\\B{\\C[,,,,,,,4,0,](x)\\C[,,,,,,,4,0,](y)}", "xy",
          "<mstyle><mi mathvariant=\"italic\">x</mi><mi mathvariant=\"italic\">y</mi></mstyle>", " x  y ", " x  y ",
          "x y"},
         ""},
        {"phantom",
         [] {
             auto phantom = std::make_unique<CMlPhantom>();
             phantom->AddChild(Italic("x"));
             // A phantom's fifth expected string is empty, while the other five keep the content.
             phantom->AddChild(std::make_unique<CMlSymbol>(378, 0));
             return phantom;
         },
         {"\\B{\\C[,,,,,,,4,0,](x)\\S(378)}", "\\phantom{{x}+}",
          "<mphantom><mrow><mi mathvariant=\"italic\">x</mi><mo>&amp;#x2b;</mo></mrow></mphantom>", "", " x  + ",
          "x plus"},
         ""},
    };
    // An empty warning string in a case means no warning may be raised by any of its outputs.
    Check(cases);
}

TEST_F(BoxTest, LargeSlotGivesItsBoxTheInheritedFormattingLarger) {
    std::unique_ptr<CMlBase> tree;
    // The scope stays alive through the conversion below and supplies the top equation's
    // formatting, which the dump shows as size=12 face=1.
    CMlConversionScope scope(preference_, -1);
    // The large slot gives its inner box the inherited size scaled up: 12 from the top equation
    // becomes 16.8, a factor of 1.4.
    ml_notations_in_row(Holding(std::make_unique<CMlSlot>(CMlSlot::kLargeSlotCode), {"x"}), {}, &tree);
    EXPECT_EQ(ml_dump_tree(*tree),
              "CMlTopEquation {size=12 face=1}\n"
              "  CMlBox\n"
              "    CMlSlot code=59\n"
              "      CMlBox {size=16.8 face=1}\n"
              "        CMlCharacter \"x\" {face=4}\n");
    // Asking again gives the same: the size comes from the ancestors, not from the box's own.
    auto* slot = static_cast<CMlSlot*>(
        static_cast<CMlTemplate*>(static_cast<CMlTemplate*>(tree.get())->GetChild(0))->GetChild(0));
    // The slot is reached through two GetChild(0) calls, relying on the dump's order: the top
    // equation's first child is the box, and that box's first child is the slot.
    EXPECT_EQ(slot->GenerateLatex({}), "\\mbox{\\Large $x$}");

    // Without a size above it the box gets no size of its own.
    CMlSlot alone(CMlSlot::kLargeSlotCode);
    // This slot never went through ml_notations_in_row, so no ancestor carries a size; the LaTeX
    // loses \Large and the box keeps kUnsetSize.
    alone.box->AddChild(Italic("x"));
    EXPECT_EQ(alone.GenerateLatex({}), "x");
    EXPECT_EQ(alone.box->attribute.size, CMlAttribute::kUnsetSize);
}

TEST_F(BoxTest, PhantomColoursItsContentAlways) {
    CMlPhantom phantom;
    CMlBase* x = phantom.AddChild(Italic("x"));
    // With the third argument false, SetColor on a phantom writes the colour and index into the
    // child's attribute and keeps the child's face. The phantom's own attribute stays not present;
    // 0x00FF00 dumps as lowercase #00ff00.
    phantom.SetColor(0x00FF00, 130, false);
    EXPECT_EQ(ml_dump_attribute(x->attribute), "{color=#00ff00 color_index=130 face=4}");
    EXPECT_FALSE(phantom.attribute.present);
    CMlBox box;
    CMlBase* y = box.AddChild(Italic("y"));
    // The same call on a plain box leaves the child's attribute untouched, so pushing colour into
    // children is the phantom's behaviour here.
    box.SetColor(0x00FF00, 130, false);
    EXPECT_EQ(ml_dump_attribute(y->attribute), "{face=4}");
}

// Frame codes 1 to 4 draw partial frames with their own LaTeX, and code 6 draws a full box. Each
// of these cases expects three copies of the frame warning across its outputs.
TEST_F(BoxTest, Frames) {
    const BoxCase cases[] = {
        {"box frame",
         [] { return Holding(std::make_unique<CMlTempBox>(6), {"x"}); },
         {"\\T(57){\\B{\\C[,,,,,,,4,0,](x)}\\V(38,6)}", "\\fbox{${x}$}",
          "<menclose notation=\"box\" style=\"border:0.067em solid;padding:0.2em\"><mi "
          "mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"},
        {"left top frame",
         [] { return Holding(std::make_unique<CMlTempBox>(1), {"x"}); },
         {"\\T(57){\\B{\\C[,,,,,,,4,0,](x)}\\V(38,1)}", "\\left|\\!{\\overline {\\,{{x}}\\,}}\\right.",
          "<menclose notation=\"left top\" style=\"border-top:0.067em solid;padding-top:0.2em;border-left:0.067em "
          "solid;padding-left:0.2em\"><mi mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"},
        {"actuarial",
         [] { return Holding(std::make_unique<CMlTempBox>(2), {"n"}); },
         {"\\T(57){\\B{\\C[,,,,,,,4,0,](n)}\\V(38,2)}", "\\left.{\\overline{\\,{{n}}\\,}}\\!\\right|",
          "<menclose notation=\"actuarial\" style=\"border-top:0.067em solid;padding-top:0.2em;border-right:0.067em "
          "solid;padding-right:0.2em\"><mi mathvariant=\"italic\">n</mi></menclose>",
          " n ", " n ", "n"},
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"},
        {"left bottom",
         [] {
             return Holding(std::make_unique<CMlTempBox>(3), {"x", "y"});
         },
         {"\\T(57){\\B{\\C[,,,,,,,4,0,](x)\\C[,,,,,,,4,0,](y)}\\V(38,3)}",
          "\\left|\\!{\\underline{\\,{{xy}}\\,}}\\right.",
          "<menclose notation=\"left bottom\" style=\"border-bottom:0.067em "
          "solid;padding-bottom:0.2em;border-left:0.067em solid;padding-left:0.2em\"><mrow><mi "
          "mathvariant=\"italic\">x</mi>"
          "<mi mathvariant=\"italic\">y</mi></mrow></menclose>",
          " x  y ", " x  y ", "x y"},
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"},
        {"right bottom",
         [] { return Holding(std::make_unique<CMlTempBox>(4), {"x"}); },
         {"\\T(57){\\B{\\C[,,,,,,,4,0,](x)}\\V(38,4)}", "\\left.{\\underline{\\,{{x}}\\,}}\\!\\right|",
          "<menclose notation=\"right bottom\" style=\"border-right:0.067em "
          "solid;padding-right:0.2em;border-bottom:0.067em solid;padding-bottom:0.2em\"><mi "
          "mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"
         "The Equation was not converted : Frame box\n"},
    };
    // After Check, the remaining codes are checked only for their MathML notation and their LaTeX.
    Check(cases);

    // The MathML notations of the other frame codes; their LaTeX is a frame box.
    struct Notation {
        // The frame code passed to the CMlTempBox constructor.
        int frame;
        // The expected MathML notation attribute for that code.
        const char* notation;
    };
    // Traced from the table, codes 7, 8 and 9 all give circle, and -1 joins 0 and 11 as box.
    const Notation notations[] = {{0, "box"},    {5, "top bottom"},  {7, "circle"}, {8, "circle"},
                                  {9, "circle"}, {10, "roundedbox"}, {11, "box"},   {-1, "box"}};
    for (const Notation& n : notations) {
        auto frame = Holding(std::make_unique<CMlTempBox>(n.frame), {"x"});
        // The lines each notation draws are the enclosure's own test's.
        EXPECT_EQ(ml_mathml_of(*frame), std::string("<menclose notation=\"") + n.notation + "\" style=\"" +
                                            cml_enclosure_css(n.notation) +
                                            "\"><mi mathvariant=\"italic\">x</mi></menclose>");
        // Every code in this table yields the same \fbox LaTeX, unlike codes 1 to 4 in the cases
        // above.
        EXPECT_EQ(frame->GenerateLatex({}), "\\fbox{${x}$}");
    }
}

TEST_F(BoxTest, FramesOutsideLatexAreWarnings) {
    MlNotationSettings wiki;
    // The non-default flavour, under which a full frame box has no LaTeX of its own.
    wiki.latex.flavour = 2;
    // The scope is held for the rest of the test while the warning text is read.
    CMlConversionScope scope(preference_, -1);
    auto frame = Holding(std::make_unique<CMlTempBox>(6), {"x"});
    // Code 6 gives empty LaTeX in this flavour, and the singleton then holds exactly one
    // kFrameWarning line.
    EXPECT_EQ(frame->GenerateLatex(wiki.latex), "");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(), kFrameWarning);
    wiki.latex.warning_comments = 1;
    // With warning_comments set, the warning comes back as a LaTeX % comment line instead. Its
    // text drops the spaces around the colon that the singleton's text has.
    EXPECT_EQ(frame->GenerateLatex(wiki.latex), "%The Equation was not converted:Frame box\n");
    // The partial frames have their LaTeX in every dialect.
    EXPECT_EQ(Holding(std::make_unique<CMlTempBox>(4), {"x"})->GenerateLatex(wiki.latex),
              "\\left.{\\underline{\\,{{x}}\\,}}\\!\\right|");

    // A red frame on a Mac target: the template and stretchy attribute lists.
    CMlTempBox red(6);
    // The red frame's attribute is marked present, so its colour index and face reach the template
    // and stretchy attribute lists in the QVF below.
    red.attribute.present = true;
    red.attribute.color = 0xFF0000;
    red.attribute.color_index = 128;
    red.attribute.face = 1;
    cml_import_settings_t mac;
    // The platform and version settings decide what the \V attribute list carries; the template
    // list carries only the colour index 128.
    mac.platform = 1;
    mac.version = 600;
    // The box is still empty here, so it prints as \B{}; the content is added only afterwards, for
    // the MathML check.
    EXPECT_EQ(red.GenerateQvf(mac), "\\T[,,,,,,,,128,](57){\\B{}\\V[,,,,,,,1,128,1](38,6)}");
    red.box->AddChild(Italic("x"));
    // The colour 0xFF0000 wraps the whole menclose in an mstyle with a lowercase hex mathcolor.
    EXPECT_EQ(ml_mathml_of(red),
              "<mstyle mathcolor=\"#ff0000\"><menclose notation=\"box\" style=\"border:0.067em solid;padding:0.2em\">"
              "<mi mathvariant=\"italic\">x</mi></menclose></mstyle>");
}

// CMlThrough takes a strike code and a variation: the cases pass -1 for the strike and derive it
// from the variation, or give the strike directly with variation -1. Strike 99 matches none, so
// its MathML is empty and no warning is raised.
TEST_F(BoxTest, Strikes) {
    const BoxCase cases[] = {
        {"slash",
         [] { return Holding(std::make_unique<CMlThrough>(-1, 0), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(21)}", "\\rlap{/}{x}",
          "<menclose notation=\"updiagonalstrike\" style=\"background-image:linear-gradient(to top left,transparent "
          "calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),transparent calc(50% + "
          "0.033em))\"><mi mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "crossout x,"},
         "The Equation was not converted : slash through equation\n"
         "The Equation was not converted : slash through equation\n"},
        {"horizontal line",
         [] { return Holding(std::make_unique<CMlThrough>(-1, 1), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(23)}", "\\rlap{--}{x}",
          "<menclose notation=\"horizontalstrike\" style=\"background-image:linear-gradient(to bottom,transparent "
          "calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),transparent calc(50% + "
          "0.033em))\"><mi mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : horizontal through equation\n"
         "The Equation was not converted : horizontal through equation\n"
         "The Equation was not converted : horizontal through equation\n"},
        {"backslash",
         [] { return Holding(std::make_unique<CMlThrough>(-1, 17), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(36)}", "{x}",
          "<menclose notation=\"downdiagonalstrike\" style=\"background-image:linear-gradient(to top right,transparent "
          "calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),transparent calc(50% + "
          "0.033em))\"><mi mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : backslash through equation\n"
         "The Equation was not converted : backslash through equation\n"
         "The Equation was not converted : backslash through equation\n"
         "The Equation was not converted : backslash through equation\n"},
        {"cross",
         [] { return Holding(std::make_unique<CMlThrough>(-1, 18), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(37)}", "{x}",
          "<menclose notation=\"updiagonalstrike downdiagonalstrike\" style=\"background-image:linear-gradient(to top "
          "left,transparent calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),transparent "
          "calc(50% + 0.033em)),linear-gradient(to top right,transparent calc(50% - 0.033em),currentColor calc(50% - "
          "0.033em) calc(50% + 0.033em),transparent calc(50% + 0.033em))\"><mi "
          "mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "x"},
         "The Equation was not converted : cross through equation\n"
         "The Equation was not converted : cross through equation\n"
         "The Equation was not converted : cross through equation\n"
         "The Equation was not converted : cross through equation\n"},
        {"slash given without a variation",
         [] { return Holding(std::make_unique<CMlThrough>(21, -1), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(21)}", "{x}",
          "<menclose notation=\"updiagonalstrike\" style=\"background-image:linear-gradient(to top left,transparent "
          "calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),transparent calc(50% + "
          "0.033em))\"><mi mathvariant=\"italic\">x</mi></menclose>",
          " x ", " x ", "crossout x,"},
         "The Equation was not converted : slash through equation\n"
         "The Equation was not converted : slash through equation\n"
         "The Equation was not converted : slash through equation\n"},
        {"unknown strike",
         [] { return Holding(std::make_unique<CMlThrough>(99, -1), {"x"}); },
         {"\\T(56){\\B{\\C[,,,,,,,4,0,](x)}\\V(99)}", "{x}", "", " x ", " x ", "x"},
         ""},
    };
    // The warning counts differ per strike kind: two for the slash, three for the horizontal line
    // and the direct slash, and four for the backslash and the cross.
    Check(cases);

    // Maps each variation to the strike_code the constructor derives from it, and to that code's
    // MathML notation.
    struct Variation {
        int variation;
        int strike;
        const char* notation;
    };
    // The variation numbers and strike codes are separate sequences: variation 22 gives strike 25
    // (horizontal), 23 gives 22 (vertical), and only 21 maps to itself.
    const Variation variations[] = {{0, 21, "updiagonalstrike"},    {1, 23, "horizontalstrike"},
                                    {17, 36, "downdiagonalstrike"}, {18, 37, "updiagonalstrike downdiagonalstrike"},
                                    {22, 25, "horizontalstrike"},   {23, 22, "verticalstrike"},
                                    {24, 24, "verticalstrike"},     {21, 21, "updiagonalstrike"}};
    for (const Variation& v : variations) {
        CMlThrough through(-1, v.variation);
        // Streaming v.variation labels any failure with the variation that caused it.
        EXPECT_EQ(through.strike_code, v.strike) << v.variation;
        // With nothing added, the through's box prints as <mspace/> inside the menclose.
        EXPECT_EQ(ml_mathml_of(through), std::string("<menclose notation=\"") + v.notation + "\" style=\"" +
                                             cml_enclosure_css(v.notation) + "\"><mspace/></menclose>");
    }
}

TEST_F(BoxTest, StrikeOptions) {
    latex_export_options_t wiki;
    wiki.flavour = 2;
    // In the non-default flavour a slash uses \diagup pulled back by negative spaces instead of
    // the \rlap form Check expects.
    EXPECT_EQ(Holding(std::make_unique<CMlThrough>(-1, 0), {"x"})->GenerateLatex(wiki), "\\diagup\\!\\!\\!\\!{x}");
    EXPECT_EQ(Holding(std::make_unique<CMlThrough>(-1, 1), {"x"})->GenerateLatex(wiki), "{-}\\!\\!\\!{x}");
    wiki.warning_comments = 1;
    // Variation 23 is a vertical strike, which has no LaTeX in this flavour: the warning comment
    // is prepended and the content is kept as {x}.
    EXPECT_EQ(Holding(std::make_unique<CMlThrough>(-1, 23), {"x"})->GenerateLatex(wiki),
              "%The Equation was not converted:vertical through equation\n{x}");

    speech_options_t ends;
    // With all_end_clause set, the crossout gets a closing "end crossout" in place of the trailing
    // comma that the one-letter speech in Check ends with.
    ends.all_end_clause = 1;
    auto slash = Holding(std::make_unique<CMlThrough>(-1, 0), {"x", "y"});
    EXPECT_EQ(slash->GenerateMathSpeech(ends), "crossout x y end crossout");
    ends.dash_between = 1;
    // dash_between joins the closing words with a hyphen.
    EXPECT_EQ(slash->GenerateMathSpeech(ends), "crossout x y end-crossout");
}

// A script as the row's Mathematica text sees it.
class FakeScript : public CMlBase, public CMlMathematicaLimit {
public:
    // Stands in for a script child with fixed GenerateMathematica text. IsLimit returns limit_ and
    // writes variable only when limit_ is true, leaving the caller's string alone otherwise.
    FakeScript(std::string text, bool limit, std::string variable)
        : CMlBase(CML_KIND_SCRIPT), text_(std::move(text)), limit_(limit), variable_(std::move(variable)) {}
    std::string GenerateMathematica(const asciimath_options_t&) override { return text_; }
    bool IsLimit(const asciimath_options_t&, std::string& variable) override {
        if (limit_) variable = variable_;
        return limit_;
    }

private:
    std::string text_;
    bool limit_;
    std::string variable_;
};

class FakeMultiScript : public CMlBase, public CMlMathematicaLog {
public:
    // A multi-script child whose IsLogWithBase answer is fixed, so a row can be checked both with
    // and without a based logarithm in front of its arguments.
    FakeMultiScript(std::string text, bool log) : CMlBase(CML_KIND_MULTI_SCRIPT), text_(std::move(text)), log_(log) {}
    std::string GenerateMathematica(const asciimath_options_t&) override { return text_; }
    bool IsLogWithBase(const asciimath_options_t&) override { return log_; }

private:
    std::string text_;
    bool log_;
};

class FakeLeaf : public CMlBase {
public:
    // A child of any kind with fixed GenerateMathematica text; the row test uses it for fence and
    // fraction kinds.
    FakeLeaf(int kind, std::string text) : CMlBase(kind), text_(std::move(text)) {}
    std::string GenerateMathematica(const asciimath_options_t&) override { return text_; }

private:
    std::string text_;
};

TEST_F(BoxTest, RowMathematicaOfLimitsLogarithmsAndDerivatives) {
    using Add = std::function<void(CMlBox&)>;
    // Each Add appends one child to the row under test, so a case is just the list of additions in
    // order.
    const Add sin = [](CMlBox& b) { b.AddChild(Upright("sin")); };
    const Add log = [](CMlBox& b) { b.AddChild(Upright("log")); };
    // The based logarithm's text ends at its opening bracket and comma; the row then puts the
    // following children in parentheses.
    const Add log_base = [](CMlBox& b) { b.AddChild(std::make_unique<FakeMultiScript>("Log[2,", true)); };
    const Add power = [](CMlBox& b) { b.AddChild(std::make_unique<FakeMultiScript>("x^2", false)); };
    const Add x = [](CMlBox& b) { b.AddChild(Italic("x")); };
    const Add f = [](CMlBox& b) { b.AddChild(Italic("f")); };
    // A fence right after a based logarithm is taken as its parentheses, so its text follows
    // without extra ones.
    const Add paren = [](CMlBox& b) { b.AddChild(std::make_unique<FakeLeaf>(CML_KIND_FENCE, "(x)")); };
    // A limit script's own text " lim " is replaced: the row writes "limit", the following
    // children, and then " as " with the variable IsLimit wrote.
    const Add lim = [](CMlBox& b) { b.AddChild(std::make_unique<FakeScript>(" lim ", true, "x->0")); };
    // After a limit, a script that is not a limit leaves only itself and what follows in the
    // expected text, "g^2 x ".
    const Add script = [](CMlBox& b) { b.AddChild(std::make_unique<FakeScript>("g^2", false, "")); };
    // A fraction whose text is "D" makes a derivative of the next child, "D[ f ]"; any other
    // fraction text passes through unchanged.
    const Add d = [](CMlBox& b) { b.AddChild(std::make_unique<FakeLeaf>(CML_KIND_FRACTION, "D")); };
    const Add other_fraction = [](CMlBox& b) { b.AddChild(std::make_unique<FakeLeaf>(CML_KIND_FRACTION, "a/b")); };
    struct Case {
        const char* name;
        std::vector<Add> children;
        const char* text;
    };
    const Case cases[] = {
        {"plain row", {sin, x}, " sin  x "},
        {"logarithm with a base", {sin, log_base, x}, " sin Log[2,( x )"},
        {"a parenthesis is not doubled", {log_base, paren}, "Log[2,(x)"},
        {"logarithm written as a word", {log, x}, " log ( x )"},
        {"a script without a base", {power, x}, "x^2 x "},
        {"limit", {lim, f, x}, "limit  f  x  as x->0"},
        {"a later script ends the limit", {lim, f, script, x}, "g^2 x "},
        {"derivative", {d, f}, "D[ f ]"},
        {"other fraction", {other_fraction, f}, "a/b f "},
    };
    // Each case builds a fresh box, so no children carry over between cases; the name labels any
    // failure.
    for (const Case& c : cases) {
        CMlBox box;
        for (const Add& add : c.children) add(box);
        EXPECT_EQ(box.GenerateMathematica({}), c.text) << c.name;
    }
}

// IsSingleSymbol is true only for exactly one character or symbol child: an empty box, a second
// child or a nested box all make it false.
TEST_F(BoxTest, SingleSymbolBoxes) {
    CMlBox empty;
    EXPECT_FALSE(empty.IsSingleSymbol());
    CMlBox character;
    character.AddChild(Italic("x"));
    EXPECT_TRUE(character.IsSingleSymbol());
    CMlBox symbol;
    symbol.AddChild(std::make_unique<CMlSymbol>(57, 0));
    EXPECT_TRUE(symbol.IsSingleSymbol());
    symbol.AddChild(Italic("x"));
    EXPECT_FALSE(symbol.IsSingleSymbol());
    CMlBox nested;
    nested.AddChild(std::make_unique<CMlBox>());
    EXPECT_FALSE(nested.IsSingleSymbol());
}

}  // namespace

// MathML Core draws an menclose as a plain row: the CSS beside its notation draws the lines. Each side a notation
// names is a border, a frame has corners of its kind, and each strike is a band across the middle of a gradient
// towards the corner that makes the band run the strike's way.
TEST(EnclosureCss, EveryNotationDrawsItsLines) {
    // The band is a stripe 0.066em thick centred at 50% (50% minus and plus 0.033em), drawn in
    // currentColor with transparency on both sides.
    const std::string band =
        "transparent calc(50% - 0.033em),currentColor calc(50% - 0.033em) calc(50% + 0.033em),"
        "transparent calc(50% + 0.033em))";
    // Traced from the table, "longdiv" shares the "left top" CSS, and an unknown notation gives an
    // empty string.
    const struct {
        const char* notations;
        std::string css;
    } cases[] = {
        {"box", "border:0.067em solid;padding:0.2em"},
        {"roundedbox", "border:0.067em solid;padding:0.2em;border-radius:0.3em"},
        {"circle", "border:0.067em solid;padding:0.2em;border-radius:50%"},
        {"left top", "border-top:0.067em solid;padding-top:0.2em;border-left:0.067em solid;padding-left:0.2em"},
        {"actuarial", "border-top:0.067em solid;padding-top:0.2em;border-right:0.067em solid;padding-right:0.2em"},
        {"bottom", "border-bottom:0.067em solid;padding-bottom:0.2em"},
        {"longdiv", "border-top:0.067em solid;padding-top:0.2em;border-left:0.067em solid;padding-left:0.2em"},
        {"horizontalstrike", "background-image:linear-gradient(to bottom," + band},
        {"verticalstrike", "background-image:linear-gradient(to right," + band},
        {"updiagonalstrike downdiagonalstrike",
         "background-image:linear-gradient(to top left," + band + ",linear-gradient(to top right," + band},
        {"madeupnotation", ""},
    };
    // Streaming the notation names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(cml_enclosure_css(c.notations), c.css) << c.notations;
}
