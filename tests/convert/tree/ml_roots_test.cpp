// Root nodes: square roots and roots with an index, usual and mirrored, in six notations. LaTeX has no mirrored
// root and MathML only one set right to left, which most renderers draw as an ordinary root: both say so.
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/top/ml_preference.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

std::unique_ptr<CMlCharacter> Italic(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFaceItalic;
    return character;
}

std::unique_ptr<CMlCharacter> Number(const char* text) {
    auto character = std::make_unique<CMlCharacter>(text, 0, 0);
    character->attribute.present = true;
    character->attribute.face = CMlAttribute::kFacePlain;
    return character;
}

// A root of the italic letters, with a number as its index (none when the index is empty).
std::unique_ptr<CMlRoot> MakeRoot(int kind, std::initializer_list<const char*> radicand, const char* index = "") {
    auto root = std::make_unique<CMlRoot>(kind);
    for (const char* letter : radicand) root->radicand->AddChild(Italic(letter));
    if (*index) root->index->AddChild(Number(index));
    return root;
}

std::function<std::unique_ptr<CMlBase>()> Root(int kind, std::initializer_list<const char*> radicand,
                                               const char* index = "") {
    std::vector<const char*> letters(radicand);
    return [=] {
        auto root = std::make_unique<CMlRoot>(kind);
        for (const char* letter : letters) root->radicand->AddChild(Italic(letter));
        if (*index) root->index->AddChild(Number(index));
        return root;
    };
}

using RootCase = MlNodeCase;

class RootTest : public MlNodeTest {};

TEST_F(RootTest, EveryRootKind) {
    const RootCase cases[] = {
        {"square root",
         Root(CMlRoot::kSquareRoot, {"x"}),
         {"\\T(11, 0){\\B{\\C[,,,,,,,4,0,](x)}\\V(0)}", "\\sqrt{x}", "<msqrt><mi mathvariant=\"italic\">x</mi></msqrt>",
          "sqrt( x )", "Sqrt[x]", "squareroot x,"}},
        {"cube root",
         Root(CMlRoot::kIndexRoot, {"x"}, "3"),
         {"\\T(12, 0){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C(3)}\\V(0)}", "\\sqrt[3]{x}",
          "<mroot><mi mathvariant=\"italic\">x</mi><mn>3</mn></mroot>", "root3( x )", "( x )^(1/3)", "cuberoot x,"}},
        {"mirrored square root",
         Root(CMlRoot::kMirroredSquareRoot, {"x"}),
         {"\\T(61, 0){\\B{\\C[,,,,,,,4,0,](x)}\\V(62)}", "\\sqrt{x}",
          "<mrow dir=\"rtl\"><msqrt><mi mathvariant=\"italic\">x</mi></msqrt></mrow>", "sqrt( x )", "Sqrt[x]",
          "squareroot x,"},
         "The Equation was not converted : mirrored root: written as an ordinary root\n"
         "The Equation was not converted : mirrored root: written right to left, which renderers that do not mirror "
         "the sign draw as an ordinary root\n"},
        {"mirrored root with index",
         Root(CMlRoot::kMirroredIndexRoot, {"x"}, "5"),
         {"\\T(62, 0){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C(5)}\\V(62)}", "\\sqrt[5]{x}",
          "<mrow dir=\"rtl\"><mroot><mi mathvariant=\"italic\">x</mi><mn>5</mn></mroot></mrow>", "root5( x )",
          "( x )^(1/5)", "root index 5 root x,"},
         "The Equation was not converted : mirrored root: written as an ordinary root\n"
         "The Equation was not converted : mirrored root: written right to left, which renderers that do not mirror "
         "the sign draw as an ordinary root\n"},
    };
    Check(cases);
}

TEST_F(RootTest, RadicandsAndIndices) {
    const RootCase cases[] = {
        // A one-character text follows the word directly; a letter's text carries blanks and is parenthesised.
        {"square root of a number",
         [] {
             auto root = std::make_unique<CMlRoot>(CMlRoot::kSquareRoot);
             root->radicand->AddChild(Number("2"));
             return root;
         },
         {"\\T(11, 0){\\B{\\C(2)}\\V(0)}", "\\sqrt{2}", "<msqrt><mn>2</mn></msqrt>", "sqrt2", "Sqrt[2]",
          "squareroot 2,"}},
        {"square root of two letters",
         Root(CMlRoot::kSquareRoot, {"x", "y"}),
         {"\\T(11, 0){\\B{\\C[,,,,,,,4,0,](x)\\C[,,,,,,,4,0,](y)}\\V(0)}", "\\sqrt{xy}",
          "<msqrt><mrow><mi mathvariant=\"italic\">x</mi><mi mathvariant=\"italic\">y</mi></mrow></msqrt>",
          "sqrt( x  y )", "Sqrt[x  y]", "squareroot x y,"}},
        // The index box of a square root is never written.
        {"square root with something in its index box",
         Root(CMlRoot::kSquareRoot, {"x"}, "3"),
         {"\\T(11, 0){\\B{\\C[,,,,,,,4,0,](x)}\\V(0)}", "\\sqrt{x}", "<msqrt><mi mathvariant=\"italic\">x</mi></msqrt>",
          "sqrt( x )", "Sqrt[x]", "squareroot x,"}},
        {"fourth root",
         Root(CMlRoot::kIndexRoot, {"x"}, "4"),
         {"\\T(12, 0){\\B{\\C[,,,,,,,4,0,](x)}\\B{\\C(4)}\\V(0)}", "\\sqrt[4]{x}",
          "<mroot><mi mathvariant=\"italic\">x</mi><mn>4</mn></mroot>", "root4( x )", "( x )^(1/4)", "quadroot x,"}},
        {"root with a letter as index",
         [] {
             auto root = std::make_unique<CMlRoot>(CMlRoot::kIndexRoot);
             root->radicand->AddChild(Number("8"));
             root->index->AddChild(Italic("n"));
             return root;
         },
         {"\\T(12, 0){\\B{\\C(8)}\\B{\\C[,,,,,,,4,0,](n)}\\V(0)}", "\\sqrt[n]{8}",
          "<mroot><mn>8</mn><mi mathvariant=\"italic\">n</mi></mroot>", "root( n )8", "8^(1/( n ))",
          "root index n root 8,"}},
    };
    Check(cases);
}

