// The leaves of the converter tree in the six notations: characters, symbols, Unicode characters, spaces,
// alignment marks and comments.
#include "convert/support/ml_node_table.h"
#include "convert/support/ml_notations.h"
#include "convert/support/ml_tree_dump.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_comment.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/xml/ml_xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using Make = std::function<std::unique_ptr<CMlBase>()>;

using NotationCase = MlNodeCase;

CMlAttribute Attr(int face, int style = CMlAttribute::kUnset) {
    CMlAttribute a;
    a.present = true;
    a.face = face;
    a.style = style;
    return a;
}

// Stores the attribute on the concrete node and returns it as the base pointer the factories need;
// the return converts the node pointer to a base pointer.
template <class Node>
std::unique_ptr<CMlBase> With(std::unique_ptr<Node> node, const CMlAttribute& attribute) {
    node->attribute = attribute;
    return node;
}

// Returns a factory, not a node: each call of the returned function builds a fresh character,
// because the lambda copies the text pointer, the attribute, the class and the variant by value.
Make Char(const char* text, CMlAttribute attribute = {}, std::uint8_t char_class = 0, int variant = 0) {
    return [=] { return With(std::make_unique<CMlCharacter>(text, char_class, variant), attribute); };
}

Make Symbol(int id, CMlAttribute attribute = {}, int variant = 0) {
    return [=] { return With(std::make_unique<CMlSymbol>(id, variant), attribute); };
}

// The second argument of the CMlUnicode constructor is always 0 here; only the code and the
// attribute vary between cases.
Make Unicode(std::uint16_t code, CMlAttribute attribute = {}) {
    return [=] { return With(std::make_unique<CMlUnicode>(code, 0), attribute); };
}

// The conversion settings as a reader installs them: built-in Windows settings of version 7.7.4, so that
// sizes have their LaTeX commands.
class LeafTest : public MlNodeTest {};

// The expected QVF strings write these faces as numbers in their eighth field: 2 for bold, 4 for
// italic, and 6 for kBoldItalic, which ORs the bold and italic bits.
constexpr int kPlain = CMlAttribute::kFacePlain;
constexpr int kBold = CMlAttribute::kFaceBold;
constexpr int kItalic = CMlAttribute::kFaceItalic;
constexpr int kBoldItalic = kBold | kItalic;

