#include "export/batch/batch_converter.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/permissions.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Formats that stand for the program's: a source "reads" as its text when that starts with "eq:",
// and a target is its kind and the text, so that what was written shows what was read.
class fake_formats : public batch_formats {
public:
    batch_result read(batch_reader reader, const std::string& path, std::string& qvf) override {
        reads.push_back(reader);
        qvf = slurp(path);
        if (!qvf.starts_with("eq:")) return batch_result::convert_error;
        // A reader that takes its process down with it (only ever run in a worker).
        if (qvf == "eq:die") ::kill(::getpid(), SIGKILL);
        // A long file: it stays under way until the awaited targets are written (or a generous while has
        // passed), and its target says how many it saw written meanwhile.
        if (qvf == "eq:wait") {
            std::size_t seen = 0;
            for (int tries = 0; tries < 2000 && seen < awaited.size(); ++tries) {
                ::usleep(10000);
                seen = static_cast<std::size_t>(
                    std::count_if(awaited.begin(), awaited.end(), [](const std::string& t) { return fs::exists(t); }));
            }
            qvf += " saw " + std::to_string(seen);
        }
        return batch_result::none;
    }
    bool looks_like_latex(const std::string& path) override { return slurp(path).find('\\') != std::string::npos; }
    batch_result write(int kind, const std::string& qvf, std::string& bytes) override {
        if (qvf.find("unwritable") != std::string::npos) {
            failure = "the writer cannot write it";
            return batch_result::convert_error;
        }
        if (qvf.find("lossy") != std::string::npos) losses = {"the widget", "the gadget"};
        bytes = std::to_string(kind) + ":" + qvf;
        return batch_result::none;
    }
    std::string take_failure() override { return std::exchange(failure, {}); }
    std::vector<std::string> take_losses() override { return std::exchange(losses, {}); }
    std::string failure;
    std::vector<std::string> losses;
    batch_result apply_style_set(const std::string& name, bool non_default, std::string& qvf) override {
        qvf += "+" + name + (non_default ? "!" : "");
        return batch_result::none;
    }
    bool import_word(const batch_word_request& request, std::vector<std::string>& natives, std::string& log_text,
                     std::string& error) override {
        word_requests.push_back(request);
        if (word_equations < 0) {
            error = "the document is damaged";
            return false;
        }
        // The importer names its files as the targets would be named: base name and a number; each equation's
        // display picture goes where it is told to put pictures.
        for (int i = 1; i <= word_equations; ++i) {
            const std::string native = request.intermediate_folder + request.base_name + std::to_string(i) + ".qvf";
            spit(native, i == word_unwritable ? "eq:unwritable" : word_text + std::to_string(i));
            natives.push_back(native);
            if (word_pictures && request.extract_images) {
                fs::create_directories(request.image_folder);
                spit(request.image_folder + request.base_name + "_" + std::to_string(i) + ".emf",
                     "picture " + std::to_string(i));
            }
        }
        log_text = "  Word: " + std::to_string(word_equations) + " equations\n";
        if (word_pictures && request.extract_images)
            log_text += "      To: " + request.image_folder + request.base_name + "_1.emf\n";
        losses = word_skipped;
        // A document that fails once its equations are written (the import's code replaced at its end).
        if (!word_failure.empty()) {
            error = word_failure;
            return false;
        }
        return true;
    }
    std::vector<batch_reader> reads;
    std::vector<std::string> awaited;
    std::vector<batch_word_request> word_requests;
    int word_equations = 3;
    std::string word_text = "eq:word";
    // The equation whose target cannot be written (0: none).
    int word_unwritable = 0;
    bool word_pictures = false;
    std::vector<std::string> word_skipped;
    std::string word_failure;
};