TEST_F(RootTest, SpeechOptions) {
    speech_options_t settings;
    settings.all_end_clause = 1;
    EXPECT_EQ(MakeRoot(CMlRoot::kSquareRoot, {"x"})->GenerateMathSpeech(settings), "squareroot x end squareroot");
    EXPECT_EQ(MakeRoot(CMlRoot::kIndexRoot, {"x"}, "3")->GenerateMathSpeech(settings), "cuberoot x end root");
    settings.dash_between = 1;
    EXPECT_EQ(MakeRoot(CMlRoot::kMirroredSquareRoot, {"x"})->GenerateMathSpeech(settings),
              "squareroot x end-squareroot");
    EXPECT_EQ(MakeRoot(CMlRoot::kIndexRoot, {"x"}, "5")->GenerateMathSpeech(settings), "root-index 5 root x end-root");
}

TEST_F(RootTest, ContentMathML) {
    mathml_export_options_t content;
    content.content_markup = 1;
    struct Case {
        int kind;
        const char* index;
        const char* mathml;
    };
    // The mirrored kinds are the usual ones in content markup.
    const Case cases[] = {
        {CMlRoot::kSquareRoot, "", "<apply><root/><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
        {CMlRoot::kMirroredSquareRoot, "", "<apply><root/><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
        {CMlRoot::kIndexRoot, "3",
         "<apply><root/><degree><cn>3</cn></degree><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
        {CMlRoot::kMirroredIndexRoot, "3",
         "<apply><root/><degree><cn>3</cn></degree><ci><mi mathvariant=\"italic\">x</mi></ci></apply>"},
    };
    CMlConversionScope scope(preference_, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CMlBase> tree;
        ml_notations_in_row(MakeRoot(c.kind, {"x"}, c.index), {}, &tree);
        CMlBase* root = static_cast<CMlTemplate*>(static_cast<CMlTemplate*>(tree.get())->GetChild(0))->GetChild(0);
        EXPECT_EQ(ml_mathml_of(*root, content), c.mathml);
    }
}

TEST_F(RootTest, ColourNeedsTheWrapperOnlyInPresentationMarkup) {
    CMlConversionScope scope(preference_, -1);
    auto coloured = MakeRoot(CMlRoot::kSquareRoot, {"x"});
    coloured->attribute.present = true;
    coloured->attribute.color = 0xFF0000;
    coloured->attribute.color_index = 128;
    coloured->attribute.face = CMlAttribute::kFacePlain;
    std::unique_ptr<CMlBase> tree;
    const MlNotations n = ml_notations_in_row(std::move(coloured), {}, &tree);
    EXPECT_EQ(n.mathml, "<mstyle mathcolor=\"#ff0000\"><msqrt><mi mathvariant=\"italic\">x</mi></msqrt></mstyle>");
    CMlBase* root = static_cast<CMlTemplate*>(static_cast<CMlTemplate*>(tree.get())->GetChild(0))->GetChild(0);
    mathml_export_options_t content;
    content.content_markup = 1;
    // The settings' flag decides, not the caller's content argument.
    EXPECT_EQ(ml_mathml_of(*root, content, false), "<apply><root/><ci><mi mathvariant=\"italic\">x</mi></ci></apply>");
    EXPECT_EQ(ml_mathml_of(*root, {}, true).rfind("<semantics>", 0), 0u);
}

TEST_F(RootTest, OtherKindsWriteNothing) {
    CMlRoot other(13);
    other.radicand->AddChild(Italic("x"));
    EXPECT_EQ(other.GenerateLatex({}), "");
    EXPECT_EQ(other.GenerateAsciiMath({}), "");
    EXPECT_EQ(other.GenerateMathematica({}), "");
    EXPECT_EQ(other.GenerateMathSpeech({}), "");
    EXPECT_EQ(ml_mathml_of(other), "");
}

}  // namespace
