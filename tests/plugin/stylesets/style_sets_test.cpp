// The style-set catalogue, its submenu, and the Apply Style Set dialog's scopes and batches over
// the in-memory host.
#include <gtest/gtest.h>

#include "plugin/plugin_test_support.h"
#include "plugin/stylesets/style_sets.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

using strings = std::vector<std::string>;

class StyleSets : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        eps_ = dir_ / "eq.eps";
        write_file_bytes(eps_, small_equation_eps(20, 12));
        editor_ = dir_ / "editor";
        std::filesystem::create_directories(editor_);
        context_.prefs.application_path = (editor_ / "quorvelix-editor").string();
        sets_ = dir_ / "sets";
        std::filesystem::create_directories(sets_);
        write_file_bytes(editor_ / "StyleSetPath.txt", "  /nowhere  \n\n  " + sets_.string() + "  \n\n");
    }
    plugin_context context_{host_};
    recorded_sessions sessions_;
    style_set_request request_;
    std::filesystem::path eps_, editor_, sets_;
};

TEST_F(StyleSets, TheCatalogueListsTheFolderStyleSets) {
    EXPECT_EQ(style_set_folder(context_), sets_);
    EXPECT_EQ(list_style_sets(sets_), (strings{"Default Setting", "Factory Setting", "-", "No Style Set found"}));
    for (const char* name : {"a.qvs", "B.QVS", "c.txt", ".qvs"}) write_file_bytes(sets_ / name, "x");
    std::filesystem::create_directories(sets_ / "folder.qvs");
    EXPECT_EQ(list_style_sets(sets_), (strings{"Default Setting", "Factory Setting", "-", "B", "a"}));
    EXPECT_EQ(list_style_sets(dir_ / "missing").back(), "No Style Set found");
    context_.prefs.application_path.clear();
    EXPECT_TRUE(style_set_folder(context_).empty());

    // The submenu: a separator at the third place, the not-found entry disabled; a rebuild replaces
    // what the last one added.
    style_set_menu menu;
    auto items = menu.rebuild(list_style_sets(sets_));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[2].action, k_style_set_separator_action);
    EXPECT_EQ(items[4].action, k_style_set_first_action + 4);
    EXPECT_EQ(items[4].name, "a");
    EXPECT_EQ(items[4].position, 12.0);
    items = menu.rebuild(list_style_sets(dir_ / "missing"));
    EXPECT_EQ(menu.added(), 4u);
    EXPECT_FALSE(items[3].enabled);
    EXPECT_TRUE(items[0].enabled);
}

TEST_F(StyleSets, TheSubmenuRestylesTheSelectedEquationByItsName) {
    const document_id doc = host_.open_document("Report.indd");
    const item_id item = host_.add_graphic_frame(doc, 0, eps_);
    host_.select({doc, {item}, std::nullopt});
    const std::pair<const char*, const char*> rows[] = {
        {"Factory Setting", "..sSet_Factory.."}, {"Default Setting", "..sSet_Default.."}, {"Mine", "Mine"}};
    for (const auto& [entry, name] : rows) {
        request_.batch_size = 7;
        ASSERT_TRUE(apply_style_set_to_selection(context_, sessions_, request_, entry));
        EXPECT_EQ(request_.name, name);
        EXPECT_EQ(request_.batch_size, 0u);
        EXPECT_EQ(sessions_.started.back().mode, session_mode::apply_style);
        EXPECT_EQ(sessions_.started.back().item.item, item);
    }
    host_.select({doc, {}, std::nullopt});
    EXPECT_FALSE(apply_style_set_to_selection(context_, sessions_, request_, "Mine"));
    EXPECT_EQ(sessions_.started.size(), 3u);
}

