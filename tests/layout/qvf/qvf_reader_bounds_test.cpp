// What the reader takes from outside is bounded: negative indexes, choices outside their tables,
// arrowheads that do not hold what they announce, names with reserved characters, long creator
// texts, deep nesting, bodies of items that yield no node, truncated double-byte codes; and the
// writer keeps every accent of a character.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ceq_tree.h"
#include "layout/qvf_test_support.h"

namespace {

using namespace qvf_test;

// The version line every text built here carries; the tests about version alerts write their own
// header with 4,0,0 or 9,0,0 instead.
const std::string k_header = "\\INFORMATION{\\VERSION(5,6,0)}";

// Puts settings lines in a whole text whose content is one box holding 'a', so a failure points at
// the settings lines rather than at the content.
std::string with_settings(const std::string& lines) {
    return k_header + "\\SETTING{" + lines + "}\\CONTENT{\\B{\\C(a)}}";
}
// Leaves the settings empty and makes the given box the whole content, so the result turns on the
// content alone.
std::string with_content(const std::string& box) { return k_header + "\\SETTING{}\\CONTENT{" + box + "}"; }

// Uses what QvfFixture sets up, such as the ui_ receiver of messages that the alert tests count.
class QvfBounds : public QvfFixture {};

// A negative index in a settings line, an item argument or an attribute slot makes the whole read
// fail as malformed rather than being skipped; the smallest int is one of the cases.
TEST_F(QvfBounds, NegativeIndexesAreMalformed) {
    const std::vector<std::string> lines = {
        "\\st(-1,Evil, 0)",
        "\\STYLE(-33,Evil, 0)",
        "\\sz(-1,2,12)",
        "\\GAP(-1,0,0,0,0,0,0,0,0,0,0,0)",
        "\\mf(-1,Evil)",
        "\\FONT(-1,Evil)",
        "\\FONT(-2147483648,Evil)",
    };
    for (const auto& l : lines) EXPECT_EQ(failure_of(with_settings(l)), fail_malformed_qvf) << l;
    // Negative values in a symbol, a template, a box attribute, the fourth, fifth and sixth slots
    // of a character's attribute list, and a numbered character.
    const std::vector<std::string> items = {"\\B{\\S(-1)}",       "\\B{\\T(-1){\\B{}}}", "\\B[,,-1]{}",
                                            "\\B{\\C[,,,-2](a)}", "\\B{\\C[,,,,-1](a)}", "\\B{\\C[,,,,,-3](a)}",
                                            "\\B{\\u(-1)}"};
    for (const auto& i : items) EXPECT_EQ(failure_of(with_content(i)), fail_malformed_qvf) << i;
}

// A spacing line is unlike the lines above: a negative index drops only that line and the read
// goes on, so index 3 still takes 7.
TEST_F(QvfBounds, ANegativeSpacingIndexSkipsOnlyItsLine) {
    ceqn_import_mgr reader;
    const std::string text = with_settings("\\sp(-1,2,5)\\sp(-140,2,5)\\sp(3,2,7)");
    ceq* root = read_text(text, reader);
    ASSERT_NE(root, nullptr);
    ceq_free_tree(root);
    EXPECT_FLOAT_EQ(reader.spacings[3].value, 7.0f);
    // Slot 0 keeps its default, so neither -1 nor -140 was stored in slot 0.
    EXPECT_FLOAT_EQ(reader.spacings[0].value, ceqn_default_spacing(0)->value);
}

// Each case gives the sum and integral choices the reader must hold afterwards: 3/2 and 6/3 are
// taken, while 7/4, 0/0 and -1/-9 are refused and leave 2 and 1 as they were.
TEST_F(QvfBounds, SumAndIntChoicesOutsideTheirTablesAreRefused) {
    struct choice_case {
        const char* line;
        int sum;
        int integral;
    };
    const choice_case cases[] = {{"\\SUM(3)\\INT(2)", 3, 2},
                                 {"\\SUM(7)\\INT(4)", 2, 1},
                                 {"\\SUM(0)\\INT(0)", 2, 1},
                                 {"\\SUM(-1)\\INT(-9)", 2, 1},
                                 {"\\SUM(6)\\INT(3)", 6, 3}};
    for (const auto& c : cases) {
        ceqn_import_mgr reader;
        ceq* root = read_text(with_settings(c.line), reader);
        ASSERT_NE(root, nullptr) << c.line;
        ceq_free_tree(root);
        EXPECT_EQ(reader.sum_choice, c.sum) << c.line;
        EXPECT_EQ(reader.int_choice, c.integral) << c.line;
    }
}

// An arrowhead line gives a count, three numbers, then the points as x,y pairs; count 5 needs
// exactly ten numbers. A wrong count (6, 4, 0, -5), an eleventh number, or a zero or negative
// value among the three refuses the line.
TEST_F(QvfBounds, ArrowheadsMustHoldTheirPointsAndAScale) {
    struct arrow_case {
        const char* line;
        bool taken;
    };
    const arrow_case cases[] = {
        {"\\al(5,33,120,80,1,2,3,4,5,6,7,8,9,10)", true},
        {"\\al(6,33,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(4,33,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(0,33,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(5,0,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(5,33,120,80,1,2,3,4,5,6,7,8,9,10,11)", false},
        {"\\al(-5,33,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        // A negative scale or size cannot size an arrow either.
        {"\\al(5,-33,120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(5,33,-120,80,1,2,3,4,5,6,7,8,9,10)", false},
        {"\\al(5,33,120,-80,1,2,3,4,5,6,7,8,9,10)", false},
    };
    for (const auto& c : cases) {
        ceqn_import_mgr reader;
        ceq* root = read_text(with_settings(c.line), reader);
        ASSERT_NE(root, nullptr) << c.line;
        ceq_free_tree(root);
        // A refused line leaves the default arrowhead, so a line counts as taken when the result
        // differs from the default.
        EXPECT_EQ(!reader.arrow_left.same_as(*ceqn_default_arrow_left()), c.taken) << c.line;
        if (c.taken) {
            // Five pairs taken in order put the last number, 10, in the fifth point's y.
            ASSERT_EQ(reader.arrow_left.count, 5u);
            EXPECT_EQ(reader.arrow_left.point_at(4)->y, 10);
        }
    }
}

// Parentheses, commas, braces, brackets and a trailing backslash in the style set name, a font
// slot, a style name, a colour name and a character's own font must all come back unchanged.
TEST_F(QvfBounds, NamesWithReservedCharactersComeBackWhole) {
    ceqn_writer_env().styleset_name = "Set (1), {x}";
    ceqn eqn;
    eqn.font_names[3] = "Slot, (three)";
    eqn.styles[2].name = "Style) name";
    color_unit_t red = color_standard(2);
    // The id 130 is what find_id looks the colour up by after reading.
    red.id = 130;
    color_unit_set_name(red, "Red, (warm)\\");
    eqn.colors.add_with_id(red);
    // A non-default sum choice; it must still read back as 4 after the escaped names that come
    // before it in the text.
    eqn.set_sum_choice(4);
    ceq* c = typed('q');
    c->cell.name = "Font, [odd]";
    c->flags |= CEQ_HAS_FONT;
    eqn.set_root(box_of({c}));
    mystring out;
    ceqn_export_mgr::write_equation(&eqn, &out);
    const std::string text = text_of(out);
    // Each reserved character of the style set name gets a backslash before it, and the line ends
    // in a carriage return.
    EXPECT_NE(text.find("\\SSNAME(Set \\(1\\)\\, \\{x\\})\r"), std::string::npos);

    ceqn_import_mgr reader;
    ceq* root = read_text(text, reader);
    ASSERT_NE(root, nullptr) << reader.failure;
    EXPECT_TRUE(mystring_equal_cstr(reader.font_names[3], "Slot, (three)"));
    EXPECT_TRUE(mystring_equal_cstr(reader.styles[2].name, "Style) name"));
    color_unit_t back{};
    ASSERT_TRUE(reader.colors.find_id(130, &back, nullptr));
    EXPECT_STREQ(back.name, "Red, (warm)\\");
    EXPECT_TRUE(mystring_equal_cstr(root->first_child->cell.name, "Font, [odd]"));
    EXPECT_EQ(reader.sum_choice, 4);
    ceq_free_tree(root);
}

// Each title puts a high byte just before a parenthesis or a backslash; the titles must read back
// byte for byte, and version_major 5 shows that the header went on being read past the title.
TEST_F(QvfBounds, TitlesWithAHighByteBeforeAParenthesisReadBack) {
    for (const char* title : {"Mon caf\xe9 (noir\xe9)", "(caf\xe9) noir", "\xe9)\\x", "\x95\\"}) {
        ceqn eqn;
        eqn.title = title;
        eqn.set_root(box_of({typed('a')}));
        mystring out;
        ceqn_export_mgr::write_equation(&eqn, &out);
        ceqn_import_mgr reader;
        ceq* root = read_text(text_of(out), reader);
        ASSERT_NE(root, nullptr) << title;
        ceq_free_tree(root);
        EXPECT_TRUE(mystring_equal_cstr(reader.title, title)) << title;
        EXPECT_EQ(reader.version_major, 5);
    }
    // A double-byte title of an older file whose last trail byte is a plain backslash.
    ceqn_import_mgr reader;
    // Here the backslash after the high byte has no escape, yet the title ends at the parenthesis
    // and holds both bytes.
    ceq* root = read_text("\\INFORMATION{\\TITLE(\x95\\)\r\\VERSION(5,6,0)}\\SETTING{}\\CONTENT{\\B{}}", reader);
    ASSERT_NE(root, nullptr);
    ceq_free_tree(root);
    EXPECT_TRUE(mystring_equal_cstr(reader.title, "\x95\\"));
    EXPECT_EQ(reader.version_major, 5);
}

// A 5000-byte creator is cut so the alert stays under ceqn_alert_message_bytes, and the alert
// still begins with its fixed opening.
TEST_F(QvfBounds, TheVersionAlertShowsABoundedPartOfTheCreator) {
    const std::string creator(5000, 'M');
    const std::string text = ceqn_version_alert_text(false, creator.data(), creator.size());
    EXPECT_LT(text.size(), ceqn_alert_message_bytes);
    EXPECT_EQ(text.rfind("This equation is created by an older version", 0), 0u);

    // Both settings are on and a 'no' is queued: the alert appears once, and answering no turns
    // check_older off, so a second read of the same file shows nothing.
    ceqn_program().alert_diff_format = 1;
    ceqn_program().check_older = 1;
    ui_.push_answer(qv::platform::message_answer::no);
    const std::string file = "\\INFORMATION{\\CREATOR(" + creator + ")\\VERSION(4,0,0)}\\SETTING{}\\CONTENT{\\B{}}";
    EXPECT_EQ(failure_of(file), 0u);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_LT(ui_.messages()[0].request.text.size(), ceqn_alert_message_bytes);
    EXPECT_EQ(ceqn_program().check_older, 0);
    // No asks no more; and the editor reading its own text never asks.
    EXPECT_EQ(failure_of(file), 0u);
    // While rereading is suppressed, even a newer version with check_newer on leaves the message
    // count at one.
    ceqn_program().check_newer = 1;
    ceqn_reread_suppression = true;
    EXPECT_EQ(failure_of("\\INFORMATION{\\VERSION(9,0,0)}\\SETTING{}\\CONTENT{\\B{}}"), 0u);
    // The flag is set back at once, so later reads in the process are not suppressed too.
    ceqn_reread_suppression = false;
    EXPECT_EQ(ui_.messages().size(), 1u);
}

// Nobody installed a receiver (a command-line job, a converter): the reader opens no message box,
// asks nothing and keeps the alert settings as they were.
TEST_F(QvfBounds, WithoutAnInstalledReceiverTheReaderShowsNothing) {
    // No receiver in this scope: the queued 'no' is never taken, and check_older stays 1 because
    // nobody was asked.
    ceqn_scoped_reader_reports nobody(nullptr);
    ceqn_program().alert_diff_format = 1;
    ceqn_program().check_older = 1;
    ui_.push_answer(qv::platform::message_answer::no);
    EXPECT_EQ(failure_of("\\INFORMATION{\\VERSION(4,0,0)}\\SETTING{}\\CONTENT{\\B{}}"), 0u);
    ceqn_import_mgr reader;
    // \V(63) is a stretchy code the next test shows to be unsupported; with no receiver the read
    // just drops it and keeps a and b.
    ceq* root = read_text(with_content("\\B{\\C(a)\\V(63)\\C(b)}"), reader);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ceq_sibling_count(root->first_child), 2);
    ceq_free_tree(root);
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(ceqn_program().check_older, 1);
}

// Half the limit reads; one past it fails as malformed, and so does a depth of 100000.
TEST_F(QvfBounds, NestingIsLimited) {
    // Builds depth boxes around a single character, with one closing brace for each.
    const auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "\\B{";
        s += "\\C(a)";
        for (int i = 0; i < depth; ++i) s += "}";
        return with_content(s);
    };
    EXPECT_EQ(failure_of(nested(ceqn_qvf_max_nesting / 2)), 0u);
    EXPECT_EQ(failure_of(nested(ceqn_qvf_max_nesting + 1)), fail_malformed_qvf);
    EXPECT_EQ(failure_of(nested(100000)), fail_malformed_qvf);
}

