// Reading an equation's EPS: on every example as the exporter writes it (plain and DOS binary, with
// its line ends as written, as LF and as CR LF), and on small files that show the head's bounds, a
// block cut short and lines made to overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "export/native/native_block.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/plugin_test_support.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// Every CR, LF or CR LF pair is replaced by `end`, and the pair counts once because the LF is
// skipped. For example, "a\r\nb\rc" with "\n" gives "a\nb\nc".
std::string with_line_ends(std::string_view text, std::string_view end) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append(end);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The values as a regular expression over the PostScript finds them, to compare the reader with.
struct written_values {
    double llx = 0, lly = 0, urx = 0, ury = 0, baseline = 0;
    bool show = false;
};

// Only the first 200000 characters are searched; `substr` keeps shorter text whole. Any
// `SHOWBSLINE` digit other than 0 counts as shown.
written_values values_in(std::string_view postscript) {
    const std::string text(postscript.substr(0, 200000));
    written_values out;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex("%%BoundingBox: (\\S+) (\\S+) (\\S+) (\\S+)")));
    out.llx = std::stod(m[1]), out.lly = std::stod(m[2]), out.urx = std::stod(m[3]), out.ury = std::stod(m[4]);
    EXPECT_TRUE(std::regex_search(text, m, std::regex("%%Baseline: (\\S+)")));
    out.baseline = std::stod(m[1]);
    EXPECT_TRUE(std::regex_search(text, m, std::regex("/SHOWBSLINE (\\d) def")));
    out.show = m[1] != "0";
    return out;
}

class EquationEps : public plugin_test {};

// Each example is exported with and without a preview and read three ways. The exported bytes are
// read as they are, and the PostScript alone is read with its line ends turned to LF and to CR LF.
// The header must match the regular expressions' values, and the native block must decode to the
// same equation text the exporter wrote.
TEST_F(EquationEps, EveryExampleReadsBackItsHeaderAndItsEquation) {
    const auto examples = example_files();
    ASSERT_GE(examples.size(), 12u);
    for (const auto& example : examples) {
        for (const bool preview : {false, true}) {
            const example_eps written = export_example(example, preview);
            const auto postscript = eps_postscript(written.eps);
            ASSERT_TRUE(postscript);
            const written_values expected = values_in(*postscript);
            for (const std::string_view end : {"", "\n", "\r\n"}) {
                SCOPED_TRACE(example.filename().string() + (preview ? " with preview" : "") +
                             (end == "\n"     ? " LF"
                              : end == "\r\n" ? " CR LF"
                                              : ""));
                // An empty `end` means the exported file unchanged, so with a preview this is the
                // binary file with its header.
                const std::string file = end.empty() ? written.eps : with_line_ends(*postscript, end);
                equation_header header;
                ASSERT_TRUE(read_equation_header(file, header));
                ASSERT_TRUE(header.box && header.baseline && header.show_baseline);
                EXPECT_EQ(header.box->left, expected.llx);
                EXPECT_EQ(header.box->top, expected.lly);
                EXPECT_EQ(header.box->right, expected.urx);
                EXPECT_EQ(header.box->bottom, expected.ury);
                EXPECT_EQ(*header.baseline, expected.baseline);
                EXPECT_EQ(*header.show_baseline, expected.show);
                std::string block;
                ASSERT_TRUE(extract_native_data(file, block));
                const auto qvf = native_text_from_characters(block);
                ASSERT_TRUE(qvf);
                ceqn equation;
                std::uint32_t failure = 0;
                ASSERT_TRUE(read_equation_text(qvf->data(), qvf->size(), equation, failure));
                EXPECT_EQ(equation_text(equation), written.qvf);
            }
        }
    }
}

// A file of `count` filler lines, then `tail`.
std::string after_lines(int count, std::string_view end, std::string_view tail) {
    std::string out = "%!PS-Adobe-3.0 EPSF-3.0";
    out.append(end);
    for (int i = 1; i < count; ++i) {
        out += "%%Filler";
        out.append(end);
    }
    out.append(tail);
    return out;
}

