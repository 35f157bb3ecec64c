// QVF text written and read with the box and character elements: golden texts of a new equation
// in both settings forms, round trips, partial settings, the style order of older files, every
// failure code, and the hardening of what the reader takes from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "layout/qvf_test_support.h"
#include "platform/system/system.h"

namespace {

using namespace qvf_test;

// "a+b=c(é" with an explicitly styled c, and a nested box with a background colour and rules.
ceq* sample_root() {
    ceq* c = typed('c');
    c->cell.name = "Courier New";
    c->cell.face = ceqn_face_italic;
    c->cell.size = 14.0f;
    c->color = 2;
    c->flags |= CEQ_HAS_FONT | CEQ_HAS_FACE | CEQ_HAS_POINTSIZE | CEQ_HAS_COLOR;
    ceq* inner = box_of({typed('x'), typed('y')});
    inner->back_color = 3;
    inner->flags |= CEQ_HAS_BACKCOLOR | 0x40000u | CEQ_UNDERLINE;
    ceq* sized = typed('2');
    sized->size_level = 1;
    sized->flags |= CEQ_HAS_SIZE;
    return box_of({typed('a'), symbol(378), typed('b'), symbol(187), c, typed('('), typed(233), inner, sized});
}

void fill_sample(ceqn& eqn) {
    eqn.title = "a(b),c";
    eqn.set_root(sample_root());
}

void check_golden(const std::string& name, const std::string& text) {
    const std::string path = data_path(name);
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(text, read_file(path)) << name;
}

class QvfText : public QvfFixture {};

TEST_F(QvfText, NewEquationMatchesTheGoldenTextInBothSettingsForms) {
    for (int compact : {1, 0}) {
        ceqn_writer_env().compact_format = compact;
        ceqn eqn;
        fill_sample(eqn);
        mystring out;
        ASSERT_TRUE(ceqn_export_mgr::write_equation(&eqn, &out));
        const std::string text = text_of(out);
        check_golden(compact != 0 ? "sample_compact.qvf" : "sample_long.qvf", text);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const bool has_short = text.find("\\st(") != std::string::npos;
        const bool has_long = text.find("\\STYLE(") != std::string::npos;
        EXPECT_EQ(has_short, compact != 0);
        EXPECT_EQ(has_long, compact == 0);
        EXPECT_NE(text.find("\\TITLE(a\\(b\\)\\,c)\r"), std::string::npos);
        EXPECT_NE(text.find("\\DATE(12, 12, 2026, 17:30:05)\r"), std::string::npos);
        EXPECT_NE(text.find("\\FONT(0,Courier New)\r"), std::string::npos);
    }
}

std::string text_written(ceqn& eqn) {
    mystring out;
    EXPECT_TRUE(ceqn_export_mgr::write_equation(&eqn, &out));
    return text_of(out);
}

// A thread that has written no settings yet keeps none.
std::string text_written_in_new_thread(ceqn& eqn) {
    std::string text;
    std::thread([&] { text = text_written(eqn); }).join();
    return text;
}

void change_color(ceqn& eqn, const std::function<void(color_unit_t&)>& edit) {
    constexpr std::uint32_t k_changed = 0;
    color_unit_t c{};
    ASSERT_TRUE(eqn.colors.get(k_changed, &c));
    edit(c);
    ASSERT_TRUE(eqn.colors.set_at(k_changed, c));
}

// The writer keeps the last settings lines its thread wrote: a change to anything they are made of
// shows in the next text, and the settings before the change write as before again afterwards.
TEST_F(QvfText, EachSettingsChangeShowsInTheNextText) {
    struct change {
        const char* name;
        std::function<void(ceqn&)> apply;
    };
    const change changes[] = {
        {"nothing", [](ceqn&) {}},
        {"style name", [](ceqn& e) { e.styles[3].name = "Courier New"; }},
        {"style value", [](ceqn& e) { e.styles[3].value ^= 1; }},
        {"size value", [](ceqn& e) { e.size_unit_raw(2)->value = 36.5f; }},
        {"size unit", [](ceqn& e) { e.size_unit_raw(2)->unit = cunit::unit_mm; }},
        {"spacing", [](ceqn& e) { e.spacings[4].value += 0.25f; }},
        {"negative zero spacing", [](ceqn& e) { e.spacings[0].value = -0.0f; }},
        {"gap", [](ceqn& e) { e.gap[1][2] += 1; }},
        {"font slot", [](ceqn& e) { e.font_names[5] = "QVExtra2"; }},
        {"arrowhead point", [](ceqn& e) { e.arrow_left.point_at(1)->y += 1; }},
        {"arrowhead value", [](ceqn& e) { e.arrow_right.value += 1; }},
        {"colour name", [](ceqn& e) { change_color(e, [](color_unit_t& c) { color_unit_set_name(c, "Other"); }); }},
        {"colour rgb", [](ceqn& e) { change_color(e, [](color_unit_t& c) { c.rgb ^= 0x10; }); }},
        {"colour component", [](ceqn& e) { change_color(e, [](color_unit_t& c) { c.components[1] += 1; }); }},
        {"colour percent", [](ceqn& e) { change_color(e, [](color_unit_t& c) { c.percent = 0.5f; }); }},
        {"colour space", [](ceqn& e) { change_color(e, [](color_unit_t& c) { c.space ^= 1; }); }},
        {"colour removed", [](ceqn& e) { e.colors.remove_at(e.colors.count() - 1); }},
        {"colour added",
         [](ceqn& e) {
             color_unit_t c{};
             color_unit_set_name(c, "Added");
             c.components[0] = 7;
             std::int32_t id = 0;
             e.colors.add(c, &id);
         }},
        {"compact form", [](ceqn&) { ceqn_writer_env().compact_format = 0; }},
        {"style set name", [](ceqn&) { ceqn_writer_env().styleset_name = "Mine"; }},
    };
    for (const change& c : changes) {
        ceqn plain;
        fill_sample(plain);
        const std::string before = text_written(plain);
        ceqn changed;
        fill_sample(changed);
        ASSERT_GE(changed.arrow_left.count, 2u);
        c.apply(changed);
        const std::string after = text_written(changed);
        EXPECT_EQ(after, text_written_in_new_thread(changed)) << c.name;
        EXPECT_EQ(after == before, std::string(c.name) == "nothing") << c.name;
        ceqn_writer_env().compact_format = 1;
        ceqn_writer_env().styleset_name.clear();
        EXPECT_EQ(text_written(plain), before) << c.name;
    }
}

// A table of more colours than the writer keeps is written in full each time and leaves nothing
// kept; the next usual table is kept again.
TEST_F(QvfText, ColourTablesPastTheKeptBoundWriteAsFromANewThread) {
    constexpr int k_colours = 300;
    ceqn many;
    fill_sample(many);
    for (int i = 0; i < k_colours; ++i) {
        color_unit_t c{};
        color_unit_set_name(c, ("Ink " + std::to_string(i)).c_str());
        c.components[0] = static_cast<std::uint16_t>(i);
        std::int32_t id = 0;
        ASSERT_TRUE(many.colors.add(c, &id));
    }
    const std::string first = text_written(many);
    EXPECT_EQ(ceqn_kept_color_count(), 0u);
    change_color(many, [](color_unit_t& c) { c.rgb ^= 0x10; });
    const std::string second = text_written(many);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, text_written_in_new_thread(many));
    ceqn plain;
    fill_sample(plain);
    EXPECT_EQ(text_written(plain), text_written_in_new_thread(plain));
    EXPECT_EQ(ceqn_kept_color_count(), plain.colors.count());
}