// Templates 64 and 70 yield no node, yet their braced bodies are read through, so b still follows
// a as the next sibling.
TEST_F(QvfBounds, ItemsThatYieldNoNodeLeaveTheirBodyBehind) {
    for (const char* box : {"\\B{\\C(a)\\T(64){\\B{\\C(z)}}\\C(b)}", "\\B{\\C(a)\\T(70,1,2){\\B{}\\B{}}\\C(b)}"}) {
        ceqn_import_mgr reader;
        ceq* root = read_text(with_content(box), reader);
        ASSERT_NE(root, nullptr) << box << " failure " << reader.failure;
        EXPECT_EQ(ceq_sibling_count(root->first_child), 2) << box;
        EXPECT_EQ(root->first_child->next->code, 'b');
        ceq_free_tree(root);
    }
}

// A stretchy code not below 63 as an unsigned number, negative codes included, comes from a newer
// version: the rest of the equation is read, the user is told, and the item yields no node.
TEST_F(QvfBounds, AnUnsupportedStretchyCodeShowsItsMessageAndYieldsNoNode) {
    // Codes of 63 and up, and negative codes, which as unsigned numbers are large (-1 is
    // 4294967295): each adds one message with the fixed unsupported text and leaves a and b.
    for (const char* code : {"63", "64", "2147483647", "-1", "-5", "-2147483648"}) {
        SCOPED_TRACE(code);
        // Counting before each read shows that each code adds exactly one message of its own.
        const std::size_t shown = ui_.messages().size();
        ceqn_import_mgr reader;
        ceq* root = read_text(with_content(std::string("\\B{\\C(a)\\V(") + code + ")\\C(b)}"), reader);
        ASSERT_NE(root, nullptr) << reader.failure;
        EXPECT_EQ(ceq_sibling_count(root->first_child), 2);
        EXPECT_EQ(root->first_child->next->code, 'b');
        ASSERT_EQ(ui_.messages().size(), shown + 1);
        EXPECT_EQ(ui_.messages().back().request.text, ceqn_unsupported_variable_message);
        ceq_free_tree(root);
    }
}

