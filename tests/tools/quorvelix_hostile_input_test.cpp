// Hostile input for every reader that `open` and `convert` reach: QVF text, MathML (.mml, .html, .xml), LaTeX,
// AsciiMath, spoken text and the pictures that carry an equation (SVG, EPS, PNG), each as generated files nested
// 10, 1,000 and 100,000 deep, of 10 MB, cut short and with bytes flipped. Each run is a child process with a generous
// bound on its time and its peak memory: it ends with a status and, when it refuses, a message, never by a signal, a
// hang or gigabytes. The costs as inputs grow to 100 MB are measured by bench/reader_costs.cpp.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/address_sanitizer.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using qv::test::read_file;
using qv::test::write_file;

// The processor time a run may take (every one takes well under a few seconds); one waiting past the wall-clock
// bound, which leaves room for a loaded machine, is ended too.
constexpr int k_time_bound_s = 20;
constexpr int k_wall_bound_s = 90;
// The peak a run may reach: the program itself and a small multiple of its input.
constexpr long k_memory_base_kb = 256 * 1024;
constexpr std::size_t k_memory_per_input_byte = 64;
// Address space beyond which the program's allocations fail, so that a run that would take gigabytes fails early.
constexpr rlim_t k_address_space = rlim_t{4} << 30;
constexpr std::size_t k_large_bytes = std::size_t{10} << 20;

enum class hostile { nested_10, nested_1000, nested_100000, large, truncated, flipped };

const char* hostile_name(hostile h) {
    switch (h) {
        case hostile::nested_10:
            return "nested_10";
        case hostile::nested_1000:
            return "nested_1000";
        case hostile::nested_100000:
            return "nested_100000";
        case hostile::large:
            return "large";
        case hostile::truncated:
            return "truncated";
        case hostile::flipped:
            return "flipped";
    }
    return "";
}

std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// The times a piece goes into the large size.
std::size_t filling(std::string_view piece) { return k_large_bytes / piece.size(); }

std::string qvf_nested(int depth) {
    return "\\INFORMATION{}\\SETTING{}\\CONTENT{" + repeated("\\B{", depth) + "\\C(x)" + repeated("}", depth) + "}";
}
std::string qvf_large() {
    return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + repeated("\\C(x)", filling("\\C(x)")) + "}}";
}

// Rows, fractions and superscripts in turn, each holding the next.
std::string mathml_nested(int depth) {
    static const char* const open[] = {"<mrow>", "<mfrac><mi>a</mi>", "<msup><mi>b</mi>"};
    static const char* const close[] = {"</mrow>", "</mfrac>", "</msup>"};
    std::string out = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
    for (int i = 0; i < depth; ++i) out += open[i % 3];
    out += "<mi>x</mi>";
    for (int i = depth - 1; i >= 0; --i) out += close[i % 3];
    return out + "</math>";
}
std::string html_page(const std::string& math) { return "<html><body><p>" + math + "</p></body></html>"; }

// Matrices and fractions in turn, each holding the next.
std::string latex_nested(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += i % 2 == 0 ? "\\begin{matrix}" : "\\frac{";
    out += "x";
    for (int i = depth - 1; i >= 0; --i) out += i % 2 == 0 ? "\\end{matrix}" : "}{y}";
    return out;
}

struct reader {
    const char* name;
    const char* extension;
    bool converts;  // `convert` reads it too
    std::string (*nested)(int depth);
    std::string (*large)();
    // A picture is made by `export` from the equation nested 10 deep.
    bool picture;
};

