// The QVF reader's tokenizer, its settings reading, and the default-settings file of new
// equations read through it end to end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceqn.h"
#include "core/model_test_support.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"

namespace {

std::string str(const mystring& s) { return std::string(s.data() == nullptr ? "" : s.data(), s.length()); }

// A reader over the given text for the tokenizer tests.
class TokenizerTest : public ::testing::Test {
protected:
    void open(const std::string& text) {
        text_ = text;
        in_ = std::make_unique<mybufferinputstream>(text_.data(), static_cast<std::uint32_t>(text_.size()));
        reader_.attach(in_.get());
    }
    void TearDown() override { reader_.attach(nullptr); }

    std::string text_;
    std::unique_ptr<mybufferinputstream> in_;
    ceqn_import_mgr reader_;
};

TEST_F(TokenizerTest, NumbersDropBlanksAndRefuseStrayCharacters) {
    struct number_case {
        const char* text;
        const char* clean;  // null: failure 5
    };
    const number_case cases[] = {{"1 2.5", "12.5"}, {"  -7", "-7"}, {"3-", "3-"},   {" . 5", ".5"},  {"--1", nullptr},
                                 {"1..2", nullptr}, {"", nullptr},  {"-", nullptr}, {"1x", nullptr}, {"1,2", nullptr}};
    for (const auto& c : cases) {
        mystring out;
        if (c.clean == nullptr) {
            try {
                ceqn_import_mgr::extract_number(c.text, out);
                ADD_FAILURE() << c.text << " was accepted";
            } catch (std::uint32_t code) {
                EXPECT_EQ(code, fail_unexpected_token) << c.text;
            }
        } else {
            ceqn_import_mgr::extract_number(c.text, out);
            EXPECT_EQ(str(out), c.clean) << c.text;
        }
    }
    EXPECT_FLOAT_EQ(ceqn_import_mgr::parse_float(mystring("1 2.5")), 12.5f);
    EXPECT_EQ(ceqn_import_mgr::parse_int(mystring("2.7")), 2);
    EXPECT_THROW(ceqn_import_mgr::parse_int(mystring("99999999999")), std::uint32_t);
}

// Numbers of a few bytes are read without building strings; a long one (past the short buffer)
// takes the general way. Both give the same value or the same failure, the text counting up to its
// first NUL byte as before.
TEST_F(TokenizerTest, NumbersReadTheSameWhateverTheirLength) {
    struct number_case {
        std::string text;
        bool ok;
        std::int32_t integer;
        float decimal;
    };
    const number_case cases[] = {
        {"12", true, 12, 12.0f},
        {" 1 2.5 ", true, 12, 12.5f},
        {"-7", true, -7, -7.0f},
        {".5", true, 0, 0.5f},
        {"-.5", true, 0, -0.5f},
        {"3-", true, 3, 3.0f},
        // The forms writers use, read straight from the text: the same values as the general way.
        {"0.35", true, 0, 0.35f},
        {"-10", true, -10, -10.0f},
        {"7.5", true, 7, 7.5f},
        {"5.", true, 5, 5.0f},
        {"-0", true, 0, -0.0f},
        {"007", true, 7, 7.0f},
        {"999999999", true, 999999999, 999999999.0f},
        {"-2147483648", true, -2147483647 - 1, -2147483648.0f},
        {"0.1000000000000001", true, 0, 0.1f},
        {"1234567.125", true, 1234567, 1234567.125f},
        {"3.4028236e38", false, 0, 0},
        {std::string("4\0x", 3), true, 4, 4.0f},
        {"--1", false, 0, 0},
        {"1..2", false, 0, 0},
        {"", false, 0, 0},
        {"1x", false, 0, 0},
        {std::string("\0"
                     "5",
                     2),
         false, 0, 0},
    };
    const auto read = [](const std::string& text, bool integer) {
        mystring s;
        s.append(text.data(), static_cast<std::uint32_t>(text.size()));
        return integer ? static_cast<double>(ceqn_import_mgr::parse_int(s))
                       : static_cast<double>(ceqn_import_mgr::parse_float(s));
    };
    for (const auto& c : cases) {
        // Leading blanks carry the long form past the short buffer.
        for (const std::string& text : {c.text, std::string(100, ' ') + c.text}) {
            for (const bool integer : {true, false}) {
                if (!c.ok) {
                    EXPECT_THROW(read(text, integer), std::uint32_t) << text;
                    continue;
                }
                EXPECT_EQ(read(text, integer), integer ? c.integer : static_cast<double>(c.decimal)) << text;
            }
        }
    }
}

TEST_F(TokenizerTest, ArgumentsSplitAtUnescapedCommasAndKeepOtherBackslashes) {
    open("  (a\\,b,\\x\\),,c)rest");
    myclassarray<mystring> list;
    ASSERT_EQ(reader_.read_arguments('(', ')', list), 4u);
    EXPECT_EQ(str(*ceqn_import_mgr::arg(list, 0)), "a,b");
    EXPECT_EQ(str(*ceqn_import_mgr::arg(list, 1)), "\\x)");
    EXPECT_EQ(str(*ceqn_import_mgr::arg(list, 2)), "");
    EXPECT_EQ(str(*ceqn_import_mgr::arg(list, 3)), "c");
    EXPECT_EQ(reader_.peek(), 'r');
    open("()");
    EXPECT_EQ(reader_.read_arguments('(', ')', list), 1u);
    open("x()");
    EXPECT_THROW(reader_.read_arguments('(', ')', list), std::uint32_t);
}

// The reader takes a buffer's bytes directly; the stream's position still tells where it is, for
// the failure reports that point at the byte where a read stopped.
TEST_F(TokenizerTest, TheStreamPositionFollowsTheReader) {
    open("  \\key (a,b) rest");
    mystring key;
    reader_.read_keyword(key);
    EXPECT_EQ(str(key), "\\key");
    EXPECT_EQ(in_->position(), 6u);
    myclassarray<mystring> list;
    ASSERT_EQ(reader_.read_arguments('(', ')', list), 2u);
    EXPECT_EQ(in_->position(), 12u);
    EXPECT_EQ(reader_.skip_blanks(), 1u);
    EXPECT_EQ(in_->position(), 13u);
    EXPECT_EQ(reader_.next_byte(), 'r');
    EXPECT_EQ(in_->available(), 3u);
    EXPECT_THROW(reader_.read_keyword_view(), std::uint32_t);  // "est" is no keyword
    open("   ");
    EXPECT_EQ(reader_.skip_blanks(), 3u);
    EXPECT_TRUE(reader_.at_end());
    EXPECT_THROW(reader_.skip_blanks(), std::uint32_t);
}

// An argument longer than the bound fails at the byte beyond it, as when it was read byte by byte,
// and at once however long the rest of the text is (each step once looked at the whole rest).
TEST_F(TokenizerTest, AnArgumentBeyondTheBoundFailsAtTheByteBeyondIt) {
    const auto fails_at = [this](const std::string& text, std::uint32_t bound) {
        open(text);
        reader_.max_text_bytes = bound;
        myclassarray<mystring> list;
        try {
            reader_.read_arguments('(', ')', list);
            ADD_FAILURE() << "read past the bound";
        } catch (std::uint32_t code) {
            EXPECT_EQ(code, fail_out_of_memory);
        }
        return in_->position();
    };
    EXPECT_EQ(fails_at("(abcdefgh)", 4), 6u);  // "(", four bytes kept, the fifth taken and refused
    EXPECT_EQ(fails_at("(ab,cdefgh)", 4), 9u);
    const std::uint32_t bound = 1u << 16;
    EXPECT_EQ(fails_at("(" + std::string(1u << 22, 'a') + ")", bound), bound + 2);
    reader_.max_text_bytes = ceqn_qvf_max_text_bytes;
}

TEST_F(TokenizerTest, GroupsNestBracesAndKeepDoubleByteTrailBytes) {
    mystring out;
    open("(a{)}\\)b)z");
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), "a{)})b");
    EXPECT_EQ(reader_.peek(), 'z');
    // A lead byte followed by a backslash: the backslash is the trail byte when a high byte, ")"
    // or the end follows it, else it escapes what follows.
    open(std::string("(\x82\\\x90)"));
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), std::string("\x82\\\x90"));
    open(std::string("(\x82\\)\r\\DATE"));
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), std::string("\x82\\"));
    EXPECT_EQ(reader_.peek(), '\r');
    // Unless what follows the ")" cannot go on a header: then it was an escaped ")".
    open(std::string("(\x82\\))\r"));
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), std::string("\x82)"));
    EXPECT_EQ(reader_.peek(), '\r');
    open(std::string("(\x82\\,x)"));
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), std::string("\x82,x"));
    open("(\\q)");
    reader_.read_group('(', ')', out);
    EXPECT_EQ(str(out), "\\q");
}