// A lead byte whose argument ends before its trail byte fails: at ')', at ',', at a NUL, or where
// a \W item's bytes run out.
TEST_F(QvfBounds, ADoubleByteLeadNeedsItsTrailByteInTheSameArgument) {
    EXPECT_EQ(failure_of(with_content(std::string("\\B{\\C(a\x01)}"))), fail_malformed_qvf);
    EXPECT_EQ(failure_of(with_content(std::string("\\B{\\C(\x01,A)}"))), fail_malformed_qvf);
    // The length 11 keeps the NUL inside the string; without it the literal would stop at the NUL.
    EXPECT_EQ(failure_of(with_content(std::string("\\B{\\C(a\0A)}", 11))), fail_malformed_qvf);
    EXPECT_EQ(failure_of(with_content(std::string("\\B{\\W(\x82\xA0\x83)}"))), fail_malformed_qvf);
    ceqn_import_mgr reader;
    ceq* root = read_text(with_content(std::string("\\B{\\C(\x01"
                                                   "A)\\W(\x82\\,)}")),
                          reader);
    ASSERT_NE(root, nullptr);
    // Lead and trail make one code with the lead in the high byte: 0x01 and 'A' (0x41) give 0x141,
    // and 0x82 with the escaped ',' (0x2C) gives 0x822C.
    EXPECT_EQ(root->first_child->code, 0x141);
    EXPECT_EQ(root->first_child->next->code, 0x822C);
    ceq_free_tree(root);
}

