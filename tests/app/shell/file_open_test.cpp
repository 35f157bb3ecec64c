// File Open's choices: the fourteen filters, the reader a filter or a name selects with the
// extension a bare name gets, and the already-open test.
#include "app/shell/file_open.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::app;

TEST(FileOpenFilters, FourteenInOrderWithTheMathMLEntryFollowingTheOptions) {
    impexp_options_t options;
    options.MathMLExpHTMLHeader = 1;
    options.MathMLImpUseMathBlockForMSWord = 0;
    std::vector<save_filter> filters = open_filters(options);
    // The entry of every equation file first, then the fourteen at their indexes.
    ASSERT_EQ(filters.size(), static_cast<std::size_t>(k_open_filter_count) + 1);
    EXPECT_EQ(filters[k_open_filter_all_equations].description, "All equation files");
    EXPECT_EQ(filters[k_open_filter_all_equations].patterns,
              "*.qvf;*.qvc;*.wmf;*.eps;*.pdf;*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.svg;*.html;*.htm;*.xml;*.mml;"
              "*.mathml;*.tex;*.lat;*.latex;*.txt;*.amath;*.mathtxt");
    EXPECT_EQ(filters[k_open_filter_all_files].description, "All Files (*.*)");
    EXPECT_EQ(filters[1].description, "Quorvelix file (*.qvf)");
    EXPECT_EQ(filters[1].patterns, "*.qvf;*.qvc");
    EXPECT_EQ(filters[6].patterns, "*.jpg;*.jpeg");
    EXPECT_EQ(filters[10].patterns, "*.html;*.htm;*.xml;*.mml;*.mathml");
    EXPECT_EQ(filters[11].description, "TeX file (*.tex, *.lat, *.latex, *.txt)");
    EXPECT_EQ(filters[12].patterns, "*.txt;*.amath");
    EXPECT_EQ(filters[13].patterns, "*.mathtxt");
    options.MathMLImpUseMathBlockForMSWord = 1;
    filters = open_filters(options);
    EXPECT_EQ(filters[10].patterns, "*.xml;*.mml;*.mathml;*.html;*.htm");
}

TEST(FileOpenChoice, ATypedNameOpensAsItsKindWithoutAnExtensionTheFilterAddsItsOwn) {
    struct choice_case {
        const char* path;
        int filter;
        bool html_header;
        const char* opened;
        open_branch branch;
    };
    const choice_case cases[] = {
        // A name of a kind the program reads opens as that kind whatever the filter; a filter that
        // lists the extension (a .txt under AsciiMath) decides; an unknown extension leaves it to the filter.
        {"/d/pic.eps", 8, false, "/d/pic.eps", open_branch::eps},
        {"/d/f.tex", 1, false, "/d/f.tex", open_branch::latex},
        {"/d/eq.mml", 1, false, "/d/eq.mml", open_branch::mathml},
        {"/d/pic.png", 1, false, "/d/pic.png", open_branch::png},
        {"/d/f.txt", 12, false, "/d/f.txt", open_branch::asciimath},
        {"/d/f.data", 11, false, "/d/f.data", open_branch::latex},
        {"/d/pic", 9, false, "/d/pic.svg", open_branch::svg},
        {"/d/eqs", 10, false, "/d/eqs.xml", open_branch::mathml},
        {"/d/eqs", 10, true, "/d/eqs.html", open_branch::mathml},
        {"/d/f", 11, false, "/d/f.tex", open_branch::latex},
        {"/d/f", 12, false, "/d/f.txt", open_branch::asciimath},
        {"/d/f", 13, false, "/d/f.mathtxt", open_branch::speech},
        {"/d/f", 2, false, "/d/f.wmf", open_branch::metafile},
        {"/d/f", 1, false, "/d/f.qvf", open_branch::native},
        // All files: the file's own extension, whatever its folders are named.
        {"/d/x.tex/pic.png", 14, false, "/d/x.tex/pic.png", open_branch::png},
        {"/d/v1.png/f.tex", 14, false, "/d/v1.png/f.tex", open_branch::latex},
        {"/d/Math.Texts/f.amath", 1, false, "/d/Math.Texts/f.amath", open_branch::asciimath},
        {"/d/notes.txt", 14, false, "/d/notes.txt", open_branch::latex},
        {"/d/bare", 14, false, "/d/bare", open_branch::embedding},
        {"/d/eq.mml", 0, false, "/d/eq.mml", open_branch::mathml},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " filter " + std::to_string(c.filter));
        impexp_options_t options;
        options.MathMLExpHTMLHeader = c.html_header ? 1 : 0;
        options.MathMLImpUseMathBlockForMSWord = 0;
        const open_choice choice = open_choice_for(c.path, c.filter, options);
        EXPECT_EQ(choice.path, c.opened);
        EXPECT_EQ(choice.branch, c.branch);
    }
}

TEST(FileOpenChoice, AFileOpenAlreadyIsFoundByItsTitle) {
    const impexp_options_t options;
    const std::vector<std::string> titles = {"/home/u/quadratic.qvf", "Equation-3", "/home/u/eqs.xml"};
    struct open_case {
        const char* chosen;
        int filter;
        bool open;
    };
    const open_case cases[] = {
        {"/home/u/quadratic.qvf", 1, true}, {"/home/u/Quadratic.qvf", 1, false}, {"/elsewhere/quadratic.qvf", 1, false},
        {"Equation-3.qvf", 1, true},        {"Equation-3.png", 8, true},         {"Equation-3.png", 1, false},
        {"/home/u/eqs.xml", 14, true},
    };
    for (const open_case& c : cases)
        EXPECT_EQ(is_open_already(titles, c.chosen, c.filter, options), c.open) << c.chosen;
}

}  // namespace