TEST_F(TokenizerTest, KeywordsAndBlanks) {
    mystring key;
    open(" \r\n\t\\SETTING{");
    reader_.read_keyword(key);
    EXPECT_EQ(str(key), "\\SETTING");
    open("   ");
    reader_.read_keyword(key);
    EXPECT_TRUE(key.empty());
    open("");
    EXPECT_THROW(reader_.read_keyword(key), std::uint32_t);
    open("x");
    EXPECT_THROW(reader_.read_keyword(key), std::uint32_t);
    EXPECT_TRUE(ceqn_import_mgr::is_blank(" \t\r\n"));
    EXPECT_TRUE(ceqn_import_mgr::is_blank(""));
    EXPECT_FALSE(ceqn_import_mgr::is_blank(" a"));
}

TEST_F(TokenizerTest, AttributeListsTakeWhatTheMaskAllows) {
    open("[3,-4,2,5,,,12.5,4,7,6,9]");
    ceq_attrib a;
    reader_.read_attributes(a, CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR | CEQ_BOX_RULE |
                                   CEQ_UNDERLINE | CEQ_UNDERLINE_FULL | CEQ_HAS_BACKCOLOR);
    EXPECT_EQ(a.nudge_x, 3);
    EXPECT_EQ(a.nudge_y, -4);
    EXPECT_EQ(a.size_level, 2);
    EXPECT_EQ(a.style, 0);
    EXPECT_FLOAT_EQ(a.point_size, 12.5f);
    EXPECT_EQ(a.face, 2);
    EXPECT_EQ(a.color, 7);
    EXPECT_EQ(a.back_color, 9);
    const auto present = static_cast<std::uint32_t>(a.present);
    EXPECT_EQ(present, CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR | 0x80000u | CEQ_UNDERLINE |
                           CEQ_HAS_BACKCOLOR);
    open("[,,,,,,,1,,,1]");
    reader_.read_attributes(a, CEQ_HAS_FACE | CEQ_HAS_BACKCOLOR);
    EXPECT_EQ(a.face, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(a.present), CEQ_HAS_FACE);
    open("[,,x]");
    try {
        reader_.read_attributes(a, CEQ_HAS_SIZE);
        ADD_FAILURE();
    } catch (std::uint32_t code) {
        EXPECT_EQ(code, fail_malformed_qvf);
    }
}