TEST_F(QvfBounds, NumberedCharactersComeBackThroughTheCodePage) {
    ceqn_import_mgr reader;
    // Each number goes through the code page: 8364 comes back as 128, 233 and 300 as themselves,
    // and 0, 8800 and 1 as '?'.
    ceq* root = read_text(with_content("\\B{\\u(8364,233,0,8800,300,1)}"), reader);
    ASSERT_NE(root, nullptr);
    std::vector<int> codes;
    for (ceq* n = root->first_child; n != nullptr; n = n->next) codes.push_back(n->code);
    EXPECT_EQ(codes, (std::vector<int>{128, 233, '?', '?', 300, '?'}));
    ceq_free_tree(root);
    ceqn eqn;
    ceq* euro = typed(128);
    eqn.set_root(box_of({euro}));
    mystring out;
    ceqn_export_mgr::write_content(&eqn, &out);
    EXPECT_EQ(text_of(out), "\\CONTENT\r{\r\\B{\\u(8364)}\r}\r");
}

// Every byte a "\\C" item may hold reads as a character that is written so that it reads back the same;
// the five codes the Windows-1252 code page leaves undefined have no number a "\\u" item could write,
// and are refused, in either item, saying which character it is.
TEST_F(QvfBounds, EveryTypedCodeReadsBackAsItselfOrIsRefusedWithItsName) {
    // Encodes each child as subkind*1000 + code, so a change of kind shows as well as a change of
    // code.
    auto codes_of = [](ceq* root) {
        std::vector<int> codes;
        for (ceq* n = root != nullptr ? root->first_child : nullptr; n != nullptr; n = n->next)
            codes.push_back(n->subkind * 1000 + n->code);
        return codes;
    };
    int undefined = 0;
    for (int b = 5; b < 256; ++b) {
        std::string item = "\\B{\\C(";
        // A reserved character needs a backslash inside a \C argument, or it would end or split
        // the argument.
        if (std::string_view("()[]{},\\").find(static_cast<char>(b)) != std::string_view::npos) item += '\\';
        item += static_cast<char>(b);
        item += ")}";
        ceqn_import_mgr reader;
        ceq* root = read_text(with_content(item), reader);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            ++undefined;
            EXPECT_EQ(root, nullptr) << b;
            EXPECT_EQ(reader.failure, fail_malformed_qvf) << b;
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", b);
            EXPECT_EQ(reader.failure_reason, std::string("the character ") + hex +
                                                 " in a \\C item names no character: the Windows-1252 code page "
                                                 "leaves it undefined");
            ceqn_import_mgr numbered;
            EXPECT_EQ(read_text(with_content("\\B{\\u(" + std::to_string(b) + ")}"), numbered), nullptr);
            EXPECT_NE(numbered.failure_reason.find(std::string(hex) + " in a \\u item"), std::string::npos)
                << numbered.failure_reason;
            ceq_free_tree(root);
            continue;
        }
        ASSERT_NE(root, nullptr) << b << ": failure " << reader.failure;
        const std::vector<int> first = codes_of(root);
        // Written, read again and written again: the codes and the bytes must both stay the same.
        const std::string written = write_read(reader, root);
        ceqn_import_mgr again;
        ceq* back = read_text(written, again);
        ASSERT_NE(back, nullptr) << b << ": " << written;
        EXPECT_EQ(codes_of(back), first) << b << ": " << written;
        EXPECT_EQ(write_read(again, back), written) << b;
    }
    // Exactly the five listed bytes were refused.
    EXPECT_EQ(undefined, 5);
}

