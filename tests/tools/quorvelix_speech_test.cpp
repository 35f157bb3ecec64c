// Spoken text through the command line as people use it: what the program writes reads back as the equation it
// wrote, and sentences as people type them read as they mean them.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/writers/ml_qvf_samples.h"
#include "support/read_tsv.h"

namespace {

namespace fs = std::filesystem;

using outcome = qv::test::tool_outcome;

// The program runs in a folder of the test's own; `write` puts a text there and gives its path.
class QuorvelixSpeech : public qv::test::ToolTest {
protected:
    std::string write(const std::string& name, const std::string& text) const {
        qv::test::write_file(dir_ / name, text);
        return (dir_ / name).string();
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The meaning of an equation: the content of its QVF text without what spoken text does not say, so that two
// equations that differ only there mean the same.
//   - formatting: styles, faces, fonts, sizes and colours (the lists in brackets after a command), blanks and line
//     ends, spaces and struts (\SP, \MS...), and the layout numbers after a template's code (a fence's alignment,
//     where limits stand); a character run is one run however it is cut, a list of symbols the symbols it holds,
//     and the characters =, + and - the signs they are;
//   - the size or drawing of one construct: a small fraction (code 7) is a fraction (6), a diagonal one (8, 9) a
//     slash fraction (10), an operator-style script (27-29) the plain one (21-23), the integral sign that grows
//     with its integrand the fixed one, and the mirrored roots (61, 62) and the angle division (60) their plain
//     forms (54, 11, 12), which every notation but MathML writes them as;
//   - one mark in two forms: an accent on one character and the accent template around it (48-50), a slash
//     through a character and the slash-through template (56) around it, and the slot and equation templates (51,
//     58, 59), which hold their content and nothing more.
struct qvf_item {
    std::string keyword;
    std::string parameters;
    bool has_content = false;
    std::vector<qvf_item> content;
};

std::vector<qvf_item> parse_items(const std::string& text, std::size_t& pos) {
    std::vector<qvf_item> items;
    while (pos < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            continue;
        }
        if (text[pos] == '}') break;
        qvf_item item;
        if (text[pos] == '\\') ++pos;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) item.keyword += text[pos++];
        if (pos < text.size() && text[pos] == '[') pos = text.find(']', pos) + 1;
        if (pos < text.size() && text[pos] == '(') {
            for (++pos; pos < text.size() && text[pos] != ')'; ++pos) {
                if (text[pos] == '\\' && pos + 1 < text.size()) item.parameters += text[pos++];
                if (!std::isspace(static_cast<unsigned char>(text[pos]))) item.parameters += text[pos];
            }
            ++pos;
        }
        if (pos < text.size() && text[pos] == '{') {
            ++pos;
            item.has_content = true;
            item.content = parse_items(text, pos);
            ++pos;
        }
        if (item.keyword.empty() && !item.has_content) ++pos;  // a stray character: nothing to read
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', start)) {
        parts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(list.substr(start));
    return parts;
}

std::string meaning_of_items(const std::vector<qvf_item>& items) {
    static const std::map<int, int> k_same_template = {{7, 6},   {8, 10},  {9, 10},  {27, 21}, {28, 22},
                                                       {29, 23}, {60, 54}, {61, 11}, {62, 12}};
    static const std::set<std::string> k_spaces = {"SP", "MS", "MSA", "MSD", "MSH"};
    std::string text;
    std::string run;  // the characters of the run being read
    const auto flush = [&] {
        // The characters =, + and - are the equals, plus and minus signs, the symbols 187, 378 and 291.
        std::string part;
        for (char c : run) {
            const char* sign = c == '=' ? "S(187)" : c == '+' ? "S(378)" : c == '-' ? "S(291)" : nullptr;
            if (sign == nullptr) {
                part += c;
                continue;
            }
            if (!part.empty()) text += "C(" + part + ")";
            part.clear();
            text += sign;
        }
        if (!part.empty()) text += "C(" + part + ")";
        run.clear();
    };
    for (const qvf_item& item : items) {
        if (k_spaces.count(item.keyword) != 0) continue;
        if (item.keyword == "C" || item.keyword == "W") {
            run += item.parameters;
            continue;
        }
        flush();
        const std::vector<std::string> numbers = split(item.parameters);
        const std::string inner = meaning_of_items(item.content);
        if (item.keyword == "S") {
            for (const std::string& id : numbers) text += "S(" + id + ")";
        } else if (item.keyword == "A" && numbers.size() == 2 && item.has_content) {
            const std::string mark = "A(" + item.parameters + ")";
            if (numbers[0] == "4" && numbers[1] == "0")
                text += "T(56){B{" + inner + "}V(21)}";
            else if (numbers[0] == "0" || numbers[0] == "1" || numbers[0] == "2")
                text += "T(" +
                        std::string(numbers[0] == "0"   ? "48"
                                    : numbers[0] == "1" ? "50"
                                                        : "49") +
                        "){B{" + inner + "}" + mark + "}";
            else
                text += mark + "{" + inner + "}";
        } else if (item.keyword == "T") {
            int code = std::stoi(numbers[0]);
            if (const auto same = k_same_template.find(code); same != k_same_template.end()) code = same->second;
            if (code == 51 || code == 58 || code == 59) {
                // The box template's one box: its content stands for it.
                text += inner.size() >= 3 ? inner.substr(2, inner.size() - 3) : inner;
                continue;
            }
            text += "T(" + (code == 47 ? item.parameters : std::to_string(code)) + "){" + inner + "}";
        } else if (item.keyword == "V" && (numbers[0] == "1" || numbers[0] == "2")) {
            text +=
                "I(" + std::string(numbers[0] == "1" ? "0" : "1") + "," + (numbers.size() > 1 ? numbers[1] : "1") + ")";
        } else if (item.keyword == "V" && (numbers[0] == "60" || numbers[0] == "61" || numbers[0] == "62")) {
            text += numbers[0] == "62" ? "V(0)" : "V(25)";
        } else {
            text += item.keyword;
            if (!item.parameters.empty()) text += "(" + item.parameters + ")";
            if (item.has_content) text += "{" + inner + "}";
        }
    }
    flush();
    return text;
}

std::string meaning_of(const std::string& qvf) {
    const std::size_t at = qvf.find("\\CONTENT");
    if (at == std::string::npos) return {};
    std::size_t pos = at + 1;
    return meaning_of_items(parse_items(qvf, pos));
}

// The constructs of a content that sets them side by side with plus signs between them ("\B{X\S(378)Y}"), each
// as a content of its own; the content itself when it holds one.
std::vector<std::string> constructs_of(const std::string& content) {
    std::vector<std::string> parts;
    if (content.size() < 4 || content.compare(0, 3, "\\B{") != 0) return {content};
    const std::string plus = "\\S(378)";
    int depth = 0;
    std::size_t start = 3;
    for (std::size_t i = 3; i + 1 < content.size(); ++i) {
        if (content[i] == '\\' && content.compare(i, 3, "\\C(") == 0) {
            // A character's text may hold escaped braces.
            i = content.find(')', i + 3);
            while (content[i - 1] == '\\') i = content.find(')', i + 1);
            continue;
        }
        if (content[i] == '{') ++depth;
        if (content[i] == '}') --depth;
        if (depth == 0 && content.compare(i, plus.size(), plus) == 0) {
            parts.push_back("\\B{" + content.substr(start, i - start) + "}");
            start = i + plus.size();
            i = start - 1;
        }
    }
    parts.push_back("\\B{" + content.substr(start, content.size() - 1 - start) + "}");
    return parts;
}

struct spoken_case {
    std::string group;  // "example" or "template"
    std::string code;   // the template code's row, for a template
    std::string name;
    outcome written;
    std::string spoken;
    outcome read;
};

TEST(QuorvelixSpeechMeaning, TheComparisonSetsAsideOnlyWhatSpokenTextDoesNotSay) {
    const auto content = [](const std::string& c) { return "\\CONTENT{" + c + "}"; };
    // Cut differently, formatted, spaced and aligned alike.
    EXPECT_EQ(meaning_of(content("\\B{\\C(x)\\C[,,,,,0,,1,,](dx)\\SP(5)\\T(0,2){\\B{\\C(a)}\\V(3)\\V(4)}}")),
              meaning_of(content("\\B{\\C(xdx)\\T(0,3){\\B{\\C(a)}\\V(3)\\V(4)}}")));
    EXPECT_EQ(meaning_of(content("\\B{\\T(32,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\V(1,1)}}")),
              meaning_of(content("\\B{\\T(32,1){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}}")));
    EXPECT_EQ(meaning_of(content("\\B{\\T(50){\\B{\\C(f)}\\A(1,21)}}")), meaning_of(content("\\B{\\A(1,21){\\C(f)}}")));
    EXPECT_EQ(meaning_of(content("\\B{\\C(a=b)}")), meaning_of(content("\\B{\\C(a)\\S(187)\\C(b)}")));
    // What it says apart: another character, symbol, fence, script, operand or place of a script.
    const std::vector<std::string> apart = {
        "\\B{\\C(x)}",
        "\\B{\\C(y)}",
        "\\B{\\S(187)}",
        "\\B{\\T(0,0){\\B{\\C(a)}\\V(11)\\V(12)}}",
        "\\B{\\T(0,0){\\B{\\C(a)}\\V(5)\\V(6)}}",
        "\\B{\\T(37,0){\\B{\\C(k)\\T(17){\\B{\\C(2)}}}\\B{\\C(k)}\\B{\\C(n)}\\L(450,1)}}",
        "\\B{\\T(37,0){\\B{\\C(k)}\\B{\\C(k)}\\B{\\C(n)}\\L(450,1)}\\T(17){\\B{\\C(2)}}}",
        "\\B{\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(23)}}",
        "\\B{\\T(6){\\B{\\C(2)}\\B{\\C(1)}\\V(59)}}",
        "\\B{\\T(49){\\B{\\C(xy)}\\A(2,3)}}",
        "\\B{\\C(x)\\A(2,3){\\C(y)}}",
        "\\B{\\T(48){\\B{\\C(f)}\\A(0,5)}}",
        "\\B{\\T(50){\\B{\\C(f)}\\A(1,5)}}",
    };
    for (std::size_t i = 0; i < apart.size(); ++i)
        for (std::size_t j = i + 1; j < apart.size(); ++j)
            EXPECT_NE(meaning_of(content(apart[i])), meaning_of(content(apart[j]))) << apart[i] << " " << apart[j];
}

// Every example, and each construct of every template code (the table the Plain TeX test writes: one equation per
// code holding the stretchy codes it takes, cut at the plus signs between its constructs), written as spoken text
// and read back: a write with status 0 reads back as the same equation (meaning_of); a write that says what the
// spoken text lacks (status 3) is one that tests/data/convert/speech/round_trip_losses.txt names with the reason.
TEST_F(QuorvelixSpeech, EveryExampleAndTemplateReadsBackAsTheSameEquationOrSaysWhatItLacks) {
    const fs::path& dir = dir_;
    for (const char* sub : {"source", "written", "read", "source-qvf"}) fs::create_directories(dir / sub);
    std::vector<spoken_case> cases;
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples")) {
        if (entry.path().extension() != ".qvf") continue;
        const std::string name = "example_" + entry.path().stem().string();
        fs::copy_file(entry.path(), dir / "source" / (name + ".qvf"));
        cases.push_back({"example", "", name, {}, {}, {}});
    }
    std::set<std::string> codes;
    for (const auto& row : qv::test::read_tsv(QV_TEST_DATA_DIR "/plaintex/standalone/templates.tsv")) {
        ASSERT_EQ(row.size(), 2u);
        const std::vector<std::string> parts = constructs_of(row[1]);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const std::string name = row[0] + (parts.size() > 1 ? "." + std::to_string(k + 1) : "");
            qv::test::write_file(dir / "source" / (name + ".qvf"), ml_sample_qvf(parts[k]));
            cases.push_back({"template", row[0], name, {}, {}, {}});
        }
        codes.insert(row[0]);
    }
    ASSERT_GE(cases.size(), 13u + 64u);
    ASSERT_EQ(codes.size(), 64u);