// The date text is formatted once a second: the same text as formatting that second afresh, and a
// new text as soon as the second changes, back and forth.
TEST(QvfDate, DateTextFollowsTheSecondItIsAskedFor) {
    constexpr std::time_t k_start = 1797095405;  // a December afternoon
    constexpr std::time_t k_day = 86400;
    for (const std::time_t t : {k_start, k_start, k_start + 1, k_start, k_start + k_day, k_start + k_day + 59}) {
        std::tm local{};
        localtime_r(&t, &local);
        EXPECT_EQ(ceqn_date_text_at(t), qv::platform::format_date_mdy(local)) << t;
    }
    const std::string first = ceqn_date_text_at(k_start);
    EXPECT_NE(ceqn_date_text_at(k_start + 1), first);
}

TEST_F(QvfText, GoldenTextsReadBackAndWriteTheSameBytes) {
    for (int compact : {1, 0}) {
        ceqn_writer_env().compact_format = compact;
        const std::string golden = read_file(data_path(compact != 0 ? "sample_compact.qvf" : "sample_long.qvf"));
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(round_trip(golden), golden);
    }
}

TEST_F(QvfText, ReadingGivesTheTreeThatWasWritten) {
    ceqn_import_mgr reader;
    ceq* root = read_text(read_file(data_path("sample_compact.qvf")), reader);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->kind, ceq_kind_box);
    std::vector<ceq*> kids;
    for (ceq* n = root->first_child; n != nullptr; n = n->next) kids.push_back(n);
    ASSERT_EQ(kids.size(), 9u);
    EXPECT_EQ(kids[1]->subkind, celem_char_symbol);
    EXPECT_EQ(kids[1]->code, 378);
    EXPECT_EQ(kids[1]->style, 10);
    EXPECT_EQ(kids[0]->style, 2);
    EXPECT_TRUE(mystring_equal_cstr(kids[4]->cell.name, "Courier New"));
    EXPECT_EQ(kids[4]->cell.face, ceqn_face_italic);
    EXPECT_FLOAT_EQ(kids[4]->cell.size, 14.0f);
    EXPECT_EQ(kids[4]->color, 2);
    EXPECT_EQ(kids[5]->code, '(');
    EXPECT_EQ(kids[6]->code, 233);
    EXPECT_EQ(kids[7]->kind, ceq_kind_box);
    EXPECT_EQ(kids[7]->back_color, 3);
    EXPECT_TRUE(kids[7]->has_flag(0x40000u));
    EXPECT_TRUE(kids[7]->has_flag(CEQ_UNDERLINE));
    EXPECT_EQ(kids[8]->size_level, 1);
    EXPECT_EQ(kids[7]->first_child->parent, kids[7]);
    EXPECT_TRUE(mystring_equal_cstr(reader.title, "a(b),c"));
    ceq_free_tree(root);
}