TEST_F(EquationEps, OnlyTheHeadIsReadAndCrLfIsOneLineEnd) {
    struct row {
        int lines_before;
        std::string_view end;
        bool found;
    };
    const row rows[] = {
        {100, "\r", true},  {100, "\n", true},    {100, "\r\n", true},  // line 101 is the head's last
        {101, "\r", false}, {101, "\r\n", false}, {60, "\r\n", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.lines_before) + (r.end == "\r\n" ? " CR LF" : " one-byte ends"));
        const std::string file = after_lines(
            r.lines_before, r.end,
            std::string("%%Baseline: 12.5") + std::string(r.end) + "%%BoundingBox: 0 -3 20 12" + std::string(r.end));
        equation_header header;
        ASSERT_TRUE(read_equation_header(file, header));
        EXPECT_EQ(header.baseline.has_value(), r.found);
        if (r.found) {
            EXPECT_EQ(*header.baseline, 12.5);
        }
    }
}

// The payload is cut into lines of at most 100 characters, each prefixed "%% ", between the begin
// and end marker lines. The 30000 characters below make 300 lines.
std::string native_block_lines(std::string_view payload, std::string_view end) {
    std::string out = "%%QVFDataBegin";
    out.append(end);
    for (std::size_t at = 0; at < payload.size(); at += 100) {
        out += "%% ";
        out.append(payload.substr(at, 100));
        out.append(end);
    }
    out += "%%QVFDataEnd";
    out.append(end);
    return out;
}

TEST_F(EquationEps, ALongNativeBlockIsReadToItsEndAndTheHeadGoesOnAfterIt) {
    // 300 payload lines, beginning in the head's last lines: all of it is read, and a key after the
    // block still stands in the head, for the block's lines do not count.
    std::string payload;
    // The payload has 64 different characters counting up from '0', so a line dropped or repeated
    // changes the block.
    for (int i = 0; i < 30000; ++i) payload.push_back(static_cast<char>('0' + i % 64));
    const std::string file = after_lines(95, "\r\n", native_block_lines(payload, "\r\n") + "/SHOWBSLINE 0 def\r\n");
    std::string block;
    ASSERT_TRUE(extract_native_data(file, block));
    EXPECT_EQ(block, payload);
    equation_header header;
    ASSERT_TRUE(read_equation_header(file, header));
    ASSERT_TRUE(header.show_baseline);
    EXPECT_FALSE(*header.show_baseline);
}

