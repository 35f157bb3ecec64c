// What the writers' parser takes of large and deep equations: a long row converts, a deep equation with a large
// text converts, and the equations the editor's own reader takes are exactly those the parser takes, as deep
// and as large.
#include "convert/ml_convert.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/ml_error.h"
#include "convert/writers/ml_qvf_parser.h"
#include "convert/writers/ml_qvf_samples.h"

#include "core/base/myinputstream.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/elements/element_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class QvfLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv_layout_register_elements();
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override {
        CMlError::GetInstance().Reset();
        CMlWarning::GetInstance().Clear();
    }
};

latex_export_options_t BareLatex() {
    latex_export_options_t options;
    options.flavour = 8;
    return options;
}

bool Converts(const std::string& content, std::string* latex = nullptr) {
    std::string out;
    const bool converted = cml_qvf_to_latex(ml_sample_qvf(content), out, BareLatex(), "", "", "");
    if (latex) *latex = out;
    return converted;
}

// Whether the editor's reader takes the content.
bool EditorReads(const std::string& content) {
    const std::string text = ml_sample_qvf(content);
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    ceq* read = reader.read(&in, 0);
    if (read == nullptr) return false;
    ceq_free_tree(read);
    return true;
}

// A node's siblings are known by kind from a count kept as children come and go, not from a walk of the row.
TEST_F(QvfLimitsTest, SiblingKindsFollowTheChildren) {
    CMlBox row;
    CMlCharacter* first = row.AddChild(std::make_unique<CMlCharacter>("a", 0, 0));
    EXPECT_FALSE(first->HasSiblingOfKind(CML_KIND_SYMBOL));
    row.AddChild(std::make_unique<CMlSymbol>(401, 0));
    row.AddChild(std::make_unique<CMlSymbol>(402, 0));
    EXPECT_TRUE(first->HasSiblingOfKind(CML_KIND_SYMBOL));
    EXPECT_TRUE(row.HasChildOfKind(CML_KIND_CHARACTER));
    row.RemoveLastChild();
    EXPECT_TRUE(first->HasSiblingOfKind(CML_KIND_SYMBOL));
    row.RemoveLastChild();
    EXPECT_FALSE(first->HasSiblingOfKind(CML_KIND_SYMBOL));
    EXPECT_FALSE(row.HasChildOfKind(CML_KIND_SPACE));
    row.AddChild(std::make_unique<CMlSpace>(3));
    EXPECT_TRUE(first->HasSiblingOfKind(CML_KIND_SPACE));
    // A kind past the counted ones is still found.
    EXPECT_FALSE(row.HasChildOfKind(1000));
    EXPECT_FALSE(row.HasChildOfKind(-1));
}

// A long row (whose output once cost a walk of the whole row per character) converts whole.
TEST_F(QvfLimitsTest, LongRowConvertsWhole) {
    constexpr int kItems = 40000;
    std::string row;
    for (int i = 0; i < kItems; ++i) row += i % 2 == 0 ? "\\C(x)" : "\\S(378)";
    std::string latex;
    ASSERT_TRUE(Converts("\\B{" + row + "}", &latex));
    std::size_t letters = 0;
    for (std::size_t at = latex.find('x'); at != std::string::npos; at = latex.find('x', at + 1)) ++letters;
    EXPECT_EQ(letters, static_cast<std::size_t>(kItems / 2));
}

// A large text deep inside boxes (each level once held a copy of everything under it) converts, and its text
// comes through whole.
TEST_F(QvfLimitsTest, LargeTextDeepInBoxesConverts) {
    const std::string word(1u << 20, 'w');
    std::string content = "\\C(" + word + ")";
    for (int level = 0; level < 250; ++level) content = "\\B{" + content + "}";
    std::string latex;
    ASSERT_TRUE(Converts(content, &latex)) << CMlError::GetInstance().GetMessage();
    EXPECT_NE(latex.find(word), std::string::npos);
}

// An attribute list or parameter group longer than the editor's reader takes is refused by both, as if memory
// had run out; one just within converts. (The editor makes a node of each character, so its node budget, not
// this bound, stops a long text first.)
TEST_F(QvfLimitsTest, GroupsAreBoundedAsTheEditorBoundsThem) {
    const std::size_t limit = CMlQvfParser::kMaxGroupBytes;
    const auto text = [](std::size_t size) { return "\\B{\\C(" + std::string(size, 'a') + ")}"; };
    const auto attributes = [](std::size_t size) { return "\\B{\\C[" + std::string(size, '1') + "](a)}"; };
    EXPECT_TRUE(Converts(text(limit)));
    EXPECT_TRUE(Converts(attributes(limit)));
    for (const std::string& beyond : {text(limit + 1), attributes(limit + 1)}) {
        EXPECT_FALSE(EditorReads(beyond));
        EXPECT_FALSE(Converts(beyond));
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 1);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfLtx::GetCommandInfo");
    }
}

// An equation of more nodes than the editor's reader makes is refused with code 1.
TEST_F(QvfLimitsTest, NodesAreBounded) {
    std::string symbols = "\\S(378";
    for (std::size_t i = 0; i < CMlQvfParser::kMaxNodes; ++i) symbols += ",378";
    EXPECT_FALSE(Converts("\\B{" + symbols + ")}"));
    EXPECT_EQ(CMlError::GetInstance().GetCode(), 1);
    EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfLtx::ReadSymbol");
}

// Shapes nested n times, each level one item deeper in the editor's reader.
struct Shape {
    const char* name;
    std::function<std::string(const std::string&)> wrap;  // one more level around the inner text
};

std::string Nested(const Shape& shape, int levels) {
    std::string text = "\\C(x)";
    for (int i = 0; i < levels; ++i) text = shape.wrap(text);
    return "\\B{" + text + "}";
}

// The deepest equation of each shape that the editor's reader takes converts, and one level more is refused by
// both (code 3 from the parser): a template and its slots count as one level, as the editor counts them.
TEST_F(QvfLimitsTest, NestingLimitIsTheEditors) {
    const Shape shapes[] = {
        {"boxes", [](const std::string& t) { return "\\B{" + t + "}"; }},
        {"subscripts", [](const std::string& t) { return "\\C(a)\\T(16){\\B{" + t + "}}"; }},
        {"sub- and superscripts", [](const std::string& t) { return "\\C(a)\\T(15){\\B{" + t + "}\\B{\\C(2)}}"; }},
        {"left scripts", [](const std::string& t) { return "\\T(19){\\B{" + t + "}}\\C(a)"; }},
        {"scripts in the base", [](const std::string& t) { return "\\B{" + t + "}\\T(17){\\B{\\C(2)}}"; }},
        {"piles", [](const std::string& t) { return "\\M(0,0){\\B{" + t + "}\\B{\\C(y)}}"; }},
        {"slots", [](const std::string& t) { return "\\T(58){\\B{" + t + "}}"; }},
        {"accents", [](const std::string& t) { return "\\A(2,3){" + t + "}"; }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int deepest = 0;
        while (deepest < 1000 && EditorReads(Nested(shape, deepest + 1))) ++deepest;
        ASSERT_GT(deepest, 100);
        ASSERT_LT(deepest, 1000);
        EXPECT_TRUE(Converts(Nested(shape, deepest))) << deepest << ": " << CMlError::GetInstance().GetMessage();
        EXPECT_FALSE(Converts(Nested(shape, deepest + 1))) << deepest + 1;
        EXPECT_EQ(CMlError::GetInstance().GetCode(), 3);
        EXPECT_EQ(CMlError::GetInstance().GetMessage(), "CMlQvfLtx::ReadContent");
    }
}

}  // namespace