TEST_F(QvfText, SettingsOnlyAndColourSettingsHoldNoContent) {
    ceqn eqn;
    mystring out;
    ceqn_export_mgr::write_settings_only(&eqn, &out);
    const std::string text = text_of(out);
    EXPECT_EQ(text.find("\\FONT("), std::string::npos);
    EXPECT_EQ(text.find("\\CONTENT"), std::string::npos);
    EXPECT_NE(text.find("\\TITLE(Quorvelix Document)\r"), std::string::npos);
    ceqn_export_mgr::write_color_settings(&eqn, &out);
    const std::string colours = text_of(out);
    EXPECT_EQ(colours.find("\\st("), std::string::npos);
    EXPECT_NE(colours.find("\\CLR(0,Normal Text,3,0,0,0,0,0,1.0,1)\r"), std::string::npos);
    EXPECT_NE(colours.find("\\COLOR(0,Normal Text,0.000000,0.000000,0.000000,1.0)\r"), std::string::npos);
}

TEST_F(QvfText, StyleThirtyOfTheFileIsMemoryStyleTen) {
    ceqn eqn;
    eqn.styles[10].name = "Marker Ten";
    mystring out;
    ceqn_export_mgr::write_settings_only(&eqn, &out);
    EXPECT_NE(text_of(out).find("\\st(30,Marker Ten, "), std::string::npos);
}

// A header and a settings block around given settings lines.
std::string settings_text(const std::string& version, const std::string& lines) {
    return "\\INFORMATION\r{\r\\CREATOR(test)\r\\VERSION(" + version + ")\r}\r\\SETTING\r{\r" + lines + "}\r";
}

