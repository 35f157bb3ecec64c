// The batch over the program's own readers and writers: every example equation converted into every
// target kind and read back, and each kind of source converted into every kind of target, giving the
// equation it started from; the notations that carry no equation data hold what their writer makes of it.
#include "app/batch/batch_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/commands/style_sets.h"
#include "app/document/doc_open.h"
#include "app/document/doc_test_support.h"
#include "export/batch/batch_converter.h"
#include "export/eps/eps_native.h"
#include "export/native/byte_source.h"
#include "export/native/native_block.h"
#include "export/options/impexp_options.h"
#include "export/pdf/pdf_native.h"
#include "support/picture_fixtures.h"

namespace {

using namespace qv::app;
using namespace qv::test;
namespace fs = std::filesystem;

// The target kinds, and whether the target carries the equation itself; the notations that carry
// no equation data (MediaWiki's TeX, Plain TeX, AsciiMath) read back only as near as the notation
// goes, so their text is checked against what the writer makes of the source's equation.
struct kind_row {
    batch_kind kind;
    bool exact;
};
constexpr kind_row k_kinds[] = {
    {batch_kind::native_text, true}, {batch_kind::wmf, true},        {batch_kind::eps, true},
    {batch_kind::pdf, true},         {batch_kind::bmp, true},        {batch_kind::jpeg, true},
    {batch_kind::gif, true},         {batch_kind::png, true},        {batch_kind::svg, true},
    {batch_kind::mathml, true},      {batch_kind::ams_latex, true},  {batch_kind::latex, true},
    {batch_kind::mediawiki, false},  {batch_kind::plain_tex, false}, {batch_kind::asciimath, false},
};

const char* const k_examples[] = {
    "accents.qvf",   "continued_fraction.qvf", "integral_limits.qvf", "integrals.qvf",  "matrix.qvf",
    "quadratic.qvf", "radicals.qvf",           "spaces.qvf",          "subscripts.qvf", "sum_limits.qvf",
};

// Text without the creator comment's line, which names the minute it was written.
std::string without_creator(const std::string& text) {
    const std::size_t at = text.find("Quorvelix Pro Win ");
    if (at == std::string::npos) return text;
    const std::size_t start = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    return text.substr(0, start == std::string::npos ? 0 : start) + (end == std::string::npos ? "" : text.substr(end));
}

class BatchFormats : public document_test {
protected:
    void SetUp() override {
        document_test::SetUp();
        fs::create_directories(dir_ / "out");
        settings_.target_folder = (dir_ / "out").string();
        settings_.mathml_extension = ".html";
    }

    // Converts one source into `kind` (into a fresh folder) and answers the target's path.
    std::string convert(const std::string& source, batch_kind kind, const std::string& folder) {
        fs::create_directories(folder);
        batch_settings settings = settings_;
        settings.target_folder = folder;
        settings.target_kind = static_cast<int>(kind);
        CBatchConverter converter(settings, formats_);
        const bool ok = converter.ConvertFiles(source);
        EXPECT_TRUE(ok) << source << " to kind " << static_cast<int>(kind) << ": " << converter.ErrorText();
        const std::string stem = fs::path(source).stem().string();
        const std::string target = folder + "/" + stem +
                                   batch_target_extension(static_cast<int>(kind), fs::path(source).extension().string(),
                                                          settings.mathml_extension);
        return ok ? target : std::string();
    }

    // The QVF text a file reads back as, through the batch's reader of its extension.
    std::string read_back(const std::string& path) {
        std::string extension = fs::path(path).extension().string();
        batch_source_class c = classify_batch_source(extension);
        if (c.reader == batch_reader::text) c.reader = batch_reader::asciimath;
        std::string qvf;
        EXPECT_EQ(formats_.read(c.reader, path, qvf), batch_result::none) << path;
        return qvf.empty() ? std::string() : normalized_qvf(qvf);
    }