// Every item's reader applies its list the same way; the mask it reads with decides what a node
// can be given.
TEST_F(TokenizerTest, AttributesGiveTheNodeWhatTheListSays) {
    constexpr std::uint32_t all = CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_CLASS | CEQ_HAS_FONT | CEQ_HAS_POINTSIZE |
                                  CEQ_HAS_FACE | CEQ_HAS_COLOR | CEQ_HAS_BACKCOLOR;
    constexpr int caller_level = 5;
    constexpr int old_style = 9;
    constexpr float old_point_size = 10.0f;
    struct attribute_case {
        const char* name;
        const char* text;
        std::uint32_t mask;
        int nudge_x, nudge_y, size_level, style, spacing_class, face;
        float point_size;
        int color, back_color;
        std::uint32_t flags_added;
    } cases[] = {
        {"nudge only: the caller's level, nothing else", "[3,-4]", all, 3, -4, caller_level, old_style, 0, 0,
         old_point_size, 0, 0, 0},
        {"all but the font", "[,,2,6,4,,12.5,4,7,,9]", all, 0, 0, 2, 6, 4, 2, 12.5f, 7, 9,
         CEQ_HAS_SIZE | CEQ_HAS_STYLE | CEQ_HAS_CLASS | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR |
             CEQ_HAS_BACKCOLOR},
        {"a font, even one the file does not name, makes the style the default", "[,,,6,,3]", all, 0, 0, caller_level,
         0, 0, 0, old_point_size, 0, 0, CEQ_HAS_STYLE | CEQ_HAS_FONT},
        {"what the mask leaves out is not given", "[1,1,2,6,4,,12.5,4,7,,9]", CEQ_HAS_SIZE | CEQ_HAS_COLOR, 1, 1, 2,
         old_style, 0, 0, old_point_size, 7, 0, CEQ_HAS_SIZE | CEQ_HAS_COLOR},
        {"a point size of 0 keeps the old size but is marked given", "[,,,,,,0]", all, 0, 0, caller_level, old_style, 0,
         0, old_point_size, 0, 0, CEQ_HAS_POINTSIZE},
        {"background ids 0 and 1 are none", "[,,,,,,,,,,1]", all, 0, 0, caller_level, old_style, 0, 0, old_point_size,
         0, 0, 0},
        // The writer writes colours above 0 only: a colour 0 or below marked given would not read back.
        {"colour 0 is the normal colour, not one given", "[,,,,,,,,0]", all, 0, 0, caller_level, old_style, 0, 0,
         old_point_size, 0, 0, 0},
        {"a colour below 0 is none", "[,,,,,,,,-3]", all, 0, 0, caller_level, old_style, 0, 0, old_point_size, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.text);
        ceq_attrib a;
        reader_.read_attributes(a, c.mask);
        ceq node(ceq_kind_char, 0, 'x');
        node.style = old_style;
        node.cell.size = old_point_size;
        const std::uint32_t flags_before = node.flags;
        reader_.apply_attributes(&node, a, caller_level);
        EXPECT_EQ(node.nudge.x, c.nudge_x);
        EXPECT_EQ(node.nudge.y, c.nudge_y);
        EXPECT_EQ(node.size_level, c.size_level);
        EXPECT_EQ(node.style, c.style);
        EXPECT_EQ(node.spacing_class, c.spacing_class);
        EXPECT_EQ(node.cell.face, c.face);
        EXPECT_FLOAT_EQ(node.cell.size, c.point_size);
        EXPECT_EQ(node.color, c.color);
        EXPECT_EQ(node.back_color, c.back_color);
        EXPECT_EQ(node.flags, flags_before | c.flags_added);
        // No "\FONT" item named font 3: the node keeps its (empty) font name.
        EXPECT_EQ(str(node.cell.name), "");
    }
}

class DefaultSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { ceqn_set_default_settings_reader(nullptr); }
    model_test::scoped_styleset_folder folder_;
};

TEST_F(DefaultSettingsTest, NewEquationsTakeTheDefaultSettingsFileThroughTheReader) {
    std::string text;
    {
        ceqn source;
        source.sizes[0] = cunit(cunit::unit_point, 15.5f);
        source.spacings[7] = cunit(cunit::unit_percent, 42.0f);
        source.styles[10].name = "Ten Face";
        source.font_names[5] = "Slot Five";
        source.gap[3][4] = 9;
        source.set_sum_choice(5);
        source.set_int_choice(3);
        source.background_color = 7;
        source.arrow_left.set_left_arrowhead(90, 130, 40, 20, 35);
        mystring out;
        ceqn_export_mgr::write_settings_only(&source, &out);
        text = str(out);
    }
    std::ofstream(folder_.folder() / ceqn_default_settings_file, std::ios::binary) << text;
    {
        ceqn before;
        EXPECT_FLOAT_EQ(before.sizes[0].value, ceqn_default_size(0)->value);
    }
    ceqn_install_default_settings_reader();
    ceqn eqn;
    EXPECT_FLOAT_EQ(eqn.sizes[0].value, 15.5f);
    EXPECT_EQ(eqn.spacings[7].unit, cunit::unit_percent);
    EXPECT_FLOAT_EQ(eqn.spacings[7].value, 42.0f);
    EXPECT_TRUE(mystring_equal_cstr(eqn.styles[10].name, "Ten Face"));
    EXPECT_TRUE(mystring_equal_cstr(eqn.font_names[5], "Slot Five"));
    EXPECT_EQ(eqn.gap[3][4], 9);
    EXPECT_EQ(eqn.sum_choice(), 5);
    EXPECT_EQ(eqn.int_choice(), 3);
    EXPECT_EQ(eqn.background_color, 7);
    EXPECT_EQ(eqn.arrow_left.height, 90);
    EXPECT_TRUE(eqn.title.empty());
}

TEST_F(DefaultSettingsTest, ADamagedFileKeepsWhatCameBeforeTheDamage) {
    const std::string text = "\\INFORMATION{\\VERSION(5,6,0)}\\SETTING{\\sz(0,2,17)\\GAP(1,2)\\sz(1,2,3)}";
    std::ofstream(folder_.folder() / ceqn_default_settings_file, std::ios::binary) << text;
    ceqn_install_default_settings_reader();
    ceqn eqn;
    EXPECT_FLOAT_EQ(eqn.sizes[0].value, 17.0f);
    EXPECT_FLOAT_EQ(eqn.sizes[1].value, ceqn_default_size(1)->value);
}