TEST_F(QvfText, StylesOfFilesFromVersion389OnArePermuted) {
    const std::string lines = "\\st(30,Thirty, 0)\r\\st(10,Ten, 0)\r";
    struct version_case {
        const char* version;
        bool permuted;
    };
    // A version far beyond the int range once combined is still a newer one, not a wrapped-round older one.
    for (const auto& v :
         {version_case{"3, 8, 8", false}, version_case{"3, 8, 9", true}, version_case{"5, 6, 0", true},
          version_case{"21474837, 0, 0", true}, version_case{"2147483647, 2147483647, 2147483647", true}}) {
        ceqn_import_mgr reader;
        const std::string text = settings_text(v.version, lines);
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        reader.read_settings(&in);
        EXPECT_EQ(reader.failure, 0u);
        EXPECT_TRUE(mystring_equal_cstr(reader.styles[10].name, v.permuted ? "Thirty" : "Ten")) << v.version;
        EXPECT_TRUE(mystring_equal_cstr(reader.styles[v.permuted ? 11 : 30].name, v.permuted ? "Ten" : "Thirty"))
            << v.version;
    }
}

// Values that printf's "%g" would write with an exponent still give text that reads again.
TEST_F(QvfText, LargeAndTinyNumbersAreWrittenSoThatTheyReadAgain) {
    const std::string text =
        settings_text("5, 6, 0", "\\sz(0,2,0.00002)\r\\sp(1,2,0.00001)\r") + "\\CONTENT{\\B{\\C[,,,,,,1000,,,](a)}}";
    ceqn_import_mgr reader;
    ceq* root = read_text(text, reader);
    ASSERT_NE(root, nullptr) << "failure " << reader.failure;
    const std::string written = write_read(reader, root);
    EXPECT_NE(written.find("\\sz(0,2,0.00002)\r"), std::string::npos);
    EXPECT_NE(written.find("\\sp(1,2,0.00001)\r"), std::string::npos);
    EXPECT_NE(written.find("\\C[,,,,,,1000,,,](a)"), std::string::npos);

    ceqn_import_mgr again;
    ceq* reread = read_text(written, again);
    ASSERT_NE(reread, nullptr) << "failure " << again.failure;
    EXPECT_FLOAT_EQ(again.sizes[0].value, 0.00002f);
    EXPECT_FLOAT_EQ(again.spacings[1].value, 0.00001f);
    ASSERT_NE(reread->first_child, nullptr);
    EXPECT_FLOAT_EQ(reread->first_child->cell.size, 1000.0f);
    ceq_free_tree(reread);
}

TEST_F(QvfText, APartialSettingsBlockKeepsWhatCameBeforeTheFault) {
    const std::string text = settings_text("5, 6, 0",
                                           "\\sz(3,2,14)\r\\st(40,Ignored, 0)\r\\mf(48,Ignored)\r"
                                           "\\GAP(0,1,2,3,4,5,6,7,8,9,10)\r\\sz(4,2,99)\r");
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    reader.read_settings(&in);
    EXPECT_EQ(reader.failure, fail_malformed_qvf);
    EXPECT_EQ(reader.sizes[3].unit, cunit::unit_point);
    EXPECT_FLOAT_EQ(reader.sizes[3].value, 14.0f);
    EXPECT_FLOAT_EQ(reader.sizes[4].value, ceqn_default_size(4)->value);
    EXPECT_EQ(reader.gap[0][0], ceqn_default_gap(0, 0));
}

TEST_F(QvfText, SizesAndSpacingsBeyondTheLengthBoundKeepTheValueBeforeThem) {
    struct bound_case {
        const char* line;
        bool size;
        int index;
        float expected;  // the value after reading, in the line's unit or the default's
    };
    const std::vector<bound_case> cases = {
        {"\\sp(102,2,999999999)", false, 102, ceqn_default_spacing(102)->value},
        {"\\sp(5,1,30000)", false, 5, ceqn_default_spacing(5)->value},  // 3600 pt at 12 pt
        {"\\sp(5,5,42)", false, 5, ceqn_default_spacing(5)->value},     // 3024 pt
        {"\\sz(0,2,-5000)", true, 0, ceqn_default_size(0)->value},
        {"\\sz(1,1,3400000000000000000000000000000000000000000)", true, 1, ceqn_default_size(1)->value},
        {"\\sp(5,1,25000)", false, 5, 25000.0f},  // 3000 pt: the bound itself
        {"\\sz(0,2,-3000)", true, 0, -3000.0f},
    };
    for (const auto& c : cases) {
        const std::string text = settings_text("5, 6, 0", std::string(c.line) + "\r");
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        reader.read_settings(&in);
        EXPECT_EQ(reader.failure, 0u) << c.line;
        const cunit& got = c.size ? reader.sizes[c.index] : reader.spacings[c.index];
        EXPECT_FLOAT_EQ(got.value, c.expected) << c.line;
    }
}