TEST_F(LeafTest, CharactersInSixNotations) {
    // One attribute carries both a colour and a colour index. QVF writes the index (128) and the
    // size (18), MathML writes the colour as "#ff0000" and the size as "18.0pt", and LaTeX keeps
    // only the size, as a size command.
    CMlAttribute colored = Attr(kPlain);
    colored.color = 0xFF0000;
    colored.color_index = 128;
    colored.size = 18;
    // Each case holds a name, a node factory, the six expected outputs, and the warning text the
    // conversion is expected to leave; an empty last field means no warning.
    const NotationCase cases[] = {
        // qvf, latex, mathml, asciimath, mathematica, speech
        {"letter without formatting",
         Char("x"),
         {"\\C(x)", "x", "<mi mathvariant=\"normal\">x</mi>", " \"x\" ", " x ", "x"},
         ""},
        {"italic letter",
         Char("x", Attr(kItalic)),
         {"\\C[,,,,,,,4,0,](x)", "x", "<mi mathvariant=\"italic\">x</mi>", " x ", " x ", "x"},
         ""},
        {"bold letter",
         Char("x", Attr(kBold)),
         {"\\C[,,,,,,,2,0,](x)", "\\mathbf{x}", "<mi>&amp;#x1d431;</mi>", " bb\"x\" ", " x ", "bold x"},
         ""},
        {"bold italic word",
         Char("ab", Attr(kBoldItalic)),
         {"\\C[,,,,,,,6,0,](ab)", "\\mbox{\\boldmath $ab$}", "<mi>&amp;#x1d482;&amp;#x1d483;</mi>", " bb(ab) ", " ab ",
          "italic bold a italic bold b"},
         ""},
        {"function name without face",
         Char("sin", Attr(0)),
         {"\\C[,,,,,,,0,,](sin)", "\\sin", "<mi>sin</mi>", " sin ", " sin ", "sine"},
         ""},
        {"upright word", Char("ab", Attr(kPlain)), {"\\C(ab)", "ab", "<mi>ab</mi>", " \"ab\" ", " ab ", "a b"}, ""},
        {"decimal number",
         Char("12.5", Attr(kPlain)),
         {"\\C(12.5)", "12.5", "<mn>12.5</mn>", "12.5", "12.5", "1 2 . 5"},
         ""},
        {"operator", Char("-", Attr(kPlain)), {"\\C(-)", "-", "<mo>-</mo>", "-", "-", "negative"}, ""},
        {"italic text with parentheses",
         Char("f(x)", Attr(kItalic)),
         {"\\C[,,,,,,,4,0,](f\\(x\\))", "f(x)", "<mi mathvariant=\"italic\">f(x)</mi>", " f(x) ", " f(x) ",
          "f italic left parenthesis x italic right parenthesis"},
         ""},
        {"word class with a comma",
         Char("a,b", {}, CMlCharacter::kClassWord),
         {"\\W(a\\,b)", "a,b", "<mi>a,b</mi>", " \"a,b\" ", " a,b ", "a comma b"},
         ""},
        {"TeX specials",
         Char("{%_$&#}"),
         {"\\C(\\{%_$&#\\})", "\\{\\%\\_\\$\\&\\#\\}", "<mi>{%_$&amp;amp;#}</mi>", "{%_$&#}", "{%_$&#}",
          "left brace percent sign low line dollar sign ampersand number sign right brace"},
         ""},
        {"colour and size",
         Char("y", colored),
         {"\\C[,,,,,,18,1,128,](y)", "\\mbox{\\LARGE $y$}",
          "<mi mathcolor=\"#ff0000\" mathsize=\"18.0pt\" mathvariant=\"normal\">y</mi>", " \"y\" ", " y ", "y"},
         ""},
        {"padded operator",
         Char("+", Attr(kPlain), 0, 4),
         {"\\C(+)", "+", "<mpadded lspace=\".5 width\" width=\"2 width\"><mo>+</mo></mpadded>", "+", "+", "+"},
         ""},
        {"double-struck capital",
         Char("R", Attr(-1, CMlAttribute::kStyleDoubleStruck)),
         {"\\C[,,,33,,,,,0,](R)", "\\mathrm{R}", "<mo>&amp;#x211d;</mo>", " bbbR ", " \\[DoubleStruckCapitalR] ",
          "capital r"},
         "For better output : The style is not supported  Please use AMS-Latex,txfonts,pxfonts.\n"},
        {"fraktur small letter",
         Char("g", Attr(-1, CMlAttribute::kStyleFraktur)),
         {"\\C[,,,35,,,,,0,](g)", "\\mathrm{g}", "<mi>g</mi>", " frg ", " \\[GothicG] ", "german g"},
         "For better output : The style is not supported  Please use AMS-Latex,txfonts,pxfonts.\n"},
        {"script capitals",
         Char("BE", Attr(-1, CMlAttribute::kStyleScript)),
         {"\\C[,,,34,,,,,0,](BE)", "\\mathcal{BE}", "<mo>&amp;#x212c;</mo><mo>&amp;#x2130;</mo>", " ccBccE ", " BE ",
          "capital b capital e"},
         ""},
        {"sans-serif word",
         Char("ab", Attr(-1, CMlAttribute::kStyleSansSerif)),
         {"\\C[,,,36,,,,,0,](ab)", "\\mathsf{ab}", "<mi>a</mi><mi>b</mi>", " sfasfb ", " ab ", "a b"},
         ""},
    };
    Check(cases);
}

