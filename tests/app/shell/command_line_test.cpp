#include "app/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::app;

struct mode_case {
    std::vector<std::string> args;
    run_mode mode;
    int port;
    std::string file;
    bool refused;
};

const mode_case k_mode_cases[] = {
    {{}, run_mode::normal, 0, "", false},
    {{"examples/quadratic.qvf"}, run_mode::normal, 0, "examples/quadratic.qvf", false},
    // An absolute path begins with a slash and is a file, even when it holds "/reg" or the host switch.
    {{"/home/u/regression/a.qvf"}, run_mode::normal, 0, "/home/u/regression/a.qvf", false},
    {{"/tmp/x-Indesign:10025.qvf"}, run_mode::normal, 0, "/tmp/x-Indesign:10025.qvf", false},
    {{"-Indesign:10025"}, run_mode::host, 10025, "", false},
    {{"-Indesign=10025"}, run_mode::host, 10025, "", false},
    {{"-Indesign", "10025"}, run_mode::host, 10025, "", false},
    {{"-Indesign:10124"}, run_mode::host, 10124, "", false},
    // The switch further on still selects host mode; the port is read after the switch.
    {{"a.qvf", "-Indesign:10026"}, run_mode::host, 10026, "", false},
    // A port outside the plug-in's range, or none, is refused.
    {{"-Indesign"}, run_mode::host, 0, "", true},
    {{"-Indesign:"}, run_mode::host, 0, "", true},
    {{"-Indesign:10024"}, run_mode::host, 0, "", true},
    {{"-Indesign:10125"}, run_mode::host, 0, "", true},
    {{"-Indesign:99999999999"}, run_mode::host, 0, "", true},
    {{"-Indesign:10025x"}, run_mode::host, 0, "", true},
    {{"-Indesign:-10025"}, run_mode::host, 0, "", true},
    {{"/reg"}, run_mode::registration, 0, "", false},
    {{"a.qvf", "/reg"}, run_mode::registration, 0, "", false},
    // Case-sensitive: "/Reg" is no registration and no file.
    {{"/Reg"}, run_mode::normal, 0, "/Reg", false},
    {{"-Embedding"}, run_mode::embedded, 0, "", false},
    {{"/Automation"}, run_mode::embedded, 0, "", false},
    {{"--verbose", "b.qvf"}, run_mode::normal, 0, "b.qvf", false},
};

TEST(CommandLine, PicksTheRunModePortAndFile) {
    for (const auto& c : k_mode_cases) {
        const command_line cl = parse_command_line(c.args);
        const std::string label = command_line_text(c.args);
        EXPECT_EQ(cl.mode, c.mode) << label;
        EXPECT_EQ(cl.port, c.port) << label;
        EXPECT_EQ(cl.file, c.file) << label;
        EXPECT_EQ(!cl.ok(), c.refused) << label;
        if (c.refused) {
            EXPECT_NE(cl.error.find("10025"), std::string::npos) << cl.error;
        }
    }
}

TEST(CommandLine, EveryFileNamedOpensInOrder) {
    const command_line cl = parse_command_line({"A.qvf", "--verbose", "B.qvf", "c d.tex"});
    EXPECT_EQ(cl.mode, run_mode::normal);
    EXPECT_EQ(cl.file, "A.qvf");
    EXPECT_EQ(cl.files, (std::vector<std::string>{"A.qvf", "B.qvf", "c d.tex"}));
    EXPECT_TRUE(parse_command_line({"--verbose"}).files.empty());
}

}  // namespace