// Items that mark a colour given without naming one the writer writes (0, the normal colour) read as
// items without a colour: otherwise the text written of them would read back as another equation.
TEST_F(QvfBounds, AnItemWithColourZeroIsWrittenSoThatItReadsBackTheSame) {
    // Colour 0 in a character's slot, in a symbol, in a rule inside a template, and a negative
    // colour: each text is written with no attribute list at all, and writing that text again
    // gives the same bytes.
    for (const char* items : {"\\C[,,,,,,,,0,](a)", "\\S[,,,,,,,,0](187)",
                              "\\T(35,0){\\B{\\C(b)}\\L[,,,,,,,,0,](88,1)}", "\\C[,,,,,,,,-2](a)"}) {
        const std::string once = written(items);
        EXPECT_EQ(written(once), once) << items;
        EXPECT_EQ(once.find('['), std::string::npos) << items << " -> " << once;
    }
}

// A typed "+" or "=" (as the keyboard gives them) is written as a number: a "\\C" item would read it back
// as the symbol \\plus or \\equal, another equation than the one written.
TEST_F(QvfBounds, TypedPlusAndEqualsReadBackTyped) {
    ceqn eqn;
    eqn.set_root(box_of({typed('a'), typed('+'), typed('='), typed('b'), symbol(378)}));
    mystring out;
    ceqn_export_mgr::write_content(&eqn, &out);
    EXPECT_EQ(text_of(out), "\\CONTENT\r{\r\\B{\\C(a)\\u(43,61)\\C(b)\\S(378)}\r}\r");
    ceqn_import_mgr reader;
    ceq* root = read_text(with_content("\\B{\\C(a)\\u(43,61)\\C(b)\\S(378)}"), reader);
    ASSERT_NE(root, nullptr);
    std::vector<int> read;
    for (ceq* n = root->first_child; n != nullptr; n = n->next) read.push_back(n->subkind * 1000 + n->code);
    // Typed characters read with subkind 0 and show as their code; the symbol shows as 2*1000+378
    // = 2378.
    EXPECT_EQ(read, (std::vector<int>{'a', '+', '=', 'b', 2378}));
    ceq_free_tree(root);
    // A numbered plus next to a \C plus, which reads as the symbol, must also be unchanged after
    // one write.
    const std::string once = written("\\C(a)\\u(43)\\C(+)");
    EXPECT_EQ(written(once), once);
}