const reader k_readers[] = {
    {"qvf", "qvf", true, qvf_nested, qvf_large, false},
    // A 10 MB row of identifiers.
    {"mml", "mml", true, mathml_nested,
     [] { return "<math><mrow>" + repeated("<mi>x</mi>", filling("<mi>x</mi>")) + "</mrow></math>"; }, false},
    // A 10 MB run of letters in one identifier.
    {"html", "html", false, [](int depth) { return html_page(mathml_nested(depth)); },
     [] { return html_page("<math><mi>" + std::string(k_large_bytes, 'x') + "</mi></math>"); }, false},
    // A 10 MB CDATA section and a 10 MB attribute value.
    {"xml", "xml", false, mathml_nested,
     [] {
         return "<math><mi mathvariant=\"" + std::string(k_large_bytes / 2, 'b') + "\"><![CDATA[" +
                std::string(k_large_bytes / 2, 'x') + "]]></mi></math>";
     },
     false},
    // A 10 MB row of sums.
    {"tex", "tex", true, latex_nested, [] { return repeated("\\sum x+", filling("\\sum x+")); }, false},
    // Brackets inside brackets; a 10 MB row of sums, which is more elements than an equation holds.
    {"amath", "amath", true, [](int depth) { return repeated("(", depth) + "x" + repeated(")", depth); },
     [] { return repeated("x+", filling("x+")); }, false},
    // Fractions inside fractions; a 10 MB row of spoken sums.
    {"speech", "mathtxt", true, [](int depth) { return repeated("fraction ", depth) + "x"; },
     [] { return repeated("x plus ", filling("x plus ")); }, false},
    {"svg", "svg", false, nullptr, nullptr, true},
    {"eps", "eps", false, nullptr, nullptr, true},
    {"png", "png", false, nullptr, nullptr, true},
};

// A picture of 10 MB: padding where each format allows it (in SVG before the equation it carries).
std::string padded_picture(const std::string& extension, const std::string& picture) {
    if (extension == "svg") {
        const std::size_t at = picture.find("<svg");
        return picture.substr(0, at) + "<!-- " + std::string(k_large_bytes, 'x') + " -->\n" + picture.substr(at);
    }
    if (extension == "eps") {
        // The DOS binary form's header gives its sections' places: what follows them is trailing comment lines.
        return picture + repeated("%" + std::string(78, 'x') + "\n", filling(std::string(80, 'x')));
    }
    return picture + std::string(k_large_bytes, '\0');
}

std::string flipped(std::string bytes) {
    std::mt19937 random(85);
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    for (std::size_t n = std::max<std::size_t>(bytes.size() / 100, 4); n > 0; --n)
        bytes[at(random)] ^= static_cast<char>(1u << (random() % 8));
    return bytes;
}

struct measured {
    bool exited = false;
    int status = -1;
    int signal = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    long peak_kb = 0;
    std::string err;
};

// Runs the program under the bounds, measuring its time and its peak resident memory.
measured run_bounded(const fs::path& dir, const fs::path& home, const std::vector<std::string>& args) {
    std::vector<std::string> all{QV_TOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path err_path = dir / ".stderr";
    // What this process has printed and not yet written would be written by the child's streams too.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // AddressSanitizer reserves terabytes of address space for its shadow at start: a program built
        // with it runs without the address-space bound (its peak is still measured).
        const rlimit space{k_address_space, k_address_space};
        const rlimit cpu{k_time_bound_s, k_time_bound_s + 1};
        if ((!qv::test::k_address_sanitizer && setrlimit(RLIMIT_AS, &space) != 0) || setrlimit(RLIMIT_CPU, &cpu) != 0)
            _exit(90);
        if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen(err_path.c_str(), "w", stderr) == nullptr || chdir(dir.c_str()) != 0)
            _exit(91);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        alarm(k_wall_bound_s);
        execv(argv[0], argv.data());
        _exit(qv::test::k_exec_failed);
    }
    measured m;
    int wstatus = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &wstatus, 0, &usage) != pid) return m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.exited = WIFEXITED(wstatus);
    m.status = m.exited ? WEXITSTATUS(wstatus) : -1;
    m.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    m.peak_kb = usage.ru_maxrss;
    m.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.err = read_file(err_path);
    return m;
}

struct hostile_case {
    const reader* from;
    hostile kind;
};

std::vector<hostile_case> all_cases() {
    std::vector<hostile_case> cases;
    for (const reader& r : k_readers) {
        for (hostile h : {hostile::nested_10, hostile::nested_1000, hostile::nested_100000, hostile::large,
                          hostile::truncated, hostile::flipped}) {
            // An equation nested past the limit cannot be exported into a picture to begin with.
            if (r.picture && (h == hostile::nested_1000 || h == hostile::nested_100000)) continue;
            cases.push_back({&r, h});
        }
    }
    return cases;
}

