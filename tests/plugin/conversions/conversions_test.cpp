// Finding the formula around the caret, turning text into an equation (all or nothing), the convert
// commands' sessions and the Conversion Preferences dialog, over the in-memory host.
#include <gtest/gtest.h>

#include "plugin/conversions/conversions.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

class Conversions : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
    }
    item_id story_with(std::u32string text) {
        const item_id frame = host_.add_text_frame(doc_, 0, std::move(text));
        return host_.story_of({doc_, frame});
    }
    // It needs a text selection, because `s.text` is read without a check. The result is the `end
    // - start` characters from `start`; for example, a range of 3 to 10 gives seven characters.
    std::u32string selected(item_id story) {
        const selection s = host_.current_selection();
        const std::u32string text = host_.story_text(doc_, story);
        return text.substr(s.text->start, s.text->end - s.text->start);
    }
    // `host_` belongs to the base fixture, so it is built before this member, which holds on to
    // it.
    plugin_context context_{host_};
    // `sessions_` keeps each session that starts, in `started`. Its `accept` flag decides whether
    // a session takes the text, and it carries over from one step of a test to the next.
    recorded_sessions sessions_;
    document_id doc_ = 0;
};

TEST_F(Conversions, TheFormulaAroundTheCaretIsSelected) {
    // "|" marks the caret; the delimiters are the initial ones ($$, $, <math ... </math>).
    struct row {
        const char* what;
        std::u32string text;
        std::u32string formula;
        // An empty value means the story's text is expected unchanged, as the check at the end of
        // the loop shows.
        std::u32string story_after;  // when the search inserts an end delimiter
    };
    const row rows[] = {
        {"a word after a space", U"see abc|", U"abc", U""},
        {"a space too near does not end the walk", U"see ab c|", U"ab c", U""},
        {"the story's start ends the walk", U"xy|", U"xy", U""},
        {"delimiters around the caret", U"so $$a+|b$$ then", U"$$a+b$$", U""},
        {"the later of two begin delimiters", U"$$a$$ and $$b|", U"$$b$$", U"$$a$$ and $$b$$"},
        {"an end delimiter inserted at the caret", U"so <math><mi>x|", U"<math><mi>x</math>", U"so <math><mi>x</math>"},
        {"only in the caret's paragraph", U"$$a\rb c|", U"b c", U""},
        {"a closing one before the caret", U"<math>x</math> y|", U"<math>x</math> y", U""},
        // Where begin and end are alike, a finished formula's end is not taken for a beginning.
        {"the caret right after a finished formula", U"so $$x^2$$|", U"$$x^2$$", U""},
        {"the caret right after a finished $ formula", U"so $x$|", U"$x$", U""},
        {"a finished formula, then an open one", U"$$a$$ $$b$$ and $$c|", U"$$c$$", U"$$a$$ $$b$$ and $$c$$"},
    };
    // The caret's index is where the "|" stood, taken before the mark is erased. For example, "see
    // abc|" becomes the text "see abc" with the caret at 7.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::u32string text = r.text;
        const std::size_t caret = text.find(U'|');
        text.erase(caret, 1);
        const item_id story = story_with(text);
        // The selection is a bare caret (start equals end), so `convert_selection` must search
        // outward for the formula's bounds.
        host_.select({doc_, {}, text_range{story, caret, caret}});
        // The delimiters come from the context's conversion preferences, so this row table depends
        // on those being the initial ones.
        ASSERT_TRUE(convert_selection(context_, delimiter_list(context_.conversion)));
        EXPECT_EQ(selected(story), r.formula);
        EXPECT_EQ(host_.story_text(doc_, story), r.story_after.empty() ? text : r.story_after);
    }
}

// Where the custom delimiter falls in the list is checked with one character and with two. "@"
// comes after "$$", while "@@" comes before it, and the list has five entries either way.
TEST_F(Conversions, ACustomDelimiterOfTwoCharactersIsTriedFirst) {
    conversion_prefs prefs = conversion_prefs::initial();
    prefs.custom = {"@", "@", true};
    EXPECT_EQ(delimiter_list(prefs)[0].begin, "$$");
    EXPECT_EQ(delimiter_list(prefs)[1].begin, "@");
    prefs.custom = {"@@", "@@", false};
    EXPECT_EQ(delimiter_list(prefs)[0].begin, "@@");
    EXPECT_EQ(delimiter_list(prefs)[1].begin, "$$");
    EXPECT_EQ(delimiter_list(prefs).size(), 5u);
}