class BatchConverter : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("qv_batch_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "in");
        fs::create_directories(dir_ / "out");
        settings_.target_folder = (dir_ / "out").string();
        settings_.log_path = (dir_ / "run.log").string();
    }
    void TearDown() override {
        fs::permissions(dir_ / "out", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string source(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / "in" / name;
        spit(path, bytes);
        return path.string();
    }
    std::string out(const std::string& name) const { return (dir_ / "out" / name).string(); }
    std::vector<std::string> listing(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The log without the two asctime stamps, which name the moment of the run.
    std::string log_without_times() const {
        static const std::regex stamp(R"((Conversion (Start|End)\.) \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\n)");
        return std::regex_replace(slurp(dir_ / "run.log"), stamp, "$1 TIME\n");
    }

    fs::path dir_;
    batch_settings settings_;
    fake_formats formats_;
};

TEST_F(BatchConverter, TemplateTokensAreReplacedOnceAndAdvanceTheCounterOnce) {
    std::tm when{};
    when.tm_year = 2015 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    const struct {
        const char* name_template;
        const char* docname;
        int counter;
        const char* expected;
        int counter_after;
    } cases[] = {
        {"{DOCNAME}-{Y2}{M2}{D2}-{#3}", "a", 7, "a-150305-007", 8},
        {"{#}_{#}", "a", 41, "41_41", 42},
        {"{#5}", "a", 12, "00012", 13},
        // "{#0}" is the bare counter here (the save dialog leaves it as text).
        {"{#0}-{#0}", "a", 41, "41-41", 42},
        {"{Y}{M}{D}{H}{m}{S}", "a", 1,
         "2015359"
         "73",
         1},
        {"{H2}{m2}{S2}", "a", 1, "090703", 1},
        // Text put in for a token is not searched again; '%' is no format directive.
        {"{DOCNAME}%d", "x{DOCNAME}%s", 1, "x{DOCNAME}%s%d", 1},
        {"{#x}{DOCNAME", "a", 1, "{#x}{DOCNAME", 1},
        {"{docname}", "a", 1, "{docname}", 1},
    };
    for (const auto& c : cases) {
        settings_.name_template = c.name_template;
        settings_.counter = c.counter;
        CBatchConverter converter(settings_, formats_);
        EXPECT_EQ(converter.ExpandNameTemplate(c.docname, when), c.expected) << c.name_template;
        EXPECT_EQ(converter.counter(), c.counter_after) << c.name_template;
    }
    // A year before 2000 gives {Y2} 00, never a negative number.
    when.tm_year = 1999 - 1900;
    settings_.name_template = "{Y2}";
    CBatchConverter converter(settings_, formats_);
    EXPECT_EQ(converter.ExpandNameTemplate("a", when), "00");
}

TEST_F(BatchConverter, TargetsTakeTheExtensionOfTheirKind) {
    const char* expected[k_batch_kind_count] = {".EPS", ".qvf", ".wmf",  ".eps", ".pdf", ".bmp", ".jpg", ".gif",
                                                ".png", ".svg", ".html", ".tex", ".tex", ".tex", ".tex", ".txt"};
    settings_.mathml_extension = ".html";
    for (int kind = 0; kind < k_batch_kind_count; ++kind) {
        settings_.target_kind = kind;
        CBatchConverter converter(settings_, formats_);
        EXPECT_EQ(converter.TargetPath("/x/y/a.b.EPS", false), out("a.b") + expected[kind]) << kind;
        // The equations of a Word document are native text when the format is the source's.
        EXPECT_EQ(converter.TargetPath("/tmp/d1.qvf", true), out("d1") + (kind == 0 ? ".qvf" : expected[kind]));
    }
    settings_.target_kind = 16;
    CBatchConverter unlisted(settings_, formats_);
    EXPECT_EQ(unlisted.TargetPath("a.eps", false), out("a.qvf"));
    EXPECT_EQ(unlisted.TargetPath("/x/", false), "");
    EXPECT_EQ(unlisted.TargetPath("/x/.qvf", false), "");
}

TEST_F(BatchConverter, SourcesAreClassifiedByTheirExtension) {
    const struct {
        const char* extension;
        batch_reader reader;
        int kind;
        batch_reader second;
    } cases[] = {
        {".qvf", batch_reader::native, 1, batch_reader::none},
        {".qvc", batch_reader::native, 1, batch_reader::none},
        {".eps", batch_reader::eps, 3, batch_reader::none},
        {".pdf", batch_reader::pdf, 4, batch_reader::none},
        {".wmf", batch_reader::metafile, 2, batch_reader::none},
        {".jpeg", batch_reader::jpeg, 6, batch_reader::none},
        {".htm", batch_reader::mathml, 10, batch_reader::none},
        {".lat", batch_reader::latex, 11, batch_reader::asciimath},
        {".amath", batch_reader::asciimath, 15, batch_reader::latex},
        {".docx", batch_reader::word, 1, batch_reader::none},
        {".rtf", batch_reader::none, 0, batch_reader::none},
        {"", batch_reader::none, 0, batch_reader::none},
    };
    for (const auto& c : cases) {
        const batch_source_class found = classify_batch_source(c.extension);
        EXPECT_EQ(found.reader, c.reader) << c.extension;
        EXPECT_EQ(found.kind, c.kind) << c.extension;
        EXPECT_EQ(found.second, c.second) << c.extension;
    }
}

TEST_F(BatchConverter, TheLogTellsEachFileAndTheCounts) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    const std::string a = source("a.qvf", "eq:a");
    const std::string notes = source("notes.rtf", "eq:n");
    const std::string bad = source("b.tex", "no equation");
    const std::string c = source("c.eps", "eq:c");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(a));
        EXPECT_FALSE(converter.ConvertFiles(notes));
        EXPECT_FALSE(converter.ConvertFiles(bad));
        EXPECT_TRUE(converter.ConvertFiles(c));
        EXPECT_EQ(converter.files_tried(), 4);
        EXPECT_EQ(converter.files_converted(), 2);
    }
    EXPECT_EQ(log_without_times(),
              "Conversion Start. TIME\n\nCreated by:Quorvelix Pro\n"
              "\n Convert: " +
                  a + "\n      To: " + out("a.svg") +
                  "\n"
                  "  Error:Illegal file name\n"
                  "\n Convert: " +
                  bad + "\n      To: " + out("b.svg") +
                  "\n"
                  "  Error:Convert error\n"
                  "\n Convert: " +
                  c + "\n      To: " + out("c.svg") +
                  "\n"
                  "\n2 of 4 files converted\nConversion End. TIME\n\n");
    EXPECT_EQ(slurp(out("a.svg")), "9:eq:a");
    // A LaTeX source that fails is tried as AsciiMath before it fails.
    EXPECT_EQ(formats_.reads, (std::vector<batch_reader>{batch_reader::native, batch_reader::latex,
                                                         batch_reader::asciimath, batch_reader::eps}));
    // A second run appends to the log.
    { CBatchConverter again(settings_, formats_); }
    EXPECT_EQ(log_without_times().find("Conversion Start. TIME", 10), log_without_times().rfind("Conversion Start."));
    EXPECT_NE(log_without_times().find("0 of 0 files converted"), std::string::npos);
}