TEST_F(QvfBounds, EveryAccentOfACharacterIsWritten) {
    // Counts of 1, 32, 33 and 40 accents, with their kinds cycling through 0 to 29.
    for (int count : {1, 32, 33, 40}) {
        ceq* c = typed('x');
        for (int i = 0; i < count; ++i) {
            ceq* a = ceq_new(ceq_kind_accent, 2, 0);
            a->info = new cinfo_accent(i % 30);
            ceq_attach_accent(c, 2, a);
        }
        ceq* box = box_of({c});
        mystring out;
        celem_box::instance.write(nullptr, &out, box);
        const std::string text = text_of(out);
        std::size_t openers = 0;
        // Counts every "\A(" opener in the written text.
        for (std::size_t p = text.find("\\A("); p != std::string::npos; p = text.find("\\A(", p + 1)) ++openers;
        EXPECT_EQ(openers, static_cast<std::size_t>(count));
        // Each accent's brace closes at the end, followed by the box's own brace: with 32 accents
        // the last 33 bytes are all braces.
        EXPECT_EQ(text.substr(text.size() - count - 1), std::string(count, '}') + "}");
        ceq_free_tree(box);

        // And every one of them reads back onto the character.
        ceqn_import_mgr reader;
        ceq* root = read_text(with_content(text), reader);
        ASSERT_NE(root, nullptr) << count << " accents: failure " << reader.failure;
        ASSERT_NE(root->first_child, nullptr);
        const auto* info = dynamic_cast<const cinfo_char*>(root->first_child->info);
        ASSERT_NE(info, nullptr);
        int read_back = 0;
        // Walks the character's chain of accents through next_accent.
        for (const ceq* a = info->accents; a != nullptr; a = a->next_accent) ++read_back;
        EXPECT_EQ(read_back, count);
        ceq_free_tree(root);
    }
}