// Words keep their blanks in LaTeX, where a plain blank is dropped in math; a control character, which has no glyph
// and stops pdflatex, is left out with its warning.
TEST_F(LeafTest, LatexKeepsBlanksAndLeavesOutControlCharacters) {
    EXPECT_EQ(ml_notations_in_row(Char("if x", Attr(kPlain))()).latex, "if\\ x");
    EXPECT_TRUE(CMlWarning::GetInstance().GetText().empty()) << CMlWarning::GetInstance().GetText();
    // The literal is split after each escape because a hex escape takes every hex digit that
    // follows it: "\x01b" would be read as a single escape, with "b" as one of its digits.
    EXPECT_EQ(ml_notations_in_row(Char("a\x01"
                                       "b\x03")())
                  .latex,
              "ab");
    // The warning text is read after the second conversion, so both control characters must each
    // have left their own warning.
    const std::string warnings = CMlWarning::GetInstance().GetText();
    EXPECT_NE(warnings.find("control character U+0001"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("control character U+0003"), std::string::npos) << warnings;
}

// A byte beyond ASCII in a character run is a character of the code page: written as its LaTeX command where the
// packages give one, else left out with a warning naming it, never as the raw byte (no UTF-8, which pdflatex
// refuses).
TEST_F(LeafTest, LatexWritesNoRawByteBeyondAscii) {
    MlNotationSettings fontenc;
    // Dialect 1 with the fontenc package is what lets the byte map to an accent command, wrapped
    // in \text.
    fontenc.latex.flavour = 1;
    fontenc.latex.packages = CML_PKG_AMS | CML_PKG_FONTENC;
    EXPECT_EQ(ml_notations_in_row(Char("\xE9", Attr(kPlain))(), fontenc).latex, "\\text{\\'e}");
    EXPECT_TRUE(CMlWarning::GetInstance().GetText().empty()) << CMlWarning::GetInstance().GetText();
    // As above, the split keeps "b", a hex digit, out of the "\xE9" escape.
    EXPECT_EQ(ml_notations_in_row(Char("a\xE9"
                                       "b\x81")())
                  .latex,
              "ab");
    const std::string warnings = CMlWarning::GetInstance().GetText();
    EXPECT_NE(warnings.find("character byte 0xE9"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("character byte 0x81"), std::string::npos) << warnings;
}

TEST_F(LeafTest, CharacterOptionsChangeTheirNotations) {
    // AMS packages give the double-struck letter; MediaWiki writes bold italic as \mathit.
    MlNotationSettings ams;
    ams.latex.flavour = 1;
    ams.latex.packages = CML_PKG_AMS | CML_PKG_COLOR;
    CMlAttribute red = Attr(kPlain);
    red.color = 0xFF0000;
    const NotationCase with_packages[] = {
        {"double-struck with AMS",
         Char("R", Attr(-1, CMlAttribute::kStyleDoubleStruck)),
         {"\\C[,,,33,,,,,0,](R)", "\\mathbb{R}", "<mo>&amp;#x211d;</mo>", " bbbR ", " \\[DoubleStruckCapitalR] ",
          "capital r"},
         ""},
        // QVF text names colours by their index only.
        {"colour package",
         Char("y", red),
         {"\\C(y)", "{\\color[rgb]{1,0,0}{y}}", "<mi mathcolor=\"#ff0000\" mathvariant=\"normal\">y</mi>", " \"y\" ",
          " y ", "y"},
         ""},
    };
    // Check takes the settings as its second argument; without them the default, package-free
    // settings apply.
    Check(with_packages, ams);

    MlNotationSettings wiki;
    // Dialect 2 is the one the case names call MediaWiki.
    wiki.latex.flavour = 2;
    const NotationCase mediawiki[] = {
        {"bold italic in MediaWiki",
         Char("ab", Attr(kBoldItalic)),
         {"\\C[,,,,,,,6,0,](ab)", "\\mathit{ab}", "<mi>&amp;#x1d482;&amp;#x1d483;</mi>", " bb(ab) ", " ab ",
          "italic bold a italic bold b"},
         ""},
    };
    Check(mediawiki, wiki);

    // Read by word and by whole number: letters and digits come out as one word and one number.
    MlNotationSettings joined;
    // All three speech switches are on at once: letters join into one word, digits into one
    // number, and dashes join the words of a function name, so "sinh" is read as
    // "hyperbolic-sine".
    joined.speech.read_by_word = 1;
    joined.speech.read_by_whole_number = 1;
    joined.speech.dash_between = 1;
    const NotationCase spoken[] = {
        {"word read as a word", Char("abc"), {"\\C(abc)", "abc", "<mi>abc</mi>", " \"abc\" ", " abc ", "abc"}, ""},
        {"decimal number read as a number",
         Char("3.14"),
         {"\\C(3.14)", "3.14", "<mn>3.14</mn>", "3.14", "3.14", "3.14"},
         ""},
        {"capital keeps its letter by word",
         Char("A"),
         {"\\C(A)", "A", "<mi mathvariant=\"normal\">A</mi>", " \"A\" ", " A ", "A"},
         ""},
        {"function word with dashes",
         Char("sinh", Attr(0)),
         {"\\C[,,,,,,,0,,](sinh)", "\\sinh", "<mi>sinh</mi>", " sinh ", " sinh ", "hyperbolic-sine"},
         ""},
    };
    Check(spoken, joined);
}

TEST_F(LeafTest, CharacterSpeechClasses) {
    struct Case {
        const char* text;
        bool by_word;
        bool dash;
        const char* spoken;
        int speech_class;
    };
    // Each row sets only reading by word and the dash switch; the spoken text and the speech class
    // returned through the out-parameter are checked together.
    const Case cases[] = {
        {"abc", true, false, "abc", CML_SPEECH_LETTER},
        {"abc", false, false, "a b c", CML_SPEECH_LETTER},
        {"A", false, true, "capital-a", CML_SPEECH_OTHER},
        {"!", false, false, "exclamation mark", CML_SPEECH_OTHER},
        {".", false, false, ".", CML_SPEECH_DIGIT},
        {"12", false, false, "1 2", CML_SPEECH_DIGIT},
        {"a1", true, false, "a 1", CML_SPEECH_OTHER},
        {" x", false, false, " x", CML_SPEECH_OTHER},
        {"\xC3\xA9t\xC3\xA9", false, false, "\xC3\xA9t\xC3\xA9", CML_SPEECH_OTHER},
        // A character beyond ASCII inside the text stays whole.
        {"x\xC3\xA9", true, false, "x \xC3\xA9", CML_SPEECH_OTHER},
    };
    // The trace names the text, so a failure shows which row of the table broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMlCharacter character(c.text, 0, 0);
        speech_options_t settings;
        settings.read_by_word = c.by_word;
        settings.dash_between = c.dash;
        // Starts at -1, a value no expected row holds, so a call that leaves the class unset fails
        // the check.
        int speech_class = -1;
        EXPECT_EQ(character.GenerateMathSpeechChar(settings, speech_class), c.spoken);
        EXPECT_EQ(speech_class, c.speech_class);
        // The character's own spoken text is the base's: rows reach it through its word class.
        EXPECT_EQ(character.GenerateMathSpeech(settings), "");
    }
}

TEST_F(LeafTest, CharacterLatexIsBracedNextToSymbolsSpacesAndFences) {
    // Only the kind of the following sibling changes between passes. A symbol, a space or a fence
    // after the character makes its LaTeX braced; CML_KIND_OTHER leaves it bare. For example "a_b"
    // gives "{a\_b}" before a symbol and "a\_b" before CML_KIND_OTHER.
    for (int sibling_kind : {CML_KIND_SYMBOL, CML_KIND_SPACE, CML_KIND_FENCE, CML_KIND_OTHER}) {
        CMlTemplate row(CML_KIND_BOX);
        // The row owns both children; the raw pointer returned by AddChild stays valid while the
        // row lives.
        CMlBase* character = row.AddChild(std::make_unique<CMlCharacter>("a_b", 0, 0));
        row.AddChild(std::make_unique<CMlBase>(sibling_kind));
        EXPECT_EQ(character->GenerateLatex({}), sibling_kind == CML_KIND_OTHER ? "a\\_b" : "{a\\_b}") << sibling_kind;
    }
}

// Each character TeX reads as markup, in math and in words, in LaTeX and in MediaWiki: in math only the caret and
// the tilde differ between the dialects (MediaWiki has no text fonts), "<", ">" and "|" are math already, and in
// words they go into math while the caret, the tilde and the backslash take their text commands.
TEST_F(LeafTest, CharactersTeXReadsAsMarkupAreWrittenForTheModeAndDialect) {
    // Thirteen characters: the C++ escape "\\" is a single backslash.
    const char* const kMarkup = "#$%&_{}\\^~<>|";
    struct Case {
        const char* name;
        std::uint16_t flavour;
        bool words;
        const char* latex;
    };
    const Case cases[] = {
        {"math in LaTeX", 0, false,
         "\\#\\$\\%\\&\\_\\{\\}\\backslash{}\\mbox{\\textasciicircum}\\mbox{\\textasciitilde}<>|"},
        {"math in MediaWiki", 2, false, "\\#\\$\\%\\&\\_\\{\\}\\backslash{}\\hat{}\\sim{}<>|"},
        {"words in LaTeX", 0, true,
         "\\mbox{\\#\\$\\%\\&\\_\\{\\}\\textbackslash{}\\textasciicircum{}\\textasciitilde{}$<$$>$$|$}"},
        {"words in MediaWiki", 2, true,
         "\\text{\\#\\$\\%\\&\\_\\{\\}\\textbackslash{}\\textasciicircum{}\\textasciitilde{}$<$$>$$|$}"},
    };
    for (const Case& c : cases) {
        // A new character is built for each case, so text_run and the options of one case cannot
        // carry over into the next.
        CMlCharacter character(kMarkup, 0, 0);
        // text_run switches the character from math to words, which moves the whole run into
        // \mbox, or \text in MediaWiki.
        character.text_run = c.words;
        latex_export_options_t options;
        options.flavour = c.flavour;
        EXPECT_EQ(character.GenerateLatex(options), c.latex) << c.name;
    }
}

TEST_F(LeafTest, CharacterContentMarkup) {
    struct Case {
        Make make;
        const char* mathml;
    };
    // Only the size is set beyond the plain face, so the content form wraps an mn that carries
    // mathsize "20.0pt".
    CMlAttribute large = Attr(kPlain);
    large.size = 20;
    const Case cases[] = {
        {Char("x"), "<ci>x</ci>"},
        {Char("2"), "<cn>2</cn>"},
        {Char("x", Attr(kItalic)), "<ci><mi mathvariant=\"italic\">x</mi></ci>"},
        {Char("7", large), "<cn><mn mathsize=\"20.0pt\">7</mn></cn>"},
        {Char("R", Attr(-1, CMlAttribute::kStyleDoubleStruck)), "<ci>&amp;#x211d;</ci>"},
        {Char("=", Attr(kPlain), 0, 6),
         "<semantics><apply/><annotation-xml encoding=\"MathML-Presentation\"><mpadded lspace=\"1 width\">"
         "<mi>=</mi></mpadded></annotation-xml></semantics>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMlBase> tree;
        // Only the tree is used here: the conversion fills it, and the notations it returns are
        // ignored.
        ml_notations_in_row(c.make(), {}, &tree);
        // Walks from the top equation to its first child, a box, and then to the box's first
        // child, the character itself; both casts rely on the tree having that shape.
        CMlBase* node = static_cast<CMlTemplate*>(static_cast<CMlTemplate*>(tree.get())->GetChild(0))->GetChild(0);
        // The third argument asks for content markup: identifiers go into ci and numbers into cn,
        // and a padded operator, which has no content form, is wrapped in semantics with its
        // presentation markup as an annotation.
        EXPECT_EQ(ml_mathml_of(*node, {}, true), c.mathml);
    }
}

TEST_F(LeafTest, SansSerifAndMonospaceBecomePlainInMathML) {
    std::unique_ptr<CMlBase> tree;
    // The dump is taken after the conversion, so it shows the attributes the tree really holds at
    // that point.
    ml_notations_in_row(Char("ab", Attr(kBold, CMlAttribute::kStyleMonospace))(), {}, &tree);
    EXPECT_EQ(ml_dump_tree(*tree),
              "CMlTopEquation {size=12 face=1}\n"
              "  CMlBox\n"
              "    CMlCharacter \"ab\" {face=1 style=37}\n");
}

// Symbols are given by their table id; ids 700 and 9999 exercise a symbol with no character and an
// id missing from the table.
TEST_F(LeafTest, SymbolsInSixNotations) {
    const NotationCase cases[] = {
        {"arrow",
         Symbol(401),
         {"\\S(401)", "\\rightarrow", "<mo>&amp;#x2192;</mo>", " rarr ", " \\[RightArrow] ", "right arrow"},
         ""},
        {"plus sign from the operator table",
         Symbol(378),
         {"\\S(378)", "+", "<mo>&amp;#x2b;</mo>", " + ", " + ", "plus"},
         ""},
        {"bold Greek letter",
         Symbol(57, Attr(kBold)),
         {"\\S[,,,,,,,2,0,](57)", "\\mathbf{\\alpha}", "<mi>&amp;#x1d6c2;</mi>", " alpha ", " alpha ", "alpha"},
         ""},
        {"symbol of a package not enabled",
         Symbol(3),
         {"\\S(3)", "", "<mo>&amp;#x224e;</mo>", "  ", " \\[HumpDownHump] ", "symbol of Bumpeq"},
         "The Symbol was not converted : Bumpeq (≎ U+224E)  Please use AMS-Latex,MnSymbol.\n"
         "The Symbol was not converted : Bumpeq (≎ U+224E)\n"},
        {"symbol without a character",
         Symbol(700),
         {"\\S(700)", "", "<mo>&amp;#x003F;</mo>", "  ", "  ", "symbol of leftfilledspoon"},
         "The Symbol was not converted : leftfilledspoon\n"
         "The Symbol is not supported. Converted to '?' : leftfilledspoon\n"
         "The Symbol was not converted : leftfilledspoon\n"
         "The Symbol was not converted : leftfilledspoon\n"},
        {"id not in the table",
         Symbol(9999),
         {"\\S(9999)", "", "<mo>&amp;#x003F;</mo>", "  ", "  ", ""},
         "The Symbol was not converted : symbol 9999\n"
         "The Symbol is not supported. Converted to '?' : symbol 9999\n"
         "The Symbol was not converted : symbol 9999\n"
         "The Symbol was not converted : symbol 9999\n"
         "The Symbol was not converted : symbol 9999\n"},
        // Capital Greek letters that look like Latin ones have no LaTeX command: the upright Latin letter.
        {"capital alpha",
         Symbol(0),
         {"\\S(0)", "\\mathrm{A}", "<mi mathvariant=\"normal\">&amp;#x391;</mi>", " \"A\" ", " capital alpha ",
          "capital alpha"},
         ""},
        {"double intersection without AMS",
         Symbol(4),
         {"\\S(4)", "", "<mo>&amp;#x22d2;</mo>", "  ", " intersection ", "symbol of Cap"},
         "The Symbol was not converted : Cap (⋒ U+22D2)  Please use AMS-Latex.\n"
         "The Symbol was not converted : Cap (⋒ U+22D2)\n"},
        {"padded relation",
         Symbol(304, {}, 5),
         {"\\S(304)", "\\ne", "<mpadded width=\"2 width\"><mo>&amp;#x2260;</mo></mpadded>",
          " != ", " != ", "not equals"},
         ""},
    };
    Check(cases);
}

TEST_F(LeafTest, SymbolOptions) {
    MlNotationSettings settings;
    // Enables the AMS and MnSymbol packages, named entities, notice comments in both MathML and
    // LaTeX, and dashes in speech, all in one set of settings.
    settings.latex.packages = CML_PKG_AMS | CML_PKG_MNSYMBOL;
    settings.mathml.entity_form = 2;
    settings.mathml.warning_comments = 1;
    settings.latex.warning_comments = 1;
    settings.speech.dash_between = 1;
    const NotationCase cases[] = {
        {"package enabled, entity names",
         Symbol(3),
         {"\\S(3)", "\\Bumpeq", "<mo>&Bumpeq;</mo>", "  ", " \\[HumpDownHump] ", "symbol-of-Bumpeq"},
         "The Symbol was not converted : Bumpeq (≎ U+224E)\n"},
        {"notice comments",
         Symbol(700),
         {"\\S(700)", "%The Symbol was not converted:leftfilledspoon\n",
          "<!--The Symbol is not supported. Converted to '?' : leftfilledspoon--><mo>&amp;#x003F;</mo>", "  ", "  ",
          "symbol-of-leftfilledspoon"},
         "The Symbol was not converted : leftfilledspoon\n"
         "The Symbol is not supported. Converted to '?' : leftfilledspoon\n"
         "The Symbol was not converted : leftfilledspoon\n"
         "The Symbol was not converted : leftfilledspoon\n"},
        {"two-word symbol with dashes",
         Symbol(257),
         {"\\S(257)", "\\leq", "<mo>&leq;</mo>", " le ", " \\[LessEqual] ", "less-than-or-equal-to"},
         ""},
    };
    Check(cases, settings);

    // MediaWiki has no text-mode commands; "\leadsto" is one.
    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    wiki.latex.packages = CML_PKG_LATEXSYM | CML_PKG_AMS;
    // The warnings are cleared first so that the search below looks only at what this one
    // conversion reports.
    CMlWarning::GetInstance().Clear();
    std::unique_ptr<CMlBase> tree;
    // Symbol 247 has a command in the table, yet MediaWiki writes nothing for it.
    EXPECT_EQ(ml_notations_in_row(Symbol(247)(), wiki, &tree).latex, "");
    EXPECT_NE(CMlWarning::GetInstance().GetText().find("The Symbol was not converted : leadsto (↝ U+219D)\n"),
              std::string::npos);
}

TEST_F(LeafTest, SymbolsBeyondTheTargetVersionAreMarkedInQvf) {
    // Version 3.6.0 holds symbols up to 538: 539 becomes a red question mark, and red joins the settings.
    CMlPreference preference;
    // The preference and the target must name the same platform and version; the scope installs
    // the preference, with 538 as the highest symbol id kept.
    preference.SetBuiltinDefaults(0, 360);
    cml_import_settings_t target;
    target.version = 360;
    CMlConversionScope scope(preference, 538);
    CMlSymbol kept(538, 0);
    CMlSymbol marked(539, 0);
    // At the limit the symbol is written as a symbol item.
    EXPECT_EQ(kept.GenerateQvf(target), "\\S(538)");
    // One id past the limit gives a character "?" carrying colour index 128. GenerateQvf also
    // changes the symbol's own attribute, as the next check shows.
    EXPECT_EQ(marked.GenerateQvf(target), "\\C[,,,,,,,,128,](?)");
    EXPECT_EQ(ml_dump_attribute(marked.attribute), "{color=#ff0000 color_index=128}");
    // The red colour has been added to the preference under index 128.
    EXPECT_EQ(preference.GetColor(128, false), 0xFF0000);
    // A second marked symbol takes the same colour.
    CMlSymbol again(600, 0);
    EXPECT_EQ(again.GenerateQvf(target), "\\C[,,,,,,,,128,](?)");
    // After both marked symbols the preference still holds only two colours, so the second mark
    // added none.
    EXPECT_EQ(preference.GetColors().size(), 2u);

    // Mac settings keep 16-bit components.
    CMlPreference mac;
    // Platform 1 with its own version: the QVF item carries an extra trailing 1, and the red
    // component is stored as 65535, the full 16-bit value.
    mac.SetBuiltinDefaults(1, 560);
    target.platform = 1;
    target.version = 560;
    CMlConversionScope mac_scope(mac, 538);
    EXPECT_EQ(CMlSymbol(539, 0).GenerateQvf(target), "\\C[,,,,,,,,128,1](?)");
    EXPECT_EQ(mac.GetColors().back().red, 65535.0);
}

TEST_F(LeafTest, UnicodeCharactersInSixNotations) {
    // QVF writes the code in decimal: 0xE9 becomes 233, 0xB1 becomes 177, and 0x2026 becomes 8230.
    const NotationCase plain_latex[] = {
        {"accented letter",
         Unicode(0xE9),
         {"\\u(233)", "", "<mo>&amp;#xe9;</mo>", "", "", ""},
         "The Unicode was not converted : é U+00E9  Please use AMS-Latex,fontenc.\n"
         "The Unicode was not converted : é U+00E9\n"
         "The Unicode was not converted : é U+00E9\n"
         "The Unicode was not converted : é U+00E9\n"},
        {"plus-minus",
         Unicode(0xB1),
         {"\\u(177)", "", "<mo>&amp;#xb1;</mo>", "+-", "+-", "+-"},
         "The Unicode was not converted : ± U+00B1  Please use AMS-Latex,textcomp.\n"},
        {"bold ellipsis",
         Unicode(0x2026, Attr(kBold)),
         {"\\u[,,,,,,,2,0,](8230)", "", "<mo mathvariant=\"bold\">&amp;#x2026;</mo>", "ldots", "ldots", "ldots"},
         "The Unicode was not converted : … U+2026  Please use AMS-Latex.\n"},
    };
    Check(plain_latex);

    MlNotationSettings ams;
    ams.latex.flavour = 1;
    ams.latex.packages = CML_PKG_FONTENC;
    // With fontenc loaded, the accented letter gets its LaTeX accent command, and its package hint
    // disappears from the first warning.
    const NotationCase ams_latex[] = {
        {"accented letter in AMS LaTeX",
         Unicode(0xE9),
         {"\\u(233)", "\\'e", "<mo>&amp;#xe9;</mo>", "", "", ""},
         "The Unicode was not converted : é U+00E9\n"
         "The Unicode was not converted : é U+00E9\n"
         "The Unicode was not converted : é U+00E9\n"},
        {"bold ellipsis in AMS LaTeX",
         Unicode(0x2026, Attr(kBold)),
         {"\\u[,,,,,,,2,0,](8230)", "\\mathbf{\\ldots}", "<mo mathvariant=\"bold\">&amp;#x2026;</mo>", "ldots", "ldots",
          "ldots"},
         ""},
        {"package not enabled in AMS LaTeX",
         Unicode(0xB1),
         {"\\u(177)", "", "<mo>&amp;#xb1;</mo>", "+-", "+-", "+-"},
         "The Unicode was not converted : ± U+00B1  Please use textcomp.\n"},
    };
    Check(ams_latex, ams);

    // MediaWiki has a command in the table but writes nothing, and no package hint.
    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    wiki.latex.warning_comments = 1;
    // Only the first line-end character is set, so each comment line ends in "\r" alone.
    wiki.latex.line_end[0] = '\r';
    // Entity form 1 gives the entity name "&hellip;", where the default writes a numeric
    // reference.
    wiki.mathml.entity_form = 1;
    // The expected QVF is built with an explicit length of 6 so that the string keeps its embedded
    // NUL; a plain literal would end at that NUL.
    const NotationCase mediawiki[] = {
        {"ellipsis in MediaWiki",
         Unicode(0x2026),
         {"\\u(8230)", "%The Unicode was not converted:… U+2026\r", "<mo>&hellip;</mo>", "ldots", "ldots", "ldots"},
         "The Unicode was not converted : … U+2026\n"},
        // Written as the double-byte character of its code (a "\\u" item would read back as "?").
        {"character not in the table",
         Unicode(0x4E00),
         {std::string("\\W(N\0)", 6), "%The Unicode was not converted:一 U+4E00\r", "<mo>&amp;#x003F;</mo>", "", "",
          ""},
         "The Unicode was not converted : 一 U+4E00\n"
         "The Unicode is not supported. Converted to '?' : 一 U+4E00\n"
         "The Unicode was not converted : 一 U+4E00\n"
         "The Unicode was not converted : 一 U+4E00\n"
         "The Unicode was not converted : 一 U+4E00\n"},
    };
    Check(mediawiki, wiki);
}

TEST_F(LeafTest, SpacesAlignmentMarksAndComments) {
    // Space codes index a width table: 6 is 1em, 9 is 0.125em, and 0 is zero width, for which
    // LaTeX writes a bare blank.
    const NotationCase cases[] = {
        {"quad space",
         [] { return std::make_unique<CMlSpace>(6); },
         {"\\SP(6)", "\\hspace{1em}", "<mspace width=\"1em\"/>", "\\ ", " ", ""},
         ""},
        {"thin space",
         [] { return std::make_unique<CMlSpace>(9); },
         {"\\SP(9)", "\\,", "<mspace width=\"0.125em\"/>", "", " ", ""},
         ""},
        {"zero space",
         [] { return std::make_unique<CMlSpace>(0); },
         {"\\SP(0)", " ", "<mspace width=\"0\"/>", "", " ", ""},
         ""},
        {"alignment mark", [] { return std::make_unique<CMlAlign>(); }, {"&", "", "<malignmark/>", "", "", ""}, ""},
        {"comment",
         [] { return std::make_unique<CMlComment>("made by hand"); },
         {"", "%made by hand\n", "<!--made by hand-->", "", "", ""},
         ""},
    };
    Check(cases);

    MlNotationSettings wiki;
    wiki.latex.flavour = 2;
    // Notice comments make the alignment mark visible in MediaWiki LaTeX, where it would otherwise
    // be left out without a trace.
    wiki.latex.warning_comments = 1;
    const NotationCase mediawiki[] = {
        {"quad space in MediaWiki",
         [] { return std::make_unique<CMlSpace>(6); },
         {"\\SP(6)", "\\quad", "<mspace width=\"1em\"/>", "\\ ", " ", ""},
         ""},
        {"space without a short form",
         [] { return std::make_unique<CMlSpace>(1); },
         {"\\SP(1)", "", "<mspace width=\"1pt\"/>", "", " ", ""},
         ""},
        {"alignment mark with comments",
         [] { return std::make_unique<CMlAlign>(); },
         {"&", "%The Equation was not converted:align\n", "<malignmark/>", "", "", ""},
         ""},
    };
    Check(mediawiki, wiki);
}

TEST_F(LeafTest, SpaceOutsideTheTableFailsInMathML) {
    // The codes sit below, just above, and far above the table.
    for (int code : {-1, 30, 1000}) {
        // The error singleton is reset on each pass, so the code 3 and the method name come only
        // from this space.
        CMlError::GetInstance().Reset();
        CMlSpace space(code);
        EXPECT_EQ(ml_mathml_of(space), "FAILED") << code;
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlSpace::GenerateMathML");
        // QVF writes the code back as it was given, even outside the table; LaTeX and AsciiMath
        // give empty text for it.
        EXPECT_EQ(space.GenerateQvf({}), "\\SP(" + std::to_string(code) + ")");
        EXPECT_EQ(space.GenerateLatex({}), "");
        EXPECT_EQ(space.GenerateAsciiMath({}), "");
    }
    CMlSpace content(6);
    // In content markup a space, which has no content form, is wrapped in semantics with its
    // presentation as an annotation.
    EXPECT_EQ(ml_mathml_of(content, {}, true),
              "<semantics><apply/><annotation-xml encoding=\"MathML-Presentation\"><mspace width=\"1em\"/>"
              "</annotation-xml></semantics>");
}

TEST_F(LeafTest, CommentLineBreaksStayInsideTheLatexComment) {
    // Every line of the text is a comment line; nothing of it reaches the LaTeX input.
    latex_export_options_t options;
    // The line end is "\r\n", and each line of the comment ends with it, whatever break the text
    // used.
    options.line_end[0] = '\r';
    options.line_end[1] = '\n';
    // The text breaks with "\n", "\r\n" and "\r"; the "\r\n" counts as a single break, so the text
    // gives four comment lines and no empty one.
    CMlComment comment("one\ntwo\r\n\\input{x}\rend");
    EXPECT_EQ(comment.GenerateLatex(options), "%one\r\n%two\r\n%\\input{x}\r\n%end\r\n");
}

}  // namespace

namespace {

TEST_F(LeafTest, CommentsWithDoubleHyphensStayReadableXml) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"a--b", "<!--a- -b-->"},
        {"x---", "<!--x- - - -->"},
        {"-", "<!--- -->"},
        {"a-b", "<!--a-b-->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMlComment comment(c.text);
        const std::string xml = ml_mathml_of(comment);
        EXPECT_EQ(xml, c.written);
        CMlXMLDocument document;
        // The written comment is parsed inside an element to show that it is well-formed XML.
        EXPECT_TRUE(document.CreateByXML("<p>" + xml + "</p>"));
    }
}

}  // namespace

