#include "convert/tree/ml_base.h"
#include "convert/tree/ml_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A leaf that writes its text in every notation and counts its destruction.
class TestLeaf : public CMlBase {
public:
    explicit TestLeaf(std::string text, int kind = CML_KIND_OTHER, int* destroyed = nullptr)
        : CMlBase(kind), text_(std::move(text)), destroyed_(destroyed) {}
    ~TestLeaf() override {
        if (destroyed_) ++*destroyed_;
    }
    bool GenerateMathML(CMlMathMLDocument& document, CMlMathMLElement parent, bool, bool,
                        const mathml_export_options_t&) override {
        if (text_ == "fail") return false;
        CMlMathMLElement mi = document.CreateElement("mi");
        mi.AppendChild(document.CreateTextNode(text_));
        parent.AppendChild(mi);
        return true;
    }
    void AppendQvf(std::string& out, const cml_import_settings_t&) override { out += "\\C{" + text_ + "}"; }
    std::string GenerateLatex(const latex_export_options_t&) override { return "L" + text_; }
    std::string GenerateAsciiMath(const asciimath_options_t&) override { return "A" + text_; }
    std::string GenerateMathematica(const asciimath_options_t&) override { return "M" + text_; }
    std::string GenerateMathSpeech(const speech_options_t&) override { return text_; }

private:
    std::string text_;
    int* destroyed_;
};

// A character as the spoken-text output sees it: a word and its class.
class TestChar : public CMlBase {
public:
    TestChar(std::string word, int speech_class)
        : CMlBase(CML_KIND_CHARACTER), word_(std::move(word)), class_(speech_class) {}
    std::string GenerateMathSpeechChar(const speech_options_t&, int& speech_class) override {
        speech_class = class_;
        return word_;
    }

private:
    std::string word_;
    int class_;
};

std::unique_ptr<TestLeaf> Leaf(const std::string& text) { return std::make_unique<TestLeaf>(text); }

// A template whose children are leaves with the given texts.
std::unique_ptr<CMlTemplate> Row(std::initializer_list<const char*> texts, int kind = CML_KIND_OTHER) {
    auto row = std::make_unique<CMlTemplate>(kind);
    for (const char* text : texts) row->AddChild(Leaf(text));
    return row;
}

std::string MathML(CMlBase& node, bool content, bool row, bool* ok = nullptr) {
    CMlMathMLDocument document;
    EXPECT_TRUE(document.CreateByRoot("root"));
    const bool result =
        node.GenerateMathML(document, document.GetRootElement(), content, row, mathml_export_options_t{});
    if (ok) *ok = result;
    return document.GetXML(false);
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { CMlWarning::GetInstance().Clear(); }
    void TearDown() override { SetUp(); }
    CMlLatexSizeScope no_sizes_{nullptr};
};

TEST_F(NodeTest, TemplateOwnsItsChildren) {
    int destroyed = 0;
    auto root = std::make_unique<CMlTemplate>(CML_KIND_TOP_EQUATION);
    auto* box = root->AddChild(std::make_unique<CMlTemplate>(CML_KIND_BOX));
    auto* a = box->AddChild(std::make_unique<TestLeaf>("a", CML_KIND_SYMBOL, &destroyed));
    box->AddChild(std::make_unique<TestLeaf>("b", CML_KIND_SPACE, &destroyed));
    EXPECT_EQ(a->parent, box);
    EXPECT_EQ(box->parent, root.get());
    EXPECT_EQ(box->GetChild(0), a);
    EXPECT_EQ(box->GetChild(2), nullptr);
    EXPECT_TRUE(box->HasChildOfKind(CML_KIND_SPACE));
    EXPECT_FALSE(box->HasChildOfKind(CML_KIND_FENCE));
    EXPECT_TRUE(a->HasSiblingOfKind(CML_KIND_SYMBOL));
    EXPECT_TRUE(a->HasSiblingOfKind(CML_KIND_SPACE));
    EXPECT_FALSE(root->HasSiblingOfKind(CML_KIND_BOX));

    std::unique_ptr<CMlBase> removed = box->RemoveLastChild();
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->parent, nullptr);
    EXPECT_EQ(box->GetChildCount(), 1u);
    EXPECT_FALSE(box->HasChildOfKind(CML_KIND_SPACE));
    EXPECT_EQ(destroyed, 0);
    removed.reset();
    EXPECT_EQ(destroyed, 1);
    root.reset();
    EXPECT_EQ(destroyed, 2);

    CMlTemplate empty;
    EXPECT_EQ(empty.RemoveLastChild(), nullptr);
}