TEST_F(BatchConverter, SameFormatWritesWithTheReaderThatSucceeded) {
    settings_.target_kind = 0;
    const std::string latex = source("l.txt", "eq:\\frac");
    const std::string ascii = source("m.txt", "eq:a/b");
    const std::string amath = source("n.amath", "eq:x");
    CBatchConverter converter(settings_, formats_);
    for (const std::string& s : {latex, ascii, amath}) EXPECT_TRUE(converter.ConvertFiles(s)) << s;
    EXPECT_EQ(slurp(out("l.txt")), "11:eq:\\frac");
    EXPECT_EQ(slurp(out("m.txt")), "15:eq:a/b");
    EXPECT_EQ(slurp(out("n.amath")), "15:eq:x");
}

TEST_F(BatchConverter, AnExistingTargetIsKeptAsAnOldCopyOrTheFileFails) {
    settings_.logging = true;
    settings_.target_kind = 0;
    settings_.target_folder = (dir_ / "in").string();
    const std::string a = source("a.eps", "eq:new");
    source("a_Old.eps", "eq:older");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(a));
    }
    EXPECT_EQ(slurp(dir_ / "in" / "a_Old1.eps"), "eq:new");
    EXPECT_EQ(slurp(dir_ / "in" / "a_Old.eps"), "eq:older");
    EXPECT_EQ(slurp(dir_ / "in" / "a.eps"), "3:eq:new");
    EXPECT_NE(log_without_times().find("  Rename: " + a + "\n      To: a_Old1.eps\n"), std::string::npos);

    // Without keep-old, or when the targets take new names, an existing target fails the file.
    for (const int naming : {0, 1}) {
        settings_.keep_old = naming == 1;
        settings_.naming_mode = naming;
        settings_.name_template = "{DOCNAME}";
        CBatchConverter converter(settings_, formats_);
        EXPECT_FALSE(converter.ConvertFiles(a));
        EXPECT_STREQ(converter.ErrorText(), "File already exist");
        EXPECT_EQ(slurp(a), "3:eq:new");
    }
    EXPECT_EQ(listing(dir_ / "in"), (std::vector<std::string>{"a.eps", "a_Old.eps", "a_Old1.eps"}));
}

TEST_F(BatchConverter, TwoSourcesOfOneNameMeetAnExistingTarget) {
    settings_.keep_old = false;
    settings_.target_kind = static_cast<int>(batch_kind::eps);
    const std::string first = source("x.qvf", "eq:first");
    const std::string second = source("x.png", "eq:second");
    CBatchConverter converter(settings_, formats_);
    EXPECT_TRUE(converter.ConvertFiles(first));
    EXPECT_FALSE(converter.ConvertFiles(second));
    EXPECT_EQ(converter.result(), batch_result::exists);
    EXPECT_EQ(slurp(out("x.eps")), "3:eq:first");
}