namespace {

// Encodes a code point as UTF-8 in one to three bytes. This is enough for the cases below, which
// are all under 0x10000. Shifts bind tighter than | and &, so 0x391 gives 0xC0|0x0E = 0xCE and
// 0x80|0x11 = 0x91.
std::string Utf8(std::uint32_t code) {
    std::string text;
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | code >> 6);
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xE0 | code >> 12);
        text += char(0x80 | (code >> 6 & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
    return text;
}

// The entity names the leaves write are read back as their characters by the XML layer's entity set.
TEST_F(LeafTest, EntityNamesReadBackAsTheirCharacters) {
    struct Case {
        std::function<std::unique_ptr<CMlBase>()> make;
        std::uint32_t code;
    };
    const Case cases[] = {
        {Symbol(0), 0x391},    {Symbol(503), 0x3C6},      {Symbol(183), 0x3F5},      {Symbol(241), 0x27E8},
        {Symbol(401), 0x2192}, {Unicode(0x20AC), 0x20AC}, {Unicode(0x2044), 0x2044}, {Unicode(0xE9), 0xE9},
    };
    mathml_export_options_t names;
    // Entity form 2 writes entity names, which the XML layer must resolve when it reads them back.
    names.entity_form = 2;
    for (const Case& c : cases) {
        std::unique_ptr<CMlBase> node = c.make();
        const std::string xml = ml_mathml_of(*node, names);
        SCOPED_TRACE(xml);
        // An "&amp;" would mean the entity had been escaped and would not be read as a character,
        // so the case stops there.
        ASSERT_EQ(xml.find("&amp;"), std::string::npos);
        CMlXMLDocument document;
        // The doctype and the math root are what give the parser the entity set that the names
        // refer to.
        ASSERT_TRUE(
            document.CreateByXML("<!DOCTYPE math SYSTEM \"MATHML.DTD\">\n"
                                 "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" +
                                 xml + "</math>"))
            << CMlError::GetInstance().GetMessage();
        // The root's first child is the token element, and the token's first child is the text
        // node holding the resolved character.
        const CMlXMLNode token = document.GetRootElement().GetChildNodes().Item(0);
        EXPECT_EQ(token.GetChildNodes().Item(0).GetNodeValue(), Utf8(c.code));
    }
}

}  // namespace