    // A notation target holds what the notation's writer makes of the equation the source holds.
    void expect_written_from(const std::string& target, batch_kind kind, const std::string& qvf) {
        std::string text;
        ASSERT_EQ(formats_.write(static_cast<int>(kind), qvf, text), batch_result::none);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(without_creator(read_bytes(target)), without_creator(text)) << target;
    }

    batch_settings settings_;
    document_batch_formats formats_;
};

TEST_F(BatchFormats, EveryExampleConvertsToEveryTargetAndReadsBack) {
    for (const char* name : k_examples) {
        const std::string source = (dir_ / name).string();
        write_bytes(source, read_bytes(example_path(name)));
        const std::string expected = normalized_qvf(read_bytes(source));
        for (const kind_row& row : k_kinds) {
            const std::string folder = (dir_ / "out" / std::to_string(static_cast<int>(row.kind))).string();
            const std::string target = convert(source, row.kind, folder);
            if (target.empty()) continue;
            if (row.exact) {
                EXPECT_EQ(read_back(target), expected) << name << " as " << target;
            } else {
                expect_written_from(target, row.kind, read_bytes(source));
            }
        }
    }
    EXPECT_EQ(read_bytes(dir_ / "quadratic.qvf"), read_bytes(example_path("quadratic.qvf")));
}

TEST_F(BatchFormats, EverySourceKindConvertsToEveryTargetKind) {
    const std::string source = (dir_ / "matrix.qvf").string();
    write_bytes(source, read_bytes(example_path("matrix.qvf")));
    // The sources, each with the QVF text it holds: the equation as every kind that carries it, made
    // by the batch itself; the clip file, whose four bytes of its own go before the text; and
    // AsciiMath texts (".txt" and ".amath"), which hold what the AsciiMath reader reads from them.
    struct source_file {
        std::string path;
        std::string qvf;
    };
    std::vector<source_file> sources;
    const std::string expected = normalized_qvf(read_bytes(source));
    for (const kind_row& row : k_kinds) {
        if (!row.exact) continue;
        const std::string made =
            convert(source, row.kind, (dir_ / ("src" + std::to_string(static_cast<int>(row.kind)))).string());
        ASSERT_FALSE(made.empty());
        sources.push_back({made, read_bytes(source)});
    }
    write_bytes(dir_ / "clip.qvc", "CLIP" + read_bytes(source));
    sources.push_back({(dir_ / "clip.qvc").string(), read_bytes(source)});
    write_bytes(dir_ / "sum.amath", "sum_(i=1)^n i^2 = (n(n+1)(2n+1))/6\n");
    write_bytes(dir_ / "frac.txt", "x = (-b +- sqrt(b^2-4ac))/(2a)\n");
    for (const char* name : {"sum.amath", "frac.txt"}) {
        std::string qvf;
        ASSERT_EQ(formats_.read(batch_reader::asciimath, (dir_ / name).string(), qvf), batch_result::none) << name;
        sources.push_back({(dir_ / name).string(), qvf});
    }
    ASSERT_EQ(sources.size(), 15u);
    int n = 0;
    for (const source_file& from : sources) {
        const std::string holds = normalized_qvf(from.qvf);
        for (const kind_row& row : k_kinds) {
            const std::string folder = (dir_ / "out" / std::to_string(n++)).string();
            const std::string target = convert(from.path, row.kind, folder);
            if (target.empty()) continue;
            if (row.exact) {
                EXPECT_EQ(read_back(target), holds) << from.path << " to " << target;
            } else {
                expect_written_from(target, row.kind, from.qvf);
            }
        }
    }
    EXPECT_EQ(normalized_qvf(sources.front().qvf), expected);
}

TEST_F(BatchFormats, SameFormatWritesEachSourceInItsOwnKind) {
    const std::string source = (dir_ / "quadratic.qvf").string();
    write_bytes(source, example_);
    for (const kind_row& row : k_kinds) {
        if (!row.exact) continue;
        const std::string made =
            convert(source, row.kind, (dir_ / ("src" + std::to_string(static_cast<int>(row.kind)))).string());
        ASSERT_FALSE(made.empty());
        const std::string target = convert(made, batch_kind::same_format, (dir_ / "same").string());
        ASSERT_FALSE(target.empty());
        EXPECT_EQ(fs::path(target).extension(), fs::path(made).extension());
        EXPECT_EQ(read_back(target), expected_) << target;
    }
    // Native text goes through unparsed.
    EXPECT_EQ(read_bytes(dir_ / "same" / "quadratic.qvf"), example_);
}

// The native text a picture carries, as it stands (not read into an equation and written again).
std::string carried_native_text(const std::string& path) {
    const std::string bytes = read_bytes(path);
    memory_byte_source source(bytes);
    std::string text, characters;
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".svg") {
        const std::size_t begin = bytes.find(k_native_wrap_prefix);
        const std::size_t end = bytes.find(k_native_wrap_suffix, begin);
        if (begin == std::string::npos || end == std::string::npos) return {};
        characters = bytes.substr(begin, end + k_native_wrap_suffix.size() - begin);
    } else {
        const bool found = extension == ".pdf" ? pdf_native_text(source, text) : eps_postscript_text(source, text);
        if (!found || !extract_native_block(text, characters)) return {};
    }
    return native_text_from_characters(characters).value_or(std::string());
}

