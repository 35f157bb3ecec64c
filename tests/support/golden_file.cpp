/*
 * Checks test cases stored as golden files and can rewrite their expected outputs. parse splits
 * the content into lines: text before the first header becomes the preamble, and each header opens
 * a section. format writes the same structure back out. run_golden_folder gathers the folder's
 * "*.test" files in sorted order and hands each one to run_case. run_case parses the file, calls
 * the producer, compares each output with its expected section and, in update mode, rewrites the
 * file through a temporary copy. Read, parse and producer errors are thrown, then caught per case
 * and recorded as that case's failure.
 */
#include "support/golden_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace qv::test {

namespace {

constexpr std::string_view k_input_mark = "<<<";
constexpr std::string_view k_expected_mark = ">>>";
// format writes this line after a text that lacks a final line break, and parse removes the break
// before it again.
constexpr std::string_view k_no_break_line = "\\ no line break at the end";
constexpr const char* k_extension = ".test";
constexpr const char* k_update_variable = "QV_UPDATE_GOLDEN";

// Only the prefix is checked, so "<<<x" counts as a header here and is then rejected by parse's
// stricter check.
bool is_header(std::string_view line) { return line.starts_with(k_input_mark) || line.starts_with(k_expected_mark); }

// Section names use only ASCII letters, digits, '-' and '_'.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Line numbers are 1-based, as parse computes them from the vector index plus one.
std::runtime_error error_at(int line, const std::string& what) {
    return std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// The lines of a text without their line breaks (a last line without one counts as a line).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Example: "a\nb" gives ["a","b"] and "a\n" gives ["a"], so a final break adds no empty
        // line. "\n\n" gives ["",""], and "" gives no lines.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// Where two texts first differ, line by line, for a reader who has to find it in a long output.
std::string first_difference(const std::string& expected, const std::string& actual) {
    const auto want = lines_of(expected);
    const auto got = lines_of(actual);
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    // A text that has run out of lines shows as "(nothing)" rather than an empty quoted line.
    const auto shown = [](const std::vector<std::string_view>& lines, std::size_t i) {
        return i < lines.size() ? "\"" + std::string(lines[i]) + "\"" : std::string("(nothing)");
    };
    // lines_of drops the final break, so equal line lists mean the texts differ only there, as
    // with "a" against "a\n".
    if (i == want.size() && i == got.size()) return "they differ only in the line break at the end";
    return "first at line " + std::to_string(i + 1) + ":\n  expected " + shown(want, i) + "\n  produced " +
           shown(got, i);
}

std::string read_whole(const std::filesystem::path& path) {
    // The file is opened in binary so carriage returns reach the comparison unchanged. The caller
    // prefixes the message with the file name.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Through a temporary file beside it, so that a failed write leaves the old case whole.
void write_whole(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::path temporary = path;
    // For example, "case.test" is written first as "case.test.tmp".
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // The stream closes at the end of this block, before the rename, so all content is on disk
        // when the file is replaced.
        if (!out.flush()) throw std::runtime_error("cannot be written");
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // If the rename fails, the temporary file is removed; the removal's own error goes into ec
        // and is ignored.
        std::filesystem::remove(temporary, ec);
        throw std::runtime_error("cannot be replaced");
    }
}

// Checks one case; answers its failures (empty when it passes or was rewritten).
std::vector<std::string> run_case(const std::filesystem::path& path, const golden_producer& produce, bool update,
                                  bool& rewritten) {
    golden_file file = golden_file::parse(read_whole(path));
    // The producer may throw; the exception passes up to run_golden_folder and becomes this case's
    // failure.
    const std::vector<golden_output> outputs = produce(file);
    std::vector<std::string> failures;
    bool changed = false;
    for (const golden_output& out : outputs) {
        // An output that parse would misread fails before any comparison, so update mode never
        // writes such text into a file.
        if (!golden_text_fits(out.text)) {
            failures.push_back("the output \"" + out.name + "\" has a line no golden file can hold:\n" + out.text);
            continue;
        }
        const golden_section* expected = file.find(false, out.name);
        if (expected != nullptr && expected->text == out.text) continue;
        // In update mode a differing or missing expected section is replaced or appended, and it
        // does not count as a failure.
        if (update) {
            file.set_expected(out.name, out.text);
            changed = true;
        } else if (expected == nullptr) {
            failures.push_back("no expected section \">>> " + out.name +
                               "\" (QV_UPDATE_GOLDEN=1 writes it); produced:\n" + out.text);
        } else {
            failures.push_back("\">>> " + out.name + "\" differs, " + first_difference(expected->text, out.text) +
                               "\nproduced:\n" + out.text);
        }
    }
    // Expected sections that no output names fail even in update mode. Input sections are skipped.
    for (const golden_section& s : file.sections()) {
        const bool produced =
            std::any_of(outputs.begin(), outputs.end(), [&](const golden_output& o) { return o.name == s.name; });
        if (!s.input && !produced) failures.push_back("nothing produces the expected section \">>> " + s.name + "\"");
    }
    // The file is written only when something changed and nothing failed, so a case with any
    // failure keeps its old content.
    if (changed && failures.empty()) {
        write_whole(path, file.format());
        rewritten = true;
    }
    return failures;
}

}  // namespace

golden_file golden_file::parse(std::string_view content) {
    golden_file file;
    // Stays null until the first header, so earlier lines go to the preamble.
    golden_section* current = nullptr;
    const auto lines = lines_of(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i + 1);
        if (is_header(line)) {
            const bool input = line.starts_with(k_input_mark);
            // Requires the three-character mark, a space at index 3 and at least one name
            // character, so the shortest valid header is five characters.
            if (line.size() < 5 || line[3] != ' ' || !std::all_of(line.begin() + 4, line.end(), is_name_char))
                throw error_at(number, "a section header is \"<<< name\" or \">>> name\"");
            const std::string name(line.substr(4));
            // Duplicates are checked within one kind only, so "<<< a" and ">>> a" may coexist.
            if (file.find(input, name) != nullptr)
                throw error_at(number, "a second section \"" + std::string(line) + "\"");
            file.sections_.push_back({input, name, {}});
            // current is re-pointed after each push_back, since a push may move the sections.
            current = &file.sections_.back();
        } else if (line == k_no_break_line) {
            // The marker is accepted only as the file's last line or directly before a header.
            const bool last_of_section = i + 1 == lines.size() || is_header(lines[i + 1]);
            if (current == nullptr || current->text.empty() || !last_of_section)
                throw error_at(number, "\"" + std::string(k_no_break_line) + "\" only ends a section's text");
            // Removes the '\n' appended after the previous line. Example: "x" followed by the
            // marker turns "x\n" into "x".
            current->text.pop_back();
        } else {
            std::string& text = current != nullptr ? current->text : file.preamble_;
            text.append(line);
            text.push_back('\n');
        }
    }
    return file;
}