// A range of 3 to 10 covers exactly "$$x^2$$". It is replaced by one U+FFFC character where the
// inline equation sits, and a text_to_eqn session gets the formula's text. The item's anchor index
// 3 is where the formula began.
TEST_F(Conversions, TextBecomesAnEquationWholeOrNotAtAll) {
    const item_id story = story_with(U"so $$x^2$$ ok");
    host_.select({doc_, {}, text_range{story, 3, 10}});
    ASSERT_TRUE(convert_text_selection(context_, sessions_));
    EXPECT_EQ(host_.story_text(doc_, story), U"so \uFFFC ok");
    ASSERT_EQ(sessions_.started.size(), 1u);
    EXPECT_EQ(sessions_.started[0].mode, session_mode::text_to_eqn);
    EXPECT_EQ(sessions_.started[0].text, "$$x^2$$");
    EXPECT_EQ(host_.anchor(sessions_.started[0].item)->index, 3u);

    // The placeholder cannot go in, or no session takes the text: the formula's text stays.
    const std::u32string before = host_.story_text(doc_, story);
    // Each of the two failures must leave the story, its single inline item and the host's open
    // sequences as they were: a session that refuses, or `place_inline` failing once through
    // `fail_next`.
    for (const bool session_refuses : {false, true}) {
        SCOPED_TRACE(session_refuses ? "session refused" : "insertion failed");
        // Characters 0 to 2 are "so", the plain text before the placed equation.
        host_.select({doc_, {}, text_range{story, 0, 2}});
        if (session_refuses) {
            sessions_.accept = false;
        } else {
            host_.fail_next("place_inline");
        }
        EXPECT_FALSE(convert_text_selection(context_, sessions_));
        EXPECT_EQ(host_.story_text(doc_, story), before);
        EXPECT_EQ(host_.inline_items(doc_, story).size(), 1u);
        // Even on failure, no sequence is left open.
        EXPECT_EQ(host_.open_sequences(), 0);
    }
    // Text to equation with an end delimiter inserted by the search: taken back too.
    sessions_.accept = false;
    // The caret at 6 is at the end of "so $$y", so the search must append a closing "$$". The
    // refusing session must then undo that too.
    const item_id other = story_with(U"so $$y");
    host_.select({doc_, {}, text_range{other, 6, 6}});
    EXPECT_FALSE(on_convert_menu(context_, sessions_, convert_command::text_to_equation));
    EXPECT_EQ(host_.story_text(doc_, other), U"so $$y");
    sessions_.accept = true;
    // With the session accepting, the search appends the end delimiter and the whole "$$y$$"
    // becomes the placeholder.
    ASSERT_TRUE(on_convert_menu(context_, sessions_, convert_command::text_to_equation));
    EXPECT_EQ(host_.story_text(doc_, other), U"so \uFFFC");
    EXPECT_EQ(sessions_.started.back().text, "$$y$$");
}

TEST_F(Conversions, EquationsAndImagesGoToTheirSessions) {
    const std::filesystem::path eq = dir_ / "eq.eps", picture = dir_ / "p.eps";
    write_file_bytes(eq, small_equation_eps(20, 12));
    // This EPS has only a header and a bounding box, with CR line ends, and no equation data, so
    // it is read as a plain image.
    write_file_bytes(picture, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 5 5\r");
    const item_id equation = host_.add_graphic_frame(doc_, 0, eq);
    const item_id image = host_.add_graphic_frame(doc_, 0, picture);
    host_.select({doc_, {equation}, std::nullopt});
    ASSERT_TRUE(on_convert_menu(context_, sessions_, convert_command::equation_to_text));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::to_text);
    host_.select({doc_, {image}, std::nullopt});
    // A plain image is refused for equation_to_text and starts no session, which is why only two
    // sessions are counted at the end.
    EXPECT_FALSE(on_convert_menu(context_, sessions_, convert_command::equation_to_text));
    ASSERT_TRUE(on_convert_menu(context_, sessions_, convert_command::selection_to_equation));
    EXPECT_EQ(sessions_.started.back().mode, session_mode::image_to_eqn);
    EXPECT_EQ(sessions_.started.back().item.item, image);
    EXPECT_EQ(sessions_.started.size(), 2u);
}

// Clearing the LaTeX end delimiter and giving the custom format an empty begin leaves two
// incomplete formats. One validation reports a result, raises one alert for each of them and turns
// both off, so a second validation finds nothing.
TEST_F(Conversions, TheDialogChecksEachFormatTurnedOn) {
    conversion_prefs_dialog dialog;
    dialog.initialize(context_.conversion);
    EXPECT_TRUE(dialog.formats_enabled);
    EXPECT_FALSE(dialog.target_list_enabled);
    dialog.fields.latex.end.clear();
    dialog.fields.custom = {"", "]", true};
    EXPECT_EQ(dialog.validate(host_), 4);
    EXPECT_EQ(host_.alerts().size(), 2u);
    EXPECT_FALSE(dialog.fields.latex.enabled);
    EXPECT_FALSE(dialog.fields.custom.enabled);
    EXPECT_EQ(dialog.validate(host_), std::nullopt);
    dialog.set_caret(false);
    dialog.set_target_choice(true);
    dialog.fields.target = 2;
    // The caret and target settings made after validation go into `fields`. Applying writes them
    // to the data folder, and reading the file back gives the same record.
    ASSERT_TRUE(dialog.apply(context_));
    EXPECT_EQ(read_conversion_prefs(context_.data_folder), dialog.fields);
    // Restoring the initial values also enables the format controls again.
    dialog.restore_initial();
    EXPECT_EQ(dialog.fields, conversion_prefs::initial());
    EXPECT_TRUE(dialog.formats_enabled);
}

}  // namespace