// A QVF file as the editor saves it becomes an EPS, PDF or SVG carrying its text as it stands, creator
// line and all: the batch read the equation from that text and does not write it a second time.
TEST_F(BatchFormats, PicturesOfASavedEquationCarryItsTextAsItStands) {
    const std::string source = (dir_ / "quadratic.qvf").string();
    write_bytes(source, example_);
    for (const batch_kind kind : {batch_kind::eps, batch_kind::pdf, batch_kind::svg}) {
        const std::string target =
            convert(source, kind, (dir_ / ("carried" + std::to_string(static_cast<int>(kind)))).string());
        ASSERT_FALSE(target.empty());
        EXPECT_EQ(carried_native_text(target), example_) << target;
    }
}

TEST_F(BatchFormats, PicturesWithoutEquationDataAndBrokenPicturesAreRefused) {
    const std::string qvf = example_;
    const std::string block = *pack_native_text(qvf);
    const std::string bare = pack_6bit(block.data(), block.size());
    std::string damaged = dos_eps(eps_with_block(bare), 500);
    // The PostScript section's length now reaches past the file's end.
    damaged[8] = static_cast<char>(0xFF);
    damaged[9] = static_cast<char>(0xFF);
    const struct {
        const char* name;
        std::string bytes;
        batch_reader reader;
        batch_result result;
    } cases[] = {
        {"plain.png", png_with_text("Other", "x"), batch_reader::png, batch_result::unsupported},
        {"plain.bmp", bmp_with_trailer(""), batch_reader::bmp, batch_result::unsupported},
        {"damaged.eps", damaged, batch_reader::eps, batch_result::unsupported},
        {"short.svg", "<svg/>", batch_reader::svg, batch_result::unsupported},
        {"good.eps", dos_eps(eps_with_block(bare), 500), batch_reader::eps, batch_result::none},
        {"broken.mml", "<math><mfrac><mi>a</mi>", batch_reader::mathml, batch_result::convert_error},
    };
    for (const auto& c : cases) {
        const std::string path = (dir_ / c.name).string();
        write_bytes(path, c.bytes);
        std::string out;
        EXPECT_EQ(formats_.read(c.reader, path, out), c.result) << c.name;
        EXPECT_EQ(read_bytes(path), c.bytes) << c.name;
    }
}

