// The actions: what each does, when each is enabled, the context menus' entries per selection, the
// Paste wrapper and the double click, over the in-memory host.
#include <gtest/gtest.h>

#include <map>

#include "plugin/actions/action_component.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// The fixture starts the plugin context over the in-memory host with embedding off. It writes one
// equation EPS and one plain EPS with only a bounding box, which serves as the non-equation
// picture.
class Actions : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        context_.prefs.embed = false;
        eps_ = dir_ / "eq.eps";
        write_file_bytes(eps_, small_equation_eps(20, 12));
        picture_ = dir_ / "picture.eps";
        write_file_bytes(picture_, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 5 5\r");
    }
    // The inline equation sits at index 3 of the story; the framed equation gets the bounds
    // 10,10,40,30, which the double-click test relies on.
    void open_document() {
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        frame_ = host_.add_text_frame(doc_, 0, U"ab cd ef gh");
        story_ = host_.story_of({doc_, frame_});
        inline_ = host_.add_inline_graphic(doc_, frame_, 3, eps_);
        framed_ = host_.add_graphic_frame(doc_, 0, eps_, {10, 10, 40, 30});
        picture_item_ = host_.add_graphic_frame(doc_, 0, picture_);
    }
    // The chooser always answers dir_, so an export writes there. The name lookup gives an empty
    // string for any action not put into names_.
    plugin_services services() {
        return {context_,
                sessions_,
                request_,
                [this](plugin_dialog d) { dialogs_.push_back(d); },
                [this](std::string_view) { return std::optional<std::filesystem::path>(dir_); },
                [this](unsigned action) { return names_.count(action) ? names_[action] : std::string(); }};
    }
    plugin_context context_{host_};
    recorded_sessions sessions_;
    style_set_request request_;
    std::vector<plugin_dialog> dialogs_;
    std::map<unsigned, std::string> names_;
    std::filesystem::path eps_, picture_;
    document_id doc_ = 0;
    item_id frame_ = 0, story_ = 0, inline_ = 0, framed_ = 0, picture_item_ = 0;
};

unsigned id(plugin_action action) { return static_cast<unsigned>(action); }

TEST_F(Actions, EnablingFollowsTheSelection) {
    const std::vector<plugin_action> listed = {plugin_action::new_equation,   plugin_action::edit_equation,
                                               plugin_action::shift_baseline, plugin_action::align_baseline,
                                               plugin_action::convert,        plugin_action::export_all};
    // The six listed actions and the context New Equation all start disabled. update_action_states
    // then sets them, and the result is read as '1'/'0' in that same order.
    const auto states_for = [&] {
        std::vector<action_state> states;
        for (const plugin_action a : listed) states.push_back({id(a), false});
        states.push_back({id(plugin_action::context_new_equation), false});
        update_action_states(context_, states);
        std::string out;
        for (const action_state& s : states) out += s.enabled ? '1' : '0';
        return out;
    };
    // No document: only the two New Equation entries are decided (enabled); the rest stay as given.
    EXPECT_EQ(states_for(), "1000001");
    open_document();
    struct row {
        const char* what;
        selection chosen;
        std::string states;  // new, edit, shift, align, convert, export, context new
    };
    // Only the inline equation offers shift and align; the framed one offers just edit and export.
    // A text range disables everything, even New Equation.
    const row rows[] = {
        {"insertion point", {doc_, {}, text_range{story_, 1, 1}}, "1000001"},
        {"insertion point at the equation", {doc_, {}, text_range{story_, 3, 3}}, "1000011"},
        {"text range", {doc_, {}, text_range{story_, 0, 2}}, "0000000"},
        {"framed equation", {doc_, {framed_}, std::nullopt}, "0100010"},
        {"inline equation", {doc_, {inline_}, std::nullopt}, "0111010"},
        {"a picture", {doc_, {picture_item_}, std::nullopt}, "0000000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        host_.select(r.chosen);
        EXPECT_EQ(states_for(), r.states);
    }
    // Once aligned, aligning is no longer offered.
    host_.select({doc_, {inline_}, std::nullopt});
    plugin_services s = services();
    // This aligns the selected inline equation, so align then drops out of the states.
    do_action(s, id(plugin_action::align_baseline));
    EXPECT_EQ(states_for(), "0110010");
}

TEST_F(Actions, EachActionDoesItsPart) {
    open_document();
    plugin_services s = services();
    struct row {
        plugin_action action;
        plugin_dialog dialog;
    };
    const row dialogs[] = {{plugin_action::shift_baseline, plugin_dialog::shift_baseline},
                           {plugin_action::context_shift_baseline, plugin_dialog::shift_baseline},
                           {plugin_action::preferences, plugin_dialog::preferences},
                           {plugin_action::about, plugin_dialog::about},
                           {plugin_action::apply_style_set, plugin_dialog::apply_style_set},
                           {plugin_action::conversion_preferences, plugin_dialog::conversion_preferences}};
    // Each of these actions only asks for its dialog through the recorder, so back() is the dialog
    // just asked for.
    for (const row& r : dialogs) {
        do_action(s, id(r.action));
        EXPECT_EQ(dialogs_.back(), r.dialog);
    }
    host_.select({doc_, {framed_}, std::nullopt});
    do_action(s, id(plugin_action::edit_equation));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::edit);
    // With nothing selected, New Equation starts a free, placed equation rather than an inline
    // one.
    host_.select({doc_, {}, std::nullopt});
    do_action(s, id(plugin_action::new_equation));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::new_placed);
    // The conversion action converts by its name.
    names_[id(plugin_action::convert)] = std::string(k_convert_equation_action_name);
    host_.select({doc_, {framed_}, std::nullopt});
    do_action(s, id(plugin_action::convert));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::to_text);
    // An action the table does not hold is a style-set item.
    names_[k_style_set_first_action + 3] = "Journal";
    do_action(s, k_style_set_first_action + 3);
    EXPECT_EQ(sessions_.started.back().mode, session_mode::apply_style);
    EXPECT_EQ(request_.name, "Journal");
    // eq.eps already lies in dir_, so the exported copy takes the "#1" suffix instead of
    // overwriting it.
    do_action(s, id(plugin_action::export_all));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "eq#1.eps"));
}