TEST_F(BatchConverter, BadSourcesFailAloneAndLeaveNothingBehind) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::pdf);
    fs::create_directories(dir_ / "in" / "folder.qvf");
    const std::vector<std::string> sources = {
        (dir_ / "in" / "folder.qvf").string(),  // a directory
        (dir_ / "in" / "missing.qvf").string(),
        source("wrong.png", "\x89PNG no equation"),
        source("speech.mathtxt", "eq:x squared"),
        source("unwritable.qvf", "eq:unwritable"),
        source("good.qvf", "eq:good"),
    };
    CBatchConverter converter(settings_, formats_);
    std::vector<std::string> errors;
    for (const std::string& s : sources) {
        converter.ConvertFiles(s);
        errors.push_back(converter.ErrorText());
    }
    // Each reason says which file and why.
    EXPECT_EQ(errors, (std::vector<std::string>{"File read error: " + sources[0] + ": it is a folder, not a file",
                                                "File read error: " + sources[1] + ": No such file or directory",
                                                "Convert error", "Does not support this file format",
                                                "Convert error: the writer cannot write it", ""}));
    EXPECT_EQ(converter.files_converted(), 1);
    EXPECT_EQ(listing(dir_ / "out"), (std::vector<std::string>{"good.pdf"}));
    EXPECT_EQ(slurp(dir_ / "in" / "wrong.png"), "\x89PNG no equation");
}

TEST_F(BatchConverter, AFullDiskLeavesNoPartialTargetAndTheRunGoesOn) {
    settings_.target_kind = static_cast<int>(batch_kind::eps);
    settings_.target_folder = (dir_ / "in").string();
    const std::string full = source("full.qvf", "eq:" + std::string(10000, 'x'));
    const std::string kept = source("kept.eps", "eq:old");
    const std::string kept_src = source("kept.qvf", "eq:" + std::string(10000, 'y'));
    const std::string small = source("small.qvf", "eq:s");
    CBatchConverter converter(settings_, formats_);
    // The disk takes 4096 bytes of a file, then is full; small files fit.
    converter.set_write_function([](int fd, const void* data, std::size_t n) -> ssize_t {
        if (n > 4096) {
            const ssize_t done = ::write(fd, data, 4096);
            (void)done;
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, n);
    });
    EXPECT_FALSE(converter.ConvertFiles(full));
    // The reason is the system's, with the file it was writing.
    EXPECT_EQ(std::string(converter.ErrorText()),
              "File write error: " + (dir_ / "in" / "full.eps").string() + ": No space left on device");
    // The old target is kept as a copy before the new one is written; when the new one cannot be written the
    // old target stays as it was, and so does the folder: the copy goes again.
    EXPECT_FALSE(converter.ConvertFiles(kept_src));
    EXPECT_NE(std::string(converter.ErrorText()).find("No space left on device"), std::string::npos);
    EXPECT_FALSE(converter.ConvertFiles(kept_src));
    EXPECT_TRUE(converter.ConvertFiles(small));
    EXPECT_EQ(slurp(dir_ / "in" / "kept.eps"), "eq:old");
    EXPECT_EQ(slurp(dir_ / "in" / "small.eps"), "3:eq:s");
    EXPECT_EQ(listing(dir_ / "in"),
              (std::vector<std::string>{"full.qvf", "kept.eps", "kept.qvf", "small.eps", "small.qvf"}));
}

TEST_F(BatchConverter, AnOldTargetThatCannotBeCopiedOnAFullDiskIsAWriteErrorNotANameTaken) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::eps);
    const std::string old_target = out("big.eps");
    spit(old_target, std::string(10000, 'o'));
    const std::string src = source("big.qvf", "eq:b");
    {
        CBatchConverter converter(settings_, formats_);
        // The disk takes 4096 bytes of the copy of the old target, then is full.
        converter.set_write_function([](int fd, const void* data, std::size_t n) -> ssize_t {
            if (n > 4096) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, n);
        });
        EXPECT_FALSE(converter.ConvertFiles(src));
        const std::string error = converter.ErrorText();
        EXPECT_EQ(error.find("File already exist"), std::string::npos) << error;
        EXPECT_NE(error.find("File write error: cannot keep the old " + old_target + " as big_Old.eps"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    }
    EXPECT_EQ(listing(dir_ / "out"), (std::vector<std::string>{"big.eps"}));
    EXPECT_EQ(slurp(old_target), std::string(10000, 'o'));
    EXPECT_EQ(log_without_times().find("File already exist"), std::string::npos) << log_without_times();
    EXPECT_NE(log_without_times().find("No space left on device"), std::string::npos) << log_without_times();
}