TEST_F(QvfText, EachFailureCodeComesFromASmallMalformedInput) {
    const std::string header = "\\INFORMATION{}";
    const std::string settings = "\\SETTING{}";
    struct failure_case {
        const char* what;
        std::string text;
        std::uint32_t code;
    };
    const std::vector<failure_case> cases = {
        {"empty input", "", fail_end_of_data},
        {"truncated header", "\\INFORMATION\r{\r\\TITLE(x)", fail_end_of_data},
        {"header without brace", "\\INFORMATION x", fail_malformed_qvf},
        {"other first keyword", "\\SETTING{}", fail_malformed_qvf},
        {"version without three numbers", "\\INFORMATION{\\VERSION(5,6)}", fail_malformed_qvf},
        {"bad number in the header", "\\INFORMATION{\\VERSION(5,x,0)}", fail_unexpected_token},
        {"missing settings", header + "\\CONTENT{}", fail_malformed_qvf},
        {"gap line of 13", header + "\\SETTING{\\GAP(0,1,2,3,4,5,6,7,8,9,10,11,12)}", fail_malformed_qvf},
        {"bad number in settings", header + "\\SETTING{\\sz(1,2,x)}", fail_malformed_qvf},
        {"missing content", header + settings, fail_end_of_data},
        {"content without brace", header + settings + "\\CONTENT\\B{}}", fail_malformed_qvf},
        {"unclosed box", header + settings + "\\CONTENT{\\B{\\C(a)", fail_end_of_data},
        {"characters as the root", header + settings + "\\CONTENT{\\C(ab)}", fail_malformed_qvf},
        {"no root", header + settings + "\\CONTENT{}", fail_malformed_qvf},
        {"bad attribute number", header + settings + "\\CONTENT{\\B[,,x]{}}", fail_malformed_qvf},
        {"integral without its count", header + settings + "\\CONTENT{\\B{\\I(3)}}", fail_malformed_qvf},
        {"template not built yet", header + settings + "\\CONTENT{\\B{\\T(6){\\B{}\\B{}}}}", fail_malformed_qvf},
        {"integral sign without its count", header + settings + "\\CONTENT{\\B{\\V(1)}}", fail_malformed_qvf},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(c.text), c.code) << c.what;
    EXPECT_EQ(failure_of(header + settings + "\\CONTENT{\\B{\\C(a)#\\Q(z)}}"), 0u);
}

// What a reader's settings mirror holds, as text: the settings as an equation writes them (colours
// included), the radical parameters and the failure code.
std::string mirror_of(const ceqn_import_mgr& reader) {
    ceqn eqn;
    reader.apply_settings(eqn, true);
    mystring out;
    ceqn_export_mgr::write_settings_only(&eqn, &out);
    std::string text = text_of(out);
    for (float p : reader.root_params) text += " " + std::to_string(p);
    return text + " failure " + std::to_string(reader.failure);
}

// Reads a text's settings as this thread does after what it read before.
std::string settings_read(const std::string& text, std::uint32_t max_text_bytes = ceqn_qvf_max_text_bytes) {
    ceqn_import_mgr reader;
    reader.max_text_bytes = max_text_bytes;
    mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
    reader.read_settings(&in);
    return mirror_of(reader);
}

// The same in a thread of its own, which has read nothing before.
std::string settings_read_afresh(const std::string& text, std::uint32_t max_text_bytes = ceqn_qvf_max_text_bytes) {
    std::string mirror;
    std::thread reading([&] { mirror = settings_read(text, max_text_bytes); });
    reading.join();
    return mirror;
}

