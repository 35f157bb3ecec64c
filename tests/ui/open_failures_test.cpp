// Opening a file no reader takes, in the window: the message names the file and what of it is missing or damaged
// (where a picture's equation data is damaged, the line and column where LaTeX stops), as the command line says it
// (QuorvelixOpen.ADamagedPictureNamesTheFileAndWhatOfItsEquationDataIsWrong), whether the file comes from the
// command line's arguments or from File > Open. Pictures said "This file has incorrect Quorvelix Format." alone, and
// this LaTeX the place of the first "x^" rather than of the second.
#include <QAction>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/document/export_request.h"
#include "app/shell/file_open.h"
#include "layout/paint/equation_render.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

class OpenFailures : public qv::test::ui_test {
protected:
    std::string write_file(const std::string& name, const std::string& bytes) {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The example equation as the program writes it in a picture of this format.
    std::string picture(qv::app::export_format format) {
        std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/../../examples/quadratic.qvf", std::ios::binary);
        const std::string qvf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ceqn eqn;
        std::uint32_t failure = 0;
        EXPECT_TRUE(read_equation_text(qvf.data(), qvf.size(), eqn, failure));
        qv::platform::profile_store settings("", std::make_shared<qv::platform::memory_profile_storage>());
        std::string bytes;
        EXPECT_TRUE(qv::app::export_equation(eqn, qv::app::export_request_for(format, settings), bytes).ok());
        return bytes;
    }
};

TEST_F(OpenFailures, TheMessageNamesTheFileAndWhatIsWrongWithIt) {
    // A PNG whose wrapped equation data has its first character damaged.
    std::string png = picture(qv::app::export_format::png);
    const std::size_t data = png.find("tEXtQuorvelix") + 14;
    ASSERT_EQ(png.compare(data, 4, "QVF."), 0);
    png[data] = 'X';
    // An SVG whose comment of equation data has lost its keyword.
    std::string svg = picture(qv::app::export_format::svg);
    svg.replace(svg.find("QVFDATA"), 7, "QVFdata");
    // An EPS whose block has lost its end line (the same length, so that the DOS header still holds).
    std::string eps = picture(qv::app::export_format::eps);
    const std::size_t begin = eps.find("%%QVFDataBegin");
    eps.replace(eps.find("%%QVFDataEnd"), 12, "%%QVFDataEnx");
    // The same damaged picture's message is the same in the window and on the command line.
    struct open_case {
        const char* name;
        std::string bytes;
        std::string problem;  // after the path
    };
    const std::string incorrect = "This file has incorrect Quorvelix Format.\n";
    const open_case cases[] = {
        {"damaged.png", png,
         "its equation data at byte " + std::to_string(data) + " does not unpack: its mark \"QVF.\" at bytes " +
             std::to_string(data) + " to " + std::to_string(data + 3) + " is damaged."},
        {"damaged.svg", svg, "it holds no equation data: no comment \"QVFDATA\" under its root element."},
        {"damaged.eps", eps,
         "its equation data at byte " + std::to_string(begin) +
             " has no \"%%QVFDataEnd\" line after it: the file is cut short or damaged."},
        // LaTeX says where it stops, in the reader's message.
        {"stops.tex", "$\\sqrt{x^2} + \\frac{x^}{2}$", ""},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file(c.name, c.bytes);
        const std::string expected =
            c.problem.empty() ? "Error while Importing LaTeX!!\nIllegal Latex format: at character 22 of the formula "
                                "(line 1, column 23) in " +
                                    path + "."
                              : incorrect + path + ": " + c.problem;
        const std::size_t before = m_ui.messages().size();
        CQuorvelixApp& app = start({path});
        auto o = options();
        o.ask_open_file = [path] {
            return std::optional<app_options::open_file_choice>({path, qv::app::k_open_filter_all_files});
        };
        CQuorvelixApp& again = start({}, start_result::run, o);
        again.MainFrame()->findChild<QAction*>("OpenFile")->trigger();
        ASSERT_EQ(m_ui.messages().size(), before + 2);
        EXPECT_EQ(m_ui.messages()[before].request.text, expected);
        EXPECT_EQ(m_ui.messages()[before + 1].request.text, expected);
        close_frame(app);
        close_frame(again);
    }
}

}  // namespace