TEST_F(BatchConverter, ParallelRunsOverWordDocumentsLeaveNoFolderInTheTemporaryFolder) {
    // A temporary folder of the test's own, so that other programs' folders do not count.
    const fs::path temporary = dir_ / "tmp";
    fs::create_directories(temporary);
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    std::vector<std::string> sources;
    for (int i = 0; i < 4; ++i) sources.push_back(source("doc" + std::to_string(i) + ".docx", "word"));
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertAll(sources, false, 2, nullptr));
        EXPECT_EQ(converter.files_converted(), 4);
    }
    if (before != nullptr) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(listing(temporary), std::vector<std::string>{});
    EXPECT_EQ(listing(dir_ / "out").size(), 12u);
}

TEST_F(BatchConverter, ATargetMadeWhileItIsWrittenIsNotReplaced) {
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    const std::string target = out("raced.svg");
    CBatchConverter converter(settings_, formats_);
    // Another program makes the target after the batch looked for it and before its own is complete.
    converter.set_write_function([&](int fd, const void* data, std::size_t n) -> ssize_t {
        if (!fs::exists(target)) std::ofstream(target, std::ios::binary) << "theirs";
        return ::write(fd, data, n);
    });
    EXPECT_FALSE(converter.ConvertFiles(source("raced.qvf", "eq:r")));
    EXPECT_EQ(std::string(converter.ErrorText()),
              "File write error: " + target + ": a file of that name appeared while it was written");
    EXPECT_EQ(slurp(target), "theirs");
    EXPECT_EQ(listing(dir_ / "out"), (std::vector<std::string>{"raced.svg"}));
}

TEST_F(BatchConverter, AReadOnlyFolderFailsEachFileWithAWriteError) {
    if (!qv::test::permissions_bind()) GTEST_SKIP() << "permissions do not bind this process";
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    fs::permissions(dir_ / "out", fs::perms::owner_write, fs::perm_options::remove);
    CBatchConverter converter(settings_, formats_);
    EXPECT_FALSE(converter.ConvertFiles(source("a.qvf", "eq:a")));
    EXPECT_EQ(std::string(converter.ErrorText()), "File write error: " + out("a.svg") + ": Permission denied");
    EXPECT_FALSE(converter.ConvertFiles(source("b.qvf", "eq:b")));
    EXPECT_EQ(std::string(converter.ErrorText()), "File write error: " + out("b.svg") + ": Permission denied");
    EXPECT_EQ(converter.files_tried(), 2);
    EXPECT_EQ(listing(dir_ / "out"), std::vector<std::string>{});
}

TEST_F(BatchConverter, AStyleSetIsAppliedBeforeTheTargetIsWritten) {
    settings_.apply_style_set = true;
    settings_.style_set_non_default = true;
    settings_.style_set = "Big";
    settings_.target_kind = static_cast<int>(batch_kind::native_text);
    CBatchConverter converter(settings_, formats_);
    EXPECT_TRUE(converter.ConvertFiles(source("a.eps", "eq:a")));
    EXPECT_EQ(slurp(out("a.qvf")), "1:eq:a+Big!");
}

TEST_F(BatchConverter, ParallelRunsWriteWhatASingleRunWritesAndTheLogInOrder) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::eps);
    settings_.naming_mode = 1;
    settings_.name_template = "n{#3}";
    std::vector<std::string> sources;
    for (int i = 0; i < 40; ++i) {
        const std::string body = i % 7 == 3 ? "broken" : "eq:" + std::to_string(i);
        sources.push_back(source("f" + std::to_string(i) + (i % 5 == 0 ? ".rtf" : ".qvf"), body));
    }
    std::string logs[2];
    std::vector<std::string> listings[2];
    for (int pass = 0; pass < 2; ++pass) {
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        fs::remove(dir_ / "run.log");
        std::vector<std::size_t> progress;
        {
            CBatchConverter converter(settings_, formats_);
            EXPECT_TRUE(converter.ConvertAll(sources, false, pass == 0 ? 1 : 4,
                                             [&](std::size_t done, std::size_t total, const std::string&) {
                                                 EXPECT_EQ(total, sources.size());
                                                 progress.push_back(done);
                                                 return true;
                                             }));
            EXPECT_EQ(converter.files_tried(), 40);
            EXPECT_EQ(converter.files_converted(), 40 - 8 - 5);
            EXPECT_EQ(converter.counter(), 1 + 32);
        }
        ASSERT_EQ(progress.size(), sources.size());
        for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);
        logs[pass] = log_without_times();
        listings[pass] = listing(dir_ / "out");
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(listings[0], listings[1]);
    EXPECT_EQ(listings[1].size(), 27u);
    EXPECT_EQ(slurp(out("n002.eps")), "3:eq:2");
}