// A block that lacks its end or its begin, whether cut short, misspelt, in the wrong case or not
// at a line's start, gives no data.
TEST_F(EquationEps, ABlockWithoutItsEndOrBeginGivesNoNativeData) {
    const example_eps written = export_example(examples_folder() / "quadratic.qvf", false);
    const std::size_t end = written.eps.find("%%QVFDataEnd");
    const std::size_t begin = written.eps.find("%%QVFDataBegin");
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(begin, std::string::npos);
    struct row {
        const char* what;
        std::string file;
    };
    const row rows[] = {
        {"cut before the end line", written.eps.substr(0, end)},
        {"cut inside the end line", written.eps.substr(0, end + 5)},
        {"cut inside a payload line", written.eps.substr(0, begin + 200)},
        {"end line misspelt", std::string(written.eps).replace(end, 12, "%%QVFDataENd")},
        {"begin line in lower case", std::string(written.eps).replace(begin, 14, "%%qvfdatabegin")},
        {"begin line not at a line's start", std::string(written.eps).insert(begin, " ")},
        {"empty", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The block is filled beforehand to show that a failed read leaves it empty, not holding
        // the old contents.
        std::string block = "left over";
        EXPECT_FALSE(extract_native_data(r.file, block));
        EXPECT_TRUE(block.empty());
    }
}

TEST_F(EquationEps, HeaderValuesAsTheLinesGiveThem) {
    struct row {
        std::string_view line;
        std::optional<eps_bounding_box> box;
    };
    const std::string long_field(64, '7');
    const std::string at_bound = "%%BoundingBox: " + std::string(63, '1') + " 2 3 4";
    // Missing numbers read as 0 and numbers past the fourth are ignored. NaN, infinity, an
    // overflowing value and non-numbers all become 0 rather than failing the line.
    const row boxes[] = {
        {"%%BoundingBox: 0 -3 20 12", eps_bounding_box{0, -3, 20, 12}},
        {"%%BoundingBox: -1.000 -1.000 6.688 16.594", eps_bounding_box{-1, -1, 6.688, 16.594}},
        {"%%BoundingBox: 1 2", eps_bounding_box{1, 2, 0, 0}},
        {"%%BoundingBox: 1 2 3 4 5 6", eps_bounding_box{1, 2, 3, 4}},
        {"%%BoundingBox: nan inf 1e400 x", eps_bounding_box{0, 0, 0, 0}},
    };
    for (const row& r : boxes) {
        SCOPED_TRACE(std::string(r.line));
        const auto box = parse_bounding_box(r.line);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->left, r.box->left);
        EXPECT_EQ(box->top, r.box->top);
        EXPECT_EQ(box->right, r.box->right);
        EXPECT_EQ(box->bottom, r.box->bottom);
    }
    // A number longer than its field is no number, rather than a copy past the field.
    EXPECT_FALSE(parse_bounding_box("%%BoundingBox: 1 " + long_field + " 3 4"));
    // A number of 63 characters still fits its field, and 64 is one too many.
    EXPECT_TRUE(parse_bounding_box(at_bound));
    EXPECT_EQ(parse_baseline_value("%%Baseline: 19.625"), 19.625);
    // Text after the number is ignored, and a key with no value gives 0.
    EXPECT_EQ(parse_baseline_value("%%Baseline: -4 pt"), -4);
    EXPECT_EQ(parse_baseline_value("%%Baseline:"), 0);
    EXPECT_FALSE(parse_show_baseline("/SHOWBSLINE 0 def"));
    EXPECT_TRUE(parse_show_baseline("/SHOWBSLINE 1 def"));

    // Keys are matched at a line's start and in their case; the first line of each key counts,
    // or the last where asked.
    const std::string file =
        "%!PS\r %%Baseline: 1\r%%baseline: 2\r%%Baseline: 3\r%%Baseline: 4\r/showbsline 0\r/SHOWBSLINE 0 def\r";
    equation_header header;
    ASSERT_TRUE(read_equation_header(file, header));
    EXPECT_EQ(header.baseline, 3);
    EXPECT_FALSE(header.box);
    EXPECT_EQ(header.show_baseline, false);
    // The same header is read again with the last-wins rule, so the later baseline of 4 replaces
    // 3.
    ASSERT_TRUE(read_equation_header(file, header, header_lines::last_wins));
    EXPECT_EQ(header.baseline, 4);
}

// In the DOS EPS binary header, the PostScript's offset sits at byte 4 and its length at byte 8,
// each a little-endian 32-bit field. Setting a field's top byte to 0x7F makes it point far past
// the file's end.
TEST_F(EquationEps, ADosHeaderThatPointsOutsideTheFileIsRefused) {
    const example_eps written = export_example(examples_folder() / "quadratic.qvf", true);
    ASSERT_GE(written.eps.size(), 32u);
    for (const std::size_t field : {4u, 8u}) {
        std::string file = written.eps;
        file[field + 3] = '\x7F';  // an offset or a length far past the end
        equation_header header;
        std::string block;
        EXPECT_FALSE(read_equation_header(file, header));
        EXPECT_FALSE(extract_native_data(file, block));
    }
    // A file cut to 20 bytes ends inside the binary header, so no PostScript can be found.
    EXPECT_FALSE(eps_postscript(written.eps.substr(0, 20)));
}

// Each file is about a megabyte of the worst kind of input: nothing but CRs, a block that never
// ends, hundreds of thousands of empty lines in a block, a box line of spaces, or all NULs. The
// header read must succeed, no native data may come out, and all five must finish within five
// seconds.
TEST_F(EquationEps, HostileHeadsEndQuickly) {
    const std::string files[] = {
        std::string(1 << 20, '\r'),
        "%%QVFDataBegin\r" + std::string(1 << 20, 'x'),
        "%%QVFDataBegin\n" + std::string(300000, '\n'),
        "%%BoundingBox: " + std::string(1 << 20, ' '),
        std::string(1 << 20, '\0'),
    };
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        equation_header header;
        std::string block;
        EXPECT_TRUE(read_equation_header(file, header));
        EXPECT_FALSE(extract_native_data(file, block));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