// A Word document gives every equation it holds, each a target of its own that reads back as an equation; a file
// that is no Word document is refused with the import's reason. The source is never changed.
TEST_F(BatchFormats, WordDocumentsGiveEveryEquationTheyHold) {
    settings_.logging = true;
    settings_.log_path = (dir_ / "run.log").string();
    write_bytes(dir_ / "paper.docx", "PK");
    {
        CBatchConverter converter(settings_, formats_);
        EXPECT_FALSE(converter.ConvertFiles((dir_ / "paper.docx").string()));
        EXPECT_EQ(converter.result(), batch_result::word_error);
    }
    EXPECT_NE(read_bytes(dir_ / "run.log").find("  Error:"), std::string::npos) << read_bytes(dir_ / "run.log");
    EXPECT_EQ(read_bytes(dir_ / "paper.docx"), "PK");

    // The fixtures' first document: its formulas are the rows of formulas.tsv that name it.
    const fs::path fixtures = fs::path(QV_TEST_DATA_DIR) / "word";
    const std::string table = read_bytes(fixtures / "formulas.tsv");
    std::size_t formulas = 0;
    for (std::size_t at = table.find("\nlatex1\t"); at != std::string::npos; at = table.find("\nlatex1\t", at + 1))
        ++formulas;
    ASSERT_GT(formulas, 0u);
    for (const char* name : {"latex1.docx", "latex1.lo.docx", "latex1.lo.doc"}) {
        const fs::path source = dir_ / name;
        fs::copy_file(fixtures / name, source, fs::copy_options::overwrite_existing);
        const std::string before = read_bytes(source);
        const fs::path out = dir_ / (std::string(name) + ".out");
        fs::create_directories(out);
        batch_settings settings = settings_;
        settings.target_folder = out.string();
        settings.target_kind = static_cast<int>(batch_kind::native_text);
        settings.log_path = (dir_ / (std::string(name) + ".log")).string();
        {
            CBatchConverter converter(settings, formats_);
            converter.ConvertFiles(source.string());
        }
        // An object the import cannot read is skipped with its line in the log, and listed once as what the targets
        // lack; every other one is a target.
        const std::string log = read_bytes(settings.log_path);
        std::size_t skipped = 0;
        for (std::size_t at = log.find("\n    Lost:"); at != std::string::npos; at = log.find("\n    Lost:", at + 1)) {
            EXPECT_NE(log.find("\n      " + log.substr(at + 10, log.find('\n', at + 1) - at - 10) + "\n"),
                      std::string::npos)
                << log;
            ++skipped;
        }
        std::size_t targets = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (!entry.is_regular_file()) continue;
            ++targets;
            std::string qvf;
            EXPECT_EQ(formats_.read(batch_reader::native, entry.path().string(), qvf), batch_result::none)
                << entry.path();
            EXPECT_NE(qvf.find("\\CONTENT"), std::string::npos) << entry.path();
        }
        EXPECT_EQ(targets + skipped, formulas) << name << "\n" << log;
        // LibreOffice's .doc has two objects no reader takes: the eleventh, and the first, whose triple dot is written
        // as a character's record among the embellishments of c (the data breaks off there; read past it, the
        // embellishments of c took d, x + y and e with them).
        EXPECT_LE(skipped, std::string(name) == "latex1.lo.doc" ? 2u : 1u) << name << "\n" << log;
        EXPECT_EQ(read_bytes(source), before) << name;
    }
}

TEST_F(BatchFormats, AStyleSetReplacesTheEquationsSettings) {
    std::string folder;
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
    // A style set whose full size is 30 pt.
    CQuorvelixDoc source;
    mybufferinputstream in(example_.data(), static_cast<std::uint32_t>(example_.size()));
    ASSERT_EQ(source.LoadNativeStream(in), 1);
    source.sizes[0] = cunit(cunit::unit_point, 30);
    ASSERT_TRUE(write_style_set(source, style_set_file(folder, "Large")));
    const auto full_size = [](const std::string& qvf) {
        CQuorvelixDoc doc;
        mybufferinputstream text(qvf.data(), static_cast<std::uint32_t>(qvf.size()));
        EXPECT_EQ(doc.LoadNativeStream(text), 1);
        return std::pair(doc.sizes[0].unit, doc.sizes[0].value);
    };
    for (const bool non_default : {false, true}) {
        std::string styled = example_;
        ASSERT_EQ(formats_.apply_style_set("Large", non_default, styled), batch_result::none);
        EXPECT_EQ(full_size(styled), std::pair(static_cast<std::int32_t>(cunit::unit_point), 30.0f));
        std::string factory = styled;
        ASSERT_EQ(formats_.apply_style_set("Factory Setting", non_default, factory), batch_result::none);
        EXPECT_EQ(full_size(factory), std::pair(ceqn_builtin().sizes[0].unit, ceqn_builtin().sizes[0].value));
    }
    // A name that would leave the style-set folder is refused, as is one that does not exist.
    std::string plain = example_;
    EXPECT_EQ(formats_.apply_style_set("../Large", false, plain), batch_result::read_error);
    EXPECT_EQ(formats_.apply_style_set("Missing", false, plain), batch_result::read_error);
    EXPECT_EQ(plain, example_);
}

}  // namespace