TEST_F(BatchConverter, AWorkerThatDiesFailsItsFileAndTheRunGoesOn) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    std::vector<std::string> sources;
    for (int i = 0; i < 30; ++i)
        sources.push_back(source("d" + std::to_string(i) + ".qvf", i % 10 == 4 ? "eq:die" : "eq:ok"));
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertAll(sources, false, 3, {}));
        EXPECT_EQ(converter.files_tried(), 30);
        EXPECT_EQ(converter.files_converted(), 27);
    }
    EXPECT_EQ(listing(dir_ / "out").size(), 27u);
    EXPECT_FALSE(fs::exists(out("d4.svg")));
    // The log says that the worker ended and the file was not converted.
    EXPECT_NE(
        log_without_times().find("\n Convert: " + sources[14] + "\n      To: " + out("d14.svg") +
                                 "\n  Error:Convert error: the process converting it was ended by signal 9 (" +
                                 ::strsignal(SIGKILL) + "); the file was not converted\n\n Convert: " + sources[15]),
        std::string::npos)
        << log_without_times();
}

// A run killed while it replaced a target leaves the new target's bytes under a private, hidden name: the next run
// into that folder removes it, and a worker killed so is cleared after at once; neither takes the target's name.
TEST_F(BatchConverter, WhatAKilledRunLeftUnderAPrivateNameGoes) {
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    // Killed halfway through writing the target of a source that says so.
    const batch_write_function killed_halfway = [](int fd, const void* data, std::size_t n) -> ssize_t {
        if (std::string_view(static_cast<const char*>(data), n).starts_with("9:eq:killed")) {
            (void)!::write(fd, data, n / 2);
            ::kill(::getpid(), SIGKILL);
        }
        return ::write(fd, data, n);
    };
    const auto parts = [&] {
        std::vector<std::string> hidden;
        for (const std::string& name : listing(dir_ / "out")) {
            if (name.front() == '.') hidden.push_back(name);
        }
        return hidden;
    };
    spit(out("a.svg"), "old a");
    const std::string killed = source("a.qvf", "eq:killed");
    const pid_t run = ::fork();
    if (run == 0) {
        CBatchConverter converter(settings_, formats_);
        converter.set_write_function(killed_halfway);
        converter.ConvertFiles(killed);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(parts().size(), 1u);
    EXPECT_TRUE(parts()[0].starts_with(".a.svg.") && parts()[0].ends_with(".part")) << parts()[0];
    EXPECT_EQ(slurp(out("a.svg")), "old a");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(source("b.qvf", "eq:b")));
    }
    EXPECT_TRUE(parts().empty()) << parts()[0];
    EXPECT_EQ(slurp(out("a.svg")), "old a");

    // A worker killed so: the run clears its private name once it has ended, and goes on.
    fs::remove(out("a_Old.svg"));
    std::vector<std::string> sources = {killed};
    for (int i = 0; i < 6; ++i) sources.push_back(source("c" + std::to_string(i) + ".qvf", "eq:c"));
    CBatchConverter converter(settings_, formats_);
    converter.set_write_function(killed_halfway);
    EXPECT_TRUE(converter.ConvertAll(sources, false, 2, {}));
    EXPECT_EQ(converter.files_converted(), 6);
    EXPECT_TRUE(parts().empty()) << parts()[0];
    EXPECT_EQ(slurp(out("a.svg")), "old a");
}

TEST_F(BatchConverter, ALongFileDoesNotHoldTheFilesAfterItWhileOtherWorkersAreFree) {
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    std::vector<std::string> sources = {source("w0.qvf", "eq:wait")};
    for (int i = 1; i < 8; ++i) {
        sources.push_back(source("w" + std::to_string(i) + ".qvf", "eq:" + std::to_string(i)));
        formats_.awaited.push_back(out("w" + std::to_string(i) + ".svg"));
    }
    CBatchConverter converter(settings_, formats_);
    EXPECT_TRUE(converter.ConvertAll(sources, false, 2, {}));
    EXPECT_EQ(converter.files_converted(), 8);
    // The second worker converted all seven while the first was still on the long file.
    EXPECT_EQ(slurp(out("w0.svg")), "9:eq:wait saw 7");
}