TEST_F(QvfBounds, FontsThatAreNotInstalledAreListed) {
    // Every name but these two counts as installed.
    ceqn_set_font_check(
        [](const char* name) { return std::string(name) != "Nowhere Sans" && std::string(name) != "Gone"; });
    // Nowhere Sans fills two slots but is listed once, in the order first seen, before Gone.
    const std::string lines = "\\FONT(0,Nowhere Sans)\\FONT(1,Here)\\FONT(2,Nowhere Sans)\\FONT(3,Gone)";
    EXPECT_EQ(failure_of(with_settings(lines)), 0u);
    // Each name once.
    EXPECT_TRUE(mystring_equal_cstr(ceqn_missing_fonts(), "Nowhere Sans, Gone"));
}

// Once a \CLR line has given id 128, a \COLOR line for that id is ignored, and a \COLOR line for
// the new id 129 is ignored as well.
TEST_F(QvfBounds, ClrLinesWinOverColorLines) {
    ceqn_import_mgr reader;
    ceq* root = read_text(with_settings("\\CLR(128,Mine,1,1,65535,0,0,0,1.0,1)\\COLOR(128,Other,0.0,1.0,0.0,1.0)"
                                        "\\COLOR(129,Third,0.0,0.0,1.0,1.0)"),
                          reader);
    ASSERT_NE(root, nullptr);
    ceq_free_tree(root);
    color_unit_t c{};
    ASSERT_TRUE(reader.colors.find_id(128, &c, nullptr));
    EXPECT_STREQ(c.name, "Mine");
    // The rgb comes from the \CLR line's values, not from the \COLOR line's.
    EXPECT_EQ(c.rgb, 0xFFu);
    EXPECT_FALSE(reader.colors.find_id(129, &c, nullptr));
}

TEST_F(QvfBounds, ASelectionInsideOneBoxWritesItsPart) {
    ceqn eqn;
    ceq* a = typed('a');
    ceq* b = typed('b');
    ceq* c = typed('c');
    b->style = 9;  // keeps the three items apart
    b->flags |= CEQ_HAS_STYLE;
    eqn.set_root(box_of({a, b, c}));
    // Each character gets a box of its own, next to the others along x.
    a->box.set(0, 0, 10, 10);
    b->box.set(10, 0, 20, 10);
    c->box.set(20, 0, 30, 10);
    // Builds a kind 2 selection inside the root box and returns the written text from \CONTENT on.
    const auto content_of = [&](ceq* start, ceq* end) {
        ceqn_selection sel;
        sel.kind = 2;
        sel.start_box = sel.end_box = eqn.root;
        sel.start_node = start;
        sel.end_node = end;
        mystring out;
        EXPECT_TRUE(ceqn_export_mgr::write_selection(&eqn, sel, &out));
        const std::string text = text_of(out);
        return text.substr(text.find("\\CONTENT"));
    };
    // From a to c gives b and c, and c to a gives the same, so the ends are put in order; the part
    // starts after the start node and takes in the end node.
    EXPECT_EQ(content_of(a, c), "\\CONTENT\r{\r\\B{\\C[,,,9,,,,,,](b)\\C(c)}}\r");
    EXPECT_EQ(content_of(c, a), "\\CONTENT\r{\r\\B{\\C[,,,9,,,,,,](b)\\C(c)}}\r");
    EXPECT_EQ(content_of(b, b), "\\CONTENT\r{\r\\B{}}\r");
    // With no start and no end the whole row is written; with no start the part runs from the
    // row's beginning up to the end node.
    EXPECT_EQ(content_of(nullptr, nullptr), "\\CONTENT\r{\r\\B{\\C(a)\\C[,,,9,,,,,,](b)\\C(c)}}\r");
    EXPECT_EQ(content_of(nullptr, a), "\\CONTENT\r{\r\\B{\\C(a)}}\r");
    ceqn_selection none;
    mystring out;
    // A default selection writes nothing and returns false.
    EXPECT_FALSE(ceqn_export_mgr::write_selection(&eqn, none, &out));
}