TEST_F(NodeTest, CompositeMathML) {
    struct Case {
        std::initializer_list<const char*> children;
        bool content;
        bool row;
        const char* xml;
    };
    const Case cases[] = {
        {{}, false, true, "<root><mspace/></root>"},
        {{},
         true,
         false,
         "<root><semantics><apply/><annotation-xml encoding=\"MathML-Presentation\"><mspace/></annotation-xml>"
         "</semantics></root>"},
        {{"a"}, false, true, "<root><mi>a</mi></root>"},
        {{"a", "b"}, false, true, "<root><mrow><mi>a</mi><mi>b</mi></mrow></root>"},
        {{"a", "b"}, true, true, "<root><apply><mi>a</mi><mi>b</mi></apply></root>"},
        {{"a", "b"}, false, false, "<root><mi>a</mi><mi>b</mi></root>"},
    };
    for (const Case& c : cases) {
        auto row = Row(c.children);
        bool ok = false;
        EXPECT_EQ(MathML(*row, c.content, c.row, &ok), c.xml);
        EXPECT_TRUE(ok);
    }

    // The first failing child stops the output and the failure is passed up.
    auto failing = Row({"a", "fail", "b"});
    bool ok = true;
    EXPECT_EQ(MathML(*failing, false, false, &ok), "<root><mi>a</mi></root>");
    EXPECT_FALSE(ok);
}

TEST_F(NodeTest, CompositeQvfAndTextOutputs) {
    const cml_import_settings_t settings{};
    EXPECT_EQ(Row({})->GenerateQvf(settings), "\\B{}");
    EXPECT_EQ(Row({"a", "b"})->GenerateQvf(settings), "\\B{\\C{a}\\C{b}}");

    CMlTemplate slot;
    slot.AddChild(Row({"x"}, CML_KIND_BOX));
    EXPECT_EQ(slot.GenerateQvf(settings), "\\B{\\C{x}}");
    slot.AddChild(Row({"y"}, CML_KIND_BOX));
    EXPECT_EQ(slot.GenerateQvf(settings), "\\B{\\B{\\C{x}}\\B{\\C{y}}}");

    auto row = Row({"a", "b"});
    EXPECT_EQ(row->GenerateLatex(latex_export_options_t{}), "LaLb");
    EXPECT_EQ(row->GenerateAsciiMath(asciimath_options_t{}), "AaAb");
    EXPECT_EQ(row->GenerateMathematica(asciimath_options_t{}), "MaMb");
}

TEST_F(NodeTest, CompositeSpeechJoinsLettersAndDigits) {
    struct Case {
        std::int16_t by_word;
        std::int16_t by_number;
        const char* spoken;
    };
    const Case cases[] = {
        {0, 0, "x y 1 2 plus z 3"},
        {1, 0, "xy 1 2 plus z 3"},
        {0, 1, "x y 12 plus z 3"},
        {1, 1, "xy 12 plus z 3"},
    };
    for (const Case& c : cases) {
        CMlTemplate row;
        row.AddChild(std::make_unique<TestChar>("x", CML_SPEECH_LETTER));
        row.AddChild(std::make_unique<TestChar>("", CML_SPEECH_DIGIT));  // empty words change nothing
        row.AddChild(std::make_unique<TestChar>("y", CML_SPEECH_LETTER));
        row.AddChild(std::make_unique<TestChar>("1", CML_SPEECH_DIGIT));
        row.AddChild(std::make_unique<TestChar>("2", CML_SPEECH_DIGIT));
        row.AddChild(Leaf("plus"));
        row.AddChild(std::make_unique<TestChar>("z", CML_SPEECH_LETTER));
        row.AddChild(Leaf(""));  // a silent node still separates the words around it
        row.AddChild(std::make_unique<TestChar>("3", CML_SPEECH_DIGIT));
        speech_options_t settings;
        settings.read_by_word = c.by_word;
        settings.read_by_whole_number = c.by_number;
        EXPECT_EQ(row.GenerateMathSpeech(settings), c.spoken) << c.by_word << c.by_number;
    }
}