    std::vector<std::vector<std::string>> writes, reads;
    for (const spoken_case& c : cases) {
        writes.push_back(
            {"convert", "source/" + c.name + ".qvf", "--to", "speech", "-o", "written/" + c.name + ".txt"});
        reads.push_back({"convert", "written/" + c.name + ".txt", "--from", "speech", "--to", "qvf", "-o",
                         "read/" + c.name + ".qvf"});
    }
    const std::vector<outcome> written = qv::test::run_tools(dir, home_, writes);
    const std::vector<outcome> read = qv::test::run_tools(dir, home_, reads);
    // The sources as the program takes them in, in one batch.
    const std::vector<outcome> sources = qv::test::run_tools(
        dir, home_, {{"convert-batch", "source", "--to", "qvf", "-o", "source-qvf", "--no-log", "-j", "1"}});
    EXPECT_NE(sources[0].status, 1) << sources[0].err;

    std::map<std::string, std::string> losses;
    for (const auto& row : qv::test::read_tsv(QV_TEST_DATA_DIR "/convert/speech/round_trip_losses.txt")) {
        ASSERT_EQ(row.size(), 2u);
        losses[row[0]] = row[1];
    }
    std::map<std::string, bool> code_whole;  // every construct of the code reads back
    int examples = 0, examples_same = 0, examples_listed = 0, pieces_same = 0, listed = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        spoken_case& c = cases[k];
        SCOPED_TRACE(c.name);
        c.written = written[k];
        c.read = read[k];
        c.spoken = qv::test::read_file(dir / "written" / (c.name + ".txt"));
        const std::string source = qv::test::read_file(dir / "source-qvf" / (c.name + ".qvf"));
        ASSERT_FALSE(source.empty());
        if (c.group == "example") ++examples;
        if (!code_whole.count(c.code)) code_whole[c.code] = true;
        ASSERT_TRUE(c.written.status == 0 || c.written.status == 3) << c.written.err;
        const auto loss = losses.find(c.name);
        if (c.written.status == 3) {
            EXPECT_NE(c.written.err.find("the spoken text lacks what the converter left out:"), std::string::npos)
                << c.written.err;
            EXPECT_NE(loss, losses.end()) << "says what it lacks, but round_trip_losses.txt does not name it:\n"
                                          << c.written.err;
            if (loss != losses.end()) losses.erase(loss);
            ++listed;
            examples_listed += c.group == "example" ? 1 : 0;
            code_whole[c.code] = false;
            continue;
        }
        EXPECT_EQ(loss, losses.end()) << "is written whole, but round_trip_losses.txt names it: " << loss->second;
        if (loss != losses.end()) losses.erase(loss);
        EXPECT_EQ(c.written.err, "");
        EXPECT_EQ(c.read.status, 0) << c.spoken << "\n" << c.read.err;
        const std::string again = qv::test::read_file(dir / "read" / (c.name + ".qvf"));
        const bool same = c.read.status == 0 && meaning_of(again) == meaning_of(source);
        EXPECT_TRUE(same) << "reads back as another equation:\n  " << c.spoken << "  " << meaning_of(source) << "\n  "
                          << meaning_of(again);
        if (same) {
            examples_same += c.group == "example" ? 1 : 0;
            pieces_same += c.group == "template" ? 1 : 0;
        } else {
            code_whole[c.code] = false;
        }
    }
    for (const auto& [name, reason] : losses)
        ADD_FAILURE() << "round_trip_losses.txt names " << name << ", which is no example or construct written";
    code_whole.erase("");
    const auto whole = std::count_if(code_whole.begin(), code_whole.end(), [](const auto& c) { return c.second; });
    std::printf(
        "spoken text: %d of %d examples read back as the same equation, %d say what they lack; %d of %zu template "
        "codes read back whole (%d of %zu constructs), %d constructs and examples say what they lack\n",
        examples_same, examples, examples_listed, static_cast<int>(whole), code_whole.size(), pieces_same,
        cases.size() - static_cast<std::size_t>(examples), listed);
}