// A reader keeps its items' argument lists, with their strings, from one item and one read to the
// next: a read after others (items of more, fewer, longer arguments, nested deeper than the lists
// kept) gives what a new reader gives, and what is kept stays within its bounds.
TEST_F(QvfBounds, KeptArgumentListsReadAsNewOnesAndStayBounded) {
    // 24 nested templates, each wrapping the one before; the loop below shows that this text uses
    // every kept list.
    std::string deep = "\\C(x)";
    for (int i = 0; i < 24; ++i) deep = "\\T[,,1,,,,,,,,,,,,,,,,,,](11,0){\\B{" + deep + "}\\V(0)}";
    // Items whose own readers read argument lists (matrix rules and rows, multi-line boxes, accents,
    // large operators, spaces): at the top, and below every list kept.
    const std::string items =
        "\\T(47,3,3,0,1,2){\\HL(23,0,0,2)\\HL(23,1,1,1)\\VL(22,0,1,2)\\VL(22,1,0,0)"
        "\\R(1,0){\\B{\\C(a)}\\B{\\C(d)}\\B{\\C(g)}}\\R(1,0){\\B{\\C(bbb)}\\B{\\A(2,8){\\C(e)}}\\B{\\C(h)}}"
        "\\R(1,0){\\B{\\C(c)}\\B{\\C(f)}\\B{\\L(450,1)\\I(0,1)\\SP(5)}}}\\M(1,0){\\B{\\C(ab)}\\B{\\A(4,22){\\C(c)}}}";
    std::string deep_items = items;
    for (int i = 0; i < 24; ++i) deep_items = "\\T[,,1,,,,,,,,,,,,,,,,,,](11,0){\\B{" + deep_items + "}\\V(0)}";
    // 400 blanks in an attribute list make one argument string far longer than the others.
    const std::string long_blank(400, ' ');
    const std::vector<std::string> boxes = {
        "\\B{" + deep + "}",
        "\\B{" + items + "}",
        "\\B{" + deep_items + "}",
        "\\B{\\C(A)\\T(0,2){\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}"
        "\\B{\\C(d)}}}}\\V(5)\\V(6)}}",
        "\\B{\\C[" + long_blank + ",,1](a)\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}\\T(0,1){\\B{\\C(n)}\\V(3)\\V(4)}}",
        "\\B{\\T[,,2](12,0){\\B{\\C(y)}\\B{\\C(3)}\\V(0)}\\C[,,,,,,,,,](b)\\V[" + long_blank + "](23)}",
    };
    const auto fresh_read = [&](const std::string& text) {
        ceqn_import_mgr fresh;
        ceq* root = read_text(text, fresh);
        EXPECT_NE(root, nullptr) << fresh.failure;
        return write_read(fresh, root);
    };
    // One reader is kept for every read and reset before each; each result must match a new
    // reader's, and what it keeps stays within kept_lists and kept_lists*kept_list_strings.
    ceqn_import_mgr kept;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            // Forwards, then backwards: each text after others of more and of fewer arguments.
            const std::string text = with_content(boxes[round == 0 ? k : boxes.size() - 1 - k]);
            kept.reset();
            ceq* root = read_text(text, kept);
            ASSERT_NE(root, nullptr) << kept.failure;
            EXPECT_EQ(write_read(kept, root), fresh_read(text)) << text;
            EXPECT_LE(kept.kept_list_count(), ceqn_import_mgr::kept_lists);
            EXPECT_LE(kept.kept_list_string_count(), ceqn_import_mgr::kept_lists * ceqn_import_mgr::kept_list_strings);
        }
    }
    // The deep text used every list there is; a failed read gives them all back as well, also when
    // it fails inside an item's own reader.
    EXPECT_EQ(kept.kept_list_count(), ceqn_import_mgr::kept_lists);
    kept.reset();
    // Half of the deep text is cut off, so the read fails deep inside the nesting.
    ceq_free_tree(read_text(with_content("\\B{" + deep.substr(0, deep.size() / 2)), kept));
    EXPECT_NE(kept.failure, 0u);
    kept.reset();
    // find gives the start of the second rule line and +6 keeps only "\HL(23", so the text stops
    // in that line's arguments, inside the matrix's own reader.
    ceq_free_tree(read_text(with_content("\\B{" + deep_items.substr(0, deep_items.find("\\HL(23,1") + 6)), kept));
    EXPECT_NE(kept.failure, 0u);
    kept.reset();
    // After two failed reads and a reset, the kept reader still reads the deep text as a new one
    // does.
    ceq* root = read_text(with_content(boxes[0]), kept);
    ASSERT_NE(root, nullptr) << kept.failure;
    EXPECT_EQ(write_read(kept, root), fresh_read(with_content(boxes[0])));
}

}  // namespace