class QuorvelixHostileInput : public qv::test::ToolTest, public ::testing::WithParamInterface<hostile_case> {
protected:
    // The input of the case, written to the folder; its path.
    fs::path make_input() {
        const reader& r = *GetParam().from;
        std::string base;
        if (r.picture) {
            write_file(dir_ / "nested.qvf", qvf_nested(10));
            const auto o = run({"export", "nested.qvf", std::string("source.") + r.extension});
            EXPECT_EQ(o.status, 0) << o.err;
            base = read_file(dir_ / (std::string("source.") + r.extension));
            fs::remove(dir_ / (std::string("source.") + r.extension));
        } else {
            base = r.nested(10);
        }
        std::string bytes;
        switch (GetParam().kind) {
            case hostile::nested_10:
                bytes = base;
                break;
            case hostile::nested_1000:
                bytes = r.nested(1000);
                break;
            case hostile::nested_100000:
                bytes = r.nested(100000);
                break;
            case hostile::large:
                bytes = r.picture ? padded_picture(r.extension, base) : r.large();
                break;
            case hostile::truncated:
                bytes = base.substr(0, base.size() / 2);
                break;
            case hostile::flipped:
                bytes = flipped(base);
                break;
        }
        const fs::path path = dir_ / (std::string("input.") + r.extension);
        write_file(path, bytes);
        return path;
    }
};

TEST_P(QuorvelixHostileInput, EndsInTimeAndMemoryWithAStatusAndAReason) {
    const fs::path input = make_input();
    const std::size_t bytes = fs::file_size(input);
    std::vector<std::vector<std::string>> jobs = {{"open", input.filename().string(), "-o", "out.qvf"}};
    if (GetParam().from->converts)
        jobs.push_back({"convert", input.filename().string(), "--to", "qvf", "-o", "out.qvf"});
    const hostile kind = GetParam().kind;
    for (const auto& job : jobs) {
        SCOPED_TRACE(job[0] + " of " + std::to_string(bytes) + " bytes");
        const measured m = run_bounded(dir_, home_, job);
        ASSERT_TRUE(m.exited) << "ended by signal " << m.signal << " after " << m.seconds << " s";
        EXPECT_LT(m.cpu_seconds, k_time_bound_s) << m.seconds << " s in all";
        EXPECT_LE(m.peak_kb, k_memory_base_kb + static_cast<long>(bytes * k_memory_per_input_byte / 1024))
            << m.seconds << " s";
        const bool too_deep = kind == hostile::nested_1000 || kind == hostile::nested_100000;
        if (kind == hostile::nested_10) {
            EXPECT_EQ(m.status, 0) << m.err;
        } else if (too_deep && job[0] == "convert") {
            EXPECT_EQ(m.status, 1) << m.err;
            // The converters' own readers name the reason; the QVF converter's messages name none yet.
            if (GetParam().from->extension != std::string_view("qvf")) {
                EXPECT_NE(m.err.find("nested"), std::string::npos) << m.err;
            }
        } else {
            // `open` reads a MathML file its MathML reader refuses as LaTeX text next, which may read it.
            EXPECT_TRUE(m.status == 0 || m.status == 1 || m.status == 3) << m.status << ": " << m.err;
        }
        // A refusal says why; nesting past the limit is named as such by the converter.
        if (m.status == 1) {
            EXPECT_FALSE(m.err.empty());
        }
        std::printf("%-5s %-14s %-8s %9zu bytes: status %d, %6.2f s (%6.2f s processor), %7ld KB\n",
                    GetParam().from->name, hostile_name(kind), job[0].c_str(), bytes, m.status, m.seconds,
                    m.cpu_seconds, m.peak_kb);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, QuorvelixHostileInput, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<hostile_case>& info) {
                             return std::string(info.param.from->name) + "_" + hostile_name(info.param.kind);
                         });

// Texts at and past the most elements one equation holds (1,048,576), of the shapes that ran the program out of
// memory, or out of words, after seconds and most of a gigabyte: each job that reads them (`convert`, `open`,
// `convert-batch`) refuses them with status 1 and a message that names the bound, within the same bounds of time and
// memory, and writes nothing. A text the reader takes whole but whose equation passes the bound is refused when the
// equation is taken in ("nodes"); one of more elements than that is refused by its reader as it reads ("elements").
constexpr std::size_t k_most_elements = 1048576;
// The peak such a run may reach: the program and the equation it built up to the bound, at most 1 KB an input byte.
constexpr std::size_t k_bound_memory_per_input_byte = 1024;