namespace {

// The run's log lies where the user's other files lie, not beside the program, which an installed program's
// user may not write.
TEST_F(BatchFormats, TheLogLiesInTheUsersDataFolder) {
    const std::string log = batch_log_path();
    EXPECT_EQ(log, (dir_ / "data" / "Quorvelix User Data v7" / "BatchConvert.log").string());
    const batch_settings settings = batch_settings_from_options((dir_ / "out").string());
    EXPECT_EQ(settings.log_path, log);
    {
        batch_settings logged = settings_;
        logged.logging = true;
        logged.log_path = settings.log_path;
        write_bytes(dir_ / "a.qvf", read_bytes(example_path("quadratic.qvf")));
        CBatchConverter converter(logged, formats_);
        EXPECT_TRUE(converter.ConvertFiles((dir_ / "a.qvf").string())) << converter.ErrorText();
    }
    EXPECT_NE(read_bytes(log).find("1 of 1 files converted"), std::string::npos);
}

}  // namespace

namespace {

// The batch's text targets say what they lack in the log, with the file and in the user's words (never a
// converter's function name), and keep what `convert` keeps: an equation's colours in LaTeX and AMS LaTeX.
TEST_F(BatchFormats, NotationTargetsListWhatTheyLackAndKeepColours) {
    settings_.logging = true;
    settings_.log_path = (dir_ / "run.log").string();
    const std::string coloured = (dir_ / "coloured.tex").string();
    write_bytes(coloured, "$a+{\\color{red}b}$");
    const std::string plain = (dir_ / "plain.tex").string();
    write_bytes(plain, "$a+b$");
    for (const batch_kind kind : {batch_kind::latex, batch_kind::ams_latex}) {
        const std::string folder = (dir_ / "out" / std::to_string(static_cast<int>(kind))).string();
        const std::string with = read_bytes(convert(coloured, kind, folder));
        EXPECT_NE(with.find("\\color[rgb]{1,0,0}"), std::string::npos) << with;
        EXPECT_NE(with.find("\\usepackage{color}"), std::string::npos) << with;
        const std::string without = read_bytes(convert(plain, kind, folder));
        EXPECT_EQ(without.find("color"), std::string::npos) << without;
    }
    // What AsciiMath has no form for is listed under its file; the template is named by its name.
    const std::string integrals = (dir_ / "integrals.qvf").string();
    write_bytes(integrals, read_bytes(example_path("integrals.qvf")));
    const std::string folder = (dir_ / "out" / "asciimath").string();
    fs::create_directories(folder);
    {
        batch_settings settings = settings_;
        settings.target_folder = folder;
        settings.target_kind = static_cast<int>(batch_kind::asciimath);
        CBatchConverter converter(settings, formats_);
        EXPECT_TRUE(converter.ConvertFiles(integrals)) << converter.ErrorText();
    }
    const std::string log = read_bytes(dir_ / "run.log");
    const std::size_t file = log.find(" Convert: " + integrals + "\n");
    ASSERT_NE(file, std::string::npos) << log;
    EXPECT_NE(log.find("    Lost:The Equation was not converted: contour integral\n", file), std::string::npos) << log;
    EXPECT_EQ(log.find("::"), std::string::npos) << log;
}

}  // namespace