TEST_F(NodeTest, ApplyOperationsReachEveryChild) {
    auto row = Row({"a", "b"});
    row->AddChild(Row({"c"}));
    row->SetColor(0xFF0000, 3, true);
    row->NormalizeStyle();
    EXPECT_FALSE(row->attribute.present);
    CMlBase* nested = static_cast<CMlTemplate*>(row->GetChild(2))->GetChild(0);
    for (const CMlBase* leaf : {row->GetChild(0), row->GetChild(1), nested}) {
        EXPECT_TRUE(leaf->attribute.present);
        EXPECT_EQ(leaf->attribute.color, 0xFF0000);
        EXPECT_EQ(leaf->attribute.color_index, 3);
        EXPECT_EQ(leaf->attribute.face, 0);
    }
    row->GetChild(0)->SetColor(0x00FF00, 4, false);
    EXPECT_EQ(row->GetChild(0)->attribute.color, 0xFF0000);

    int mode = 2;
    double size = 12;
    std::string unit = "pt";
    double script_size = 7;
    std::string script_unit = "%";
    row->ApplyFontSize(mode, size, unit, script_size, script_unit);
    EXPECT_EQ(nested->attribute.size, 12);
    EXPECT_EQ(nested->attribute.size_unit, "pt");
}

TEST_F(NodeTest, ApplyFontSizeFillsOnlyUnsetSizes) {
    struct Case {
        bool present;
        double own_size;
        int mode;
        double size;
        const char* unit;
    };
    const Case cases[] = {
        {true, -1, 2, 12, "pt"},                         // base size
        {true, -1, 0, 7, "%"},                           // script size
        {true, -1, 3, 7, "%"},   {true, -1, 1, -1, ""},  // mode 1 keeps
        {false, -1, 2, -1, ""},                          // inherits its size
        {true, 9, 2, 9, ""},                             // has its own
    };
    for (const Case& c : cases) {
        TestLeaf leaf("x");
        leaf.attribute.present = c.present;
        leaf.attribute.size = c.own_size;
        int mode = c.mode;
        double size = 12;
        std::string unit = "pt";
        double script_size = 7;
        std::string script_unit = "%";
        leaf.ApplyFontSize(mode, size, unit, script_size, script_unit);
        EXPECT_EQ(leaf.attribute.size, c.size) << c.mode;
        EXPECT_EQ(leaf.attribute.size_unit, c.unit) << c.mode;
    }
}

TEST_F(NodeTest, AttributeComparisons) {
    CMlAttribute fresh;
    EXPECT_FALSE(fresh.present);
    EXPECT_EQ(fresh.size, -1);
    EXPECT_EQ(fresh.face, -1);
    EXPECT_EQ(fresh.font_number, -1);
    EXPECT_EQ(fresh.style, -1);

    CMlAttribute a;
    a.face = 2;
    a.font_name = "Times";
    CMlAttribute b = a;
    EXPECT_TRUE(a.IsEquivalent(b));
    b.face = -1;
    EXPECT_TRUE(a.IsEquivalent(b));
    b.face = 4;
    EXPECT_FALSE(a.IsEquivalent(b));
    b = a;
    b.size = 12;
    EXPECT_FALSE(a.IsEquivalent(b));

    CMlAttribute italic;
    italic.face = 4;
    italic.font_name = "Times";
    CMlAttribute italic_family;
    italic_family.face = 0;
    italic_family.font_name = "Times Italic";
    EXPECT_TRUE(italic.IsEquivalent(italic_family));
    EXPECT_FALSE(italic_family.IsEquivalent(italic));

    CMlAttribute symbol;
    CMlAttribute text;
    text.size = 12;
    text.face = 2;
    EXPECT_TRUE(symbol.AllowsSymbol(text));
    symbol.color = 0xFF;
    EXPECT_FALSE(symbol.AllowsSymbol(text));
    symbol.color = 0;
    symbol.size = 10;
    EXPECT_FALSE(symbol.AllowsSymbol(text));
    symbol.size = -1;
    for (int style : {33, 34, 35}) {
        symbol.style = style;
        EXPECT_FALSE(symbol.AllowsSymbol(text)) << style;
    }
    symbol.style = 36;
    EXPECT_TRUE(symbol.AllowsSymbol(text));
}

