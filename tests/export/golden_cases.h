#pragma once
// The golden cases of the picture tests: every equation of the golden files under tests/data (the
// QVF section of each .test file, each .qvf file) and the examples, by name, in name order.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {

struct golden_case {
    std::string name;
    std::string qvf;
};

// The QVF section of a golden file ("<<< qvf" up to the next section); empty when it has none.
inline std::string golden_qvf_section(const std::string& text) {
    std::istringstream lines(text);
    std::string line, qvf;
    bool in = false;
    while (std::getline(lines, line)) {
        if (line.rfind("<<< ", 0) == 0 || line.rfind(">>> ", 0) == 0) {
            if (in) break;
            in = line == "<<< qvf";
            continue;
        }
        if (in) qvf += line + "\n";
    }
    return qvf;
}

inline std::vector<golden_case> golden_cases() {
    namespace fs = std::filesystem;
    auto read_file = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::vector<golden_case> cases;
    const fs::path data = QV_TEST_DATA_DIR;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
        if (!e.is_regular_file()) continue;
        const fs::path& p = e.path();
        const std::string name = fs::relative(p, data).string();
        if (p.extension() == ".qvf") {
            cases.push_back({name, read_file(p)});
        } else if (p.extension() == ".test") {
            std::string qvf = golden_qvf_section(read_file(p));
            if (!qvf.empty()) cases.push_back({name, std::move(qvf)});
        }
    }
    for (const auto& e : fs::directory_iterator(data / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf")
            cases.push_back({"examples/" + e.path().filename().string(), read_file(e.path())});
    std::sort(cases.begin(), cases.end(), [](const golden_case& a, const golden_case& b) { return a.name < b.name; });
    return cases;
}

}  // namespace qv::test