TEST_F(Actions, TheContextMenusShowWhatTheSelectionAllows) {
    using entries = std::vector<std::string>;
    // Separators are skipped. Each entry is shown as its action number relative to k_plugin_id,
    // joined by "@" to its menu's name.
    const auto shown = [&] {
        entries out;
        for (const context_entry& e : context_menu_entries(context_))
            if (e.action != plugin_action::context_separator)
                out.push_back(std::to_string(id(e.action) - k_plugin_id) + "@" + e.menu);
        return out;
    };
    const entries new_everywhere = {"8@RtMouseDefault", "8@RtMouseLayout", "8@RtMouseText"};
    const entries convert_everywhere = {"23@RtMouseDefault", "23@RtMouseLayout", "23@RtMouseText"};
    EXPECT_EQ(shown(), new_everywhere);
    open_document();
    // At an insertion point both sets appear, the New Equation entries first.
    entries insertion = new_everywhere;
    insertion.insert(insertion.end(), convert_everywhere.begin(), convert_everywhere.end());
    struct row {
        const char* what;
        selection chosen;
        entries expected;
    };
    // A caret at the story's start gets no conversion entries, and a text range gets only those.
    // Equations get layout-menu entries only, with the framed one getting just entry 9.
    const row rows[] = {
        {"insertion point", {doc_, {}, text_range{story_, 5, 5}}, insertion},
        {"insertion point at the story's start", {doc_, {}, text_range{story_, 0, 0}}, new_everywhere},
        {"text range", {doc_, {}, text_range{story_, 0, 2}}, convert_everywhere},
        {"inline equation",
         {doc_, {inline_}, std::nullopt},
         {"9@RtMouseLayout", "10@RtMouseLayout", "14@RtMouseLayout", "23@RtMouseDefault", "23@RtMouseLayout",
          "23@RtMouseText"}},
        {"framed equation",
         {doc_, {framed_}, std::nullopt},
         {"9@RtMouseLayout", "23@RtMouseDefault", "23@RtMouseLayout", "23@RtMouseText"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        host_.select(r.chosen);
        EXPECT_EQ(shown(), r.expected);
    }
    // Aligned, the inline equation loses its align entry; without the caret flag, the insertion
    // point its conversion entry.
    host_.select({doc_, {inline_}, std::nullopt});
    plugin_services s = services();
    do_action(s, id(plugin_action::context_align_baseline));
    host_.select({doc_, {inline_}, std::nullopt});
    // One of the three layout entries has gone, so the third entry shown is now the first
    // conversion entry.
    EXPECT_EQ(shown()[2], "23@RtMouseDefault");
    // With the caret flag off, conversion is no longer offered at an insertion point.
    context_.conversion.caret = false;
    host_.select({doc_, {}, text_range{story_, 5, 5}});
    EXPECT_EQ(shown(), new_everywhere);
}

TEST_F(Actions, PastedEquationsAreAlignedAndADoubleClickEdits) {
    open_document();
    // Paste into text: the host puts an equation before the caret, which is then aligned.
    host_.select({doc_, {}, text_range{story_, 1, 1}});
    item_id pasted = k_no_item;
    // The lambda stands in for the host's paste: it inserts at index 1 and leaves the caret at 2,
    // so the pasted item is the one just before the caret. The expected shift of -8 is 12 minus
    // 20, the two numbers the fixture's equation was made from.
    paste_and_align(context_, [&] {
        pasted = host_.add_inline_graphic(doc_, frame_, 1, eps_);
        host_.select({doc_, {}, text_range{story_, 2, 2}});
    });
    EXPECT_EQ(host_.baseline_shift({doc_, pasted}), -8);
    EXPECT_EQ(host_.baseline_shift({doc_, inline_}), 0);
    // Into the layout: the equations inside the selected items.
    host_.select({doc_, {frame_}, std::nullopt});
    // Nothing is pasted here; paste_and_align aligns the equations inside the selected frame,
    // including inline_.
    paste_and_align(context_, [] {});
    EXPECT_EQ(host_.baseline_shift({doc_, inline_}), -8);

    host_.select({doc_, {framed_}, std::nullopt});
    // 5,5 lies outside the frame's 10,10,40,30 bounds, so no session starts; 20,20 lies inside and
    // opens one for framed_.
    EXPECT_FALSE(double_click(context_, sessions_, 5, 5));
    EXPECT_TRUE(sessions_.started.empty());
    EXPECT_TRUE(double_click(context_, sessions_, 20, 20));
    EXPECT_EQ(sessions_.started.back().item.item, framed_);
}

}  // namespace