// Style lines of files from version 389 on are numbered in file order. Each line lands in its own
// memory entry; entries a block leaves out, or that damage cuts off, keep the built-in style.
TEST(QvfSettingsStyles, EachStyleLineLandsInItsOwnEntryAndTheRestStayBuiltIn) {
    struct style_line {
        int file_index;
        int memory_index_old;  // before version 389 the file numbers are the memory numbers
        int memory_index_new;
    };
    struct block_case {
        const char* name;
        std::vector<style_line> lines;
        const char* damage;  // text after the style lines that ends the read with failure 2
    };
    // File 0-9 keep their number, file 10 is memory 11, file 30 memory 10, file 31 memory 21.
    const std::vector<block_case> blocks = {
        {"empty", {}, ""},
        {"operator only", {{30, 30, 10}}, ""},
        {"some", {{0, 0, 0}, {10, 10, 11}, {31, 31, 21}}, ""},
        {"cut off after two", {{10, 10, 11}, {30, 30, 10}}, "\\GAP(1,2)\\st(5,Late, 1)"},
    };
    struct version_case {
        const char* version;
        bool file_order;
    };
    const version_case versions[] = {{"3, 8, 8", false}, {"3, 8, 9", true}, {"5, 6, 0", true}};
    for (const auto& v : versions) {
        for (const auto& b : blocks) {
            SCOPED_TRACE(std::string(b.name) + " at " + v.version);
            std::string text = "\\INFORMATION{\\VERSION(" + std::string(v.version) + ")}\\SETTING{";
            for (const auto& l : b.lines) {
                const std::string number = std::to_string(l.file_index);
                text += "\\st(" + number + ",File " + number + ", 3)";
            }
            text += std::string(b.damage) + "}";
            mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
            ceqn_import_mgr reader;
            reader.read_settings(&in);
            EXPECT_EQ(reader.failure, *b.damage != 0 ? fail_malformed_qvf : 0u);
            std::vector<std::string> expected_names(ceqn_style_count);
            std::vector<int> expected_values(ceqn_style_count);
            for (int i = 0; i < ceqn_style_count; ++i) {
                expected_names[i] = str(ceqn_default_style(i)->name);
                expected_values[i] = ceqn_default_style(i)->value;
            }
            for (const auto& l : b.lines) {
                const int m = v.file_order ? l.memory_index_new : l.memory_index_old;
                expected_names[m] = "File " + std::to_string(l.file_index);
                expected_values[m] = 3;
            }
            for (int i = 0; i < ceqn_style_count; ++i) {
                EXPECT_EQ(str(reader.styles[i].name), expected_names[i]) << "style " << i;
                EXPECT_EQ(reader.styles[i].value, expected_values[i]) << "style " << i;
            }
        }
    }
}

// A complete set of styles written by this program reads back into the same entries, also when
// damage later in the block ends the read.
TEST(QvfSettingsStyles, WrittenStylesReadBackEvenWhenTheBlockIsCutOffLater) {
    ceqn source;
    for (int i = 0; i < ceqn_style_count; ++i) {
        source.styles[i].name = ("Style " + std::to_string(i)).c_str();
        source.styles[i].value = i % 4;
    }
    mystring out;
    ceqn_export_mgr::write_settings_only(&source, &out);
    std::string text = str(out);
    const std::size_t sizes = text.find("\\sz(");
    ASSERT_NE(sizes, std::string::npos);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut after the styles" : "whole");
        const std::string read_text = cut ? text.substr(0, sizes) + "\\GAP(1,2)\r}\r" : text;
        mybufferinputstream in(read_text.data(), static_cast<std::uint32_t>(read_text.size()));
        ceqn_import_mgr reader;
        reader.read_settings(&in);
        EXPECT_EQ(reader.failure, cut ? fail_malformed_qvf : 0u);
        for (int i = 0; i < ceqn_style_count; ++i) {
            EXPECT_EQ(str(reader.styles[i].name), "Style " + std::to_string(i)) << "style " << i;
            EXPECT_EQ(reader.styles[i].value, i % 4) << "style " << i;
        }
    }
}

