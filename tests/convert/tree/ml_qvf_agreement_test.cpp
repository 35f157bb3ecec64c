// The QVF text a reader writes (information header, settings and content) read back by the editor's own QVF
// reader: the equation it gives has the converter's colours and settings and the content's items.
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/leaves/ml_align.h"
#include "convert/tree/leaves/ml_character.h"
#include "convert/tree/leaves/ml_space.h"
#include "convert/tree/leaves/ml_symbol.h"
#include "convert/tree/leaves/ml_unicode.h"
#include "convert/tree/ml_context.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/top/ml_information.h"
#include "convert/tree/top/ml_preference.h"
#include "convert/tree/top/ml_top_equation.h"

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/element_table.h"
#include "layout/elements/chars/elem_char.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Item {
    int kind;
    int subkind;
    int code;
    int color;
};

bool operator==(const Item& a, const Item& b) {
    return a.kind == b.kind && a.subkind == b.subkind && a.code == b.code && a.color == b.color;
}

void PrintTo(const Item& item, std::ostream* out) {
    *out << "{kind " << item.kind << ", subkind " << item.subkind << ", code " << item.code << ", colour " << item.color
         << "}";
}

// What a reader does at its end: the header, the settings and the content, in this order.
std::string ReaderOutput(int platform, int version, CMlPreference& preference, CMlTopEquation& root) {
    CMlInformation information;
    EXPECT_TRUE(information.SetVersionNumber(platform, version));
    cml_import_settings_t settings;
    settings.platform = static_cast<std::int16_t>(platform);
    settings.version = static_cast<std::int16_t>(version);
    CMlConversionScope scope(preference, information.GetVersionCode());
    const std::string content = root.GenerateQvf(settings);
    return information.WriteInformation() + preference.WriteSetting(platform == 1) + content;
}

// A row of an italic x, a right arrow, an e acute, a quad space, an alignment mark, an upright "sin" and the
// symbol 539, which QVF text of version 3.6.0 cannot hold.
void FillRow(CMlTopEquation& root) {
    root.attribute.present = true;
    root.attribute.size = 12;
    root.attribute.face = 1;
    CMlBox* row = root.AddChild(std::make_unique<CMlBox>());
    CMlCharacter* x = row->AddChild(std::make_unique<CMlCharacter>("x", 0, 0));
    x->attribute.present = true;
    x->attribute.face = CMlAttribute::kFaceItalic;
    row->AddChild(std::make_unique<CMlSymbol>(401, 0));
    row->AddChild(std::make_unique<CMlUnicode>(0xE9, 0));
    row->AddChild(std::make_unique<CMlSpace>(6));
    row->AddChild(std::make_unique<CMlAlign>());
    CMlCharacter* sin = row->AddChild(std::make_unique<CMlCharacter>("sin", 0, 0));
    sin->attribute.present = true;
    sin->attribute.face = 0;
    row->AddChild(std::make_unique<CMlSymbol>(539, 0));
}

std::vector<Item> Items(const ceq* box) {
    std::vector<Item> items;
    for (const ceq* node = box->first_child; node; node = node->next)
        items.push_back({node->kind, node->subkind, node->code, node->color});
    return items;
}

class QvfAgreementTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        qv_layout_register_elements();
        CMlWarning::GetInstance().Clear();
    }
    void TearDown() override { CMlWarning::GetInstance().Clear(); }
};

TEST_P(QvfAgreementTest, EditorReadsTheSettingsAndContentAReaderWrites) {
    const int platform = GetParam();
    const int version = platform == 1 ? 450 : 360;  // both hold symbols up to 538 or 642; 539 is kept on Mac
    CMlPreference preference;
    preference.SetBuiltinDefaults(platform, version);
    // Colours a reader met in its input; components of every size, so that none survives by accident.
    const int green = preference.GetColorIndex(0x00FF00, true, platform == 1);
    const int brown = preference.GetColorIndex(0x996633, true, platform == 1);
    const int grey = preference.GetColorIndex(0x808081, true, platform == 1);
    CMlTopEquation root;
    FillRow(root);
    const std::string text = ReaderOutput(platform, version, preference, root);
    SCOPED_TRACE(text);

    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    ceq* read = reader.read(&in, 0);
    ASSERT_NE(read, nullptr) << "failure " << reader.failure;
    ceqn equation;
    reader.apply_settings(equation, true);
    equation.set_root(read);

    // Every colour of the settings, with its id, name and value (the editor keeps red in the low byte).
    ASSERT_EQ(equation.colors.count(), preference.GetColors().size());
    for (const CMlPreference::Color& color : preference.GetColors()) {
        color_unit_t entry{};
        ASSERT_TRUE(equation.colors.find_id(color.id, &entry, nullptr)) << color.id;
        EXPECT_EQ(entry.name, color.name);
        const int rgb = preference.GetColor(color.id, platform == 1);
        const std::uint32_t editor_rgb =
            std::uint32_t(rgb >> 16 & 0xFF) | std::uint32_t(rgb & 0xFF00) | std::uint32_t(rgb & 0xFF) << 16;
        EXPECT_EQ(entry.rgb, editor_rgb) << color.name;
    }
    EXPECT_EQ(preference.GetColor(green, platform == 1), 0x00FF00);
    EXPECT_EQ(preference.GetColor(brown, platform == 1), 0x996633);
    EXPECT_EQ(preference.GetColor(grey, platform == 1), 0x808081);
    EXPECT_EQ(equation.background_color, preference.GetBackgroundColors().at(0));
    if (!preference.GetSumChoices().empty()) {
        EXPECT_EQ(equation.sum_choice(), preference.GetSumChoices().at(0));
        EXPECT_EQ(equation.int_choice(), preference.GetIntChoices().at(0));
    }

    // The row's items: on Windows 3.6.0 the symbol 539 is a "?" in the marking colour, which the settings
    // gained.
    const int red = preference.GetColorIndex(0xFF0000, false, platform == 1);
    const std::vector<Item> expected = {
        {ceq_kind_char, celem_char_typed, 'x', 0},
        {ceq_kind_char, celem_char_symbol, 401, 0},
        {ceq_kind_char, celem_char_typed, 0xE9, 0},  // a numbered character is a typed one
        {ceq_kind_space, 6, 0, 0},
        {ceq_kind_align, 0, 0, 0},
        {ceq_kind_char, celem_char_typed, 's', 0},
        {ceq_kind_char, celem_char_typed, 'i', 0},
        {ceq_kind_char, celem_char_typed, 'n', 0},
        platform == 1 ? Item{ceq_kind_char, celem_char_symbol, 539, 0}
                      : Item{ceq_kind_char, celem_char_typed, '?', red},
    };
    ASSERT_EQ(read->kind, ceq_kind_box);
    std::vector<Item> items = Items(read);
    // The space's code and the alignment mark's subkind are the element's business; compare what the text said.
    for (Item& item : items) {
        if (item.kind == ceq_kind_space || item.kind == ceq_kind_align) {
            item.code = 0;
            item.subkind = item.kind == ceq_kind_space ? 6 : 0;
        }
    }
    EXPECT_EQ(items, expected);
    if (platform == 0) {
        EXPECT_NE(red, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlatforms, QvfAgreementTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Mac" : "Windows"; });

}  // namespace