TEST_F(NodeTest, InheritedFormattingSkipsAncestorsWithoutTheirOwn) {
    CMlTemplate root;
    root.attribute.present = true;
    root.attribute.color = 0x0000FF;
    root.attribute.face = 1;
    auto* middle = root.AddChild(std::make_unique<CMlTemplate>());
    auto* leaf = middle->AddChild(Leaf("x"));
    EXPECT_EQ(leaf->GetInheritedAttribute().color, 0x0000FF);

    bool color = true, size = true, style = true;
    leaf->CompareWithInherited(color, size, style, true);
    EXPECT_FALSE(color || size || style);  // no formatting of its own

    leaf->attribute.present = true;
    leaf->attribute.color = 0x0000FF;
    leaf->attribute.face = 1;
    leaf->attribute.style = 3;
    leaf->CompareWithInherited(color, size, style, false);
    EXPECT_FALSE(color || size || style);
    leaf->CompareWithInherited(color, size, style, true);
    EXPECT_TRUE(style);

    leaf->attribute.size = 14;
    leaf->attribute.face = 6;
    leaf->attribute.color = 0xFF0000;
    leaf->CompareWithInherited(color, size, style, false);
    EXPECT_TRUE(color && size && style);
    EXPECT_EQ(MathML(*leaf, false, false), "<root><mi>x</mi></root>");

    CMlMathMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("root"));
    CMlMathMLElement target = leaf->OpenStyledMathML(false, document, document.GetRootElement());
    target.AppendChild(document.CreateElement("mi"));
    EXPECT_EQ(document.GetXML(false),
              "<root><mstyle mathcolor=\"#ff0000\" mathsize=\"14.0pt\" mathvariant=\"bold-italic\"><mi/></mstyle>"
              "</root>");

    // A face change alone opens no mstyle.
    leaf->attribute = root.attribute;
    leaf->attribute.face = 2;
    CMlMathMLDocument plain;
    ASSERT_TRUE(plain.CreateByRoot("root"));
    EXPECT_EQ(leaf->OpenStyledMathML(false, plain, plain.GetRootElement()).GetNodeName(), "root");
}

TEST_F(NodeTest, MathMLValueTexts) {
    TestLeaf leaf("x");
    leaf.attribute.color = 0xFF0000;
    EXPECT_EQ(leaf.GetMathColor(), "#ff0000");
    leaf.attribute.color = 0x80;
    EXPECT_EQ(leaf.GetMathColor(), "#000080");
    leaf.attribute.size = 12;
    EXPECT_EQ(leaf.GetMathSize(), "12.0pt");
    leaf.attribute.size = 150;
    leaf.attribute.size_unit = "%";
    EXPECT_EQ(leaf.GetMathSize(), "150.0%");
    // A size read from outside text may be huge; it is written in full, as "%.1f" writes it.
    leaf.attribute.size = 1e100;
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.1f%%", 1e100);
    EXPECT_EQ(leaf.GetMathSize(), expected);
    const std::pair<int, const char*> variants[] = {{2, "bold"}, {4, "italic"}, {6, "bold-italic"},
                                                    {1, ""},     {0, ""},       {-1, ""}};
    for (const auto& [face, variant] : variants) {
        leaf.attribute.face = face;
        EXPECT_EQ(leaf.GetMathVariant(), variant) << face;
    }
}

TEST_F(NodeTest, EntitiesAndNotices) {
    CMlMathMLDocument document;
    ASSERT_TRUE(document.CreateByRoot("mi"));
    CMlMathMLElement mi = document.GetRootElement();
    CMlBase::AppendEntity("?", document, mi);
    CMlBase::AppendEntity("#x3B1", document, mi);
    CMlBase::AppendEntity("alpha", document, mi);
    CMlBase::AppendNotice("The Equation was not converted", 7, document, mi);
    // The numeric reference is escaped here; the MathML writer turns "&amp;#x" back into "&#x".
    EXPECT_EQ(document.GetXML(false), "<mi>?&amp;#x3B1;&alpha;<!--The Equation was not converted : 7--></mi>");
}