struct bound_case {
    const char* name;
    const char* extension;
    std::string (*text)();
    const char* says;     // what the refusal names, with the bound
    bool batch_reads_it;  // convert-batch reads the notation (it takes no spoken text)
};

const bound_case k_bound_cases[] = {
    {"latex_letters", "tex", [] { return std::string(k_most_elements, 'a'); },
     "more than 1048576 nodes, the most one equation holds", true},
    {"latex_letters_past_the_reader", "tex", [] { return std::string(k_most_elements + 1, 'a'); },
     "more than 1048576 elements, the most one equation holds at character 1048577 of the formula (line 1, column "
     "1048577)",
     true},
    {"plaintex_roots", "tex", [] { return "$$" + repeated("\\sqrt[n]{x}", 180000) + "$$"; },
     "more than 1048576 nodes, the most one equation holds", true},
    {"speech_lines", "mathtxt", [] { return repeated("x\n", k_most_elements); },
     "more than 1048576 nodes, the most one equation holds", false},
    // Each a bracket pair around its letter: five nodes of three bytes.
    {"asciimath_brackets", "amath", [] { return repeated("(x)", 210000); },
     "more than 1048576 nodes, the most one equation holds", true},
    {"asciimath_fractions", "amath", [] { return repeated("x/y+", k_most_elements / 4); },
     "more than 1048576 elements, the most one equation holds", true},
};

// A failing row is named by its shape, not by the bytes of its pointers.
void PrintTo(const bound_case& c, std::ostream* out) { *out << c.name; }

class QuorvelixEquationBound : public qv::test::ToolTest, public ::testing::WithParamInterface<bound_case> {};

TEST_P(QuorvelixEquationBound, EveryJobRefusesTheTextNamingTheBound) {
    const bound_case& c = GetParam();
    const std::string name = std::string("input.") + c.extension;
    write_file(dir_ / name, c.text());
    const std::size_t bytes = fs::file_size(dir_ / name);
    std::vector<std::vector<std::string>> jobs = {{"convert", name, "--to", "qvf", "-o", "out.qvf"},
                                                  {"open", name, "-o", "out.qvf"}};
    if (c.batch_reads_it) jobs.push_back({"convert-batch", name, "--to", "mathml", "-o", "out", "--no-log", "-j", "1"});
    fs::create_directories(dir_ / "out");
    for (const auto& job : jobs) {
        SCOPED_TRACE(job[0] + " of " + std::to_string(bytes) + " bytes");
        const measured m = run_bounded(dir_, home_, job);
        ASSERT_TRUE(m.exited) << "ended by signal " << m.signal << " after " << m.seconds << " s";
        EXPECT_EQ(m.status, 1) << m.err;
        EXPECT_NE(m.err.find(c.says), std::string::npos) << m.err;
        // Neither a shortage of memory the machine never had nor a reason that is no reason.
        EXPECT_EQ(m.err.find("out of memory"), std::string::npos) << m.err;
        EXPECT_EQ(m.err.find("is not found"), std::string::npos) << m.err;
        // The text's own reader refuses it, and no other tries it after: that one would make another equation of
        // the text, or be refused for the same bound after as long again.
        const std::string tried = "while Importing";
        const std::size_t first = m.err.find(tried);
        EXPECT_TRUE(first == std::string::npos || m.err.find(tried, first + 1) == std::string::npos) << m.err;
        EXPECT_LT(m.cpu_seconds, k_time_bound_s) << m.seconds << " s in all";
        EXPECT_LE(m.peak_kb, k_memory_base_kb + static_cast<long>(bytes * k_bound_memory_per_input_byte / 1024));
        EXPECT_FALSE(fs::exists(dir_ / "out.qvf"));
        EXPECT_TRUE(fs::is_empty(dir_ / "out"));
        std::printf("%-30s %-13s %8zu bytes: status %d, %6.2f s (%6.2f s processor), %7ld KB\n", c.name, job[0].c_str(),
                    bytes, m.status, m.seconds, m.cpu_seconds, m.peak_kb);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, QuorvelixEquationBound, ::testing::ValuesIn(k_bound_cases),
                         [](const ::testing::TestParamInfo<bound_case>& info) { return std::string(info.param.name); });

}  // namespace