TEST_F(StyleSets, TheDialogsScopesTakeTheirEquations) {
    const document_id doc = host_.open_document("Report.indd");
    host_.document(doc).pages = 2;
    const item_id text = host_.add_text_frame(doc, 0, U"ab cd ef");
    const item_id story = host_.story_of({doc, text});
    const item_id first = host_.add_inline_graphic(doc, text, 1, eps_);
    const item_id second = host_.add_inline_graphic(doc, text, 5, eps_);
    const item_id framed = host_.add_graphic_frame(doc, 0, eps_);
    const item_id on_two = host_.add_graphic_frame(doc, 1, eps_);
    (void)first, (void)second, (void)framed, (void)on_two;
    struct row {
        const char* what;
        selection chosen;
        style_set_scope initial;  // the scope the dialog opens with
        std::size_t selection_n, story_n, page_n, document_n;
    };
    const row rows[] = {
        {"a text range over one equation", {doc, {}, text_range{story, 0, 3}}, style_set_scope::selection, 1, 2, 3, 4},
        {"a text range over both", {doc, {}, text_range{story, 0, 9}}, style_set_scope::selection, 2, 2, 3, 4},
        {"an insertion point in plain text", {doc, {}, text_range{story, 3, 3}}, style_set_scope::story, 0, 2, 3, 4},
        {"the text frame", {doc, {text}, std::nullopt}, style_set_scope::story, 0, 2, 3, 4},
        {"the framed equation", {doc, {framed}, std::nullopt}, style_set_scope::selection, 1, 1, 3, 4},
        {"nothing", {doc, {}, std::nullopt}, style_set_scope::page, 0, 0, 3, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        host_.select(r.chosen);
        apply_style_set_dialog dialog;
        dialog.initialize(context_);
        EXPECT_EQ(dialog.scope, r.initial);
        const std::pair<style_set_scope, std::size_t> counts[] = {{style_set_scope::selection, r.selection_n},
                                                                  {style_set_scope::story, r.story_n},
                                                                  {style_set_scope::page, r.page_n},
                                                                  {style_set_scope::document, r.document_n}};
        for (const auto& [scope, n] : counts) {
            dialog.scope = scope;
            EXPECT_EQ(dialog.targets(context_).size(), n) << static_cast<int>(scope);
        }
    }
}

TEST_F(StyleSets, ABatchOfMoreThan200IsRefusedWhole) {
    write_file_bytes(sets_ / "Journal.qvs", "x");
    const document_id doc = host_.open_document("Report.indd");
    std::vector<item_id> items;
    for (int i = 0; i < 200; ++i) items.push_back(host_.add_graphic_frame(doc, 0, eps_));
    host_.select({doc, {}, std::nullopt});
    apply_style_set_dialog dialog;
    dialog.initialize(context_);
    dialog.scope = style_set_scope::document;
    dialog.chosen = 3;  // "Journal"
    dialog.force = true;
    EXPECT_EQ(dialog.apply(context_, sessions_, request_), 200u);
    EXPECT_EQ(request_.name, "Journal");
    EXPECT_TRUE(request_.force);
    EXPECT_EQ(request_.batch_size, 200u);
    EXPECT_EQ(request_.started, 200u);
    EXPECT_EQ(request_.last_target, sessions_.started.back().item);
    EXPECT_TRUE(host_.alerts().empty());

    host_.add_graphic_frame(doc, 0, eps_);
    sessions_.started.clear();
    EXPECT_EQ(dialog.apply(context_, sessions_, request_), 0u);
    EXPECT_TRUE(sessions_.started.empty());
    ASSERT_EQ(host_.alerts().size(), 1u);
    EXPECT_EQ(host_.alerts()[0].text, "Equations to restyle: 201\n\nAt most 200 equations can be restyled at once.");

    // None found, and a start that fails stops the batch there.
    const document_id empty = host_.open_document("Empty.indd");
    host_.select({empty, {}, std::nullopt});
    EXPECT_EQ(dialog.apply(context_, sessions_, request_), 0u);
    EXPECT_EQ(host_.alerts().back().text, "No equation was found.");
    host_.set_front(doc);
    host_.select({doc, {items[0], items[1]}, std::nullopt});
    dialog.scope = style_set_scope::selection;
    sessions_.accept = false;
    EXPECT_EQ(dialog.apply(context_, sessions_, request_), 0u);
    EXPECT_EQ(sessions_.started.size(), 1u);
}

TEST_F(StyleSets, TheLastRequestOfABatchShowsItsSummaryOnce) {
    const document_id doc = host_.open_document("Report.indd");
    std::vector<item_id> items;
    for (int i = 0; i < 3; ++i) items.push_back(host_.add_graphic_frame(doc, 0, eps_));
    host_.select({doc, {}, std::nullopt});
    apply_style_set_dialog dialog;
    dialog.initialize(context_);
    dialog.scope = style_set_scope::document;
    dialog.chosen = 1;
    ASSERT_EQ(dialog.apply(context_, sessions_, request_), 3u);
    const item_ref last = sessions_.started.back().item;
    ASSERT_EQ(last, request_.last_target);
    // The sessions send in their own order: one of them closed without a result by the time the
    // last equation's request went out, another sends after it.
    const item_ref first = sessions_.started[0].item, middle = sessions_.started[1].item;
    EXPECT_EQ(count_style_set_request(request_, first), std::nullopt);
    count_session_closed(request_);
    EXPECT_EQ(count_style_set_request(request_, last),
              "Equations to restyle: 3\nSessions started: 3\nRequests sent: 2\nClosed without a result: 1");
    EXPECT_EQ(count_style_set_request(request_, middle), std::nullopt);
    EXPECT_EQ(count_style_set_request(request_, last), std::nullopt) << "the batch is over";

    // A batch of one, and one equation from the submenu, end without a summary.
    host_.select({doc, {items[0]}, std::nullopt});
    dialog.scope = style_set_scope::selection;
    ASSERT_EQ(dialog.apply(context_, sessions_, request_), 1u);
    EXPECT_EQ(count_style_set_request(request_, {doc, items[0]}), std::nullopt);
    ASSERT_TRUE(apply_style_set_to_selection(context_, sessions_, request_, "Factory Setting"));
    EXPECT_EQ(count_style_set_request(request_, {doc, items[0]}), std::nullopt);
}

}  // namespace