TEST_F(DefaultSettingsTest, AFileWithoutStyleLinesKeepsEveryBuiltInStyleInItsPlace) {
    const std::string text = "\\INFORMATION{\\VERSION(5,6,0)}\\SETTING{}";
    std::ofstream(folder_.folder() / ceqn_default_settings_file, std::ios::binary) << text;
    ceqn_install_default_settings_reader();
    ceqn eqn;
    for (int i = 0; i < ceqn_style_count; ++i) {
        EXPECT_EQ(str(eqn.styles[i].name), str(ceqn_default_style(i)->name)) << "style " << i;
        EXPECT_EQ(eqn.styles[i].value, ceqn_default_style(i)->value) << "style " << i;
    }
}

}  // namespace

namespace {

// Whether every style and font name of an equation holds the built-in settings' bytes themselves.
bool shares_builtin_names(const ceqn& eqn) {
    const ceqn_builtin_settings& builtin = ceqn_builtin();
    for (int i = 0; i < ceqn_style_count; ++i) {
        if (eqn.styles[i].name.data() != builtin.styles[i].name.data()) return false;
    }
    for (int i = 0; i < ceqn_font_slot_count; ++i) {
        if (eqn.font_names[i].data() != builtin.read_font_names[i].data() &&
            eqn.font_names[i].data() != builtin.font_names[i].data()) {
            return false;
        }
    }
    return true;
}

std::string names_of(const ceqn& eqn) {
    std::string names;
    for (const auto& s : eqn.styles) names += str(s.name) + "|";
    for (const auto& f : eqn.font_names) names += str(f) + "|";
    return names;
}

}  // namespace

// Names a settings block gives as the built-in settings have them are the built-in names' own bytes,
// in the reader and in the equations it fills; a block that renames some gives those their own
// bytes, and the blocks after it read as before.
TEST(QvfSettingsNames, BuiltInNamesAreSharedAndChangedOnesAreCopies) {
    std::string builtin_text;
    {
        ceqn source;
        EXPECT_TRUE(shares_builtin_names(source));
        mystring out;
        ceqn_export_mgr::write_settings_only(&source, &out);
        builtin_text = str(out);
    }
    std::string renamed_text = builtin_text;
    // Either settings form: the line's name starts after its keyword and number.
    for (const auto& [compact, long_form] : {std::pair{"\\st(2,", "\\STYLE(2,"}, {"\\mf(13,", "\\QVFONTS(13,"}}) {
        std::string line = compact;
        std::size_t at = renamed_text.find(line);
        if (at == std::string::npos) {
            line = long_form;
            at = renamed_text.find(line);
        }
        ASSERT_NE(at, std::string::npos) << line;
        renamed_text.insert(at + line.size(), "Own ");
    }

    const auto read_into = [](const std::string& text, ceqn& eqn) {
        ceqn_thread_reader reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        reader->read_settings(&in);
        EXPECT_EQ(reader->failure, 0u);
        reader->apply_settings(eqn, true);
    };
    const ceqn untouched;
    const std::string builtin_names = names_of(untouched);
    std::string renamed_names;
    for (const char* order : {"built-in, renamed, built-in", "again"}) {
        SCOPED_TRACE(order);
        ceqn first, renamed, after;
        read_into(builtin_text, first);
        read_into(renamed_text, renamed);
        read_into(builtin_text, after);
        EXPECT_TRUE(shares_builtin_names(first));
        EXPECT_TRUE(shares_builtin_names(after));
        EXPECT_EQ(names_of(first), builtin_names);
        EXPECT_EQ(names_of(after), builtin_names);
        EXPECT_FALSE(shares_builtin_names(renamed));
        EXPECT_FALSE(renamed.styles[2].name.shares_bytes());
        EXPECT_FALSE(renamed.font_names[13].shares_bytes());
        EXPECT_EQ(str(renamed.styles[2].name), "Own " + str(untouched.styles[2].name));
        EXPECT_EQ(str(renamed.font_names[13]).substr(0, 4), "Own ");
        EXPECT_TRUE(renamed.styles[3].name.shares_bytes());
        // A renamed equation's names change without touching the built-in ones or another equation's.
        renamed.styles[3].name.append(" More");
        first.font_names[0].set_char_at(0, '#');
        EXPECT_EQ(names_of(after), builtin_names);
        EXPECT_EQ(names_of(ceqn()), builtin_names);
        if (renamed_names.empty()) renamed_names = names_of(renamed);
        EXPECT_EQ(names_of(renamed), renamed_names);
    }
}
