// Accents read around characters: every position 0-4 is attached to the character, below (3) too.

#include <gtest/gtest.h>

#include <string>

#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/qvf_test_support.h"

namespace {

// Reads an accent item's head as the accent element will: an optional attribute list, then the
// position and the accent code.
class accent_head_reader : public ceqn_element {
public:
    ceq* read_element(ceqn_import_mgr* reader, int level) const override {
        reader->skip_blanks();
        if (reader->peek() == '[') {
            ceq_attrib attributes;
            reader->read_attributes(attributes, CEQ_EXPLICIT_MASK);
        }
        myclassarray<mystring> list;
        if (reader->read_arguments('(', ')', list) < 2) throw fail_malformed_qvf;
        ceq* accent = ceq_new(ceq_kind_accent, ceqn_import_mgr::int_arg(list, 0), 0);
        accent->info = new cinfo_accent(ceqn_import_mgr::int_arg(list, 1));
        accent->size_level = level;
        return accent;
    }
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
};

class AccentReading : public qvf_test::QvfFixture {
protected:
    void SetUp() override {
        QvfFixture::SetUp();
        static const accent_head_reader accents;
        if (ceqn_element_for_kind(ceq_kind_accent) == nullptr) ceqn_register_kind_element(ceq_kind_accent, &accents);
    }
};

TEST_F(AccentReading, EveryPositionIsAttachedToItsCharacter) {
    for (int position = 0; position < k_accent_position_count; ++position) {
        SCOPED_TRACE(position);
        ceq* a = qvf_test::typed('a');
        ceq* accent = ceq_new(ceq_kind_accent, position, 0);
        accent->info = new cinfo_accent(8);
        ceq_attach_accent(a, position, accent);
        std::string text;
        {
            ceqn eqn;
            eqn.set_root(qvf_test::box_of({a, qvf_test::typed('b')}));
            mystring out;
            ceqn_export_mgr::write_equation(&eqn, &out);
            text = qvf_test::text_of(out);
        }
        const std::string head = "\\A(" + std::to_string(position) + ",8){";
        ASSERT_NE(text.find(head), std::string::npos) << text;
        // The accent closes after its own character: "b", which has none, is an item of its own.
        EXPECT_NE(text.find("(a)}"), std::string::npos) << text;

        ceqn_import_mgr reader;
        ceq* root = read_text(text, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        ceq* first = root->first_child;
        ASSERT_NE(first, nullptr);
        auto* info = dynamic_cast<cinfo_char*>(first->info);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->accent_slot[position], nullptr);
        EXPECT_EQ(info->accent_slot[position]->subkind, position);
        EXPECT_EQ(info->accents, info->accent_slot[position]);
        EXPECT_EQ(first->next->code, 'b');
        // Written again, the accent is still there.
        ceqn eqn;
        reader.apply_settings(eqn, true);
        eqn.set_root(root);
        mystring again;
        ceqn_export_mgr::write_equation(&eqn, &again);
        EXPECT_NE(qvf_test::text_of(again).find(head), std::string::npos);
    }
}

}  // namespace
