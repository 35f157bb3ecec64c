// The program's two QVF readers agree: the editor's reader (core/qvf) and the converters' parser, which every
// notation writer reads with, read every QVF file under tests/data and examples/ to the same equation, or both
// refuse it. The same equation: the file itself and the file as the editor reads and writes it again convert to the
// same MathML; what the editor reads differently or not at all shows there.
#include "convert/ml_convert.h"
#include "convert/tree/ml_error.h"

#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/element_table.h"
#include "layout/paint/equation_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> QvfFiles() {
    std::vector<fs::path> files;
    const fs::path data = QV_TEST_DATA_DIR;
    for (const fs::path& folder : {data, data / ".." / ".." / "examples"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".qvf") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the converters' parser reads of a text, as the writers read it: the MathML the equation becomes (without the
// native annotation, which holds the text itself), or why it was refused. The tree itself differs where the
// editor writes one thing in another form (a run of characters as one item, a typed "=" as its symbol) that every
// writer writes alike.
struct Reading {
    bool read = false;
    std::string equation;
};

Reading ParserReading(const std::string& qvf) {
    CMlError::GetInstance().Reset();
    CMlWarning::GetInstance().Clear();
    mathml_export_options_t options;
    options.compact = qvf.find("\\sz(") != std::string::npos || qvf.find("\\st(") != std::string::npos ? 1 : 0;
    options.namespace_form = 2;
    options.indent = 1;
    std::string mathml;
    if (!cml_qvf_to_mathml(qvf, mathml, options, "", "", ""))
        return {false, CMlError::GetInstance().GetCodeText() + " " + CMlError::GetInstance().GetMessage()};
    return {true, mathml};
}

TEST(QvfReadersAgree, EveryQvfFileReadsToOneEquationInBothReadersOrInNeither) {
    qv_layout_register_elements();
    const std::vector<fs::path> files = QvfFiles();
    // The examples and the fixtures: a folder lost would leave the test nothing to say.
    ASSERT_GE(files.size(), 20u);
    int read_by_both = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = ReadFile(file);
        ceqn equation;
        std::uint32_t failure = 0;
        const bool editor_reads = read_equation_text(text.data(), text.size(), equation, failure);
        const Reading parsed = ParserReading(text);
        if (!editor_reads) {
            EXPECT_FALSE(parsed.read) << "the editor refuses it (failure " << failure << "), the parser reads\n"
                                      << parsed.equation;
            continue;
        }
        // A text the editor reads is read by the parser too: a fixture written by hand names its creator and
        // its settings, as the editor saves them (quorvelix qvf-check writes it so).
        mystring written;
        ASSERT_TRUE(ceqn_export_mgr::write_equation(&equation, &written));
        const Reading again = ParserReading(std::string(written.data(), written.length()));
        if (!parsed.read && again.read) {
            ADD_FAILURE() << "the editor reads it, the parser refuses it: " << parsed.equation;
            continue;
        }
        // Both trees refused alike by the MathML writer (a fence of a stretchy code MathML has no character for)
        // are one equation too; the refusal is the writer's.
        EXPECT_EQ(parsed.equation, again.equation);
        if (parsed.read && again.read) ++read_by_both;
    }
    EXPECT_GE(read_by_both, 10);
}

}  // namespace