TEST_F(BatchConverter, SourcesOfOneTargetRunInTheirOrderAcrossWorkers) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    std::vector<std::string> sources;
    // Between them, files of other names, so that the workers are busy with more than one target.
    const char* extensions[] = {".qvf", ".eps", ".png", ".mml", ".tex", ".amath"};
    for (int i = 0; i < 6; ++i) {
        sources.push_back(source("same" + std::string(extensions[i]), "eq:same" + std::to_string(i)));
        for (int k = 0; k < 5; ++k) sources.push_back(source("o" + std::to_string(i * 5 + k) + ".qvf", "eq:o"));
    }
    CBatchConverter converter(settings_, formats_);
    EXPECT_TRUE(converter.ConvertAll(sources, false, 4, {}));
    EXPECT_EQ(converter.files_converted(), 36);
    // Each later source found the one before it written and kept it as the next "_Old" copy.
    EXPECT_EQ(slurp(out("same.svg")), "9:eq:same5");
    EXPECT_EQ(slurp(out("same_Old.svg")), "9:eq:same0");
    for (int n = 1; n < 5; ++n)
        EXPECT_EQ(slurp(out("same_Old" + std::to_string(n) + ".svg")), "9:eq:same" + std::to_string(n)) << n;
}

TEST_F(BatchConverter, ARunStoppedBetweenFilesTriesNoMore) {
    settings_.target_kind = static_cast<int>(batch_kind::svg);
    std::vector<std::string> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(source("s" + std::to_string(i) + ".qvf", "eq:x"));
    for (const int workers : {1, 2}) {
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        CBatchConverter converter(settings_, formats_);
        EXPECT_FALSE(converter.ConvertAll(sources, false, workers,
                                          [](std::size_t done, std::size_t, const std::string&) { return done < 4; }));
        // The files under way when the run was stopped finish (workers run at most eight files each
        // ahead of the log); none is started after.
        EXPECT_GE(converter.files_tried(), 4) << workers;
        EXPECT_LE(converter.files_tried(), workers == 1 ? 4 : 4 + 8 * workers) << workers;
        EXPECT_EQ(static_cast<int>(listing(dir_ / "out").size()), converter.files_converted());
    }
}

TEST_F(BatchConverter, AWordDocumentsEquationsAreWrittenFromAPrivateFolder) {
    settings_.logging = true;
    settings_.target_kind = 0;
    const std::string doc = source("paper.docx", "word");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(doc));
        EXPECT_EQ(converter.files_tried(), 1);
        EXPECT_EQ(converter.files_converted(), 1);
        formats_.word_equations = -1;
        EXPECT_FALSE(converter.ConvertWordFile(doc));
        EXPECT_STREQ(converter.ErrorText(), "the document is damaged");
    }
    ASSERT_EQ(formats_.word_requests.size(), 2u);
    const batch_word_request& request = formats_.word_requests[0];
    // The importer's files never lie where the targets go: a target named as one would be deleted with it.
    EXPECT_EQ(fs::path(request.intermediate_folder).parent_path().string().find((dir_ / "out").string()),
              std::string::npos);
    EXPECT_FALSE(fs::exists(request.intermediate_folder));
    // Pictures too are put in the private folder first.
    EXPECT_EQ(request.image_folder.find((dir_ / "out").string()), std::string::npos) << request.image_folder;
    EXPECT_EQ(request.base_name, "paper");
    // A document without pictures leaves no picture folder.
    EXPECT_EQ(listing(dir_ / "out"), (std::vector<std::string>{"paper1.qvf", "paper2.qvf", "paper3.qvf"}));
    EXPECT_EQ(slurp(out("paper2.qvf")), "1:eq:word2");
    EXPECT_NE(log_without_times().find("  Word: 3 equations\n      To: " + out("paper1.qvf") + "\n"),
              std::string::npos);
    EXPECT_NE(log_without_times().find("  Error:the document is damaged\n"), std::string::npos);
}

}  // namespace