std::string golden_file::format() const {
    std::string out = preamble_;
    for (const golden_section& s : sections_) {
        out.append(s.input ? k_input_mark : k_expected_mark);
        out.append(" ").append(s.name).append("\n");
        out.append(s.text);
        // Example: text "x" is written as "x\n" followed by the marker line, which parse turns
        // back into "x". Empty text writes the header alone.
        if (!s.text.empty() && s.text.back() != '\n') out.append("\n").append(k_no_break_line).append("\n");
    }
    return out;
}

const golden_section* golden_file::find(bool input, std::string_view name) const {
    for (const golden_section& s : sections_)
        if (s.input == input && s.name == name) return &s;
    return nullptr;
}

const std::string& golden_file::input(std::string_view name) const {
    const golden_section* s = find(true, name);
    if (s == nullptr) throw std::runtime_error("no input section \"<<< " + std::string(name) + "\"");
    return s->text;
}

void golden_file::set_expected(std::string_view name, std::string text) {
    // An existing section keeps its place in the file; only a new one is appended at the end.
    for (golden_section& s : sections_) {
        if (!s.input && s.name == name) {
            s.text = std::move(text);
            return;
        }
    }
    sections_.push_back({false, std::string(name), std::move(text)});
}

bool golden_text_fits(std::string_view text) {
    for (std::string_view line : lines_of(text))
        if (is_header(line) || line == k_no_break_line) return false;
    return true;
}

golden_run run_golden_folder(const std::filesystem::path& folder, const golden_producer& produce, bool update) {
    golden_run run;
    std::vector<std::filesystem::path> paths;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing, and is then reported as having no cases.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == k_extension) paths.push_back(entry.path());
    // Directory order is unspecified, so sorting gives a stable order of cases.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        run.failures.push_back(folder.string() + ": no " + k_extension + " files");
        return run;
    }
    for (const auto& path : paths) {
        // Every file counts as a case, even one that later fails.
        ++run.cases;
        const std::string name = path.filename().string();
        try {
            bool rewritten = false;
            for (const std::string& failure : run_case(path, produce, update, rewritten))
                run.failures.push_back(name + ": " + failure);
            if (rewritten) ++run.rewritten;
        } catch (const std::exception& e) {
            run.failures.push_back(name + ": " + e.what());
        }
    }
    return run;
}

bool golden_update_requested() {
    const char* value = std::getenv(k_update_variable);
    // Only the exact value "1" asks for an update; "true" or "0" do not.
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace qv::test