// LaTeX as people write it, written as spoken text and read back: the same LaTeX as the equation's own. A sum's and
// an integral's operand of several words, a text between terms and a square before a sign.
TEST_F(QuorvelixSpeech, LatexSpokenAndReadBackIsTheSameLatex) {
    for (const char* latex : {"\\sum_{k=1}^n k^2", "\\int_0^\\infty e^{-x^2} dx", "\\int_0^1 {x dx} = \\frac{1}{2}",
                              "x^2+1", "a\\text{ and }b", "\\prod_i (a_i+1)^2 - 1"}) {
        SCOPED_TRACE(latex);
        const std::string source = write("in.tex", latex);
        const outcome direct = run({"convert", source, "--to", "latex"});
        const outcome spoken = run({"convert", source, "--to", "speech", "-o", "spoken.txt"});
        ASSERT_EQ(spoken.status, 0) << spoken.err;
        const outcome back = run({"convert", "spoken.txt", "--from", "speech", "--to", "latex"});
        EXPECT_EQ(back.status, direct.status) << back.err;
        EXPECT_EQ(back.out, direct.out) << qv::test::read_file(dir_ / "spoken.txt");
    }
}

// Sentences as people type them read as they mean them.
TEST_F(QuorvelixSpeech, SentencesReadAsPeopleMeanThem) {
    struct Case {
        const char* spoken;
        const char* latex;
    };
    const Case cases[] = {
        // A square before a sign: x² + 1, not x and the squared plus sign.
        {"x squared plus 1", "{x}^{2}+1"},
        {"x squared minus 1", "{x}^{2}-1"},
        {"a symbol of boxplus b", "{a}\\boxplus{b}"},
        // An operand of several words after "of".
        {"sum sub k equals 1 super n, of k squared, plus 1", "\\sum\\nolimits_{{k}=1}^{n}{{k}^{2}}+1"},
        {"quantity a plus b, slash c", "{{a}+{b}}/{c}"},
        // Words of text between terms.
        {"a and b", "a\\text{ and }b"},
        {"x equals 1 if y", "{x}=1\\text{ if }{y}"},
        {"open left floor x right floor", "\\lfloor x\\rfloor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken);
        const outcome o = run({"convert", write("in.txt", c.spoken), "--from", "speech", "--to", "latex"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(std::string("\\[\n") + c.latex + "\n\\]"), std::string::npos) << o.out;
    }
}

}  // namespace