namespace {

// A Word document that fails leaves the target folder as it was: the targets written before its failure go again,
// an old target it replaced comes back under its name without its "_Old" copy, and no picture or picture folder is
// left. Whether the import fails once its equations are written, or a target cannot be written.
TEST_F(BatchConverter, AWordDocumentThatFailsLeavesTheTargetFolderAsItWas) {
    settings_.target_kind = static_cast<int>(batch_kind::latex);
    formats_.word_pictures = true;
    const std::string doc = source("paper.docx", "word");
    fs::create_directories(dir_ / "out" / "paper.docx.image");
    spit(out("paper.docx.image/paper_1.emf"), "old picture");
    spit(out("paper1.tex"), "old target");
    const std::vector<std::string> before = listing(dir_ / "out");
    const struct {
        const char* what;
        int unwritable;
        const char* failure;
        const char* error;
    } cases[] = {
        {"a target that cannot be written", 3, "", "Convert error: the writer cannot write it"},
        {"an import that fails at its end", 0, "No equation data in the file", "No equation data in the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        formats_.word_unwritable = c.unwritable;
        formats_.word_failure = c.failure;
        CBatchConverter converter(settings_, formats_);
        EXPECT_FALSE(converter.ConvertFiles(doc));
        EXPECT_STREQ(converter.ErrorText(), c.error);
        EXPECT_EQ(listing(dir_ / "out"), before);
        EXPECT_EQ(slurp(out("paper1.tex")), "old target");
        EXPECT_EQ(listing(dir_ / "out" / "paper.docx.image"), (std::vector<std::string>{"paper_1.emf"}));
        EXPECT_EQ(slurp(out("paper.docx.image/paper_1.emf")), "old picture");
    }
    // Without the pictures' folder beforehand, none is left either.
    fs::remove_all(dir_ / "out" / "paper.docx.image");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_FALSE(converter.ConvertFiles(doc));
    }
    EXPECT_EQ(listing(dir_ / "out"), (std::vector<std::string>{"paper1.tex"}));
    // Once it converts, its pictures are in their folder, an old one kept as its "_Old" copy, and the importer's
    // lines name them there.
    formats_.word_failure.clear();
    fs::create_directories(dir_ / "out" / "paper.docx.image");
    spit(out("paper.docx.image/paper_1.emf"), "old picture");
    settings_.logging = true;
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(doc));
    }
    EXPECT_EQ(listing(dir_ / "out" / "paper.docx.image"),
              (std::vector<std::string>{"paper_1.emf", "paper_1_Old.emf", "paper_2.emf", "paper_3.emf"}));
    EXPECT_EQ(slurp(out("paper.docx.image/paper_3.emf")), "picture 3");
    EXPECT_EQ(slurp(out("paper.docx.image/paper_1_Old.emf")), "old picture");
    EXPECT_EQ(slurp(out("paper1_Old.tex")), "old target");
    EXPECT_NE(log_without_times().find("      To: " + out("paper.docx.image/paper_1.emf") + "\n"), std::string::npos)
        << log_without_times();
}

// The objects a Word document's import skipped are what its targets lack: the document converts, and the log lists
// each after its targets.
TEST_F(BatchConverter, TheObjectsAWordImportSkippedAreLost) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::latex);
    formats_.word_equations = 2;
    formats_.word_skipped = {"This MathType equation is not supported: of OLE object _7 of the document"};
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(source("paper.doc", "word")));
        EXPECT_EQ(converter.files_converted(), 1);
    }
    EXPECT_NE(log_without_times().find("      To: " + out("paper2.tex") +
                                       "\n    Lost:This MathType equation is not supported: of OLE object _7 of the "
                                       "document\n"),
              std::string::npos)
        << log_without_times();
}

// The log says what each target lacks and why a file failed, with the file, and for a Word document with the
// equation; a failure's reason follows its result's text.
TEST_F(BatchConverter, TheLogNamesTheFileTheEquationAndWhatWasLost) {
    settings_.logging = true;
    settings_.target_kind = static_cast<int>(batch_kind::latex);
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_TRUE(converter.ConvertFiles(source("lossy.qvf", "eq:lossy")));
        EXPECT_FALSE(converter.ConvertFiles(source("unwritable.qvf", "eq:unwritable")));
        EXPECT_STREQ(converter.ErrorText(), "Convert error: the writer cannot write it");
        formats_.word_equations = 2;
        formats_.word_text = "eq:lossy word ";
        EXPECT_TRUE(converter.ConvertFiles(source("paper.docx", "word")));
    }
    const std::string log = log_without_times();
    EXPECT_NE(log.find(" Convert: " + (dir_ / "in" / "lossy.qvf").string() + "\n      To: " + out("lossy.tex") +
                       "\n    Lost:the widget\n    Lost:the gadget\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("      To: " + out("unwritable.tex") + "\n  Error:Convert error: the writer cannot write it\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("      To: " + out("paper2.tex") + "\n    Lost:equation 2: the widget\n"), std::string::npos)
        << log;
}

}  // namespace