TEST_F(NodeTest, QvfAttributeLists) {
    struct Case {
        const char* name;
        std::int16_t platform;
        std::int16_t version;
        bool present;
        int nudge_x;
        int nudge_y;
        int style;
        int font_number;
        double size;
        int face;
        int color_index;
        int form;
        bool with_size;
        const char* list;
    };
    const Case cases[] = {
        {"absent, Mac before 5.7", 1, 560, false, 0, 0, -1, -1, -1, 1, 0, 0, true, "[,,,,,,,,,1]"},
        {"absent, Mac 5.7", 1, 570, false, 0, 0, -1, -1, -1, 1, 0, 0, true, ""},
        {"absent, Windows", 0, 300, false, 0, 0, -1, -1, -1, 1, 0, 0, true, ""},
        {"nothing to say", 0, 774, true, 0, 0, -1, -1, 12, 1, 0, 0, true, ""},
        {"bold", 0, 774, true, 0, 0, -1, -1, -1, 2, 0, 0, true, "[,,,,,,,2,0,]"},
        {"size and font", 0, 774, true, 0, 0, -1, 5, 10.5, 1, 2, 0, true, "[,,,,,5,10.5,1,2,]"},
        {"without size", 0, 774, true, 0, 0, -1, 5, 10.5, 1, 2, 0, false, "[,,,,,5,,1,2,]"},
        {"face 0 drops colour index", 0, 774, true, 0, 0, -1, -1, -1, 0, 3, 0, true, "[,,,,,,,0,,]"},
        {"letter style hides font", 0, 774, true, 0, 0, 33, 5, -1, 1, 0, 0, true, "[,,,33,,,,1,0,]"},
        {"nudges Windows 3.7", 0, 370, true, 22, -44, -1, -1, -1, 1, 0, 0, true, "[22,-44,,,,,,1,0,]"},
        {"nudges Windows 3.6", 0, 360, true, 22, -44, -1, -1, -1, 1, 0, 0, true, "[,,,,,,,1,0,]"},
        {"nudges Mac 5.7", 1, 570, true, 22, 0, -1, -1, -1, 1, 0, 0, true, "[22,,,,,,,1,0,1]"},
        {"nudges Mac 5.6", 1, 560, true, 22, 0, -1, -1, -1, 1, 0, 0, true, "[,,,,,,,1,0,1]"},
        {"form 1 has no nudges", 0, 774, true, 22, 0, -1, -1, -1, 1, 0, 1, true, "[,,,,,,,1,0,]"},
        {"template form", 0, 774, true, 22, 0, 3, 5, 12, 2, 4, 2, true, "[22,,,3,,,,,4,]"},
    };
    for (const Case& c : cases) {
        TestLeaf leaf("x");
        leaf.attribute.present = c.present;
        leaf.attribute.nudge_x = c.nudge_x;
        leaf.attribute.nudge_y = c.nudge_y;
        leaf.attribute.style = c.style;
        leaf.attribute.font_number = c.font_number;
        leaf.attribute.size = c.size;
        leaf.attribute.face = c.face;
        leaf.attribute.color_index = c.color_index;
        cml_import_settings_t settings;
        settings.platform = c.platform;
        settings.version = c.version;
        EXPECT_EQ(leaf.GetQvfAttributes(settings, c.form, c.with_size), c.list) << c.name;
    }
}

TEST_F(NodeTest, QvfAttributeListOfAnotherAttributeWritesEveryValue) {
    TestLeaf fence("(");
    CMlAttribute side;
    side.present = true;
    side.font_number = 2;
    side.face = -1;
    side.color_index = 0;
    const cml_import_settings_t windows{};
    EXPECT_EQ(fence.GetQvfAttributesOf(windows, side, 0, true), "[,,,,,2,-1,-1,0,]");
    EXPECT_EQ(fence.GetQvfAttributesOf(windows, side, 0, false), "[,,,,,2,,-1,0,]");
    EXPECT_EQ(fence.GetQvfAttributes(windows, 0, true), "");

    fence.attribute.present = true;
    fence.attribute.face = 2;
    EXPECT_EQ(fence.GetQvfTemplateAttributes(windows), "");
    cml_import_settings_t mac;
    mac.platform = 1;
    mac.version = 774;
    EXPECT_EQ(fence.GetQvfTemplateAttributes(mac), "[,,,,,,,,0,]");
}

class FixedSizes : public CMlLatexSizeSource {
public:
    std::string LatexSizeCommand(double) const override { return "\\large"; }
    std::string LatexScriptStyle(double size) const override { return size < 8 ? "\\scriptstyle" : ""; }
};