// A settings block the same as the one read before is taken over from it; everything its reading
// depends on besides its bytes must still count.
TEST_F(QvfText, ASettingsBlockReadAgainGivesWhatReadingItAfreshGives) {
    const std::string example = read_file(std::string(QV_TEST_DATA_DIR) + "/../../examples/quadratic.qvf");
    const std::string example_block = example.substr(0, example.find("\\CONTENT"));
    std::string changed = example_block;
    changed.replace(changed.find("\\sz(3,1,145)"), 12, "\\sz(3,1,146)");
    const std::string lines = "\\st(30,Thirty, 0)\r\\st(10,Ten, 0)\r\\sp(5,2,9.5)\r";
    const std::string mac =
        "\\INFORMATION{\\CREATOR(Quorvelix Mac)\\VERSION(5, 6, 0)}\\SETTING{\\st(2,QVa Sym Bold, 0)}";
    const std::string mac_not =
        "\\INFORMATION{\\CREATOR(Quorvelix Win)\\VERSION(5, 6, 0)}\\SETTING{\\st(2,QVa Sym Bold, 0)}";
    const std::string colours = settings_text("5, 6, 0", "\\CLR(130,Rose,1,1,65535,0,0,0,1.0,1)\r");
    const std::string truncated = example_block.substr(0, example_block.size() - 40);
    // In this order, in one thread: each one right after another, the same again, and back.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"example", example_block},
        {"example again", example_block},
        {"one size changed", changed},
        {"example after the change", example_block},
        {"cut short", truncated},
        {"example after the cut", example_block},
        {"old version", settings_text("3, 8, 8", lines)},
        {"same lines, newer version", settings_text("5, 6, 0", lines)},
        {"same lines, old version again", settings_text("3, 8, 8", lines)},
        {"made on the Macintosh", mac},
        {"same block, not", mac_not},
        {"colour line", colours},
        {"no colour line", settings_text("5, 6, 0", lines)},
    };
    for (const auto& [what, text] : texts) EXPECT_EQ(settings_read(text), settings_read_afresh(text)) << what;
}

TEST_F(QvfText, ASettingsBlockReadAgainTakesTheDefaultColourAndBoundsOfItsOwnRead) {
    const std::string text = settings_text("5, 6, 0", "\\sz(3,2,14)\r\\st(2,A Long Face Name, 0)\r");
    const std::string first = settings_read(text);
    // No colour line: the user's default colour, as it is when the block is read again.
    color_unit_t& user = ceqn_program().default_color;
    const color_unit_t saved = user;
    user = color_unit_t{};
    user.id = 140;
    color_unit_set_name(user, "Ink");
    user.components[2] = 60000;
    const std::string with_ink = settings_read(text);
    EXPECT_NE(with_ink, first);
    EXPECT_EQ(with_ink, settings_read_afresh(text));
    user = saved;
    EXPECT_EQ(settings_read(text), first);
    // A lower bound (the header's longest keyword is 12 bytes) fails where it fails on a first
    // reading: at the style name.
    const std::string bounded = settings_read(text, 12);
    EXPECT_NE(bounded.find("failure 1"), std::string::npos) << bounded;
    EXPECT_EQ(bounded, settings_read_afresh(text, 12));
}

TEST_F(QvfText, FontLinesAreCheckedEachTimeTheirBlockIsRead) {
    const std::string text = settings_text("5, 6, 0", "\\FONT(3,Absent Face)\r\\sz(3,2,14)\r");
    const auto none_installed = [](const char*) { return false; };
    ceqn_set_font_check(none_installed);
    for (int round = 0; round < 2; ++round) {
        ceqn_missing_fonts().clear();
        settings_read(text);
        EXPECT_TRUE(mystring_equal_cstr(ceqn_missing_fonts(), "Absent Face")) << round;
    }
}