TEST_F(NodeTest, LatexFormattingWrappers) {
    struct Case {
        const char* name;
        std::uint16_t flavour;
        std::uint32_t packages;
        const char* text;
        int face;
        int style;
        int color;
        double size;
        int nudge_x;
        int nudge_y;
        const char* latex;
    };
    const Case cases[] = {
        {"bold italic MediaWiki", 2, 0, "x", 6, -1, 0, -1, 0, 0, "\\mathit{x}"},
        {"bold italic LaTeX", 0, 0, "x", 6, -1, 0, -1, 0, 0, "\\mbox{\\boldmath $x$}"},
        {"bold italic with amsmath", 1, CML_PKG_AMS, "x", 6, -1, 0, -1, 0, 0, "\\boldsymbol{x}"},
        {"bold", 1, 0, "x", 2, -1, 0, -1, 0, 0, "\\mathbf{x}"},
        {"italic letter", 0, 0, "x", 4, -1, 0, -1, 0, 0, "x"},
        {"italic capital Greek", 0, 0, "\\Gamma", 4, -1, 0, -1, 0, 0, "\\mathit{\\Gamma}"},
        {"small Greek italic already", 0, 0, "\\alpha", 4, -1, 0, -1, 0, 0, "\\alpha"},
        {"plain letter", 0, 0, "x", 1, -1, 0, -1, 0, 0, "\\mathrm{x}"},
        {"plain digit", 2, 0, "7", 1, -1, 0, -1, 0, 0, "7"},
        {"double-struck with AMS", 0, CML_PKG_AMS, "R", 1, 33, 0, -1, 0, 0, "\\mathbb{R}"},
        {"double-struck with pxfonts", 1, CML_PKG_PXFONTS, "R", 1, 33, 0, -1, 0, 0, "\\mathbb{R}"},
        {"double-struck MediaWiki", 2, 0, "R", 1, 33, 0, -1, 0, 0, "\\mathbb{R}"},
        {"script", 0, 0, "L", 1, 34, 0, -1, 0, 0, "\\mathcal{L}"},
        {"fraktur with txfonts", 0, CML_PKG_TXFONTS, "g", 1, 35, 0, -1, 0, 0, "\\mathfrak{g}"},
        {"sans-serif", 0, 0, "A", 1, 36, 0, -1, 0, 0, "\\mathsf{A}"},
        {"monospace", 2, 0, "A", 1, 37, 0, -1, 0, 0, "\\mathtt{A}"},
        {"other letter style", 0, 0, "A", 1, 40, 0, -1, 0, 0, "\\mathrm{A}"},
        {"colour", 0, CML_PKG_COLOR, "7", 1, -1, 0xFF0080, -1, 0, 0, "{\\color[rgb]{1,0,0.501961}{7}}"},
        {"colour without package", 0, 0, "7", 1, -1, 0xFF0080, -1, 0, 0, "7"},
        {"lowered", 0, 0, "7", 1, -1, 0, -1, 0, 220, "\\raisebox{-1.0ex}{$7$}"},
        {"raised and kerned", 1, 0, "7", 1, -1, 0, -1, 440, -110, "\\kern2.0em\\raisebox{0.5ex}{$7$}"},
        {"no nudges in MediaWiki", 2, 0, "7", 1, -1, 0, -1, 440, -110, "7"},
    };
    for (const Case& c : cases) {
        TestLeaf leaf("x");
        leaf.attribute.present = true;
        leaf.attribute.face = c.face;
        leaf.attribute.style = c.style;
        leaf.attribute.color = c.color;
        leaf.attribute.size = c.size;
        leaf.attribute.nudge_x = c.nudge_x;
        leaf.attribute.nudge_y = c.nudge_y;
        latex_export_options_t options;
        options.flavour = c.flavour;
        options.packages = c.packages;
        EXPECT_EQ(leaf.ApplyLatexAttributes(c.text, options), c.latex) << c.name;
    }
    EXPECT_TRUE(CMlWarning::GetInstance().GetRecords().empty());
}

TEST_F(NodeTest, LatexLetterStyleWithoutPackageFallsBackWithAWarning) {
    TestLeaf leaf("R");
    leaf.attribute.present = true;
    leaf.attribute.face = 1;
    leaf.attribute.style = 33;
    latex_export_options_t options;
    options.packages = CML_PKG_COLOR;
    EXPECT_EQ(leaf.ApplyLatexAttributes("R", options), "\\mathrm{R}");
    EXPECT_EQ(CMlWarning::GetInstance().GetText(),
              "For better output : The style is not supported  Please use AMS-Latex,txfonts,pxfonts.\n");

    options.warning_comments = 1;
    options.line_end[0] = '\r';
    leaf.attribute.style = 35;
    EXPECT_EQ(leaf.ApplyLatexAttributes("g", options),
              "\\mathrm{g}%For better output:The style is not supported  Please use AMS-Latex,txfonts,pxfonts.\r");
    EXPECT_EQ(CMlWarning::GetInstance().GetRecords().size(), 2u);

    // The line end fills its whole field with no terminating zero; nothing past the field is read.
    auto full = std::make_unique<latex_export_options_t>(options);
    std::memcpy(full->line_end, "\r\n\r\n\r\n", latex_export_options_t::kLineEndSize);
    EXPECT_EQ(leaf.ApplyLatexAttributes("g", *full),
              "\\mathrm{g}%For better output:The style is not supported  Please use AMS-Latex,txfonts,pxfonts."
              "\r\n\r\n\r\n");
}

TEST_F(NodeTest, LatexSizeComesFromTheConversionSettings) {
    TestLeaf leaf("x");
    leaf.attribute.present = true;
    leaf.attribute.face = 4;
    leaf.attribute.size = 7;
    latex_export_options_t latex;
    latex_export_options_t wiki;
    wiki.flavour = 2;
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", latex), "x");  // no settings installed

    FixedSizes sizes;
    CMlLatexSizeScope installed(&sizes);
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", latex), "\\mbox{\\large $x$}");
    // With amsmath loaded the size stands in its \\text, which KaTeX and MathJax read as well.
    latex_export_options_t ams;
    ams.packages = CML_PKG_AMS;
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", ams), "\\text{\\large $x$}");
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", wiki), "{\\scriptstyle x}");
    leaf.attribute.size = 20;
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", wiki), "x");
    leaf.attribute.present = false;
    EXPECT_EQ(leaf.ApplyLatexAttributes("x", latex), "x");
}

TEST_F(NodeTest, TextHelpers) {
    EXPECT_EQ(CMlBase::TrimBlanks("  ab  "), "ab");
    EXPECT_EQ(CMlBase::TrimBlanks("   "), "");
    EXPECT_EQ(CMlBase::TrimBlanks("\ta "), "\ta");
    EXPECT_EQ(CMlBase::StripParentheses("( a + b )"), "a + b");
    EXPECT_EQ(CMlBase::StripParentheses(" (a) "), "(a)");
    EXPECT_EQ(CMlBase::StripParentheses("()"), "");
    EXPECT_EQ(CMlBase::ParenthesizeIfLong("x"), "x");
    EXPECT_EQ(CMlBase::ParenthesizeIfLong("xy"), "(xy)");
    EXPECT_EQ(CMlBase::WrapLatexArgument("a", 1), "{a}");
    EXPECT_EQ(CMlBase::WrapLatexArgument("a", 2), "[a]");
    EXPECT_EQ(CMlBase::WrapLatexArgument("a", 0), "");
    EXPECT_EQ(CMlBase::GetPackageHint(0), "");
    EXPECT_EQ(CMlBase::GetPackageHint(CML_PKG_FONTENC | CML_PKG_COLOR), "  Please use color,fontenc.");
    EXPECT_EQ(CMlBase::GetLatexComment("s", "m", "\r\n"), "%s:m\r\n");

    speech_options_t dashed;
    dashed.dash_between = 1;
    const speech_options_t plain;
    EXPECT_EQ(CMlBase::PadSpeechWord("end fraction", dashed, 3), " end-fraction ");
    EXPECT_EQ(CMlBase::PadSpeechWord("end fraction", plain, 1), " end fraction");
    EXPECT_EQ(CMlBase::PadSpeechWord("end fraction", plain, 2), "end fraction ");
    EXPECT_EQ(CMlBase::PadSpeechWord("end fraction", plain, 0), "end fraction");
    EXPECT_EQ(CMlBase::GetSpeechSeparator(dashed), "-");
    EXPECT_EQ(CMlBase::GetSpeechSeparator(plain), " ");
}

}  // namespace