// A reader kept between reads (reset, then read) reads as a new one, whatever the read before it left.
TEST_F(QvfText, AResetReaderReadsAsANewOne) {
    const std::string first =
        "\\INFORMATION{\\CREATOR(Quorvelix Mac)\\TITLE(First)\\VERSION(3, 8, 8)}\\SETTING{"
        "\\FONT(3,Some Face)\\st(2,Other, 1)\\sz(3,2,14)\\CLR(130,Rose,1,1,65535,0,0,0,1.0,1)"
        "\\SUM(4)\\BKCLR(130)\\ROOT(1,2,3,4,5)\\al(5,33,120,80,80,47,120,80,0,40,120,0,80,30)}"
        "\\CONTENT{\\B{\\C[,,,,,3](a)}}";
    const std::string second = settings_text("5, 6, 0", "\\sp(5,2,9.5)\r") + "\\CONTENT{\\B{\\C(b)}}";
    ceqn_import_mgr kept;
    kept.max_nodes = 1000;
    ceq_free_tree(read_text(first, kept));
    ASSERT_EQ(kept.failure, 0u);
    ASSERT_NE(kept.font_name(3), nullptr);
    kept.reset();
    EXPECT_EQ(kept.font_name(3), nullptr);
    EXPECT_EQ(kept.max_nodes, ceqn_qvf_max_nodes);
    ceqn_import_mgr fresh;
    EXPECT_EQ(mirror_of(kept), mirror_of(fresh));
    ceq* root = read_text(second, kept);
    ceq* fresh_root = read_text(second, fresh);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(write_read(kept, root), write_read(fresh, fresh_root));
    EXPECT_EQ(mirror_of(kept), mirror_of(fresh));
    EXPECT_EQ(kept.title.length(), 0u);
}

// The thread's reader, kept from one read to the next, reads each text as a new reader does,
// whatever it read before: texts of the same settings block one after another, of another block,
// texts that fail in their settings or their header, and after another reader of the thread
// remembered a block of its own.
TEST_F(QvfText, TheThreadsReaderReadsEachTextAsANewOne) {
    const std::string usual = settings_text("5, 6, 0", "\\sp(5,2,9.5)\r") + "\\CONTENT{\\B{\\C(b)}}";
    const std::string other =
        settings_text("5, 6, 0", "\\st(2,Other, 1)\r\\sz(3,2,14)\r\\ROOT(1,2,3,4,5)\r") + "\\CONTENT{\\B{\\C(c)}}";
    const std::string broken = "\\INFORMATION{\\VERSION(5, 6, 0)}\\SETTING{\\sz(3,2,14)\\sp(5,2,";
    const std::string bad_header = "\\INFORMATION{\\VERSION(5, 6, 0)";
    const auto read_by = [&](ceqn_import_mgr& reader, const std::string& text) {
        ceq* root = read_text(text, reader);
        return mirror_of(reader) + (root != nullptr ? write_read(reader, root) : std::string());
    };
    const std::vector<const std::string*> texts = {&usual,  &usual, &other,      &other, &usual,
                                                   &broken, &usual, &bad_header, &usual, &usual};
    std::vector<std::string> expected;
    for (const std::string* text : texts) {
        ceqn_import_mgr fresh;
        expected.push_back(read_by(fresh, *text));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const ceqn_thread_reader reader;
        EXPECT_EQ(read_by(*reader, *texts[i]), expected[i]) << "text " << i;
    }
    // Another reader of the thread remembers the block of the next text between two reads of the
    // thread's reader, whose mirror holds another block's result.
    {
        const ceqn_thread_reader reader;
        EXPECT_EQ(read_by(*reader, other), expected[2]);
    }
    {
        ceqn_import_mgr another;
        ceq_free_tree(read_text(usual, another));
    }
    const ceqn_thread_reader reader;
    EXPECT_EQ(read_by(*reader, usual), expected[0]);
}

TEST_F(QvfText, AReadInsideAReadHasAReaderOfItsOwn) {
    const ceqn_import_mgr* outer_reader = nullptr;
    {
        const ceqn_thread_reader outer;
        outer_reader = &*outer;
        const ceqn_thread_reader inner;
        EXPECT_NE(&*inner, outer_reader);
    }
    const ceqn_thread_reader again;
    EXPECT_EQ(&*again, outer_reader);
}

}  // namespace
